/*
 * Paints the turtle world's picture into a scrolling viewport and passes input on to the event
 * callbacks. Reports of changed picture areas are converted to viewport pixels and gathered in a
 * pending region, which a one-shot timer hands to Qt; below full speed the region is flushed at
 * once and the drawing call itself is held up. A change of zoom, scroll position or size makes
 * that region obsolete or incomplete, so those paths repaint the whole viewport. Most of this
 * works only between attach() and detach(), since the surface and its picture call back into the
 * window through pointers set there.
 */
#include "ui/screen_window.h"

#include "core/host.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "graphics/bitmaps.h"
#include "graphics/turtle_world.h"
#include "prims/events.h"
#include "ui/key_codes.h"
#include "ui/qt_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

graphics::Surface& surface() {
    return graphics::turtleWorld().surface();
}

// The time of one display frame, kept within 4 to 50 ms: 60 Hz gives 16.7, rounded to 17, and 144
// Hz gives 7. A reported rate of 1 or less is taken as unknown and counts as 60.
int displayFrameMilliseconds(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 60.0;
    return std::clamp(int(std::lround(1000.0 / (rate > 1 ? rate : 60.0))), 4, 50);
}

// How long a segment stays alone on the screen below full speed.
int segmentPauseMilliseconds(TurtleSpeed speed) {
    switch (speed) {
    case TurtleSpeed::Full: return 0;
    case TurtleSpeed::Fast: return 8;
    case TurtleSpeed::Slow: return 60;
    case TurtleSpeed::SingleSegment: return 400;
    }
    return 0;
}

// The picture as an image without a copy; its pixels are 0x00RRGGBB, shown as opaque.
QImage pictureImage(const graphics::Picture& picture) {
    // The image borrows the picture's memory, so it must not be kept beyond the paint that uses
    // it. Rows follow each other without padding, 4 bytes a pixel: a picture 1000 pixels wide has
    // a stride of 4000.
    return QImage(reinterpret_cast<const uchar*>(picture.pixels().data()), picture.width(),
                  picture.height(), picture.width() * 4, QImage::Format_RGB32);
}

// The box waits until painting is over: a modal box inside a paint event would paint
// the window again from within its own paint. The turtle is a shape turtle again by
// then, and the program goes on.
void reportTurtleWithoutPicture(int n) {
    QTimer::singleShot(0, [n] {
        std::string text = localise("Turtle %d has no picture, will Halt");
        // A text without the placeholder is shown as it stands, without the number.
        if (const auto at = text.find("%d"); at != std::string::npos)
            text = text.substr(0, at) + std::to_string(n) + text.substr(at + 2);
        host().showMessageBox(localise("Error"), text);
    });
}

// A picture turtle: its slot's bitmap combined with the picture under it, stretched by
// the zoom like the picture itself.
void paintPictureTurtleOnScreen(QPainter& painter, int n, double zoom, QPoint offset) {
    graphics::PictureTurtleImage image;
    using Outcome = graphics::BitmapStore::PaintOutcome;
    const Outcome outcome =
        graphics::bitmapStore().paintPictureTurtle(graphics::turtleWorld(), n, image);
    if (outcome == Outcome::NoPicture) reportTurtleWithoutPicture(n);
    if (outcome != Outcome::Painted) return;
    // offset is the negated scroll position. A top left x of 10 at zoom 2, scrolled by 30, lands
    // at 10 * 2 - 30 = -10, partly outside the viewport, where Qt clips it.
    const QRectF target(image.topLeft.x * zoom + offset.x(), image.topLeft.y * zoom + offset.y(),
                        image.pixels.width() * zoom, image.pixels.height() * zoom);
    painter.drawImage(target, pictureImage(image.pixels));
}

} // namespace

std::function<void(QPainter&, int, double, QPoint)> ScreenWindow::pictureTurtlePainter =
    paintPictureTurtleOnScreen;

ScreenWindow::ScreenWindow(bool fitMode, QWidget* parent)
    : QAbstractScrollArea(parent), fitMode_(fitMode) {
    setObjectName("screen");
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held.
    viewport()->setMouseTracking(true);
    // Qt no longer erases the viewport before a paint, so paintEvent has to cover every damaged
    // pixel itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    if (fitMode_) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(displayFrameMilliseconds(this));
    connect(&repaintTimer_, &QTimer::timeout, this, [this] { flushPendingRepaint(); });
}

