#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

class QWidget;

// What a screen reader says for a caption: the text without the "&" that
// marks its shortcut letter ("&&" stays one "&").
QString spokenCaption(const QString& caption);

// A button that shows its caption. Its form name is its object name (so a
// search for the form name lands here), and its caption is its accessible
// name.
template <class Button = QToolButton>
Button* captionButton(QWidget* parent, const char* formName, const QString& caption)
{
    auto* button = new Button(parent);
    button->setObjectName(QLatin1String(formName));
    button->setText(caption);
    button->setAccessibleName(spokenCaption(caption));
    return button;
}

// A button that shows only a picture: the command it runs is its
// accessible name and its tooltip.
QToolButton* pictureButton(QWidget* parent, const char* formName, const QIcon& picture, const QString& command);

// Shows a window that does not block the others, whole on a screen; one
// already shown, or minimised, comes to the front.
void bringToFront(QWidget& window);
