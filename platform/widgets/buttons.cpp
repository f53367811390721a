#include "buttons.h"

#include "platform/widgets/screenfit.h"

#include <QWidget>

QString spokenCaption(const QString& caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Steps over the '&' and keeps what follows, so "Save && E&xit" gives "Save & Exit"; a
        // lone '&' at the end is dropped.
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        spoken.append(caption[i]);
    }
    return spoken;
}

QToolButton* pictureButton(QWidget* parent, const char* formName, const QIcon& picture, const QString& command)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(formName));
    button->setIcon(picture);
    button->setAccessibleName(command);
    button->setToolTip(command);
    return button;
}

void bringToFront(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    keepOnScreen(window);
    window.raise();
    window.activateWindow();
}