// The surface and the picture hold a pointer to this window and must lose it before the window
// goes.
ScreenWindow::~ScreenWindow() {
    detach();
}

void ScreenWindow::attach() {
    graphics::Surface& s = surface();
    s.setView(this);
    s.picture().setChangeListener(
        [this](const graphics::PixelRect& area) { pictureChanged(area); });
    // Set before the scroll bars are brought up to date, because updateScrollBars does nothing
    // while the flag is false.
    attached_ = true;
    s.clientResized();
    // Set-up scrolls to the middle of the range.
    s.scrollHorizontally(0);
    s.scrollVertically(0);
    updateScrollBars();
    viewport()->update();
}

void ScreenWindow::detach() {
    // Besides making a second call harmless, this keeps a window that was never attached from
    // clearing the registration of another one.
    if (!attached_) return;
    attached_ = false;
    graphics::Surface& s = surface();
    s.setView(nullptr);
    s.picture().setChangeListener(nullptr);
}

double ScreenWindow::zoom() const {
    return surface().zoom();
}

void ScreenWindow::setZoom(double z) {
    // Beyond these the zoomed picture no longer fits the window system's coordinates.
    z = std::clamp(z, 1.0 / 1024, 1024.0);
    // Compared after clamping: a request for 5000 becomes 1024, and does nothing if the zoom is
    // 1024 already.
    if (z == zoom()) return;
    graphics::TurtleWorld& world = graphics::turtleWorld();
    world.refreshTurtle(false);
    world.surface().setZoom(z);
    world.refreshTurtle(true);
}

graphics::ClientSize ScreenWindow::clientSize() const {
    return {viewport()->width(), viewport()->height()};
}

// The area is marked before the wait, so that the flush inside waitAfterSegment already includes
// the new segment. Turtle shape changes are only marked and do not wait.
void ScreenWindow::pictureChanged(const graphics::PixelRect& area) {
    markDirty(area);
    if (speed_ != TurtleSpeed::Full) waitAfterSegment();
}

void ScreenWindow::turtleShapesChanged(const graphics::PixelRect& pictureArea) {
    markDirty(pictureArea);
}

// Turns picture coordinates into viewport coordinates and queues the result. At zoom 2, scrolled
// by 5, the margin is 4, and an area from x 10 to 20 becomes 10 * 2 - 5 - 4 = 11 to 20 * 2 - 5 + 4
// = 39.
void ScreenWindow::markDirty(const graphics::PixelRect& area) {
    const graphics::Surface& s = surface();
    const double z = s.zoom();
    // A pixel of margin per zoom step, so that stretched and turtle pixels are covered.
    const double margin = std::ceil(z) + 2;
    const double left = area.left * z - s.scrollX() - margin;
    const double top = area.top * z - s.scrollY() - margin;
    const double right = area.right * z - s.scrollX() + margin;
    const double bottom = area.bottom * z - s.scrollY() + margin;
    const QRect client = viewport()->rect();
    // Clamped while still double, since converting a value beyond int's range is undefined. The
    // limits lie one pixel outside the client area, so an area wholly off to one side collapses
    // onto that outer pixel and its intersection with the client is empty.
    const QRect changed(QPoint(int(std::clamp(left, -1.0, double(client.right() + 1))),
                               int(std::clamp(top, -1.0, double(client.bottom() + 1)))),
                        QPoint(int(std::clamp(right, -1.0, double(client.right() + 1))),
                               int(std::clamp(bottom, -1.0, double(client.bottom() + 1)))));
    const QRect visible = changed.intersected(client);
    if (visible.isEmpty()) return;
    pending_ += visible;
    // A running timer is left alone; restarting it with each change would put the repaint off for
    // as long as the program keeps drawing.
    if (!repaintTimer_.isActive()) repaintTimer_.start();
}

void ScreenWindow::flushPendingRepaint() {
    // A flush may come ahead of the timer, from waitAfterSegment; the tick still to come would
    // then have nothing to do.
    repaintTimer_.stop();
    if (pending_.isEmpty()) return;
    viewport()->update(pending_);
    pending_ = QRegion();
}

