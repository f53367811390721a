#include "platform/widgets/offlinebrowser.h"

OfflineBrowser::OfflineBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant OfflineBrowser::loadResource(int /*type*/, const QUrl& /*name*/)
{
    return {};
}
