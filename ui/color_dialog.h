// The colour chooser of the Set menu (pen, flood and screen colours).
//
// The dialog never changes the drawing state itself: Apply and OK build the instruction
// "NAME [r g b]" from the upper-case localised primitive name and the sample's colour and
// run it as a commander line, so that the choice shows in the history. The sample is set
// by a swatch of the Logo colours 0 to 7 or by the three bars, which always agree with it.
// The dialog is modeless and deletes itself when closed; the frame holds it by QPointer.
#pragma once

#include "graphics/picture.h"
#include "ui/commander_line.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

class QScrollBar;

namespace kestrel {

// One colour, painted over the whole control; a left press calls onPressed.
class TColorControl final : public QWidget {
  public:
    explicit TColorControl(QWidget* parent, graphics::Rgb colour = {});

    graphics::Rgb colour() const { return colour_; }
    void setColour(graphics::Rgb colour);
    std::function<void()> onPressed;

    QSize sizeHint() const override { return {28, 28}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    graphics::Rgb colour_;
};

class TColorDialog final : public QDialog {
  public:
    static constexpr int kSwatchCount = 8;

    // primitive is the English name: setpencolor, setfloodcolor or setscreencolor.
    TColorDialog(QWidget* parent, graphics::Rgb current, const QString& caption,
                 const char* primitive, CommanderLineRunner run);

    graphics::Rgb chosen() const { return sample_->colour(); }
    TColorControl* swatch(int number) const { return swatches_[std::size_t(number)]; }
    QScrollBar* bar(int component) const { return bars_[std::size_t(component)]; }
    const char* primitive() const { return primitive_; }

    void apply();

  private:
    void setupLayout(const QString& caption);
    void takeSwatch(int number);
    void takeBars();

    const char* primitive_;
    CommanderLineRunner run_;
    std::array<TColorControl*, kSwatchCount> swatches_{};
    std::array<QScrollBar*, 3> bars_{};
    TColorControl* sample_ = nullptr;
    bool settingBars_ = false;
};

} // namespace kestrel