// Below full speed: the segment is shown at once, and the program waits, with the
// windows alive (Halt works), before it draws the next one.
void ScreenWindow::waitAfterSegment() {
    // processEvents below can run code that draws again and so gets back here; the flag keeps such
    // waits from nesting. A hidden window does not slow the program.
    if (waiting_ || !isVisible()) return;
    waiting_ = true;
    flushPendingRepaint();
    // update() only schedules a paint, whereas repaint() paints before it returns, so the segment
    // is visible when the pause begins.
    viewport()->repaint();
    QElapsedTimer clock;
    clock.start();
    const int pause = segmentPauseMilliseconds(speed_);
    while (clock.elapsed() < pause && !gFlags.haltRequested) {
        // With yielding off no events are handled here, and the pause is slept through in steps of
        // 1 ms.
        if (gFlags.yieldEnabled)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            QThread::msleep(1);
    }
    waiting_ = false;
}

void ScreenWindow::viewChanged() {
    // The collected rectangles were computed with the old zoom and scroll position; the full
    // update below replaces them.
    pending_ = QRegion();
    updateScrollBars();
    viewport()->update();
}

void ScreenWindow::updateScrollBars() {
    if (!attached_) return;
    const graphics::Surface& s = surface();
    // Changing a bar's range or value makes Qt call scrollContentsBy. Without this flag, setting
    // the horizontal bar would write the vertical bar's old value back into the surface before
    // that bar has been moved.
    syncingScrollBars_ = true;
    // How far the zoomed picture exceeds the client: a width of 1000 at zoom 2 in a client of 600
    // gives 1400. A picture that fits gives 0, which leaves nothing to scroll, and the upper limit
    // keeps the result within int.
    const auto excess = [](double zoomed, int client) {
        return int(std::clamp(std::lround(zoomed - client), 0L, long(1) << 30));
    };
    horizontalScrollBar()->setRange(0, excess(s.width() * s.zoom(), viewport()->width()));
    verticalScrollBar()->setRange(0, excess(s.height() * s.zoom(), viewport()->height()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    horizontalScrollBar()->setValue(s.scrollX());
    verticalScrollBar()->setValue(s.scrollY());
    syncingScrollBars_ = false;
}

void ScreenWindow::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (!attached_) return;
    // The surface learns the new size first, as the centring and the scroll bars below build on
    // it.
    surface().clientResized();
    // Set-up scrolls to the middle, once the window has its first real size.
    if (!centred_ && isVisible()) {
        centred_ = true;
        surface().scrollHorizontally(0);
        surface().scrollVertically(0);
    }
    updateScrollBars();
    viewport()->update();
}

// The distances are ignored: the surface takes the bars' absolute values, and the whole viewport
// is painted anew instead of having its pixels shifted.
void ScreenWindow::scrollContentsBy(int, int) {
    if (syncingScrollBars_ || !attached_) return;
    surface().setScrollPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
    pending_ = QRegion();
    viewport()->update();
}

void ScreenWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Gives the area beside a picture smaller than the viewport its background, and is all that is
    // painted while detached.
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (!attached_) return;
    paintPicture(painter, event->rect());
    paintTurtles(painter);
}

void ScreenWindow::paintPicture(QPainter& painter, const QRect& damaged) {
    const graphics::Surface& s = surface();
    const QImage image = pictureImage(s.picture());
    const double z = s.zoom();
    const QPoint scroll(s.scrollX(), s.scrollY());
    if (z == 1.0) {
        // Here one viewport pixel is one picture pixel. Damage at x 0 to 49 with a scroll of 100
        // reads picture columns 100 to 149 and draws them back at 0; the intersection drops
        // whatever lies beyond the picture.
        const QRect source = damaged.translated(scroll).intersected(image.rect());
        painter.drawImage(source.topLeft() - scroll, image, source);
        return;
    }
    if (z < 1.0) {
        // The painter is clipped to the damaged region, so drawing everything still changes only
        // that part.
        painter.drawImage(QRectF(-scroll.x(), -scroll.y(), s.width() * z, s.height() * z), image);
        return;
    }
    // The damaged part grown, divided back into picture pixels, clipped to the picture.
    const int grow = 2 * int(std::lround(z));
    // At zoom 3, scrolled by 50, damage at x 100 to 109 is 150 to 159 in the zoomed picture and
    // 144 to 165 once grown by 6. That gives picture columns 48 up to but not including 56, drawn
    // from 48 * 3 - 50 = 94 with a width of 24. Starting on a whole picture pixel keeps partial
    // repaints in line with their surroundings.
    const QRect grown = damaged.translated(scroll).adjusted(-grow, -grow, grow, grow);
    const int left = std::clamp(int(grown.left() / z), 0, s.width());
    const int top = std::clamp(int(grown.top() / z), 0, s.height());
    const int right = std::clamp(int(grown.right() / z) + 1, 0, s.width());
    const int bottom = std::clamp(int(grown.bottom() / z) + 1, 0, s.height());
    // The damage lies wholly outside the picture, where the background is enough.
    if (right <= left || bottom <= top) return;
    const QRectF target(left * z - scroll.x(), top * z - scroll.y(), (right - left) * z,
                        (bottom - top) * z);
    painter.drawImage(target, image, QRectF(left, top, right - left, bottom - top));
}

