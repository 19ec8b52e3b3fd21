/*
 * Checks two flood fills, one that replaces the connected area of the seed's colour and one that
 * spreads until it meets a border colour. Shapes are drawn with drawLine, filled, and then checked
 * by pixel counts, by the reported rectangle and by the change listener. The last test compares
 * both fills with a simple breadth-first fill on noise, where the areas have irregular outlines.
 */
#include "graphics/fill.h"

#include "graphics/line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <vector>

namespace kestrel::graphics {
namespace {

constexpr Pixel kRed = 0xFF0000;
constexpr Pixel kBlue = 0x0000FF;

// The corner coordinates belong to the outline, so a box from 5 to 20 is 16 pixels wide and
// encloses 14. Corners are painted twice, which does no harm with RasterOp::Copy but would cancel
// out with an inverting pen.
void drawBox(Picture& picture, int left, int top, int right, int bottom, Pixel colour) {
    const Pen pen{1, colour, RasterOp::Copy};
    drawLine(picture, {left, top}, {right, top}, pen);
    drawLine(picture, {right, top}, {right, bottom}, pen);
    drawLine(picture, {right, bottom}, {left, bottom}, pen);
    drawLine(picture, {left, bottom}, {left, top}, pen);
}

std::int64_t countOf(const Picture& picture, Pixel colour) {
    std::int64_t n = 0;
    for (Pixel p : picture.pixels())
        n += p == colour;
    return n;
}

// A plain breadth-first fill over four neighbours, to compare the scanline fills with.
template <class Paintable>
Picture referenceFill(Picture picture, int x, int y, Pixel colour, Paintable paintable) {
    // The picture is a by-value copy, so the caller's original stays as it was and can be filled
    // again.
    std::vector<bool> seen(picture.pixels().size(), false);
    std::queue<std::pair<int, int>> queue;
    queue.emplace(x, y);
    while (!queue.empty()) {
        const auto [cx, cy] = queue.front();
        queue.pop();
        // Neighbours are queued without a bounds check, so this test must come before the index is
        // computed and the row is read.
        if (cx < 0 || cy < 0 || cx >= picture.width() || cy >= picture.height()) continue;
        const std::size_t i = std::size_t(cy) * picture.width() + cx;
        // Colour alone can't show that a pixel is done. In a border fill the new paint is still
        // paintable, and without the seen flags neighbours would queue each other for ever.
        if (seen[i] || !paintable(picture.row(cy)[cx])) continue;
        seen[i] = true;
        picture.row(cy)[cx] = colour;
        queue.emplace(cx - 1, cy);
        queue.emplace(cx + 1, cy);
        queue.emplace(cx, cy - 1);
        queue.emplace(cx, cy + 1);
    }
    return picture;
}

// Noise of three colours from a fixed linear congruential sequence.
Picture noisyPicture(int width, int height, std::uint32_t seed) {
    const Pixel colours[] = {kWhite, kBlack, kBlue};
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so a given seed produces the same picture on
            // every platform.
            seed = seed * 1664525u + 1013904223u;
            // The top byte gives r from 0 to 255: 150 of the 256 values give white, 80 black and
            // 26 blue.
            const std::uint32_t r = seed >> 24;
            picture.row(y)[x] = colours[r < 150 ? 0 : r < 230 ? 1 : 2];
        }
    return picture;
}

bool samePixels(const Picture& a, const Picture& b) {
    // Compares the pixels in sequence but not the width, so both pictures should have the same
    // shape, as the copies compared here do.
    return std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin(), b.pixels().end());
}

TEST(FillTest, SurfaceFillPaintsTheInsideOfAClosedShape) {
    Picture picture(30, 30);
    drawBox(picture, 5, 5, 20, 15, kBlack);
    const FillResult result = fillSurface(picture, {10, 10}, kRed);
    // The inside spans columns 6 to 19 and rows 6 to 14, which is 14 * 9 = 126 pixels. The changed
    // rectangle has exclusive right and bottom edges, hence 20 and 15.
    EXPECT_EQ(result.filledPixels, 14 * 9);
    EXPECT_EQ(result.changed, (PixelRect{6, 6, 20, 15}));
    EXPECT_EQ(countOf(picture, kRed), 14 * 9);
    EXPECT_EQ(countOf(picture, kBlack), 2 * 16 + 2 * 9);
    EXPECT_EQ(picture.pixelAt({2, 2}), kWhite);
}

TEST(FillTest, SurfaceFillOfARegionTouchingTheEdgesFillsUpToThem) {
    Picture picture(25, 17);
    drawBox(picture, 5, 5, 12, 10, kBlack);
    std::vector<PixelRect> seen;
    picture.setChangeListener([&](const PixelRect& r) { seen.push_back(r); });
    const FillResult result = fillSurface(picture, {0, 0}, kRed);
    // The box covers columns 5 to 12 and rows 5 to 10, so 425 - 48 = 377 pixels lie outside it.
    // Its white inside is part of the 48.
    EXPECT_EQ(result.filledPixels, 25 * 17 - 8 * 6);
    EXPECT_EQ(picture.pixelAt({24, 16}), kRed);
    EXPECT_EQ(picture.pixelAt({8, 8}), kWhite); // inside the box, not connected
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], picture.bounds());
}

