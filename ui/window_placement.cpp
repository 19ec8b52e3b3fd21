/*
 * Computes starting sizes and positions from the work area alone, without touching a window;
 * keptInside is the step that corrects a rectangle, whether default or stored.
 */
#include "ui/window_placement.h"

#include <algorithm>

namespace kestrel {

QSize fitModeSize(int givenWidth, int givenHeight, const QRect& workArea) {
    const int width = givenWidth > 0 ? std::min(givenWidth, workArea.width()) : workArea.width();
    const int height =
        givenHeight > 0 ? std::min(givenHeight, workArea.height()) : int(0.7 * workArea.height());
    return {std::max(1, width), std::max(1, height)};
}

QRect defaultPlacement(int surfaceWidth, int surfaceHeight, const QRect& workArea) {
    return {workArea.left(), workArea.top(), std::min(surfaceWidth, workArea.width()),
            std::min(surfaceHeight, int(0.7 * workArea.height()))};
}

// The minimum of 200 comes before the limit to the work area, so a smaller work area wins.
// Shrinking precedes the last moves, which therefore cannot push the left or top edge out.
QRect keptInside(QRect window, const QRect& workArea) {
    window.setWidth(std::max(window.width(), 200));
    window.setHeight(std::max(window.height(), 200));
    if (window.left() < workArea.left()) window.moveLeft(workArea.left());
    if (window.top() < workArea.top()) window.moveTop(workArea.top());
    window.setWidth(std::min(window.width(), workArea.width()));
    window.setHeight(std::min(window.height(), workArea.height()));
    if (window.right() > workArea.right()) window.moveRight(workArea.right());
    if (window.bottom() > workArea.bottom()) window.moveBottom(workArea.bottom());
    return window;
}

} // namespace kestrel
