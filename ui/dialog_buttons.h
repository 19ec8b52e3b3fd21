// The OK, Cancel and Apply row that the Set menu's small dialogs share: Apply runs the
// dialog's instruction and keeps it open, OK runs it and closes, Cancel closes.
#pragma once

#include <functional>

class QBoxLayout;
class QDialog;

namespace kestrel {

void addOkCancelApplyButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> apply);

} // namespace kestrel
