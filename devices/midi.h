// MIDI output over the ALSA sequencer: `midiopen`, `midimessage`, `midiclose`.
//
// The devices are the sequencer ports that take MIDI from others (the system's own
// announcement ports left out), numbered from 0 in the sequencer's order; device -1, the
// default, is the first of them. Opening makes one output port of ours and connects it
// to the device; messages go straight out, unqueued. One device is open at a time.
//
// A message list is either one system-exclusive message (its first byte is 240: the
// whole list, sent as one event) or a run of short messages of up to three bytes each
// (status, then its data bytes), sent in order up to the first failure.
#pragma once

namespace kestrel::devices {

void registerMidiPrimitives();
void closeMidi();

} // namespace kestrel::devices
