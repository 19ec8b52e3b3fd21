// The devices layer's primitives and its end-of-run work.
#pragma once

namespace kestrel {

void registerDevicePrimitives();
// Closes what the devices hold open (sockets flushed first, ports, MIDI, timers).
void finishDevices();
// What the Halt button stops of the devices: the Logo timers.
void haltDevices();

} // namespace kestrel
