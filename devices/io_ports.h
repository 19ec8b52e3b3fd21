// Processor I/O ports and the game port: `inportb`, `inport`, `outportb`, `outport`,
// `ingameport`.
//
// Where the system lets this process reach a port (ioperm), the byte or 16-bit word is
// read or written there. Where it does not, as for an ordinary user, writes do nothing
// and reads answer 0, except port 513 (the game port), whose button bits (4 to 7, set
// while a button is up) are answered from the first joystick. `ingameport` answers an
// axis of the first joystick (/dev/input/js0) scaled to 0 .. 1000, or -1.
#pragma once

namespace kestrel::devices {

void registerIoPortPrimitives();

} // namespace kestrel::devices
