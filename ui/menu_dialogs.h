// The dialogs behind the Set and Bitmap menus, as the main frame opens them.
//
// The colour and pen-size choosers are modeless: one of each kind at a time, focused
// when asked for again, forgotten (by QPointer) when they close. What they choose runs as
// a commander line through the frame's current commander. The active area is read from
// the settings when the frame is built and written back when the dialog accepts one.
#pragma once

#include "ui/commander_line.h"

#include <QPointer>

class QWidget;

namespace kestrel {

class TColorDialog;
class TSizeDialog;

class MenuDialogs {
  public:
    enum class ColourKind { Pen, Flood, Screen };

    MenuDialogs(QWidget* frame, CommanderLineRunner run);

    void openColourDialog(ColourKind kind);
    void openSizeDialog();
    void chooseActiveArea();
    // The Edit or Erase procedure dialog (primitive "edit" or "erase"), modal.
    void chooseProcedures(const char* primitive);
    void printPicture();
    void previewPicture();

    TColorDialog* colourDialog(ColourKind kind) const;
    TSizeDialog* sizeDialog() const;

  private:
    QWidget* frame_;
    CommanderLineRunner run_;
    QPointer<TColorDialog> colourDialogs_[3];
    QPointer<TSizeDialog> sizeDialog_;
};

// The stored active area, when usable, becomes the picture's (at start-up).
void loadStoredActiveArea();

} // namespace kestrel
