#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Windows on the screens there are now: a place saved on a larger screen,
// or a size made for a larger scale, never puts a window, or a part of it,
// where nobody can see it.

// The frame moved and shrunk onto one of the available areas: the one it
// overlaps most, or the first when it overlaps none. A frame that fits
// where it is stays there.
QRect fittedOnScreens(const QRect& frame, const QList<QRect>& available);

// Applies fittedOnScreens() to a window with the screens' available areas;
// a window that fits is not touched, so the window system's own place for
// it stands.
void keepOnScreen(QWidget& window);
