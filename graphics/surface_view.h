// What the screen window learns from the graphics layer, and what it may ask back.
//
// The picture reports every rectangle it changed through its own change listener
// (picture.h). This interface carries the rest: a turtle's shape moved (the area it
// covered or now covers, in picture pixels, so the window maps it with its zoom and
// scroll position and adds a pixel of margin per zoom step), the view settings changed
// (zoom, scroll position, palette: repaint everything), and a status value changed (the
// status window reads the new value from the graphics model, formatted by statusText).
// Every call returns at once; drawing never waits for the window, and the window must
// not draw into the picture from these calls. Without a view (console mode) the graphics
// layer runs the same and nobody is told.
#pragma once

#include "graphics/picture.h"

namespace kestrel::graphics {

enum class StatusItem {
    Position,
    Heading,
    Pitch,
    Roll,
    Shown,
    PenUpDown,
    TurtleNumber,
    PenMode,
    PenSize,
    PenColour,
    FloodColour,
    ScreenColour,
    Palette,
    Vectors,
};

struct ClientSize {
    int width = 0;
    int height = 0;
};

class SurfaceView {
  public:
    virtual ~SurfaceView() = default;
    virtual void turtleShapesChanged(const PixelRect& pictureArea) = 0;
    // Zoom, scroll position or palette changed: repaint the whole window, erasing first.
    virtual void viewChanged() = 0;
    virtual void statusChanged(StatusItem item) = 0;
    // The size of the window's drawing area in window pixels.
    virtual ClientSize clientSize() const = 0;
};

} // namespace kestrel::graphics
