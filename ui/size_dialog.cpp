/*
 * Lets the user pick a pen width from eight swatches or a scroll bar and sends it as a commander
 * line. The sample control holds the current choice: bar and swatches write to it, and apply()
 * reads the width back from it. Bar changes reach the sample through the valueChanged signal, so
 * code that needs a size the bar cannot show must set the sample after the bar.
 */
#include "ui/size_dialog.h"

#include "core/texts.h"
#include "ui/dialog_buttons.h"
#include "ui/qt_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel {

TSizeControl::TSizeControl(QWidget* parent, int width, int height)
    : QWidget(parent), width_(width), height_(height) {
    setMinimumSize(48, 40);
}

void TSizeControl::setPenSize(int width, int height) {
    width_ = width;
    height_ = height;
    update();
}

void TSizeControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int middle = height() / 2;
    // Centres the line on the middle row: width 8 in a field 40 high starts at row 16 and covers
    // rows 16 to 23. A width below 1 still draws one row.
    const int top = middle - width_ / 2;
    painter.fillRect(QRect(0, top, width(), std::max(1, width_)), Qt::black);
}

void TSizeControl::mousePressEvent(QMouseEvent* event) {
    // A control without a callback, such as the sample, ignores the press.
    if (event->button() == Qt::LeftButton && onPressed) onPressed();
}

TSizeDialog::TSizeDialog(QWidget* parent, int penWidth, int penHeight, CommanderLineRunner run)
    : QDialog(parent), run_(std::move(run)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setupLayout();
    // The bar shows the nearest width it can; the sample keeps the pen's own, so that OK
    // untouched sets the pen as it was.
    bar_->setValue(std::clamp(penWidth, kMinimumWidth, kMaximumWidth));
    // Must follow setValue(), whose signal overwrites the sample. For a pen 50 wide the bar stops
    // at 32 and the sample goes to 32, then back to 50.
    sample_->setPenSize(penWidth, penHeight);
}

void TSizeDialog::setupLayout() {
    setWindowTitle(qtText(localise("Pen Size")));
    auto* layout = new QVBoxLayout(this);
    auto* swatches = new QGridLayout;
    for (std::size_t i = 0; i < kSwatchWidths.size(); ++i) {
        auto* swatch = new TSizeControl(this, kSwatchWidths[i], kSwatchWidths[i]);
        swatch->setObjectName(QString("swatch%1").arg(i));
        swatch->onPressed = [this, i] { takeSwatch(int(i)); };
        swatches_[i] = swatch;
        // Four swatches to a row: index 5 lands in row 1, column 1.
        swatches->addWidget(swatch, int(i / 4), int(i % 4));
    }
    layout->addLayout(swatches);

    auto* barRow = new QGridLayout;
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setRange(kMinimumWidth, kMaximumWidth);
    bar_->setPageStep(4);
    bar_->setMinimumWidth(200);
    // Connected after setRange(), which already moves the value from 0 to 1, so the lambda does
    // not run before sample_ exists.
    connect(bar_, &QScrollBar::valueChanged, this,
            [this](int value) { sample_->setPenSize(value, value); });
    sample_ = new TSizeControl(this, 1, 1);
    sample_->setObjectName("sample");
    sample_->setMinimumSize(96, 48);
    barRow->addWidget(new QLabel(qtText(localise("Thickness")), this), 0, 0);
    barRow->addWidget(bar_, 1, 0);
    barRow->addWidget(sample_, 0, 1, 2, 1);
    layout->addLayout(barRow);

    addOkCancelApplyButtons(this, layout, [this] { apply(); });
}

void TSizeDialog::takeSwatch(int index) {
    const TSizeControl* swatch = swatches_[std::size_t(index)];
    bar_->setValue(swatch->penWidth());
    // Needed because the bar emits nothing when its value stays the same: with a pen of 50 the bar
    // already stands at 32, and pressing the 32 swatch would otherwise leave the sample at 50.
    sample_->setPenSize(swatch->penWidth(), swatch->penHeight());
}

void TSizeDialog::apply() {
    const std::string line =
        upperCasePrimitiveName("setpensize") + ' ' + std::to_string(sample_->penWidth());
    if (run_) run_(line);
}

} // namespace kestrel
