/*
 * Holds the pixel buffer's bounds-checked access and the rounding from surface to pixel
 * coordinates. Writes mask the colour to 24 bits and then report the touched rectangle through
 * notifyChanged, which clips it before calling the listener.
 */
#include "graphics/picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel::graphics {

// The pixel count uses the already raised sizes, and is widened before multiplying so that it
// cannot overflow int.
Picture::Picture(int width, int height, Pixel background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_, background & kColourMask) {}

std::optional<Pixel> Picture::pixelAt(PixelPoint p) const {
    if (!contains(p)) return std::nullopt;
    // The bounds check comes first because it also makes narrowing the 64-bit coordinates
    // lossless.
    return row(static_cast<int>(p.y))[p.x];
}

void Picture::setPixel(PixelPoint p, Pixel colour) {
    if (!contains(p)) return;
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y);
    row(y)[x] = colour & kColourMask;
    notifyChanged({x, y, x + 1, y + 1});
}

void Picture::clear(Pixel background) {
    std::fill(pixels_.begin(), pixels_.end(), background & kColourMask);
    notifyChanged(bounds());
}

void Picture::notifyChanged(PixelRect changed) const {
    if (!listener_.call) return;
    const PixelRect clipped{std::max(changed.left, 0), std::max(changed.top, 0),
                            std::min(changed.right, width_), std::min(changed.bottom, height_)};
    if (!clipped.isEmpty()) listener_.call(clipped);
}

PixelPoint surfaceToPixel(const Picture& picture, std::int64_t x, std::int64_t y) {
    // In a 401 by 301 picture (10, 20) maps to (210, 130).
    return {picture.width() / 2 + x, picture.height() / 2 - y};
}

std::int32_t roundToPixel(double v) {
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // Not-a-number and huge values are settled before the cast, which would be undefined for them.
    // After it, 2.5 gives 3 and -2.5 gives -3.
    if (std::isnan(v)) return 0;
    if (v >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (v <= kMin) return std::numeric_limits<std::int32_t>::min();
    // In range, the conversion itself truncates: no library call on every point.
    const auto rounded = static_cast<std::int64_t>(v >= 0 ? v + 0.5 : v - 0.5);
    if (rounded >= std::int64_t(kMax)) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= std::int64_t(kMin)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

} // namespace kestrel::graphics
