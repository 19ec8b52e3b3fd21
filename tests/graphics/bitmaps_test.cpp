/*
 * Checks how bitmap slots exchange pixels with the turtle's picture and the clipboard. The tests
 * set single pixels around the turtle in a 40 by 40 world, copy or paste through the store, and
 * compare what arrives. Slot 0 stands for the clipboard, while a higher slot can hold the picture
 * that a turtle shows in place of its shape.
 */
#include "graphics/bitmaps.h"

#include "core/host.h"
#include "graphics/turtle_world.h"

#include <gtest/gtest.h>

namespace kestrel::graphics {
namespace {

// A small world and a fresh store for each test; the default host keeps the clipboard.
class BitmapsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GraphicsOptions options;
        options.width = 40;
        options.height = 40;
        world_ = std::make_unique<TurtleWorld>(options);
        // The host is not rebuilt with the fixture, so an image left by an earlier test would
        // still be in slot 0.
        host().setClipboardImage({});
    }
    TurtleWorld& world() { return *world_; }
    Picture& picture() { return world_->surface().picture(); }

    std::unique_ptr<TurtleWorld> world_;
    BitmapStore store_;
};

TEST_F(BitmapsTest, APictureCopiedByAnotherProgramPastesFromSlotZero) {
    host().setClipboardImage({2, 1, {0x00FF0000, 0x000000FF}});
    EXPECT_EQ(store_.currentSize().width, 2);
    ASSERT_EQ(store_.paste(world()), BitmapStatus::Done);
    // The turtle pixel (20, 20) is the bottom-left pixel of the rectangle.
    EXPECT_EQ(picture().row(20)[20], 0xFF0000u);
    EXPECT_EQ(picture().row(20)[21], 0x0000FFu);
    // Slot 0 follows the clipboard at the time of the call, so emptying the clipboard leaves
    // nothing of the picture pasted before.
    host().setClipboardImage({0, 0, {}});
    EXPECT_EQ(store_.paste(world()), BitmapStatus::NothingToPaste);
}

TEST_F(BitmapsTest, ACopyIntoSlotZeroGoesOntoTheClipboard) {
    picture().row(20)[20] = 0x123456;
    ASSERT_EQ(store_.copyFromPicture(world(), 3, 2, false), BitmapStatus::Done);
    const auto image = host().clipboardImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels[3], 0x123456u); // bottom row, first pixel
}

TEST_F(BitmapsTest, PictureTurtlesCombineTheirSlotWithThePicture) {
    ASSERT_TRUE(store_.selectSlot(2));
    picture().row(20)[20] = 0x00FF00;
    ASSERT_EQ(store_.copyFromPicture(world(), 2, 2, false), BitmapStatus::Done);
    ASSERT_TRUE(world().selectTurtle(2, std::nullopt));
    world().setBitmapTurtle(true);
    // This moves the turtle from column 20 to column 10, so its 2 by 2 bitmap covers columns 10
    // and 11 of rows 19 and 20.
    world().setPosition(-10, 0, std::nullopt);
    world().current().bitmapRop = blitOpCode(BlitOp::Invert);
    picture().row(20)[10] = 0x00FF00;
    picture().row(19)[11] = 0x0000FF;
    PictureTurtleImage image;
    ASSERT_EQ(store_.paintPictureTurtle(world(), 2, image), BitmapStore::PaintOutcome::Painted);
    EXPECT_EQ(image.topLeft, (PixelPoint{10, 19}));
    EXPECT_EQ(image.pixels.row(1)[0], 0x000000u); // green xor green
    EXPECT_EQ(image.pixels.row(0)[1], 0xFFFF00u); // white xor blue
    // The picture itself is untouched: the window paints the turtle over it.
    EXPECT_EQ(picture().row(20)[10], 0x00FF00u);
}

TEST_F(BitmapsTest, APictureTurtleWithAnEmptySlotTurnsBackIntoItsShape) {
    ASSERT_TRUE(world().selectTurtle(3, std::nullopt));
    world().setBitmapTurtle(true);
    PictureTurtleImage image;
    EXPECT_EQ(store_.paintPictureTurtle(world(), 3, image), BitmapStore::PaintOutcome::NoPicture);
    EXPECT_EQ(world().current().bitmapRop, 0u);
    // The first call found slot 3 empty and reset bitmapRop to 0, so the same call now answers
    // NotShown; the order of the two calls matters.
    EXPECT_EQ(store_.paintPictureTurtle(world(), 3, image), BitmapStore::PaintOutcome::NotShown);
}

TEST_F(BitmapsTest, RefusesSlotsAndBitmapsBeyondTheLimits) {
    EXPECT_FALSE(store_.selectSlot(kMaxBitmapSlots));
    EXPECT_FALSE(store_.selectSlot(300000000)); // more than the table's memory budget
    EXPECT_EQ(store_.currentSlot(), 0);
    // 32768 by 16384 makes 2^29 pixels, which is refused with a status.
    EXPECT_EQ(store_.copyFromPicture(world(), 1 << 15, 1 << 14, false), BitmapStatus::CutFailed);
    EXPECT_EQ(store_.pasteToSlot(1, 0, 0), BitmapStatus::IndexOutOfRange);
}

} // namespace
} // namespace kestrel::graphics
