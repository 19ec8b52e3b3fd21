// The nine raster operations of bitmap pasting and picture turtles, and the block
// copies that apply them.
//
// Each operation combines a source pixel S with the destination pixel D bit by bit over
// the 24 colour bits, as the numbered table of the bitmap primitives gives them:
// 1 copy S, 2 S or D, 3 S and D, 4 S xor D, 5 S and not D, 6 not S, 7 not (S or D),
// 8 not S or D, 9 not D. Numbers run 1 ... 9; the stored form is the operation's
// 32-bit code, which reads back as its number (0, no operation, as 1).
//
// Block copies clip to both pictures; a rectangle that leaves them copies its inside.
#pragma once

#include "graphics/picture.h"

#include <cstdint>
#include <optional>

namespace kestrel::graphics {

enum class BlitOp : std::uint8_t {
    Copy = 1,
    Paint = 2,
    And = 3,
    Invert = 4,
    Erase = 5,
    NotCopy = 6,
    NotErase = 7,
    MergePaint = 8,
    DestInvert = 9,
};

constexpr int kBlitOpCount = 9;

// The 32-bit code of operation 1 ... 9.
std::uint32_t blitOpCode(BlitOp op);
// The number of a code: 0 reads as 1 (copy), a code not in the table as 0.
int blitOpNumber(std::uint32_t code);
// The operation of a code; nothing for a code not in the table (0 is copy).
std::optional<BlitOp> blitOpOfCode(std::uint32_t code);

inline Pixel applyBlitOp(BlitOp op, Pixel source, Pixel dest) {
    Pixel out = 0;
    switch (op) {
    case BlitOp::Copy: out = source; break;
    case BlitOp::Paint: out = source | dest; break;
    case BlitOp::And: out = source & dest; break;
    case BlitOp::Invert: out = source ^ dest; break;
    case BlitOp::Erase: out = source & ~dest; break;
    case BlitOp::NotCopy: out = ~source; break;
    case BlitOp::NotErase: out = ~(source | dest); break;
    case BlitOp::MergePaint: out = ~source | dest; break;
    case BlitOp::DestInvert: out = ~dest; break;
    }
    return out & kColourMask;
}

// Copies source onto dest with its top-left pixel at (x, y) of dest; answers the
// rectangle of dest that changed (empty when none). Does not notify dest's listener.
PixelRect blit(const Picture& source, Picture& dest, std::int64_t x, std::int64_t y, BlitOp op);

// The source stretched (or shrunk) to width x height by taking the nearest source pixel
// for each new one, so no colour is made up.
Picture stretchNearest(const Picture& source, int width, int height);

// The rectangle of the picture copied out (clipped parts come out in the background).
Picture copyRect(const Picture& source, PixelRect area, Pixel background);

} // namespace kestrel::graphics
