#include "graphics/graphics_primitives.h"

namespace kestrel {

void registerGraphicsPrimitives() {}
void finishGraphics(const std::string&) {}

} // namespace kestrel