void ScreenWindow::paintTurtles(QPainter& painter) {
    const graphics::Surface& s = surface();
    const graphics::TurtleTable& turtles = graphics::turtleWorld().turtles();
    const double z = s.zoom();
    const QPointF scroll(s.scrollX(), s.scrollY());
    painter.setRenderHint(QPainter::Antialiasing, false);
    // XOR with the white pen inverts each pixel, so a turtle shows on light and dark ground alike.
    // Where two lines cross, the second inversion restores the picture's colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    for (int n = 0; n <= turtles.highest(); ++n) {
        const graphics::TurtleState& turtle = turtles.at(n);
        if (!turtle.shown) continue;
        if (turtle.bitmapRop != 0 && pictureTurtlePainter) {
            // A picture turtle arrives already combined with its background, so it must replace
            // the pixels; XOR is set again afterwards for the shape turtles that follow.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            pictureTurtlePainter(painter, n, z, (-scroll).toPoint());
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            continue;
        }
        for (const graphics::TurtleSegment& segment : turtle.shape) {
            if (!segment.valid) continue;
            // Only the end points are scaled; the line stays one pixel wide at any zoom.
            painter.drawLine(QPointF(segment.x0 * z, segment.y0 * z) - scroll,
                             QPointF(segment.x1 * z, segment.y1 * z) - scroll);
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ScreenWindow::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The callbacks get viewport pixels; neither scroll nor zoom is taken out here.
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) onMouseEvent(MouseEvent::LeftDown, p.x(), p.y());
    if (event->button() == Qt::RightButton) onMouseEvent(MouseEvent::RightDown, p.x(), p.y());
}

void ScreenWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) onMouseEvent(MouseEvent::LeftUp, p.x(), p.y());
    if (event->button() == Qt::RightButton) onMouseEvent(MouseEvent::RightUp, p.x(), p.y());
}

void ScreenWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    onMouseEvent(MouseEvent::Move, p.x(), p.y());
}

bool ScreenWindow::scrollByKey(int key) {
    // Returning false lets the key go on to the typing-key handler in keyPressEvent.
    if (fitMode_) return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp: surface().scrollVertically(-1); return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown: surface().scrollVertically(1); return true;
    case Qt::Key_Left: surface().scrollHorizontally(-1); return true;
    case Qt::Key_Right: surface().scrollHorizontally(1); return true;
    default: return false;
    }
}

// Each stage sees the key only if the one before did not take it: key-down callback, character
// callback, scrolling, onTypingKey, then Qt. A callback that takes the key-down therefore also
// suppresses the character event.
void ScreenWindow::keyPressEvent(QKeyEvent* event) {
    if (onKeyEvent(KeyEvent::Down, virtualKeyCode(*event))) return;
    if (!event->text().isEmpty()) {
        const std::string typed = codePageText(event->text());
        // Only the first byte is passed on. The cast keeps codes above 127 positive where char is
        // signed: 0xE9 arrives as 233, not -23.
        if (!typed.empty() && onKeyEvent(KeyEvent::Character, std::uint8_t(typed[0]))) return;
    }
    if (scrollByKey(event->key())) return;
    if (isTypingKey(*event) && onTypingKey) {
        onTypingKey(event);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ScreenWindow::keyReleaseEvent(QKeyEvent* event) {
    if (onKeyEvent(KeyEvent::Up, virtualKeyCode(*event))) return;
    QAbstractScrollArea::keyReleaseEvent(event);
}

} // namespace kestrel
