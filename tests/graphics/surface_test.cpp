/*
 * Exercises the drawing surface as a whole: segments drawn with a pen, flood fills, zoom and
 * scrolling, the palette and change reports. Drawing cases give positions in turtle coordinates
 * and read the picture back through the at helper, so they depend on the point mapping checked
 * first. View cases attach a fake view with a fixed client size, from which the expected scroll
 * offsets are worked out, and detach it before it goes out of scope.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

namespace kestrel::graphics {
namespace {

constexpr Pixel kRedPixel = 0xFF0000;

// Stands in for the window. The 40 x 30 client is smaller than the pictures zoomed in the scroll
// cases, so there is something to scroll.
struct CountingView : SurfaceView {
    int viewChanges = 0;
    int statusChanges = 0;
    void turtleShapesChanged(const PixelRect&) override {}
    void viewChanged() override { ++viewChanges; }
    void statusChanged(StatusItem) override { ++statusChanges; }
    ClientSize clientSize() const override { return {40, 30}; }
};

PenState paintPen(Rgb colour = {0, 0, 0}, int width = 1) {
    PenState pen;
    pen.setColour(colour);
    pen.width = width;
    return pen;
}

// Takes turtle coordinates, not pixels; the result is empty when the point falls outside the
// picture.
std::optional<Pixel> at(const Surface& s, double x, double y) {
    return s.picture().pixelAt(s.pixelOf({x, y}));
}

TEST(SurfaceTest, SurfacePointsMapAroundTheCentreWithYUp) {
    Surface s(100, 60);
    EXPECT_EQ(s.pixelOf({0, 0}), (PixelPoint{50, 30}));
    // Halves round away from zero before the centre is added: 2.5 becomes 3, giving 50 + 3 and,
    // with y pointing up, 30 + 3.
    EXPECT_EQ(s.pixelOf({2.5, -2.5}), (PixelPoint{53, 33}));
    EXPECT_EQ(s.pixelOf({-2.5, 2.5}), (PixelPoint{47, 27}));
    Surface odd(101, 61);
    EXPECT_EQ(odd.pixelOf({0, 0}), (PixelPoint{50, 30}));
}

TEST(SurfaceTest, AThinLineColoursBothEndPixels) {
    Surface s(100, 100);
    s.drawSegment({0, 0}, {10, 0}, paintPen());
    EXPECT_EQ(at(s, 0, 0), kBlack);
    EXPECT_EQ(at(s, 10, 0), kBlack);
    EXPECT_EQ(at(s, 11, 0), kWhite);
    EXPECT_EQ(at(s, -1, 0), kWhite);
}

TEST(SurfaceTest, ReverseTwiceRestoresThePictureWithoutAnExtraEndPixel) {
    Surface s(100, 100);
    s.drawSegment({-20, 5}, {20, 5}, paintPen({255, 0, 0}));
    // A copy is needed, as the reverse segments below change the picture in place.
    const std::vector<Pixel> before(s.picture().pixels().begin(), s.picture().pixels().end());
    PenState reverse = paintPen();
    setPenMode(reverse, PenMode::Reverse);
    // Reverse inverts what it covers: white turns black and red 0xFF0000 turns 0x00FFFF. Unlike a
    // painted line it leaves out its end pixel, so that segments joined end to start do not invert
    // the joint twice and make it vanish.
    s.drawSegment({0, -10}, {0, 10}, reverse);
    EXPECT_EQ(at(s, 0, 0), kBlack);
    EXPECT_EQ(at(s, 0, 5), 0x00FFFF);
    EXPECT_EQ(at(s, 0, 10), kWhite);
    s.drawSegment({0, -10}, {0, 10}, reverse);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s.picture().pixels().begin()));
}

TEST(SurfaceTest, EraseDrawsInTheScreenColour) {
    Surface s(100, 100);
    s.setScreenColour({0, 0, 255});
    s.drawSegment({0, 0}, {10, 0}, paintPen({255, 0, 0}));
    PenState eraser = paintPen({255, 0, 0});
    setPenMode(eraser, PenMode::Erase);
    // The eraser pen is still red, but its mode makes it draw in the screen colour; only the first
    // half of the line is covered.
    s.drawSegment({0, 0}, {5, 0}, eraser);
    EXPECT_EQ(at(s, 3, 0), 0x0000FF);
    EXPECT_EQ(at(s, 7, 0), kRedPixel);
}

TEST(SurfaceTest, PenWidthWidensTheLine) {
    Surface s(100, 100);
    // A width of 5 covers the centre row and two rows on either side.
    s.drawSegment({-10, 0}, {10, 0}, paintPen({0, 0, 0}, 5));
    for (int dy = -2; dy <= 2; ++dy)
        EXPECT_EQ(at(s, 0, dy), kBlack) << dy;
    EXPECT_EQ(at(s, 0, 3), kWhite);
    EXPECT_EQ(at(s, 0, -3), kWhite);
}

TEST(SurfaceTest, PenChangesTakeEffectOnTheNextSegment) {
    Surface s(100, 100);
    PenState pen = paintPen({255, 0, 0});
    s.drawSegment({0, 0}, {5, 0}, pen);
    pen.setColour({0, 255, 0});
    s.drawSegment({0, 10}, {5, 10}, pen);
    EXPECT_EQ(at(s, 2, 0), kRedPixel);
    EXPECT_EQ(at(s, 2, 10), 0x00FF00);
    // This also wipes the two lines above, so they have to be checked before it.
    s.setScreenColour({1, 2, 3});
    setPenMode(pen, PenMode::Erase);
    s.drawSegment({0, 20}, {5, 20}, pen);
    EXPECT_EQ(at(s, 2, 20), 0x010203);
}

TEST(SurfaceTest, SetScreenColourErasesTheDrawing) {
    Surface s(50, 50);
    s.drawSegment({0, 0}, {10, 0}, paintPen());
    s.setScreenColour({0, 128, 0});
    EXPECT_EQ(at(s, 5, 0), 0x008000);
    EXPECT_EQ(at(s, -20, 20), 0x008000);
    s.drawSegment({0, 0}, {10, 0}, paintPen());
    // Clearing goes back to the current screen colour, not to white.
    s.clearPicture();
    EXPECT_EQ(at(s, 5, 0), 0x008000);
}

// A closed square with its inside and outside.
void drawSquare(Surface& s, const PenState& pen) {
    // Each side starts where the one before ended, so the outline has no gap for a fill to leak
    // through.
    s.drawSegment({-10, -10}, {10, -10}, pen);
    s.drawSegment({10, -10}, {10, 10}, pen);
    s.drawSegment({10, 10}, {-10, 10}, pen);
    s.drawSegment({-10, 10}, {-10, -10}, pen);
}

TEST(SurfaceTest, SurfaceFillPaintsTheAreaOfTheSeedColour) {
    Surface s(100, 100);
    drawSquare(s, paintPen());
    s.setFloodColour({255, 0, 0});
    const FillResult r = s.fill(s.pixelOf({0, 0}), std::nullopt);
    // The outline runs along -10 and 10, which leaves -9 to 9, 19 pixels each way.
    EXPECT_EQ(r.filledPixels, 19 * 19);
    EXPECT_EQ(at(s, 0, 0), kRedPixel);
    EXPECT_EQ(at(s, 10, 0), kBlack);
    EXPECT_EQ(at(s, 20, 0), kWhite);
}

TEST(SurfaceTest, BorderFillCrossesOtherColoursUpToThePenColour) {
    Surface s(100, 100);
    drawSquare(s, paintPen({0, 0, 255}));
    s.drawSegment({-5, 0}, {5, 0}, paintPen({0, 255, 0}));
    s.setFloodColour({255, 0, 0});
    // With a border colour given, the fill stops only at blue. It therefore paints over the green
    // line, which a fill by seed colour would have left standing.
    s.fill(s.pixelOf({0, 5}), Rgb{0, 0, 255});
    EXPECT_EQ(at(s, 0, 0), kRedPixel);
    EXPECT_EQ(at(s, 0, -5), kRedPixel);
    EXPECT_EQ(at(s, 10, 0), 0x0000FF);
    EXPECT_EQ(at(s, 30, 0), kWhite);
}

TEST(SurfaceTest, ZoomAndScrollStayInRange) {
    Surface s(100, 80);
    CountingView view;
    s.setView(&view);
    EXPECT_FALSE(s.viewIndirect());
    // Setting the zoom already in force reports no change and does not notify the view.
    EXPECT_FALSE(s.setZoom(1));
    EXPECT_EQ(view.viewChanges, 0);
    EXPECT_TRUE(s.setZoom(2));
    EXPECT_TRUE(s.viewIndirect());
    // The argument is a distance to move, so 0 just leaves the offset where zooming put it, with
    // the picture's middle in the middle of the client.
    s.scrollHorizontally(0);
    EXPECT_EQ(s.scrollX(), 80); // 100 * 2 / 2 - 40 / 2
    s.scrollHorizontally(500);
    EXPECT_EQ(s.scrollX(), 160); // the zoomed width less the client width
    s.scrollHorizontally(-1000);
    EXPECT_EQ(s.scrollX(), 0);
    s.scrollVertically(0);
    // Worked out like the horizontal offset: 80 * 2 / 2 - 30 / 2.
    EXPECT_EQ(s.scrollY(), 65);
    s.setZoom(0.25);
    // At a quarter the picture is 20 pixels high, less than the client's 30, so the offset falls
    // to 0.
    EXPECT_EQ(s.scrollY(), 0);
    s.setControlsOnScreen(true);
    s.setZoom(1);
    // Controls on the screen keep the view indirect even at zoom 1, where it was direct before.
    EXPECT_TRUE(s.viewIndirect());
    // The view is declared after the surface and so destroyed first; detaching keeps the surface
    // from holding a pointer to a dead view.
    s.setView(nullptr);
}

TEST(SurfaceTest, ZoomKeepsTheRelativeScrollPosition) {
    Surface s(100, 80);
    CountingView view; // a client of 40 x 30
    s.setView(&view);
    s.setZoom(2);
    s.setScrollPosition(40, 0); // a quarter of the 160 pixels beyond the client
    s.setZoom(4);
    EXPECT_EQ(s.scrollX(), 90); // a quarter of 360
    s.setZoom(1);
    EXPECT_EQ(s.scrollX(), 15); // a quarter of 60
    s.setZoom(0.25);
    EXPECT_EQ(s.scrollX(), 0); // nothing to scroll
    s.setZoom(2);
    // At 0.25 the picture is 25 pixels wide in a client of 40, so no fraction is left to carry
    // over, and half of 160 is used.
    EXPECT_EQ(s.scrollX(), 80); // from nothing to scroll: the middle
    s.setView(nullptr);
}

TEST(SurfaceTest, PaletteModeAddsColoursAndClearPaletteCutsBack) {
    Surface s(10, 10, Palette(true, 256));
    CountingView view;
    s.setView(&view);
    EXPECT_EQ(s.palette().size(), 2);
    s.setFloodColour({1, 2, 3});
    EXPECT_EQ(s.palette().size(), 3);
    s.clearPalette();
    // The cut goes back to the two starting entries, and the flood colour still in use is then
    // added as the third.
    EXPECT_EQ(s.palette().size(), 3); // the flood colour comes straight back
    EXPECT_GT(view.viewChanges, 0);
    Surface plain(10, 10);
    plain.setFloodColour({1, 2, 3});
    plain.clearPalette();
    // Without palette mode, setting a flood colour adds no entry.
    EXPECT_EQ(plain.palette().size(), 2);
    s.setView(nullptr);
}

TEST(SurfaceTest, TheChangeListenerHearsAboutEverySegment) {
    Surface s(100, 100);
    std::vector<PixelRect> changes;
    s.picture().setChangeListener([&](const PixelRect& r) { changes.push_back(r); });
    s.drawSegment({0, 0}, {10, 0}, paintPen());
    // One report covers the whole segment, not one per pixel.
    ASSERT_EQ(changes.size(), 1u);
    // The line paints columns 50 to 60, so right must be at least 61; a looser rectangle is
    // allowed, a tighter one would leave pixels unrefreshed.
    EXPECT_LE(changes[0].left, 50);
    EXPECT_GE(changes[0].right, 61);
}

} // namespace
} // namespace kestrel::graphics
