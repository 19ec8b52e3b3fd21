/*
 * Checks the pixel-combining operations and the copying helpers on pictures of a few pixels. The
 * operations are run on real pictures and also mapped to their codes and numbers and back, so the
 * enum, the code table and the blit must agree.
 */
#include "graphics/blit_ops.h"

#include <gtest/gtest.h>

namespace kestrel::graphics {
namespace {

TEST(BlitOps, CombineSourceAndDestinationBitByBit) {
    // The middle bytes CC and AA (1100 and 1010) bring together all four pairings of a source and
    // a destination bit. Erase, for example, gives 0xCC & ~0xAA = 0x44 there.
    constexpr Pixel S = 0xF0CC0F;
    constexpr Pixel D = 0xFFAA00;
    struct Case {
        BlitOp op;
        std::uint32_t code;
        Pixel expected;
    };
    const Case cases[] = {
        {BlitOp::Copy, 0xCC0020, S},
        {BlitOp::Paint, 0xEE0086, S | D},
        {BlitOp::And, 0x8800C6, S & D},
        {BlitOp::Invert, 0x660046, S ^ D},
        {BlitOp::Erase, 0x440328, S & ~D & kColourMask},
        {BlitOp::NotCopy, 0x330008, ~S & kColourMask},
        {BlitOp::NotErase, 0x1100A6, ~(S | D) & kColourMask},
        {BlitOp::MergePaint, 0xBB0226, (~S | D) & kColourMask},
        {BlitOp::DestInvert, 0x550009, ~D & kColourMask},
    };
    for (const Case& c : cases) {
        const int number = static_cast<int>(c.op);
        Picture source(1, 1, S);
        Picture dest(1, 1, D);
        blit(source, dest, 0, 0, c.op);
        EXPECT_EQ(dest.row(0)[0], c.expected) << "operation " << number;
        EXPECT_EQ(blitOpCode(c.op), c.code);
        EXPECT_EQ(blitOpNumber(c.code), number);
    }
    // Code 0 counts as operation 1, while an unknown code gives number 0.
    EXPECT_EQ(blitOpNumber(0), 1);
    EXPECT_EQ(blitOpNumber(0x123456), 0);
    EXPECT_FALSE(blitOpOfCode(0x123456));
}

TEST(BlitOps, ClipToTheDestinationOnEverySide) {
    Picture source(3, 3, 0x112233);
    Picture dest(4, 4, kWhite);
    // Columns -2 to 0 and rows 3 to 5 overlap the 4 by 4 picture in one pixel; right and bottom of
    // the returned rectangle are exclusive.
    EXPECT_EQ(blit(source, dest, -2, 3, BlitOp::Copy), (PixelRect{0, 3, 1, 4}));
    EXPECT_EQ(dest.row(3)[0], 0x112233u);
    EXPECT_EQ(dest.row(3)[1], kWhite);
    EXPECT_EQ(dest.row(2)[0], kWhite);
    EXPECT_TRUE(blit(source, dest, 4, 0, BlitOp::Copy).isEmpty());
    EXPECT_TRUE(blit(source, dest, -3, -3, BlitOp::Copy).isEmpty());
}

TEST(BlitOps, StretchTakesTheNearestPixelAndCopyFillsOutside) {
    Picture source(2, 1);
    source.row(0)[0] = 0x0000FF;
    source.row(0)[1] = 0xFF0000;
    const Picture wide = stretchNearest(source, 5, 2);
    // Column x comes from source column x * 2 / 5 in whole numbers: 0, 0, 0, 1, 1.
    const Pixel expected[] = {0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(wide.row(y)[x], expected[x]) << x << "," << y;
    const Picture part = copyRect(source, {1, 0, 3, 2}, 0x123456);
    EXPECT_EQ(part.row(0)[0], 0xFF0000u);
    EXPECT_EQ(part.row(0)[1], 0x123456u);
    EXPECT_EQ(part.row(1)[0], 0x123456u);
}

} // namespace
} // namespace kestrel::graphics
