// The off-screen picture: everything the turtles draw lands in one plain buffer of 32-bit
// pixels, row-major, top row first, no padding between rows.
//
// Pixels are 0x00RRGGBB with the top byte always zero, so the buffer can be shown as a
// 32-bit RGB image and pictures compare by value. Coordinates are picture pixels: (0, 0)
// is the top-left pixel, x grows to the right and y downwards; the picture covers
// 0 <= x < width and 0 <= y < height. Points may lie anywhere in 64-bit integer space:
// reading outside the picture reports nothing, writing outside it is clipped away.
//
// Whoever shows the picture learns what changed through one listener, called after each
// drawing operation with the (clipped, non-empty) rectangle it touched. The listener must
// not draw into the picture; drawing itself never waits on it. A copy of a picture starts
// without a listener: it is another picture, which nobody is showing yet.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kestrel::graphics {

using Pixel = std::uint32_t;

constexpr Pixel kBlack = 0x000000;
constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kColourMask = 0xFFFFFF;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Pixel pixelFromRgb(Rgb c) {
    return Pixel{c.red} << 16 | Pixel{c.green} << 8 | Pixel{c.blue};
}

constexpr Rgb rgbOf(Pixel p) {
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
}

// The interpreter's device colour packs red + green * 256 + blue * 65536.
constexpr Pixel pixelFromDeviceColour(std::uint32_t device) {
    return pixelFromRgb({static_cast<std::uint8_t>(device), static_cast<std::uint8_t>(device >> 8),
                         static_cast<std::uint8_t>(device >> 16)});
}

constexpr std::uint32_t deviceColourOf(Pixel p) {
    const Rgb c = rgbOf(p);
    return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16;
}

struct PixelPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Half-open: covers left <= x < right, top <= y < bottom.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

using ChangeListener = std::function<void(const PixelRect&)>;

class Picture {
  public:
    // Sizes below 1 are raised to 1 so that a picture always has a pixel to probe.
    Picture(int width, int height, Pixel background = kWhite);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelRect bounds() const { return {0, 0, width_, height_}; }
    bool contains(PixelPoint p) const {
        return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_;
    }

    std::optional<Pixel> pixelAt(PixelPoint p) const;
    void setPixel(PixelPoint p, Pixel colour);
    void clear(Pixel background);

    // Direct row access for the rasteriser and the codecs; y must lie inside the picture.
    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    std::span<const Pixel> pixels() const { return pixels_; }

    void setChangeListener(ChangeListener listener) { listener_.call = std::move(listener); }
    // Clips the rectangle to the picture and tells the listener, unless nothing is left.
    void notifyChanged(PixelRect changed) const;

  private:
    // A listener belongs to one picture; copies and moves leave it behind.
    struct OwnListener {
        ChangeListener call;
        OwnListener() = default;
        OwnListener(const OwnListener&) {}
        OwnListener& operator=(const OwnListener&) { return *this; }
    };

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
    OwnListener listener_;
};

// The drawing surface maps a turtle point (x, y), origin at the centre and y up, to the
// picture pixel (width / 2 + x, height / 2 - y), the halves truncated toward zero.
PixelPoint surfaceToPixel(const Picture& picture, std::int64_t x, std::int64_t y);

// Rounds a surface coordinate to the nearest integer, halves away from zero, saturating
// at the 32-bit range; not-a-number gives 0.
std::int32_t roundToPixel(double v);

} // namespace kestrel::graphics
