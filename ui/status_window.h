// The status window: the turtle's and the interpreter's state as text, in five framed
// groups (pen, orientation, turtle, colour, kernel), one value per row.
//
// It never polls. The graphics model tells the screen window which value changed and
// the frame passes that to refresh(); the commander refreshes the call count, memory and
// vectors after each line it runs. A value is formatted by the graphics model
// (TurtleWorld::statusText) or, for the kernel's, here. One window at most: the frame
// holds it by QPointer; closing it stores its position as the placement "Status".
#pragma once

#include "graphics/surface_view.h"

#include <QDialog>

class QLabel;

namespace kestrel {

class CStatusWindow final : public QDialog {
  public:
    enum class KernelItem { Calls, Memory, Vectors };

    explicit CStatusWindow(QWidget* parent);

    void refresh(graphics::StatusItem item);
    void refreshKernel(KernelItem item);
    void refreshAll();
    QString valueText(graphics::StatusItem item) const;
    QString kernelText(KernelItem item) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    static constexpr int kItemCount = int(graphics::StatusItem::Vectors) + 1;

    QLabel* values_[kItemCount] = {};
    QLabel* calls_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* vectorsLabel_ = nullptr;
};

} // namespace kestrel
