// The question asked when the program is to close with unsaved changes: save and exit,
// exit without saving, or stay.
#pragma once

#include <QDialog>

namespace kestrel {

class SaveBeforeExitDialog final : public QDialog {
  public:
    // The results: the button numbers of the question.
    static constexpr int kSaveAndExit = 6;
    static constexpr int kDontSave = 7;
    static constexpr int kCancel = 2;

    explicit SaveBeforeExitDialog(QWidget* parent);
    // Any way of closing other than the two answers counts as Cancel.
    int ask();
};

} // namespace kestrel
