/*
 * Checks drawLine for thin and wide pens, in copying and inverting mode, and makePen, which picks
 * colour and operation for a pen mode. Results are mostly compared as sets of coordinates, either
 * with a second line algorithm or with another drawing of the same line. The tests also hold down
 * where the modes differ: a thin copying line colours both end pixels, while a thin inverting line
 * leaves the last one out. Clipping must not shift any pixel that stays visible.
 */
#include "graphics/line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace kestrel::graphics {
namespace {

constexpr Pixel kRed = 0xFF0000;

using PixelSet = std::set<std::pair<int, int>>;

PixelSet pixelsNotOf(const Picture& picture, Pixel background) {
    PixelSet set;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.row(y)[x] != background) set.emplace(x, y);
    return set;
}

// An independent integer line (error-accumulating form) to compare against.
PixelSet referenceLine(int x0, int y0, int x1, int y1, int width, int height) {
    PixelSet set;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    // dy is kept negative, so err is the sum of both distances and each step adds one of them.
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // Only the recording is limited to the picture. The walk itself goes on outside, so the
        // part inside isn't shifted by clipping.
        if (x0 >= 0 && y0 >= 0 && x0 < width && y0 < height) set.emplace(x0, y0);
        // Tested after the pixel is recorded, so the end pixel is included and a zero-length line
        // gives one pixel.
        if (x0 == x1 && y0 == y1) break;
        // Both tests below use this one value, so a step can move in x and y together. From 0,0 to
        // 2,1 err starts at 1, e2 = 2 passes both tests, and the line goes through 1,1 to 2,1.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return set;
}

Pen thinPen(RasterOp op = RasterOp::Copy) {
    return {1, kBlack, op};
}

TEST(LineTest, ThinCopyingLineColoursBothEndPixels) {
    Picture picture(20, 5);
    drawLine(picture, {0, 2}, {10, 2}, thinPen());
    PixelSet expected;
    for (int x = 0; x <= 10; ++x)
        expected.emplace(x, 2);
    EXPECT_EQ(pixelsNotOf(picture, kWhite), expected);
}

TEST(LineTest, ThinLinesFollowTheIntegerLineInEveryDirection) {
    // Holds shallow, steep and 45 degree lines and a single point. Several appear in both
    // directions, because a tie can round differently: the reference goes from 0,0 to 2,1 through
    // 1,1, but back through 1,0.
    const std::pair<PixelPoint, PixelPoint> lines[] = {
        {{5, 5}, {25, 12}},  {{25, 12}, {5, 5}},  {{5, 5}, {12, 25}}, {{12, 25}, {5, 5}},
        {{20, 3}, {3, 20}},  {{3, 20}, {20, 3}},  {{0, 0}, {29, 29}}, {{7, 7}, {7, 7}},
        {{2, 10}, {27, 11}}, {{15, 0}, {16, 29}},
    };
    for (const auto& [from, to] : lines) {
        Picture picture(30, 30);
        drawLine(picture, from, to, thinPen());
        EXPECT_EQ(pixelsNotOf(picture, kWhite),
                  referenceLine(int(from.x), int(from.y), int(to.x), int(to.y), 30, 30))
            << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    }
}

TEST(LineTest, ClippingKeepsThePixelsInsideUnchanged) {
    // The same lines on a small picture and, offset, on one large enough to hold them.
    const std::pair<PixelPoint, PixelPoint> lines[] = {
        {{-300, -7}, {290, 21}}, {{-50, 200}, {17, -180}}, {{-90, -91}, {110, 111}},
        {{40, -3}, {-40, 13}},   {{5, -400}, {9, 400}},    {{-250, 8}, {6, 8}},
        {{-30, 30}, {30, -30}},  {{12, 12}, {500, 499}},   {{10, -10}, {30, 40}},
        {{30, 40}, {10, -10}},   {{-10, 10}, {40, 30}},    {{40, 30}, {-10, 10}},
    };
    // The coordinates range from -400 to 500, so with this offset they lie between 200 and 1100
    // and the large picture never clips.
    constexpr int kOffset = 600;
    for (const auto& [from, to] : lines) {
        Picture small(20, 20);
        Picture large(1300, 1300);
        drawLine(small, from, to, thinPen());
        drawLine(large, {from.x + kOffset, from.y + kOffset}, {to.x + kOffset, to.y + kOffset},
                 thinPen());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(small.row(y)[x], large.row(y + kOffset)[x + kOffset])
                    << "pixel " << x << "," << y << " of line " << from.x << "," << from.y << " -> "
                    << to.x << "," << to.y;
    }
}

