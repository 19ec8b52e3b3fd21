// Media control strings: `mci`.
//
// A small command language over the media player: open a file under an alias, play it
// (whole or from and to a position in milliseconds), pause, resume, stop, seek, ask its
// status (length, position, mode, ready) and close it. A command with "notify" queues
// the notification callback (the one most recently given to `mci`, kind 4) when it has
// finished; one with "wait" returns only then. A failing command stops the program with
// an "MCI Error" box naming the failure.
//
// Commands: open FILE [type T] [alias A] | play A [from N] [to N] | pause A | resume A |
// stop A | seek A to start|end|N | status A length|position|mode|ready |
// set A time format milliseconds | close A | close all.
#pragma once

namespace kestrel::devices {

void registerMediaPrimitives();

} // namespace kestrel::devices
