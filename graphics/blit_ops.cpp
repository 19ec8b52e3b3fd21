/*
 * Carries out block copies between pictures, with blit at the centre: it clips the target
 * rectangle once, then copies or combines row by row. copyRect is a blit onto a fresh background,
 * while stretchNearest samples the source by itself. The code table links the stored 32-bit codes
 * to operation numbers.
 */
#include "graphics/blit_ops.h"

#include <algorithm>
#include <array>

namespace kestrel::graphics {

namespace {

// Must stay in the order of BlitOp, as an operation's index is its number less one: 0x660046 at
// index 3 is operation 4, Invert.
constexpr std::array<std::uint32_t, kBlitOpCount> kCodes = {
    0xCC0020, 0xEE0086, 0x8800C6, 0x660046, 0x440328, 0x330008, 0x1100A6, 0xBB0226, 0x550009,
};

// Works in 64 bits so that positions far outside do not wrap. Left -3 and width 10 on a picture 5
// wide give columns 0 to 4.
PixelRect clipped(const Picture& picture, std::int64_t left, std::int64_t top, std::int64_t width,
                  std::int64_t height) {
    const std::int64_t l = std::max<std::int64_t>(left, 0);
    const std::int64_t t = std::max<std::int64_t>(top, 0);
    const std::int64_t r = std::min<std::int64_t>(left + width, picture.width());
    const std::int64_t b = std::min<std::int64_t>(top + height, picture.height());
    if (r <= l || b <= t) return {};
    return {int(l), int(t), int(r), int(b)};
}

template <typename Combine>
void blitRows(const Picture& source, Picture& dest, PixelRect area, std::int64_t x, std::int64_t y,
              Combine combine) {
    for (int row = area.top; row < area.bottom; ++row) {
        const Pixel* from = source.row(int(row - y)) + (area.left - x);
        Pixel* to = dest.row(row) + area.left;
        for (int i = 0; i < area.width(); ++i)
            to[i] = combine(from[i], to[i]);
    }
}

} // namespace

std::uint32_t blitOpCode(BlitOp op) {
    return kCodes[static_cast<std::size_t>(op) - 1];
}

int blitOpNumber(std::uint32_t code) {
    if (code == 0) return 1;
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (kCodes[i] == code) return int(i) + 1;
    return 0;
}

std::optional<BlitOp> blitOpOfCode(std::uint32_t code) {
    const int number = blitOpNumber(code);
    if (number == 0) return std::nullopt;
    return static_cast<BlitOp>(number);
}

PixelRect blit(const Picture& source, Picture& dest, std::int64_t x, std::int64_t y, BlitOp op) {
    const PixelRect area = clipped(dest, x, y, source.width(), source.height());
    if (area.isEmpty()) return {};
    // The copy is by far the most common; it needs no per-pixel dispatch.
    if (op == BlitOp::Copy) {
        for (int row = area.top; row < area.bottom; ++row) {
            const Pixel* from = source.row(int(row - y)) + (area.left - x);
            std::copy(from, from + area.width(), dest.row(row) + area.left);
        }
        return area;
    }
    blitRows(source, dest, area, x, y, [op](Pixel s, Pixel d) { return applyBlitOp(op, s, d); });
    return area;
}

// Each index is scaled and rounded down, so it stays below the source's size: 3 columns stretched
// to 5 take columns 0, 0, 1, 1, 2.
Picture stretchNearest(const Picture& source, int width, int height) {
    Picture out(width, height);
    for (int y = 0; y < out.height(); ++y) {
        const int sy = int(std::int64_t{y} * source.height() / out.height());
        const Pixel* from = source.row(sy);
        Pixel* to = out.row(y);
        for (int x = 0; x < out.width(); ++x)
            to[x] = from[std::int64_t{x} * source.width() / out.width()];
    }
    return out;
}

// The negated corner moves the area to the origin. With area.left = -2 the source lands at column
// 2, and columns 0 and 1 keep the background.
Picture copyRect(const Picture& source, PixelRect area, Pixel background) {
    Picture out(area.width(), area.height(), background);
    blit(source, out, -std::int64_t{area.left}, -std::int64_t{area.top}, BlitOp::Copy);
    return out;
}

} // namespace kestrel::graphics
