// The ready-made boxes: `messagebox`, `questionbox`, `yesnobox`, `selectbox`, the file
// dialogs `dialogfileopen` and `dialogfilesave`, and the wait cursor.
//
// With a display they are modal Qt dialogs. Without one (console mode) a box shows its
// caption and text as every message box there does (on standard error) and takes its
// answer from the next console line: `messagebox` any line but "cancel", `yesnobox` yes
// or no (or the build's own words for them), `questionbox` the line parsed as a list,
// `selectbox` the chosen item's text or number, the file dialogs a path. An answer that
// fits nothing asks again; the end of input answers Cancel.
//
// Cancel stops the running program with "Stopping..." for the four boxes; the file
// dialogs answer Cancel with the empty list.
#pragma once

namespace kestrel::devices {

void registerReadyMadeBoxPrimitives();

} // namespace kestrel::devices
