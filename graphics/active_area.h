// The active area: the rectangle of the surface, in turtle coordinates (origin at the
// centre, y up), that is saved as a picture file and printed, with the turtle steps per
// printed inch.
//
// Its low corner always lies below and left of its high corner. Until set, it is the
// whole surface of the turtle world, with max(width, height) / 8 steps per inch.
#pragma once

#include "graphics/picture.h"

#include <cstdint>

namespace kestrel::graphics {

class Surface;

struct ActiveArea {
    std::int32_t xLow = 0;
    std::int32_t yLow = 0;
    std::int32_t xHigh = 0;
    std::int32_t yHigh = 0;
    std::int32_t stepsPerInch = 1;
};

const ActiveArea& activeArea();
// False (and nothing changes) unless the low corner lies below and left of the high one.
bool setActiveArea(std::int32_t xLow, std::int32_t yLow, std::int32_t xHigh, std::int32_t yHigh);
// Steps below 1 are refused (false): the printed size divides by them.
bool setStepsPerInch(std::int32_t steps);
// Back to the whole surface (a new surface size).
void resetActiveArea();

// The area in picture pixels of the surface: columns xLow ... xHigh - 1 from the
// centre, rows from centreY - yHigh down.
PixelRect activePixels(const Surface& surface);

} // namespace kestrel::graphics
