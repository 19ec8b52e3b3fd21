/*
 * Opens the choosers behind menu commands and fills them from the present state of the drawing. A
 * chosen colour, pen size or label font goes out as a commander line through run_, while an
 * accepted active area is applied directly and then written to the user settings. Page set-up,
 * Print and Print Preview share one printer object, created on first use, so what is set up for
 * one holds for the next.
 */
#include "ui/menu_dialogs.h"

#include "core/texts.h"
#include "graphics/active_area.h"
#include "graphics/label_font.h"
#include "graphics/turtle_world.h"
#include "ui/active_area_dialog.h"
#include "ui/color_dialog.h"
#include "ui/picture_printout.h"
#include "ui/qt_text.h"
#include "ui/select_procedure_dialog.h"
#include "ui/size_dialog.h"
#include "ui/stored_font.h"
#include "ui/user_settings.h"

#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrinter>

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {

StoredActiveArea currentActiveArea() {
    const graphics::ActiveArea& a = graphics::activeArea();
    return {a.xLow, a.xHigh, a.yLow, a.yHigh, a.stepsPerInch};
}

void makeActive(const StoredActiveArea& area) {
    // The setter takes both low values before the high ones, while the stored record pairs xLow
    // with xHigh; passing the record's order here would swap xHigh and yLow.
    graphics::setActiveArea(area.xLow, area.yLow, area.xHigh, area.yHigh);
    graphics::setStepsPerInch(area.stepsPerInch);
}

// An open dialog may lie behind other windows, so showing it is not enough: it is also brought to
// the top and activated.
void raise(QWidget* dialog) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

MenuDialogs::MenuDialogs(QWidget* frame, CommanderLineRunner run)
    : frame_(frame), run_(std::move(run)) {}

// Defined here, where QPrinter is a complete type, because the unique_ptr member must be able to
// delete it.
MenuDialogs::~MenuDialogs() = default;

TColorDialog* MenuDialogs::colourDialog(ColourKind kind) const {
    return colourDialogs_[int(kind)];
}

TSizeDialog* MenuDialogs::sizeDialog() const {
    return sizeDialog_;
}

void MenuDialogs::openColourDialog(ColourKind kind) {
    // A reference, so that the assignments below fill the array entry itself. The enumerator's
    // value is the index (Pen 0, Flood 1, Screen 2), so a new kind needs a longer array and a case
    // of its own.
    QPointer<TColorDialog>& slot = colourDialogs_[int(kind)];
    if (slot) return raise(slot);
    graphics::TurtleWorld& world = graphics::turtleWorld();
    switch (kind) {
    case ColourKind::Pen:
        slot = new TColorDialog(frame_, world.currentPen().colour(), qtText(localise("Pen Color")),
                                "setpencolor", run_);
        break;
    case ColourKind::Flood:
        slot = new TColorDialog(frame_, world.surface().floodColour().rgb,
                                qtText(localise("Flood Color")), "setfloodcolor", run_);
        break;
    case ColourKind::Screen:
        slot = new TColorDialog(frame_, world.surface().screenColour().rgb,
                                qtText(localise("Screen Color")), "setscreencolor", run_);
        break;
    }
    raise(slot);
}

void MenuDialogs::openSizeDialog() {
    if (sizeDialog_) return raise(sizeDialog_);
    const int width = graphics::turtleWorld().currentPen().width;
    sizeDialog_ = new TSizeDialog(frame_, width, width, run_);
    raise(sizeDialog_);
}

void MenuDialogs::chooseActiveArea() {
    const graphics::Surface& surface = graphics::turtleWorld().surface();
    // The kestrel:: prefix reaches the free function, which this method's own name would otherwise
    // hide. When no area comes back, neither the picture nor the settings change.
    const std::optional<StoredActiveArea> area =
        kestrel::chooseActiveArea(frame_, currentActiveArea(), surface.width(), surface.height());
    if (!area) return;
    makeActive(*area);
    writeActiveArea(UserSettings::forUser(), *area);
}

void MenuDialogs::chooseLabelFont() {
    QFontDialog dialog(qtLabelFont(), frame_);
    dialog.setObjectName("labelFontChooser");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && run_) run_(labelFontLine(dialog.selectedFont()));
}

QPrinter& MenuDialogs::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setDocName(qtText(localise("Logo Picture")));
    }
    return *printer_;
}

void MenuDialogs::setUpPrinter() {
    QPageSetupDialog dialog(&printer(), frame_);
    dialog.setObjectName("printerSetup");
    dialog.exec();
}

void MenuDialogs::chooseProcedures(const char* primitive) {
    CSelectProcedureWindow dialog(frame_, primitive, run_);
    dialog.exec();
}

void MenuDialogs::printPicture() {
    printPictureWithDialog(frame_, printer(), graphics::turtleWorld().surface(),
                           currentActiveArea(), UserSettings::forUser());
}

void MenuDialogs::previewPicture() {
    kestrel::previewPicture(frame_, printer(), graphics::turtleWorld().surface(),
                            currentActiveArea(), UserSettings::forUser());
}

QFont qtLabelFont() {
    const graphics::LabelFont& label = graphics::labelFont();
    QFont font(qtText(label.face));
    // The size is the height's magnitude in pixels, so -16 and 16 both give 16. A height of 0
    // leaves the default size, as a weight of 0 or less leaves the default weight.
    if (label.height != 0) font.setPixelSize(std::max(1, std::abs(label.height)));
    if (label.weight > 0) font.setWeight(QFont::Weight(std::clamp(label.weight, 1, 1000)));
    font.setItalic(label.italic != 0);
    font.setUnderline(label.underline != 0);
    font.setStrikeOut(label.strikeOut != 0);
    return font;
}

// Builds a line of the form SETLABELFONT [[Face] -16 0 0 400 0 0 0 ...]. Each number brings its
// own leading space and the last bracket closes the outer list; the numbers carry no names, so
// their order is their meaning.
std::string labelFontLine(const QFont& chosen) {
    // What the chooser does not show comes from the current label font.
    const graphics::LabelFont& label = graphics::labelFont();
    LogicalFont base;
    base.charSet = label.charSet;
    base.outPrecision = label.outPrecision;
    base.clipPrecision = label.clipPrecision;
    base.quality = label.quality;
    base.pitchAndFamily = label.pitchAndFamily;
    const LogicalFont f = storedFields(chosen, base);
    std::string line =
        upperCasePrimitiveName("setlabelfont") + " [[" + codePageText(f.faceName) + "]";
    for (std::int32_t field :
         {f.height, f.width, f.orientation, f.weight, f.italic, f.underline, f.strikeOut, f.charSet,
          f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily})
        line += ' ' + std::to_string(field);
    return line + ']';
}

void loadStoredActiveArea() {
    const graphics::Surface& surface = graphics::turtleWorld().surface();
    const StoredActiveArea area =
        readActiveArea(UserSettings::forUser(), surface.width(), surface.height());
    // An unusable stored area is passed over, which leaves the active area as it was.
    if (isUsableActiveArea(area)) makeActive(area);
}

} // namespace kestrel
