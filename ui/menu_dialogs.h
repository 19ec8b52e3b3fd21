// The dialogs behind the Set and Bitmap menus, as the main frame opens them.
//
// The colour and pen-size choosers are modeless: one of each kind at a time, focused
// when asked for again, forgotten (by QPointer) when they close. What they choose runs as
// a commander line through the frame's current commander, and so does the label font
// chosen in the font chooser. The active area is read from
// the settings when the frame is built and written back when the dialog accepts one.
#pragma once

#include "ui/commander_line.h"

#include <QFont>
#include <QPointer>

#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace kestrel {

class TColorDialog;
class TSizeDialog;

class MenuDialogs {
  public:
    enum class ColourKind { Pen, Flood, Screen };

    MenuDialogs(QWidget* frame, CommanderLineRunner run);
    ~MenuDialogs();

    void openColourDialog(ColourKind kind);
    void openSizeDialog();
    void chooseActiveArea();
    // The font chooser, from the current label font; OK runs the setlabelfont line.
    void chooseLabelFont();
    // The page and printer set-up of the printer that Print and Print Preview use.
    void setUpPrinter();
    QPrinter& printer();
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
    std::unique_ptr<QPrinter> printer_;
};

// The label font as a font chooser shows it, and the line that sets a chosen font: the
// upper-case setlabelfont, the face in brackets and the twelve numbers of the font.
QFont qtLabelFont();
std::string labelFontLine(const QFont& chosen);

// The stored active area, when usable, becomes the picture's (at start-up).
void loadStoredActiveArea();

} // namespace kestrel
