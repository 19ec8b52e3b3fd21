// The active-area editor of the Bitmap menu: the rectangle of the picture, in turtle
// coordinates, that is printed and saved, and the turtle steps per printed inch.
//
// The dialog is modal and only edits five signed integers; Reset fills in the whole
// surface. chooseActiveArea runs it until the user cancels or gives an area whose low
// edges lie below its high ones and whose steps are at least 1, telling "Bad input"
// otherwise and opening it again with what was typed.
#pragma once

#include "ui/user_settings.h"

#include <QDialog>

#include <array>
#include <optional>

class QLineEdit;

namespace kestrel {

class CPrinterAreaWindow final : public QDialog {
  public:
    enum Field { XLow, XHigh, YLow, YHigh, Steps, kFieldCount };

    CPrinterAreaWindow(QWidget* parent, const StoredActiveArea& current, int surfaceWidth,
                       int surfaceHeight);

    QLineEdit* field(Field which) const { return fields_[which]; }
    void reset();
    // The five fields as integers; nothing when one does not hold a 32-bit integer.
    std::optional<StoredActiveArea> typedArea() const;

  private:
    void setupLayout();
    void fill(const StoredActiveArea& area);

    std::array<QLineEdit*, kFieldCount> fields_{};
    int surfaceWidth_;
    int surfaceHeight_;
};

bool isUsableActiveArea(const StoredActiveArea& area);

// Runs the dialog until a usable area is accepted (returned) or the user cancels.
std::optional<StoredActiveArea> chooseActiveArea(QWidget* parent, const StoredActiveArea& current,
                                                 int surfaceWidth, int surfaceHeight);

} // namespace kestrel
