/*
 * Holds the picture together with its colours, pen cache, zoom and scroll position. Drawing turns
 * surface points into picture pixels and RGB colours into device pixels obtained from the palette.
 * The device pixels of the pen, flood and screen colours are kept between calls, so clearing the
 * palette has to renew them. New scroll positions are clamped to a range that depends on the
 * current zoom and client size.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cmath>

namespace kestrel::graphics {

// The picture starts white because the screen's device pixel is known only once the body has asked
// the palette; it is then cleared to that pixel.
Surface::Surface(int width, int height, Palette palette)
    : picture_(width, height, kWhite), palette_(std::move(palette)) {
    flood_ = {{0, 0, 0}, deviceColour({0, 0, 0})};
    screen_ = {{255, 255, 255}, deviceColour({255, 255, 255})};
    picture_.clear(screen_.device);
}

PixelPoint Surface::pixelOf(SurfacePoint p) const {
    return surfaceToPixel(picture_, roundToPixel(p.x), roundToPixel(p.y));
}

const Pen& Surface::penFor(const PenState& pen) {
    const Rgb rgb = pen.colour();
    // A run of segments in one colour asks the palette once. The flag is needed because
    // lastPenRgb_ can equal the new colour while its device pixel is unset or stale.
    if (!penDeviceKnown_ || !(rgb == lastPenRgb_)) {
        lastPenRgb_ = rgb;
        lastPenDevice_ = deviceColour(rgb);
        penDeviceKnown_ = true;
    }
    return penCache_.penFor(pen, lastPenDevice_, screen_.device);
}

void Surface::drawSegment(SurfacePoint from, SurfacePoint to, const PenState& pen) {
    drawLine(picture_, pixelOf(from), pixelOf(to), penFor(pen));
    ++segments_;
    publish(StatusItem::Vectors);
}

void Surface::setPixel(PixelPoint p, Rgb colour) {
    picture_.setPixel(p, deviceColour(colour));
}

FillResult Surface::fill(PixelPoint seed, std::optional<Rgb> border) {
    if (border) return fillToBorder(picture_, seed, deviceColour(*border), flood_.device);
    return fillSurface(picture_, seed, flood_.device);
}

void Surface::clearPicture() {
    picture_.clear(screen_.device);
}

Pixel Surface::deviceColour(Rgb colour) {
    bool changed = false;
    const Pixel device = palette_.deviceColour(colour, &changed);
    if (changed) publish(StatusItem::Palette);
    return device;
}

void Surface::setFloodColour(Rgb colour) {
    flood_ = {colour, deviceColour(colour)};
    publish(StatusItem::FloodColour);
}

void Surface::setScreenColour(Rgb colour) {
    screen_ = {colour, deviceColour(colour)};
    // Must follow the assignment above, since clearPicture reads screen_.device. The drawing is
    // lost with the old colour.
    clearPicture();
    publish(StatusItem::ScreenColour);
}

void Surface::clearPalette() {
    if (!palette_.enabled()) return;
    palette_.clear();
    // Pixels from the old palette must not be reused: the pen's is looked up again at the next
    // segment, flood and screen at once below.
    penDeviceKnown_ = false;
    penCache_.invalidate();
    flood_.device = deviceColour(flood_.rgb);
    screen_.device = deviceColour(screen_.rgb);
    publish(StatusItem::Palette);
    if (view_) view_->viewChanged();
}

namespace {

// The scroll range beyond the client: the zoomed size less the client size, rounded.
long long scrollExcess(int surfaceSize, double zoom, int clientSize) {
    return std::llround(surfaceSize * zoom - clientSize);
}

// A new zoom keeps the view's relative position: the same fraction of the new excess as
// the old position was of the old one, or the middle when there was nothing to scroll.
long long keptPosition(int position, long long oldExcess, long long newExcess) {
    // Also keeps the division below from a zero divisor. For 1000 pixels in a client of 600, zoom
    // 1 to 2 takes the excess from 400 to 1400, so position 100 becomes 350.
    if (oldExcess <= 0) return newExcess / 2;
    return std::llround(double(newExcess) * position / double(oldExcess));
}

} // namespace

bool Surface::setZoom(double z) {
    if (z == zoom_) return false;
    const ClientSize client = clientSize();
    // The old excess must be taken before zoom_ changes, and the clamping done after, because
    // clampScroll reads zoom_.
    const long long oldX = scrollExcess(width(), zoom_, client.width);
    const long long oldY = scrollExcess(height(), zoom_, client.height);
    zoom_ = z;
    const long long newX = scrollExcess(width(), zoom_, client.width);
    const long long newY = scrollExcess(height(), zoom_, client.height);
    scrollX_ = clampScroll(keptPosition(scrollX_, oldX, newX), width(), client.width);
    scrollY_ = clampScroll(keptPosition(scrollY_, oldY, newY), height(), client.height);
    if (view_) view_->viewChanged();
    return true;
}

void Surface::setScrollPosition(int x, int y) {
    const ClientSize client = clientSize();
    scrollX_ = clampScroll(x, width(), client.width);
    scrollY_ = clampScroll(y, height(), client.height);
}

void Surface::clientResized() {
    const ClientSize client = clientSize();
    scrollX_ = clampScroll(scrollX_, width(), client.width);
    scrollY_ = clampScroll(scrollY_, height(), client.height);
}

ClientSize Surface::clientSize() const {
    if (view_) return view_->clientSize();
    // Without a window the surface is shown whole, one to one.
    return {width(), height()};
}

int Surface::clampScroll(long long position, int surfaceSize, int clientSize) const {
    // The range is 0 when the zoomed surface fits the client. Rounding down can give one less than
    // scrollExcess: 333 at zoom 1.5 in a client of 400 allows 99, not 100.
    const double range = std::max(0.0, std::floor(surfaceSize * zoom_) - clientSize);
    return static_cast<int>(std::clamp(static_cast<double>(position), 0.0, range));
}

void Surface::scrollHorizontally(int n) {
    const ClientSize client = clientSize();
    // Zero centres the view; other values move it by n, added in 64 bits so that the sum cannot
    // overflow before it is clamped.
    const long long target =
        n != 0 ? static_cast<long long>(scrollX_) + n
               : static_cast<long long>(width() * zoom_ * 0.5 - client.width * 0.5);
    scrollX_ = clampScroll(target, width(), client.width);
    if (view_) view_->viewChanged();
}

void Surface::scrollVertically(int n) {
    const ClientSize client = clientSize();
    const long long target =
        n != 0 ? static_cast<long long>(scrollY_) + n
               : static_cast<long long>(height() * zoom_ * 0.5 - client.height * 0.5);
    scrollY_ = clampScroll(target, height(), client.height);
    if (view_) view_->viewChanged();
}

} // namespace kestrel::graphics
