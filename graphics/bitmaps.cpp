/*
 * Keeps a table of bitmap slots and moves pixels between them, the turtle world's picture and the
 * host's clipboard. Work at the turtle goes one way: the turtle's pixel becomes a rectangle in
 * rectangleAt, and copyRect, blit or fillRect does the pixel work. The current slot and the bit
 * mode are shared state that later calls build on. Code that looks into a slot must first call
 * readIfClipboard, and code that fills one must call wroteSlot afterwards, or slot 0 and the
 * clipboard drift apart.
 */
#include "graphics/bitmaps.h"

#include "core/host.h"
#include "graphics/shapes.h"
#include "graphics/turtle_world.h"

#include <algorithm>
#include <limits>
#include <new>

namespace kestrel::graphics {

namespace {

// Memory the slot table itself may take; the slot count alone would allow gigabytes.
constexpr std::int64_t kSlotMemoryBudget = std::int64_t{1} << 30;

// Half the int range leaves rectangleAt room to add or subtract a size of up to about 2^30 without
// overflow.
int clampToInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                        std::numeric_limits<int>::max() / 2));
}

// The product is taken in 64 bits because 65536 x 65536 would already overflow an int. The limit
// itself is allowed: 16384 x 16384 is exactly 2^28.
bool sizeAllowed(int width, int height) {
    return std::int64_t{width} * height <= kMaxBitmapPixels;
}

HostImage hostImageOf(const Picture& picture) {
    HostImage image{picture.width(), picture.height(), {}};
    image.pixels.assign(picture.pixels().begin(), picture.pixels().end());
    return image;
}

// Answers null for an image that cannot become a slot's bitmap. The pixel count must match the
// size exactly, since the loop below reads width x height values straight from the image's buffer.
// Bits outside kColourMask are dropped so that they do not get into the picture.
std::unique_ptr<Picture> pictureOf(const HostImage& image) {
    if (image.width <= 0 || image.height <= 0 || !sizeAllowed(image.width, image.height) ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
        return nullptr;
    auto picture = std::make_unique<Picture>(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* from = image.pixels.data() + std::size_t(y) * image.width;
        Pixel* to = picture->row(y);
        for (int x = 0; x < image.width; ++x)
            to[x] = from[x] & kColourMask;
    }
    return picture;
}

} // namespace

// The bottom edge is exclusive, hence the + 1. For p = (10, 20) and 4 x 3 the result is left 10,
// top 18, right 14, bottom 21, so the pixels are columns 10 to 13 and rows 18 to 20.
PixelRect rectangleAt(PixelPoint p, int width, int height) {
    const int left = clampToInt(p.x);
    const int bottom = clampToInt(p.y) + 1;
    return {left, bottom - height, left + width, bottom};
}

// One slot from the start means current_ = 0 indexes a real element, which current() relies on.
BitmapStore::BitmapStore() : slots_(1) {}

