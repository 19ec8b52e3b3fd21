// Flood fills of the picture, four-connected (neighbours share an edge, not a corner).
//
// A surface fill paints the region of pixels that have the seed pixel's colour and are
// connected to it. A border fill paints every pixel connected to the seed through pixels
// that are not the border colour, whatever colour they had, stopping at the border colour
// and at the picture's edges. Both fill whole runs of a row at a time with an explicit
// stack of seeds, so memory does not grow with the region's size per pixel and nothing
// recurses. A seed outside the picture fills nothing; so does a border-fill seed that is
// itself of the border colour. Fills copy the colour; there is no raster operation.
#pragma once

#include "graphics/picture.h"

#include <cstdint>

namespace kestrel::graphics {

struct FillResult {
    std::int64_t filledPixels = 0;
    PixelRect changed; // empty when nothing was filled
};

FillResult fillSurface(Picture& picture, PixelPoint seed, Pixel colour);
FillResult fillToBorder(Picture& picture, PixelPoint seed, Pixel border, Pixel colour);

} // namespace kestrel::graphics
