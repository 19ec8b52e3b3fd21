// The window-level primitives of the turtle-graphics library: the commander's place, the
// status window, focus and showing of windows by title, help, machine facts, the
// program's version and the active area.
#pragma once

namespace kestrel {

void registerWindowPrimitives();

} // namespace kestrel
