// The primitives of the drawing surface: pens, colours, pixels, fills, palette and view.
#pragma once

namespace kestrel {

void registerSurfacePrimitives();

} // namespace kestrel
