// Solid shapes painted with a brush colour: rectangles and polygons, no outline.
//
// A polygon covers the pixels whose centre lies inside it by the even-odd rule (a point
// is inside when a ray from it crosses the outline an odd number of times), which leaves
// out pixels on the right and bottom edges, so polygons that share an edge do not
// overlap. Vertices are picture pixels (see picture.h) and may lie outside the picture.
#pragma once

#include "graphics/picture.h"

#include <span>

namespace kestrel::graphics {

void fillRect(Picture& picture, PixelRect rect, Pixel colour);

// Fewer than three vertices paint nothing.
void fillPolygon(Picture& picture, std::span<const PixelPoint> vertices, Pixel colour);

} // namespace kestrel::graphics
