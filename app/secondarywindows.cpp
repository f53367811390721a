#include "secondarywindows.h"

namespace {

std::unique_ptr<QWidget> emptyWindow(const char* name, const QString& caption, QRect bounds)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(caption);
    window->setGeometry(bounds);
    return window;
}

} // namespace

std::unique_ptr<QWidget> createMessageComposer(TDozoRodForm&)
{
    return emptyWindow("MessageComposerForm", QStringLiteral("Message Composer"), QRect(208, 135, 435, 300));
}

std::unique_ptr<QWidget> createListManager(TDozoRodForm&)
{
    return emptyWindow("ListmanagerForm", QStringLiteral("Emal List Manager"), QRect(332, 167, 435, 300));
}
