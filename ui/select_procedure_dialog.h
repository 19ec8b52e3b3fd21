// The Edit and Erase procedure dialogs of the File menu: a combo box listing every
// procedure, OK for the typed or chosen name, All for every procedure, Cancel.
//
// The choice runs `edit` or `erase` as a commander line, so it shows in the history. A
// typed name goes into that line with every character but letters and digits behind a
// backslash, so that the reader takes it as one word whatever it holds.
#pragma once

#include "ui/commander_line.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

namespace kestrel {

class CSelectProcedureWindow final : public QDialog {
  public:
    // primitive is "edit" (caption "Edit Procedure") or "erase" ("Erase Procedure").
    CSelectProcedureWindow(QWidget* parent, const char* primitive, CommanderLineRunner run);

    QComboBox* names() const { return names_; }
    void chooseTyped();
    void chooseAll();

  private:
    void runOn(const std::string& list);

    const char* primitive_;
    CommanderLineRunner run_;
    QComboBox* names_ = nullptr;
    QStringList procedures_;
};

// The names of the procedures in the workspace (not buried), sorted.
QStringList procedureNames();
// The name as one reader word: every character but letters and digits escaped.
std::string escapedWord(const std::string& name);

} // namespace kestrel
