// Where the main window starts: on the desktop's work area (the screen less its panels).
//
// In fit mode the surface takes the window's size: the width given (or the work area's)
// and the height given (or 0.7 of the work area's), neither beyond the work area, at the
// work area's corner. Otherwise the window starts as large as the surface, at most the
// work area's width and 0.7 of its height; a stored placement replaces that; the size is
// raised to at least 200 × 200 and the window is then kept inside the work area: an edge
// before it moves to it, a size beyond it shrinks to it, and a window sticking out moves
// back until it fits.
#pragma once

#include <QRect>

namespace kestrel {

QSize fitModeSize(int givenWidth, int givenHeight, const QRect& workArea);
QRect defaultPlacement(int surfaceWidth, int surfaceHeight, const QRect& workArea);
QRect keptInside(QRect window, const QRect& workArea);

} // namespace kestrel
