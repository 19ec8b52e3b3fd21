/*
 * Shows turtle and interpreter state in rows of labels that change only when a refresh method is
 * called. The constructor builds the rows and files each turtle value's label in values_ under its
 * StatusItem number, which is how refresh() finds it. Call count and memory have labels of their
 * own, reached through refreshKernel(). The vector count belongs to both sides: it sits in the
 * kernel group but is a StatusItem, so kernel requests for it are passed on to refresh().
 */
#include "ui/status_window.h"

#include "core/node.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "graphics/turtle_world.h"
#include "ui/qt_text.h"
#include "ui/user_settings.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel {

using graphics::StatusItem;

namespace {

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(90);
    return label;
}

} // namespace

CStatusWindow::CStatusWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("status");
    setWindowTitle(qtText(localise("Status")));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    // Adds a framed box to the window and returns the form layout inside it, ready for row() to
    // fill.
    const auto group = [&](const std::string& heading) {
        auto* box = new QGroupBox(qtText(heading), this);
        box->setAlignment(Qt::AlignHCenter);
        layout->addWidget(box);
        return new QFormLayout(box);
    };
    const auto row = [this](QFormLayout* form, const std::string& label, StatusItem item,
                            const char* name) {
        // The enum value is the index. The array is sized by StatusItem::Vectors, so that must
        // stay the highest value used here.
        values_[int(item)] = valueLabel(this, name);
        form->addRow(qtText(label), values_[int(item)]);
    };
    QFormLayout* pen = group(localise("Pen"));
    row(pen, localise("Contact:"), StatusItem::PenUpDown, "contact");
    row(pen, localise("Width:"), StatusItem::PenSize, "width");
    row(pen, localise("Style:"), StatusItem::PenMode, "style");
    QFormLayout* orientation = group(localise("Orientation"));
    row(orientation, localise("Heading:"), StatusItem::Heading, "heading");
    row(orientation, localise("Pitch:"), StatusItem::Pitch, "pitch");
    row(orientation, localise("Roll:"), StatusItem::Roll, "roll");
    QFormLayout* turtle = group(localise("Turtle"));
    row(turtle, localise("Position(XYZ):"), StatusItem::Position, "position");
    row(turtle, localise("Which:"), StatusItem::TurtleNumber, "which");
    row(turtle, localise("Visibility:"), StatusItem::Shown, "visibility");
    QFormLayout* colour = group(localise("Color"));
    row(colour, localise("Pen(RGB):"), StatusItem::PenColour, "penColour");
    row(colour, localise("Flood(RGB):"), StatusItem::FloodColour, "floodColour");
    row(colour, localise("Screen(RGB):"), StatusItem::ScreenColour, "screenColour");
    row(colour, localise("Palette use:"), StatusItem::Palette, "palette");
    QFormLayout* kernel = group(localise("Kernel"));
    calls_ = valueLabel(this, "calls");
    memory_ = valueLabel(this, "memory");
    kernel->addRow(qtText(localise("Calls:")), calls_);
    kernel->addRow(qtText(localise("Peak Memory:")), memory_);
    values_[int(StatusItem::Vectors)] = valueLabel(this, "vectors");
    // This row's caption is a label kept in a member, because refresh() changes its wording.
    vectorsLabel_ = new QLabel(this);
    kernel->addRow(vectorsLabel_, values_[int(StatusItem::Vectors)]);

    // Where it was last time, kept inside the work area; its size is its own.
    const QRect placement = UserSettings::forUser().readPlacement("Status", QRect());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The clamping below uses width() and height(), so the window must have its final size first.
    adjustSize();
    // With an area from 0 to 1023 and a window 300 wide, the limit is 723, so a stored left of 900
    // becomes 723. If the window is wider than the area, the inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires, and the window starts at the left
    // edge.
    const int x =
        std::clamp(placement.left(), area.left(), std::max(area.left(), area.right() - width()));
    const int y =
        std::clamp(placement.top(), area.top(), std::max(area.top(), area.bottom() - height()));
    move(x, y);
    // Comes after every label is built, since the refresh writes to all of them.
    refreshAll();
}

QString CStatusWindow::valueText(StatusItem item) const {
    graphics::TurtleWorld& world = graphics::turtleWorld();
    // A disabled palette has no use to report, so this is answered before the graphics model is
    // asked.
    if (item == StatusItem::Palette && !world.surface().palette().enabled())
        return qtText(localise("N/A"));
    return qtText(world.statusText(item));
}

QString CStatusWindow::kernelText(KernelItem item) const {
    switch (item) {
    case KernelItem::Calls: return QString::number(callCount());
    case KernelItem::Memory:
        // Counts whole segments, not the nodes in use: 3 segments show as three times
        // kNodesPerSegment. The cast makes the product 64 bits wide. The placeholder is replaced
        // as plain text, so a translation may put %ld anywhere but must keep it.
        return qtText(localise("%ld Nodes"))
            .replace("%ld", QString::number(qint64(nodeCounters().segments) * kNodesPerSegment));
    case KernelItem::Vectors: return valueText(StatusItem::Vectors);
    }
    return {};
}

// The item must have been given a row in the constructor; otherwise its entry in values_ is null.
void CStatusWindow::refresh(StatusItem item) {
    values_[int(item)]->setText(valueText(item));
    // The caption depends on the polygon count at this moment, so it is set again with each
    // refresh of the value.
    if (item == StatusItem::Vectors)
        vectorsLabel_->setText(qtText(
            localise(graphics::turtleWorld().polygonCount() > 0 ? "Polygons:" : "Vectors:")));
}

void CStatusWindow::refreshKernel(KernelItem item) {
    switch (item) {
    case KernelItem::Calls: calls_->setText(kernelText(item)); break;
    case KernelItem::Memory: memory_->setText(kernelText(item)); break;
    case KernelItem::Vectors: refresh(StatusItem::Vectors); break;
    }
}

// Covers each row of the window once; a new row must be added here too, or it stays blank until
// its first own refresh.
void CStatusWindow::refreshAll() {
    refreshKernel(KernelItem::Calls);
    refresh(StatusItem::FloodColour);
    refreshKernel(KernelItem::Memory);
    for (StatusItem item :
         {StatusItem::Palette, StatusItem::PenColour, StatusItem::PenUpDown, StatusItem::PenMode,
          StatusItem::PenSize, StatusItem::ScreenColour, StatusItem::Heading, StatusItem::Pitch,
          StatusItem::Position, StatusItem::Roll, StatusItem::Shown, StatusItem::TurtleNumber,
          StatusItem::Vectors})
        refresh(item);
}

void CStatusWindow::closeEvent(QCloseEvent* event) {
    // The frame's rectangle is stored because move() also positions the frame; storing the inner
    // geometry would shift the window by its title bar at each reopening.
    UserSettings::forUser().writePlacement("Status", frameGeometry());
    QDialog::closeEvent(event);
}

} // namespace kestrel