TEST(LineTest, DrawsHugeLinesThroughThePicture) {
    // A line of this length has about 2^40 steps, far too many to walk one by one, so the part
    // outside must be skipped by calculation.
    constexpr std::int64_t kFar = std::int64_t{1} << 39;
    Picture picture(16, 16);
    drawLine(picture, {-kFar, 5}, {kFar, 5}, thinPen());
    drawLine(picture, {-kFar, -kFar}, {kFar, kFar}, thinPen());
    // The distance in x is -2^63, whose absolute value doesn't fit in a signed 64-bit integer. The
    // line also runs from right to left.
    drawLine(picture, {std::int64_t{1} << 62, 3}, {-(std::int64_t{1} << 62), 3}, thinPen());
    // A set, because the diagonal crosses the two rows at 3,3 and 5,5 and those pixels must count
    // once.
    PixelSet expected;
    for (int i = 0; i < 16; ++i) {
        expected.emplace(i, 5);
        expected.emplace(i, i);
        expected.emplace(i, 3);
    }
    EXPECT_EQ(pixelsNotOf(picture, kWhite), expected);
}

TEST(LineTest, ReverseInvertsIgnoringTheColourAndLeavesTheEndPixelOut) {
    // A background other than white shows a true inversion: 0x102030 becomes 0xFFFFFF - 0x102030 =
    // 0xEFDFCF, with no trace of the red pen.
    Picture picture(20, 5, 0x102030);
    drawLine(picture, {0, 2}, {10, 2}, {1, kRed, RasterOp::Invert});
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(picture.row(2)[x], 0xEFDFCFu) << x;
    // With the end pixel left out, connected inverting segments don't invert their shared point
    // twice.
    EXPECT_EQ(picture.row(2)[10], 0x102030u);
}

TEST(LineTest, ReverseTwiceRestoresThePicture) {
    for (int width : {1, 2, 3, 6}) {
        Picture picture(40, 40);
        // The reversed line crosses this red one, so more than one colour has to be restored.
        drawLine(picture, {3, 3}, {30, 20}, {1, kRed, RasterOp::Copy});
        const std::vector<Pixel> before(picture.pixels().begin(), picture.pixels().end());
        const Pen reverse{width, kBlack, RasterOp::Invert};
        drawLine(picture, {5, 30}, {35, 8}, reverse);
        // Without this check, a pen that draws nothing would pass the comparison after the second
        // drawing.
        EXPECT_NE(std::vector<Pixel>(picture.pixels().begin(), picture.pixels().end()), before);
        drawLine(picture, {5, 30}, {35, 8}, reverse);
        EXPECT_EQ(std::vector<Pixel>(picture.pixels().begin(), picture.pixels().end()), before)
            << "width " << width;
    }
}

TEST(LineTest, WidePensCoverTheirWidthAcrossTheLine) {
    for (int width = 2; width <= 7; ++width) {
        Picture horizontal(40, 40);
        drawLine(horizontal, {10, 20}, {30, 20}, {width, kBlack, RasterOp::Copy});
        Picture vertical(40, 40);
        drawLine(vertical, {20, 10}, {20, 30}, {width, kBlack, RasterOp::Copy});
        int rows = 0;
        int columns = 0;
        // Counts across the middle of each line, at 20, well away from the round caps at 10 and
        // 30. Even widths are included, since they can't be centred on a pixel and could easily
        // come out one too wide or too narrow.
        for (int i = 0; i < 40; ++i) {
            rows += horizontal.row(i)[20] == kBlack;
            columns += vertical.row(20)[i] == kBlack;
        }
        EXPECT_EQ(rows, width) << "width " << width;
        EXPECT_EQ(columns, width) << "width " << width;
    }
}

