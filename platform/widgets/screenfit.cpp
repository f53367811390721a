#include "platform/widgets/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect fittedOnScreens(const QRect& frame, const QList<QRect>& available)
{
    if (available.isEmpty())
        return frame;
    const QRect area = *std::max_element(available.begin(), available.end(), [&](const QRect& a, const QRect& b) {
        return overlap(frame, a) < overlap(frame, b);
    });
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void keepOnScreen(QWidget& window)
{
    QList<QRect> available;
    for (const QScreen* screen : QGuiApplication::screens())
        available.append(screen->availableGeometry());
    const QRect frame = window.frameGeometry();
    const QRect fitted = fittedOnScreens(frame, available);
    if (fitted == frame)
        return;
    // The window's size is its inside; the frame adds the window system's border.
    const QSize border = frame.size() - window.size();
    window.resize(fitted.size() - border);
    window.move(fitted.topLeft());
}
