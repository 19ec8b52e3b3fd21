// The Logo-built windows where a program has no windows (the console mode): every
// window and control primitive stops with a clear error after its box, and
// `debugwindows` finds nothing to list. The desktop program binds the real ones over
// these (logo_windows.h).
#pragma once

namespace kestrel::devices {

void registerWindowlessPrimitives();

} // namespace kestrel::devices
