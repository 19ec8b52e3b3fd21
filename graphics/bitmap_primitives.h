// The bitmap primitives (slots, cut, copy, paste, fit, block, the bit and turtle modes)
// and the painting of picture turtles for the screen window.
#pragma once

#include "graphics/bitmaps.h"

namespace kestrel {

void registerBitmapPrimitives();

// Picture turtle n as the screen window paints it over the picture. A picture turtle
// whose slot is empty is reported once ("Turtle %d has no picture, will Halt") and
// painted as its shape from then on; the answer is then NoPicture.
graphics::BitmapStore::PaintOutcome paintPictureTurtle(int n, graphics::PictureTurtleImage& out);

} // namespace kestrel