TEST(LineTest, WidePensHaveRoundCapsAlsoOnAZeroLengthSegment) {
    Picture picture(11, 11);
    drawLine(picture, {5, 5}, {5, 5}, {5, kBlack, RasterOp::Copy});
    // Radius 2.5: the 5 x 5 square without its four corners (distance 2.83).
    PixelSet expected;
    // The sum of both distances is 4 only at the corners, so 25 - 4 = 21 pixels remain. A pixel
    // like 7,6 is 2.24 from the centre and lies within the radius of 2.5.
    for (int y = 3; y <= 7; ++y)
        for (int x = 3; x <= 7; ++x)
            if (std::abs(x - 5) + std::abs(y - 5) < 4) expected.emplace(x, y);
    EXPECT_EQ(pixelsNotOf(picture, kWhite), expected);
}

TEST(LineTest, WideReverseInvertsEachCoveredPixelOnce) {
    // The last line leaves the picture on both sides, so the rule is checked with clipping too.
    const std::pair<PixelPoint, PixelPoint> lines[] = {
        {{4, 4}, {40, 31}}, {{40, 4}, {8, 37}}, {{20, 2}, {21, 40}}, {{-10, 20}, {60, 22}}};
    for (const auto& [from, to] : lines) {
        for (int width : {2, 5, 8}) {
            Picture painted(45, 45);
            Picture reversed(45, 45);
            drawLine(painted, from, to, {width, kBlack, RasterOp::Copy});
            drawLine(reversed, from, to, {width, kRed, RasterOp::Invert});
            const PixelSet covered = pixelsNotOf(painted, kWhite);
            // A pixel inverted twice would be white again and missing from this set.
            EXPECT_EQ(pixelsNotOf(reversed, kWhite), covered);
            // The pixels that aren't black must be exactly the uncovered ones of the 2025, which
            // shows that the covered ones are fully inverted and untouched by the red pen.
            EXPECT_EQ(pixelsNotOf(reversed, kBlack).size(), 45u * 45u - covered.size());
        }
    }
}

TEST(LineTest, WidthZeroDrawsLikeWidthOne) {
    Picture zero(20, 20);
    Picture one(20, 20);
    drawLine(zero, {1, 2}, {17, 9}, {0, kBlack, RasterOp::Copy});
    drawLine(one, {1, 2}, {17, 9}, thinPen());
    EXPECT_EQ(pixelsNotOf(zero, kWhite), pixelsNotOf(one, kWhite));
}

TEST(LineTest, PenModesChooseColourAndOperation) {
    const Pixel pen = 0x00FF00;
    const Pixel screen = 0x0000FF;
    struct Case {
        PenMode mode;
        Pixel colour;
        RasterOp op;
    };
    // Erasing is copying in the screen colour. Reverse keeps the pen colour in the result although
    // inverting ignores it.
    for (const Case& c :
         {Case{PenMode::Paint, pen, RasterOp::Copy}, Case{PenMode::Erase, screen, RasterOp::Copy},
          Case{PenMode::Reverse, pen, RasterOp::Invert}}) {
        const Pen made = makePen(c.mode, 3, pen, screen);
        EXPECT_EQ(made.width, 3);
        EXPECT_EQ(made.colour, c.colour);
        EXPECT_EQ(made.op, c.op);
    }
}

TEST(LineTest, ReportsARectangleHoldingEveryChangedPixel) {
    for (int width : {1, 4}) {
        Picture picture(50, 50);
        std::vector<PixelRect> seen;
        picture.setChangeListener([&](const PixelRect& r) { seen.push_back(r); });
        // Drawn from right to left, so the reported rectangle must order its edges itself and
        // can't take over the end points as given.
        drawLine(picture, {45, 6}, {10, 30}, {width, kBlack, RasterOp::Copy});
        // One call reports the whole line, also for the wide pen.
        ASSERT_EQ(seen.size(), 1u);
        for (const auto& [x, y] : pixelsNotOf(picture, kWhite)) {
            EXPECT_GE(x, seen[0].left);
            // The right and bottom edges are exclusive. The rectangle may be larger than the
            // changed area, but no changed pixel may lie outside it.
            EXPECT_LT(x, seen[0].right);
            EXPECT_GE(y, seen[0].top);
            EXPECT_LT(y, seen[0].bottom);
        }
    }
}

} // namespace
} // namespace kestrel::graphics
