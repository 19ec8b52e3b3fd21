// The bitmap slots: numbered rectangles cut out of the picture, kept, stretched and
// stamped back with the raster operations; and the pictures of picture turtles.
//
// The table starts with one empty slot, 0, which is current. Slots grow on demand and
// never shrink; a slot is valid exactly when it holds a bitmap, whose size is the
// slot's width and height. Slot 0 is the clipboard: before slot 0 is read the image on
// the host's clipboard is taken into it (the slot is empty when there is none), and
// after it is written its bitmap goes onto the clipboard, so that the clipboard always
// owns what slot 0 shows.
//
// Every rectangle "at the turtle" has the turtle's picture pixel as its bottom-left
// pixel. Nothing here raises a Logo error: failures come back as BitmapStatus.
#pragma once

#include "graphics/blit_ops.h"
#include "graphics/picture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::graphics {

class TurtleWorld;

enum class BitmapStatus {
    Done,
    NothingToPaste,      // the current slot holds no bitmap
    IndexOutOfRange,     // the target slot is beyond the table
    IndexNotInitialised, // the target slot holds no bitmap
    CutFailed,           // the bitmap is too large to make
    FitFailed,           // the stretched bitmap is too large to make
    OutOfMemory,         // the table cannot grow that far
};

// The most slots the table may hold, and the largest bitmap a slot may take (pixels).
constexpr std::int64_t kMaxBitmapSlots = 330382099;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;

struct BitmapSize {
    int width = 0;
    int height = 0;
};

// What a picture turtle looks like on the picture: the rectangle at the turtle with
// the slot's bitmap combined onto the picture by the turtle's raster operation.
struct PictureTurtleImage {
    PixelPoint topLeft;
    Picture pixels{1, 1};
};

class BitmapStore {
  public:
    BitmapStore();

    int currentSlot() const { return current_; }
    std::int64_t slotCount() const { return std::int64_t(slots_.size()); }
    // Makes slot n current, growing the table with empty slots; false when it cannot.
    bool selectSlot(std::int64_t n);

    BlitOp bitMode() const { return bitMode_; }
    void setBitMode(BlitOp op) { bitMode_ = op; }

    // Copies the w x h rectangle at the current turtle into the current slot (w or h 0
    // leave it empty); a cut also fills the rectangle with the screen colour.
    BitmapStatus copyFromPicture(TurtleWorld& world, int width, int height, bool cut);
    // Stamps the current slot at the current turtle with the bit mode.
    BitmapStatus paste(TurtleWorld& world);
    // Stamps the current slot into slot n, at column x and y rows up from its bottom.
    BitmapStatus pasteToSlot(std::int64_t n, std::int64_t x, std::int64_t y);
    // Stretches the current slot's bitmap to w x h (nothing when empty or w or h is 0).
    BitmapStatus fit(int width, int height);
    // Fills the w x h rectangle at the current turtle with the flood colour.
    void block(TurtleWorld& world, int width, int height);
    // The current slot's size, [0 0] when it is empty.
    BitmapSize currentSize();

    // The size of slot n's bitmap for picture turtle n; nothing when it holds none.
    std::optional<BitmapSize> pictureSize(int n);
    // Picture turtle n as painted over the picture; nothing when it is not a picture
    // turtle, does not project, or its slot is empty (which the caller reports).
    enum class PaintOutcome { Painted, NotShown, NoPicture };
    PaintOutcome paintPictureTurtle(TurtleWorld& world, int n, PictureTurtleImage& out);
    // What painting picture turtle n would come to, without making its image: an empty
    // slot turns it back into a shape turtle here too.
    PaintOutcome checkPictureTurtle(TurtleWorld& world, int n);

    // The clipboard into slot 0, and slot 0 onto the clipboard.
    void readClipboardSlot();
    void writeClipboardSlot();

  private:
    struct Slot {
        std::unique_ptr<Picture> bitmap;
        bool valid() const { return bitmap != nullptr; }
    };

    Slot& current() { return slots_[std::size_t(current_)]; }
    void readIfClipboard(std::int64_t n);
    void wroteSlot(std::int64_t n);

    std::vector<Slot> slots_;
    int current_ = 0;
    BlitOp bitMode_ = BlitOp::Copy;
};

// The program's bitmaps; they outlive clearscreen and a new turtle world.
BitmapStore& bitmapStore();

// The w x h rectangle at the picture pixel p (p its bottom-left pixel).
PixelRect rectangleAt(PixelPoint p, int width, int height);

} // namespace kestrel::graphics
