// The ready-made boxes as modal Qt dialogs, for the desktop program: a message box with
// OK and Cancel, the input dialog, a Yes/No/Cancel question, a list to choose from and the
// file dialogs, all with the build's own button texts.
#pragma once

namespace kestrel::devices {

// Makes the ready-made boxes (ready_made_boxes.h) show these dialogs; off puts the
// console's answers back.
void useDialogBoxes(bool on);

} // namespace kestrel::devices
