/*
 * Keeps a sample colour, the bars and the swatches in step, and turns the sample into a Logo
 * instruction when it is applied. A pressed swatch sets the sample and then the bars; a bar moved
 * by the user sets the sample from the bars. settingBars_ is raised while code moves the bars, so
 * that the two paths do not feed each other. apply reads only the sample.
 */
#include "ui/color_dialog.h"

#include "core/texts.h"
#include "graphics/colours.h"
#include "ui/dialog_buttons.h"
#include "ui/qt_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrel {

TColorControl::TColorControl(QWidget* parent, graphics::Rgb colour)
    : QWidget(parent), colour_(colour) {
    setMinimumSize(20, 20);
}

void TColorControl::setColour(graphics::Rgb colour) {
    colour_ = colour;
    update();
}

void TColorControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(colour_.red, colour_.green, colour_.blue));
}

void TColorControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onPressed) onPressed();
}

TColorDialog::TColorDialog(QWidget* parent, graphics::Rgb current, const QString& caption,
                           const char* primitive, CommanderLineRunner run)
    : QDialog(parent), primitive_(primitive), run_(std::move(run)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setupLayout(caption);
    sample_->setColour(current);
    // Each setValue that changes a bar emits valueChanged at once. Without the flag, a start
    // colour of 10 20 30 would pass through 10 0 0 and 10 20 0 in the sample.
    settingBars_ = true;
    bars_[0]->setValue(current.red);
    bars_[1]->setValue(current.green);
    bars_[2]->setValue(current.blue);
    settingBars_ = false;
}

void TColorDialog::setupLayout(const QString& caption) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);

    auto* swatchRow = new QHBoxLayout;
    for (int i = 0; i < kSwatchCount; ++i) {
        auto* swatch = new TColorControl(this, graphics::numberedColour(i));
        swatch->setObjectName(QString("swatch%1").arg(i));
        swatch->onPressed = [this, i] { takeSwatch(i); };
        swatches_[std::size_t(i)] = swatch;
        swatchRow->addWidget(swatch);
    }
    layout->addLayout(swatchRow);

    auto* bars = new QGridLayout;
    const char* names[] = {"red", "green", "blue"};
    const std::string* labels[] = {&localise("Red"), &localise("Green"), &localise("Blue")};
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setRange(0, 255);
        bar->setPageStep(16);
        bar->setMinimumWidth(200);
        bar->setObjectName(names[i]);
        // takeBars writes to sample_, which is created after this loop. No bar may change its
        // value between this connection and that point.
        connect(bar, &QScrollBar::valueChanged, this, [this] { takeBars(); });
        bars_[std::size_t(i)] = bar;
        bars->addWidget(new QLabel(qtText(*labels[i]), this), i, 0);
        bars->addWidget(bar, i, 1);
    }
    sample_ = new TColorControl(this);
    sample_->setObjectName("sample");
    sample_->setMinimumSize(64, 64);
    bars->addWidget(sample_, 0, 2, 3, 1);
    layout->addLayout(bars);

    addOkCancelApplyButtons(this, layout, [this] { apply(); });
}

void TColorDialog::takeSwatch(int number) {
    const graphics::Rgb colour = swatches_[std::size_t(number)]->colour();
    sample_->setColour(colour);
    settingBars_ = true;
    bars_[0]->setValue(colour.red);
    bars_[1]->setValue(colour.green);
    bars_[2]->setValue(colour.blue);
    settingBars_ = false;
}

void TColorDialog::takeBars() {
    if (settingBars_) return;
    // The bars range from 0 to 255, so the casts to eight bits lose nothing.
    sample_->setColour({std::uint8_t(bars_[0]->value()), std::uint8_t(bars_[1]->value()),
                        std::uint8_t(bars_[2]->value())});
}

void TColorDialog::apply() {
    const graphics::Rgb c = sample_->colour();
    // For setpencolor without a localised alias, a sample of 255, 128, 0 gives SETPENCOLOR [255
    // 128 0].
    const std::string line = upperCasePrimitiveName(primitive_) + " [" + std::to_string(c.red) +
                             ' ' + std::to_string(c.green) + ' ' + std::to_string(c.blue) + ']';
    if (run_) run_(line);
}

} // namespace kestrel
