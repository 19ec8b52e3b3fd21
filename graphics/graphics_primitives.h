// The turtle-graphics layer's primitives and its end-of-run work.
#pragma once

#include <string>

namespace kestrel {

void registerGraphicsPrimitives();
// Writes the picture as a BMP when a path was given (the console's --picture option),
// whole or not at all; false, with the failure shown, when it could not be written.
bool finishGraphics(const std::string& picturePath);

} // namespace kestrel
