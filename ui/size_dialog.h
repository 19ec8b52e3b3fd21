// The pen-size chooser of the Set menu.
//
// Like the colour chooser it changes nothing itself: Apply and OK run "SETPENSIZE n"
// (the upper-case localised name and the sample's width) as a commander line. The bar
// holds widths 1 to 32 and always agrees with the sample. Modeless; deletes itself when
// closed.
#pragma once

#include "ui/commander_line.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

class QScrollBar;

namespace kestrel {

// A pen size shown as one black horizontal line of that width across a white field; a
// left press calls onPressed.
class TSizeControl final : public QWidget {
  public:
    TSizeControl(QWidget* parent, int width, int height);

    int penWidth() const { return width_; }
    int penHeight() const { return height_; }
    void setPenSize(int width, int height);
    std::function<void()> onPressed;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int width_;
    int height_;
};

class TSizeDialog final : public QDialog {
  public:
    static constexpr int kMinimumWidth = 1;
    static constexpr int kMaximumWidth = 32;
    static constexpr std::array<int, 8> kSwatchWidths = {1, 2, 3, 4, 6, 8, 16, 32};

    TSizeDialog(QWidget* parent, int penWidth, int penHeight, CommanderLineRunner run);

    TSizeControl* swatch(int index) const { return swatches_[std::size_t(index)]; }
    TSizeControl* sample() const { return sample_; }
    QScrollBar* bar() const { return bar_; }

    void apply();

  private:
    void setupLayout();
    void takeSwatch(int index);

    CommanderLineRunner run_;
    std::array<TSizeControl*, kSwatchWidths.size()> swatches_{};
    TSizeControl* sample_ = nullptr;
    QScrollBar* bar_ = nullptr;
};

} // namespace kestrel