bool BitmapStore::selectSlot(std::int64_t n) {
    if (n < 0 || n >= kMaxBitmapSlots) return false;
    if (n >= slotCount()) {
        // With 8-byte slots the budget ends at 134217728 slots, well before kMaxBitmapSlots. On
        // this and the other failures the table and the current slot stay as they were.
        if ((n + 1) * std::int64_t(sizeof(Slot)) > kSlotMemoryBudget) return false;
        try {
            slots_.resize(std::size_t(n) + 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    current_ = int(n);
    return true;
}

// The old bitmap of slot 0 is destroyed here, so a reference to it taken before this call must not
// be used after it. An image that pictureOf turns down also leaves the slot empty.
void BitmapStore::readClipboardSlot() {
    const auto image = host().clipboardImage();
    slots_[0].bitmap = image ? pictureOf(*image) : nullptr;
}

// With slot 0 empty the host's clipboard is left untouched.
void BitmapStore::writeClipboardSlot() {
    if (slots_[0].valid()) host().setClipboardImage(hostImageOf(*slots_[0].bitmap));
}

// Belongs before the test of valid(): a slot 0 that was empty a moment ago may have an image by
// now, and the reverse.
void BitmapStore::readIfClipboard(std::int64_t n) {
    if (n == 0) readClipboardSlot();
}

void BitmapStore::wroteSlot(std::int64_t n) {
    if (n == 0) writeClipboardSlot();
}

// The old content is discarded unread, so this needs no readIfClipboard, unlike the other
// operations on the current slot.
BitmapStatus BitmapStore::copyFromPicture(TurtleWorld& world, int width, int height, bool cut) {
    // A turtle out of view copies nothing and leaves the slot as it was.
    const auto at = world.turtlePixel();
    if (!at) return BitmapStatus::Done;
    Slot& slot = current();
    // 1. The old bitmap goes; an empty rectangle leaves the slot empty.
    slot.bitmap.reset();
    if (width == 0 || height == 0) return BitmapStatus::Done;
    if (!sizeAllowed(width, height)) return BitmapStatus::CutFailed;
    Surface& surface = world.surface();
    // 2. The rectangle at the turtle; parts outside the picture come out in the screen
    // colour, as if the picture went on.
    const PixelRect area = rectangleAt(*at, width, height);
    // The copy is made before the erase, so a failed allocation returns with the picture
    // unchanged, though the slot is already empty.
    try {
        slot.bitmap = std::make_unique<Picture>(
            copyRect(surface.picture(), area, surface.screenColour().device));
    } catch (const std::bad_alloc&) {
        return BitmapStatus::CutFailed;
    }
    // 3. A cut erases the rectangle.
    if (cut) {
        world.refreshTurtle(false);
        fillRect(surface.picture(), area, surface.screenColour().device);
        world.refreshTurtle(true);
    }
    // 4. Slot 0 goes onto the clipboard.
    wroteSlot(current_);
    return BitmapStatus::Done;
}

// An empty slot is reported even when the turtle is out of view, because the slot is tested first.
BitmapStatus BitmapStore::paste(TurtleWorld& world) {
    readIfClipboard(current_);
    const Slot& slot = current();
    if (!slot.valid()) return BitmapStatus::NothingToPaste;
    const auto at = world.turtlePixel();
    if (!at) return BitmapStatus::Done;
    const PixelRect area = rectangleAt(*at, slot.bitmap->width(), slot.bitmap->height());
    world.refreshTurtle(false);
    Picture& picture = world.surface().picture();
    // blit does not notify the picture's listener, so the changed rectangle it answers is passed
    // on here.
    picture.notifyChanged(blit(*slot.bitmap, picture, area.left, area.top, bitMode_));
    world.refreshTurtle(true);
    return BitmapStatus::Done;
}

// Both clipboard reads come before the references to the bitmaps are taken, because a read
// replaces slot 0's bitmap. When n and the current slot are both 0 the second read could otherwise
// leave a dangling target.
BitmapStatus BitmapStore::pasteToSlot(std::int64_t n, std::int64_t x, std::int64_t y) {
    if (n < 0 || n >= slotCount()) return BitmapStatus::IndexOutOfRange;
    readIfClipboard(n);
    if (!slots_[std::size_t(n)].valid()) return BitmapStatus::IndexNotInitialised;
    readIfClipboard(current_);
    const Slot& source = current();
    if (!source.valid()) return BitmapStatus::NothingToPaste;
    // In a target 100 high, a source 20 high at y = 0 gets top 80 and covers rows 80 to 99; at y =
    // 10 it starts at row 70.
    Picture& target = *slots_[std::size_t(n)].bitmap;
    // y counts upward from the bottom of the target slot.
    const std::int64_t top = target.height() - y - source.bitmap->height();
    // A slot pasted into itself is read from a copy, since blit would otherwise pick up pixels it
    // has already changed.
    if (&target == source.bitmap.get()) {
        const Picture copy = *source.bitmap;
        blit(copy, target, x, top, bitMode_);
    } else {
        blit(*source.bitmap, target, x, top, bitMode_);
    }
    wroteSlot(n);
    return BitmapStatus::Done;
}

BitmapStatus BitmapStore::fit(int width, int height) {
    readIfClipboard(current_);
    Slot& slot = current();
    if (width == 0 || height == 0 || !slot.valid()) return BitmapStatus::Done;
    if (!sizeAllowed(width, height)) return BitmapStatus::FitFailed;
    try {
        // The stretched picture is complete before it replaces the old one, so running out of
        // memory keeps the old bitmap.
        slot.bitmap = std::make_unique<Picture>(stretchNearest(*slot.bitmap, width, height));
    } catch (const std::bad_alloc&) {
        return BitmapStatus::FitFailed;
    }
    wroteSlot(current_);
    return BitmapStatus::Done;
}

// Makes no bitmap, so sizeAllowed is not asked, and the bit mode plays no part.
void BitmapStore::block(TurtleWorld& world, int width, int height) {
    if (width == 0 || height == 0) return;
    const auto at = world.turtlePixel();
    if (!at) return;
    Surface& surface = world.surface();
    const PixelRect area = rectangleAt(*at, width, height);
    fillRect(surface.picture(), area, surface.floodColour().device);
}

BitmapSize BitmapStore::currentSize() {
    readIfClipboard(current_);
    const Slot& slot = current();
    if (!slot.valid()) return {};
    return {slot.bitmap->width(), slot.bitmap->height()};
}

// Numbers beyond the table and empty slots give the same answer, so a turtle whose slot was never
// made counts as having no picture. For turtle 0 this reads the clipboard.
std::optional<BitmapSize> BitmapStore::pictureSize(int n) {
    if (n < 0 || n >= slotCount()) return std::nullopt;
    readIfClipboard(n);
    const Slot& slot = slots_[std::size_t(n)];
    if (!slot.valid()) return std::nullopt;
    return BitmapSize{slot.bitmap->width(), slot.bitmap->height()};
}

BitmapStore::PaintOutcome BitmapStore::checkPictureTurtle(TurtleWorld& world, int n) {
    if (n < 0 || n > world.turtles().highest()) return PaintOutcome::NotShown;
    TurtleState& turtle = world.turtles().at(n);
    if (turtle.bitmapRop == 0 || !turtle.shown) return PaintOutcome::NotShown;
    // 1. A turtle out of view paints nothing.
    if (!world.turtlePixelOf(n)) return PaintOutcome::NotShown;
    // 2.-3. The slot of the turtle's number; an empty one turns it back into its shape.
    if (!pictureSize(n)) {
        // With the operation at 0 the next call stops at the first test with NotShown, so
        // NoPicture comes back once until the operation is set again.
        turtle.bitmapRop = 0;
        return PaintOutcome::NoPicture;
    }
    return PaintOutcome::Painted;
}

BitmapStore::PaintOutcome BitmapStore::paintPictureTurtle(TurtleWorld& world, int n,
                                                          PictureTurtleImage& out) {
    // A Painted outcome guarantees what the lines below dereference: the slot holds a bitmap,
    // freshly read for slot 0, and the turtle has a pixel.
    const PaintOutcome outcome = checkPictureTurtle(world, n);
    if (outcome != PaintOutcome::Painted) return outcome;
    const TurtleState& turtle = world.turtles().at(n);
    const auto at = world.turtlePixelOf(n);
    // 5. The slot's bitmap combined with the picture under it.
    const Picture& bitmap = *slots_[std::size_t(n)].bitmap;
    const PixelRect area = rectangleAt(*at, bitmap.width(), bitmap.height());
    // A code that is not in the table paints as a plain copy.
    const BlitOp op = blitOpOfCode(turtle.bitmapRop).value_or(BlitOp::Copy);
    out.topLeft = {area.left, area.top};
    // The image starts as the piece of picture under the turtle and the bitmap is combined onto
    // that copy, so the picture itself does not change.
    out.pixels = copyRect(world.surface().picture(), area, world.surface().screenColour().device);
    blit(bitmap, out.pixels, 0, 0, op);
    return PaintOutcome::Painted;
}

BitmapStore& bitmapStore() {
    static BitmapStore store;
    return store;
}

} // namespace kestrel::graphics
