/*
 * Pins down the pixel buffer that the drawing code paints into: its bounds, its colour format, its
 * change reports and the conversion from turtle coordinates. Each case builds its own small
 * picture and reads it back through pixelAt or pixels. Rectangles are half-open, so right and
 * bottom lie one past the last changed pixel.
 */
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrel::graphics {
namespace {

TEST(PictureTest, StartsInTheBackgroundAndClearsToAnotherColour) {
    Picture picture(3, 2, 0x123456);
    EXPECT_EQ(picture.width(), 3);
    EXPECT_EQ(picture.height(), 2);
    for (Pixel p : picture.pixels())
        EXPECT_EQ(p, 0x123456u);
    picture.clear(0xABCDEF);
    for (Pixel p : picture.pixels())
        EXPECT_EQ(p, 0xABCDEFu);
}

TEST(PictureTest, KeepsTheTopByteZero) {
    // Both ways in are tried with a set top byte, the background colour here and setPixel below,
    // because pixels are compared as whole numbers and a stray 0xFF would make equal colours
    // differ.
    Picture picture(2, 1, 0xFF102030);
    EXPECT_EQ(picture.pixelAt({0, 0}), 0x102030u);
    picture.setPixel({1, 0}, 0xFFFFFFFF);
    EXPECT_EQ(picture.pixelAt({1, 0}), kWhite);
}

TEST(PictureTest, ReadsAndWritesOnlyInsideTheBounds) {
    Picture picture(4, 3);
    picture.setPixel({3, 2}, kBlack);
    EXPECT_EQ(picture.pixelAt({3, 2}), kBlack);
    // The last point has 32 zero low bits: cut to 32 bits before the bounds check, it would pass
    // for {0, 0}.
    for (PixelPoint outside : {PixelPoint{-1, 0}, PixelPoint{4, 0}, PixelPoint{0, -1},
                               PixelPoint{0, 3}, PixelPoint{std::int64_t{1} << 40, 0}}) {
        picture.setPixel(outside, kBlack);
        EXPECT_FALSE(picture.pixelAt(outside).has_value());
    }
    // Counting the whole buffer catches writes that wrap: in a row-by-row buffer an unchecked {4,
    // 0} would land on {0, 1}.
    int black = 0;
    for (Pixel p : picture.pixels())
        black += p == kBlack;
    EXPECT_EQ(black, 1);
}

TEST(PictureTest, TellsTheListenerTheClippedChangedRectangle) {
    Picture picture(10, 10);
    std::vector<PixelRect> seen;
    picture.setChangeListener([&](const PixelRect& r) { seen.push_back(r); });
    picture.setPixel({2, 3}, kBlack);
    picture.setPixel({20, 3}, kBlack); // outside: nothing changed, nothing told
    picture.notifyChanged({-5, 8, 4, 50});
    // Starts right of column 9, so nothing is left after clipping and the listener is not called;
    // hence three reports, not four.
    picture.notifyChanged({12, 0, 20, 5});
    picture.clear(kWhite);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (PixelRect{2, 3, 3, 4}));
    EXPECT_EQ(seen[1], (PixelRect{0, 8, 4, 10}));
    EXPECT_EQ(seen[2], picture.bounds());

    Picture copy = picture;
    copy.clear(kBlack);
    EXPECT_EQ(seen.size(), 3u); // the copy is not the picture being shown
}

TEST(PictureTest, ConvertsBetweenDeviceColoursAndPixels) {
    // The device colour puts red in the low byte.
    EXPECT_EQ(pixelFromDeviceColour(0x0000FF), 0xFF0000u);
    EXPECT_EQ(pixelFromDeviceColour(0xFF0000), 0x0000FFu);
    EXPECT_EQ(deviceColourOf(0x123456), 0x563412u);
    EXPECT_EQ(rgbOf(pixelFromRgb({220, 20, 60})), (Rgb{220, 20, 60}));
}

TEST(PictureTest, MapsSurfacePointsWithTheOriginAtTheCentreAndYUp) {
    const Picture even(1000, 1000);
    EXPECT_EQ(surfaceToPixel(even, 0, 0), (PixelPoint{500, 500}));
    EXPECT_EQ(surfaceToPixel(even, 10, 20), (PixelPoint{510, 480}));
    // The mapping does not clamp: y = -500 gives row 1000, one below the last row, and callers
    // must clip.
    EXPECT_EQ(surfaceToPixel(even, -500, -500), (PixelPoint{0, 1000}));
    const Picture odd(5, 7);
    EXPECT_EQ(surfaceToPixel(odd, 0, 0), (PixelPoint{2, 3}));
    // Extreme turtle coordinates must not overflow.
    const auto low = std::numeric_limits<std::int32_t>::min();
    // 500 - low is 2147484148, more than 32 bits can hold, so the subtraction has to be done in 64
    // bits.
    EXPECT_EQ(surfaceToPixel(even, low, low),
              (PixelPoint{500 + std::int64_t{low}, 500 - std::int64_t{low}}));
}

TEST(PictureTest, RoundsToPixelsHalfAwayFromZeroAndSaturates) {
    struct Case {
        double in;
        std::int32_t out;
    };
    // Out-of-range values must be caught before the cast, since converting them or a NaN to an
    // integer is undefined in C++.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-2.4999, -2},
        {0.0, 0},
        {-0.0, 0},
        {1e12, 2147483647},
        {-1e12, -2147483647 - 1},
        {INFINITY, 2147483647},
        {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundToPixel(c.in), c.out) << c.in;
}

} // namespace
} // namespace kestrel::graphics
