// Pen lines in the picture.
//
// A pen has a width, a colour and a raster operation. Copy puts the pen colour; Invert
// flips every colour bit of the pixels it covers and ignores the colour, so drawing the
// same inverting line twice restores the picture. Each covered pixel is touched exactly
// once per line, whatever the width.
//
// Thin pens (width 1 or less) follow the integer line from the start pixel to the end
// pixel: along the longer axis one pixel per step, the shorter axis offset rounded half
// up, so pixel m of a line with steps n and shorter extent e sits e * m / n (+ 1/2,
// floored) off the start. A copying thin line includes its end pixel; an inverting one
// leaves it out, so that joined inverting segments do not flip their shared pixels twice.
//
// Wide pens cover the pixels whose centre lies strictly closer than width / 2 to the
// segment: a band with round caps, also for a segment of length zero. For even widths
// the segment runs through the corner between pixels (shifted half a pixel right and
// down), so a horizontal line of width w covers exactly w rows.
//
// Endpoints are picture pixels (see picture.h) and may lie far outside the picture:
// lines are clipped without changing which pixels inside are drawn. Coordinates beyond
// +-2^40 are clamped to that range.
#pragma once

#include "graphics/picture.h"

namespace kestrel::graphics {

enum class RasterOp { Copy, Invert };

struct Pen {
    int width = 1;
    Pixel colour = kBlack;
    RasterOp op = RasterOp::Copy;
};

// The three pen modes of the turtle: paint draws in the pen colour, erase in the screen
// colour, reverse inverts the picture.
enum class PenMode { Paint, Erase, Reverse };

Pen makePen(PenMode mode, int width, Pixel penColour, Pixel screenColour);

void drawLine(Picture& picture, PixelPoint from, PixelPoint to, const Pen& pen);

} // namespace kestrel::graphics
