// Logo timers: `settimer` and `cleartimer`.
//
// Identifiers 1 to 31 each have a slot, made the first time the identifier is set, that
// keeps its callback text until program end. A timer fires every `delay` milliseconds
// until it is cleared, each time queueing its slot's text and posting the drain message:
// identifiers 1 to 16 as kind 4 (yielding off), 17 to 31 as kind 3. Callbacks queued
// while a long one runs wait their turn in the queue. Setting a running timer again
// restarts it with the new delay.
#pragma once

namespace kestrel::devices {

void registerTimerPrimitives();
// Stops every timer and frees the slots (at program end).
void freeTimerSlots();
// Stops every running timer and keeps the slots (the Halt button).
void stopAllTimers();

} // namespace kestrel::devices
