// Tones and wave files: `tone`, `sound` and `playwave`, through the system's default
// audio output.
//
// A tone is played to its end before its primitive returns, and no Logo callback runs
// meanwhile (events are still taken in and wait in the queue). With no audio output on
// the machine, each primitive stops the program with a "Sound Error" box saying so,
// after its inputs were checked. `playwave` takes the wave file and flags: 0 plays
// to the end before returning, 1 returns at once, 8 repeats until the next `playwave`
// (an empty file name stops what plays); other bits are ignored.
#pragma once

namespace kestrel::devices {

void registerSoundPrimitives();

} // namespace kestrel::devices