TEST(FillTest, FillsDoNotLeakThroughADiagonalLine) {
    Picture picture(20, 20);
    drawLine(picture, {0, 0}, {19, 19}, {1, kBlack, RasterOp::Copy});
    // The diagonal takes 20 of the 400 pixels and leaves 190 on each side. Its pixels touch only
    // at their corners, so a fill that also moved diagonally would slip through and count more.
    EXPECT_EQ(fillSurface(picture, {15, 2}, kRed).filledPixels, 190);
    EXPECT_EQ(picture.pixelAt({2, 15}), kWhite);
    EXPECT_EQ(fillToBorder(picture, {2, 15}, kBlack, kBlue).filledPixels, 190);
    EXPECT_EQ(picture.pixelAt({15, 2}), kRed);
}

TEST(FillTest, BorderFillCrossesOtherColoursAndStopsAtTheBorder) {
    Picture picture(30, 30);
    drawBox(picture, 2, 2, 25, 25, kBlue);
    drawBox(picture, 8, 8, 14, 14, kBlack); // another colour inside: painted over
    drawBox(picture, 16, 16, 22, 22, kRed); // already the fill colour: crossed as well
    const FillResult result = fillToBorder(picture, {5, 5}, kBlue, kRed);
    // The inside runs from 3 to 24 both ways, 22 * 22 = 484 pixels. The count includes the pixels
    // of the small box that were red before the fill.
    EXPECT_EQ(result.filledPixels, 22 * 22);
    EXPECT_EQ(countOf(picture, kRed), 22 * 22);
    EXPECT_EQ(picture.pixelAt({19, 19}), kRed);
    EXPECT_EQ(picture.pixelAt({0, 0}), kWhite);
}

TEST(FillTest, BorderFillInTheBorderColourStopsAtItsOwnPaint) {
    Picture picture(20, 20);
    drawBox(picture, 3, 3, 12, 12, kBlack);
    // Painted pixels turn into border pixels here, so the fill must not take its own paint for the
    // edge of the area. The 8 * 8 inside and the outline together make 10 * 10 black pixels.
    EXPECT_EQ(fillToBorder(picture, {6, 6}, kBlack, kBlack).filledPixels, 8 * 8);
    EXPECT_EQ(countOf(picture, kBlack), 10 * 10);
}

TEST(FillTest, FillsNothingFromSeedsThatCannotStart) {
    Picture picture(10, 10);
    drawBox(picture, 1, 1, 8, 8, kBlack);
    std::vector<PixelRect> seen;
    // Set after the box is drawn, so the list records only what the fills report.
    picture.setChangeListener([&](const PixelRect& r) { seen.push_back(r); });
    EXPECT_EQ(fillSurface(picture, {-1, 4}, kRed).filledPixels, 0);
    // The height is 10, so row 10 is the first one outside the picture.
    EXPECT_EQ(fillSurface(picture, {4, 10}, kRed).filledPixels, 0);
    EXPECT_EQ(fillSurface(picture, {4, 4}, kWhite).filledPixels, 0);        // already that colour
    EXPECT_EQ(fillToBorder(picture, {1, 4}, kBlack, kRed).filledPixels, 0); // on the border
    EXPECT_EQ(fillToBorder(picture, {40, 4}, kBlack, kRed).filledPixels, 0);
    // A fill that paints nothing must not notify the listener, not even with an empty rectangle.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(countOf(picture, kRed), 0);
}

TEST(FillTest, ScanlineFillsMatchABreadthFirstFillOnNoise) {
    const std::pair<int, int> seeds[] = {{0, 0}, {31, 17}, {63, 47}, {10, 40}};
    for (std::uint32_t noise = 1; noise <= 3; ++noise) {
        for (const auto& [x, y] : seeds) {
            const Picture original = noisyPicture(64, 48, noise);
            // The dereference relies on the seeds lying inside the 64 x 48 picture. The colour is
            // taken from the original, before any fill changes it.
            const Pixel start = *original.pixelAt({x, y});

            Picture surface = original;
            fillSurface(surface, {x, y}, kRed);
            EXPECT_TRUE(samePixels(
                surface, referenceFill(original, x, y, kRed, [&](Pixel p) { return p == start; })));

            // A black seed lies on the border, where both fills would paint nothing, so there is
            // nothing to compare.
            if (start == kBlack) continue;
            Picture border = original;
            fillToBorder(border, {x, y}, kBlack, kBlue);
            EXPECT_TRUE(samePixels(
                border, referenceFill(original, x, y, kBlue, [](Pixel p) { return p != kBlack; })));
        }
    }
}

} // namespace
} // namespace kestrel::graphics
