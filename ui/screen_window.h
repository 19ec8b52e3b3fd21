// The screen window: shows the drawing surface's picture, scrolled and zoomed, with the
// turtles drawn over it, and turns its mouse and key events into queued callbacks.
//
// The picture belongs to the graphics layer; this window never draws into it. Each
// drawing operation reports the rectangle it changed; the window collects those
// rectangles and repaints them on a timer at the display's rate, so a running program
// draws live at little cost. The surface holds the one view state (zoom and scroll
// position); the window reports its client size to it and moves its scroll bars to
// match it.
//
// Paint rule: at zoom 1 the picture is copied as it is; above 1 the damaged part is
// stretched by the zoom, grown by twice the rounded zoom on every side so that no
// stretched pixel is cut; below 1 the whole picture is shrunk to the origin. Turtles
// are drawn last, inverting what lies under them.
#pragma once

#include "graphics/surface_view.h"

#include <QAbstractScrollArea>
#include <QRegion>
#include <QTimer>

#include <functional>

class QPainter;

namespace kestrel {

// Below full speed each drawn segment is shown before the next one starts.
enum class TurtleSpeed { Full = 0, Fast = 1, Slow = 2, SingleSegment = 3 };

class ScreenWindow final : public QAbstractScrollArea, public graphics::SurfaceView {
  public:
    ScreenWindow(bool fitMode, QWidget* parent);
    ~ScreenWindow() override;

    // Shows the current turtle world: becomes its surface's view and picture listener.
    void attach();
    void detach();

    // The zoom menu: as the zoom primitive does, the turtle hidden around the change.
    void setZoom(double zoom);
    double zoom() const;

    void setTurtleSpeed(TurtleSpeed speed) { speed_ = speed; }
    TurtleSpeed turtleSpeed() const { return speed_; }
    // A typing key the screen does not use (no keyboard mode): the commander takes it.
    std::function<void(QKeyEvent*)> onTypingKey;
    // A value the status window shows changed.
    std::function<void(graphics::StatusItem)> onStatusChanged;
    // Paints a picture turtle (number, zoom, the picture's offset in the window); a test
    // may replace it. Without one picture turtles are drawn as their shape.
    static std::function<void(QPainter&, int, double, QPoint)> pictureTurtlePainter;

    // SurfaceView
    void turtleShapesChanged(const graphics::PixelRect& pictureArea) override;
    void viewChanged() override;
    void statusChanged(graphics::StatusItem item) override {
        if (onStatusChanged) onStatusChanged(item);
    }
    graphics::ClientSize clientSize() const override;

    // Repaints what is waiting now (the repaint timer's work).
    void flushPendingRepaint();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void pictureChanged(const graphics::PixelRect& area);
    void waitAfterSegment();
    void markDirty(const graphics::PixelRect& pictureArea);
    void updateScrollBars();
    void paintPicture(QPainter& painter, const QRect& damaged);
    void paintTurtles(QPainter& painter);
    bool scrollByKey(int key);

    bool fitMode_;
    bool attached_ = false;
    bool syncingScrollBars_ = false;
    bool waiting_ = false;
    bool centred_ = false;
    TurtleSpeed speed_ = TurtleSpeed::Full;
    QRegion pending_;
    QTimer repaintTimer_;
};

} // namespace kestrel
