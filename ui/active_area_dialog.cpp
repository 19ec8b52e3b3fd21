/*
 * Shows the area as text fields and turns them back into numbers, with the checks split into
 * stages. typedArea refuses text that is not a 32-bit integer, chooseActiveArea lifts the steps to
 * at least 1, and isUsableActiveArea compares the edges. OK closes the dialog whatever was typed;
 * the loop in chooseActiveArea judges the result and shows the same dialog again if needed.
 */
#include "ui/active_area_dialog.h"

#include "core/texts.h"
#include "ui/qt_text.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kestrel {

CPrinterAreaWindow::CPrinterAreaWindow(QWidget* parent, const StoredActiveArea& current,
                                       int surfaceWidth, int surfaceHeight)
    : QDialog(parent), surfaceWidth_(surfaceWidth), surfaceHeight_(surfaceHeight) {
    // The fields must exist before fill, which writes through the pointers in fields_; until
    // setupLayout has run they are null.
    setupLayout();
    fill(current);
}

void CPrinterAreaWindow::setupLayout() {
    setWindowTitle(qtText(localise("Select Active Area")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(qtText(localise("These affect Printing and Saving Bitmaps")), this));

    // The reference to the pointer lets the loop store each new edit in the array. Creation order
    // is also Qt's default tab order, so Tab goes through the fields in the order of the enum, not
    // by their place in the grid.
    for (QLineEdit*& f : fields_) {
        f = new QLineEdit(this);
        // Twelve characters hold the longest 32-bit value, -2147483648, which takes eleven.
        f->setMaxLength(12);
        f->setAlignment(Qt::AlignRight);
    }
    fields_[XLow]->setObjectName("xlow");
    fields_[XHigh]->setObjectName("xhigh");
    fields_[YLow]->setObjectName("ylow");
    fields_[YHigh]->setObjectName("yhigh");
    fields_[Steps]->setObjectName("steps");

    // The edges sit where they lie on the page: top above, left and right beside, bottom
    // below.
    auto* edges = new QGridLayout;
    const auto labelled = [this](const std::string& text, QLineEdit* f) {
        auto* label = new QLabel(qtText(text), this);
        label->setBuddy(f);
        return label;
    };
    edges->addWidget(labelled(localise("Y-High"), fields_[YHigh]), 0, 2);
    edges->addWidget(fields_[YHigh], 1, 2);
    edges->addWidget(labelled(localise("X-Low"), fields_[XLow]), 2, 0);
    edges->addWidget(fields_[XLow], 2, 1);
    edges->addWidget(fields_[XHigh], 2, 3);
    edges->addWidget(labelled(localise("X-High"), fields_[XHigh]), 2, 4);
    edges->addWidget(fields_[YLow], 3, 2);
    edges->addWidget(labelled(localise("Y-Low"), fields_[YLow]), 4, 2);
    layout->addLayout(edges);

    auto* steps = new QGridLayout;
    steps->addWidget(labelled(localise("Turtle steps per inch printed:"), fields_[Steps]), 0, 0);
    steps->addWidget(fields_[Steps], 0, 1);
    layout->addLayout(steps);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* resetButton =
        buttons->addButton(qtText(localise("&Reset")), QDialogButtonBox::ResetRole);
    buttons->addButton(qtText(localise("&Cancel")), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(qtText(localise("&OK")), QDialogButtonBox::AcceptRole);
    resetButton->setObjectName("reset");
    ok->setObjectName("ok");
    ok->setDefault(true);
    // A button with the reset role emits neither accepted nor rejected, so it needs its own
    // connection, and the dialog stays open after it.
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CPrinterAreaWindow::fill(const StoredActiveArea& area) {
    fields_[XLow]->setText(QString::number(area.xLow));
    fields_[XHigh]->setText(QString::number(area.xHigh));
    fields_[YLow]->setText(QString::number(area.yLow));
    fields_[YHigh]->setText(QString::number(area.yHigh));
    fields_[Steps]->setText(QString::number(area.stepsPerInch));
}

void CPrinterAreaWindow::reset() {
    fill(defaultActiveArea(surfaceWidth_, surfaceHeight_));
}

std::optional<StoredActiveArea> CPrinterAreaWindow::typedArea() const {
    std::array<std::int32_t, kFieldCount> values{};
    for (int i = 0; i < kFieldCount; ++i) {
        bool ok = false;
        // Parsing in 64 bits lets the range check see values that are too large: 3000000000 parses
        // but is refused below. An empty field or 1.5 leaves ok false, while spaces around a
        // number are dropped.
        const qlonglong v = fields_[std::size_t(i)]->text().trimmed().toLongLong(&ok, 10);
        if (!ok || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        values[std::size_t(i)] = std::int32_t(v);
    }
    return StoredActiveArea{values[XLow], values[XHigh], values[YLow], values[YHigh],
                            values[Steps]};
}

// Equal edges are refused too, since an area from 0 to 0 has no width.
bool isUsableActiveArea(const StoredActiveArea& area) {
    return area.xLow < area.xHigh && area.yLow < area.yHigh && area.stepsPerInch >= 1;
}

std::optional<StoredActiveArea> chooseActiveArea(QWidget* parent, const StoredActiveArea& current,
                                                 int surfaceWidth, int surfaceHeight) {
    CPrinterAreaWindow dialog(parent, current, surfaceWidth, surfaceHeight);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        std::optional<StoredActiveArea> area = dialog.typedArea();
        // A scale of nothing or less is taken as one step per inch, not refused.
        if (area) area->stepsPerInch = std::max(area->stepsPerInch, 1);
        // The steps are at least 1 by now, so only an unreadable field or the order of the edges
        // can fail here: steps of -5 pass as 1, but X-Low 100 with X-High 50 brings the warning.
        if (area && isUsableActiveArea(*area)) return area;
        QMessageBox::warning(parent, qtText(localise("Active Area")),
                             qtText(localise("Bad input")));
    }
}

} // namespace kestrel
