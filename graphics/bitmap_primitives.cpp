// The bitmap primitives read their inputs, ask the bitmap store, and turn its failures
// into the message box captioned "Error" followed by "Stopping...".
#include "graphics/bitmap_primitives.h"

#include "core/errors.h"
#include "core/host.h"
#include "core/primitive_table.h"
#include "core/texts.h"
#include "graphics/turtle_world.h"
#include "prims/readers.h"

#include <string>

namespace kestrel {

namespace {

using graphics::BitmapStatus;
using graphics::BitmapStore;
using graphics::BlitOp;

BitmapStore& store() {
    return graphics::bitmapStore();
}

graphics::TurtleWorld& world() {
    return graphics::turtleWorld();
}

NodeRef stopWithBox(const char* text) {
    host().showMessageBox(localise("Error"), localise(text));
    return raiseError(ErrorKind::Stopping, kNil);
}

NodeRef report(BitmapStatus status) {
    switch (status) {
    case BitmapStatus::Done: return gUnbound;
    case BitmapStatus::NothingToPaste: return stopWithBox("Nothing to Paste");
    case BitmapStatus::IndexOutOfRange: return stopWithBox("BitMap Index out of range");
    case BitmapStatus::IndexNotInitialised:
        return stopWithBox("BitMap at Index must be initialized with a bitmap");
    case BitmapStatus::CutFailed: return stopWithBox("Cut failed, Possibly not enough Memory");
    case BitmapStatus::FitFailed: return stopWithBox("Fit failed, Possibly not enough Memory");
    case BitmapStatus::OutOfMemory: return raiseError(ErrorKind::OutOfMemory, kNil);
    }
    return gUnbound;
}

// Reads width and height as non-negative integers and runs the action on them.
template <typename Action> NodeRef withSize(NodeRef inputs, Action action) {
    const auto width = readNonNegativeInteger(inputAt(inputs, 0));
    if (!width) return gUnbound;
    const auto height = readNonNegativeInteger(inputAt(inputs, 1));
    if (!height) return gUnbound;
    return action(*width, *height);
}

std::optional<BlitOp> readBlitOp(NodeRef value) {
    const auto number = readIntegerInRange(value, 1, graphics::kBlitOpCount);
    if (!number) return std::nullopt;
    return static_cast<BlitOp>(*number);
}

NodeRef primSetbitindex(NodeRef inputs) {
    const auto n = readNonNegativeInteger(inputAt(inputs, 0));
    if (!n) return gUnbound;
    return report(store().selectSlot(*n) ? BitmapStatus::Done : BitmapStatus::OutOfMemory);
}

NodeRef primBitindex(NodeRef) {
    return makeInteger(store().currentSlot());
}

NodeRef primBitcopy(NodeRef inputs) {
    return withSize(
        inputs, [](int w, int h) { return report(store().copyFromPicture(world(), w, h, false)); });
}

NodeRef primBitcut(NodeRef inputs) {
    return withSize(
        inputs, [](int w, int h) { return report(store().copyFromPicture(world(), w, h, true)); });
}

NodeRef primBitpaste(NodeRef) {
    return report(store().paste(world()));
}

NodeRef primBitpastetoindex(NodeRef inputs) {
    const auto n = readNonNegativeInteger(inputAt(inputs, 0));
    if (!n) return gUnbound;
    const auto x = readInteger(inputAt(inputs, 1));
    if (!x) return gUnbound;
    const auto y = readInteger(inputAt(inputs, 2));
    if (!y) return gUnbound;
    return report(store().pasteToSlot(*n, *x, *y));
}

NodeRef primBitfit(NodeRef inputs) {
    return withSize(inputs, [](int w, int h) { return report(store().fit(w, h)); });
}

NodeRef primBitblock(NodeRef inputs) {
    return withSize(inputs, [](int w, int h) {
        store().block(world(), w, h);
        return gUnbound;
    });
}

NodeRef primBitsize(NodeRef) {
    const graphics::BitmapSize size = store().currentSize();
    return makeList(makeInteger(size.width), makeInteger(size.height));
}

NodeRef primSetbitmode(NodeRef inputs) {
    const auto op = readBlitOp(inputAt(inputs, 0));
    if (op) store().setBitMode(*op);
    return gUnbound;
}

NodeRef primBitmode(NodeRef) {
    return makeInteger(static_cast<int>(store().bitMode()));
}

NodeRef primSetturtlemode(NodeRef inputs) {
    const auto op = readBlitOp(inputAt(inputs, 0));
    if (!op || world().current().bitmapRop == 0) return gUnbound;
    world().refreshTurtle(false);
    world().current().bitmapRop = graphics::blitOpCode(*op);
    world().refreshTurtle(true);
    return gUnbound;
}

NodeRef primTurtlemode(NodeRef) {
    return makeInteger(graphics::blitOpNumber(world().current().bitmapRop));
}

} // namespace

namespace {

void tellIfNoPicture(BitmapStore::PaintOutcome outcome, int n) {
    if (outcome != BitmapStore::PaintOutcome::NoPicture) return;
    std::string text = localise("Turtle %d has no picture, will Halt");
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(n));
    host().showMessageBox(localise("Error"), text);
}

} // namespace

graphics::BitmapStore::PaintOutcome paintPictureTurtle(int n, graphics::PictureTurtleImage& out) {
    const auto outcome = store().paintPictureTurtle(world(), n, out);
    tellIfNoPicture(outcome, n);
    return outcome;
}

void registerBitmapPrimitives() {
    bindPrimitive("setbitindex", primSetbitindex);
    bindPrimitive("bitindex", primBitindex);
    bindPrimitive("bitcopy", primBitcopy);
    bindPrimitive("bitcut", primBitcut);
    bindPrimitive("bitpaste", primBitpaste);
    bindPrimitive("bitpastetoindex", primBitpastetoindex);
    bindPrimitive("bitfit", primBitfit);
    bindPrimitive("bitblock", primBitblock);
    bindPrimitive("bitsize", primBitsize);
    bindPrimitive("setbitmode", primSetbitmode);
    bindPrimitive("bitmode", primBitmode);
    bindPrimitive("setturtlemode", primSetturtlemode);
    bindPrimitive("turtlemode", primTurtlemode);
    graphics::addWorldSetUp([](graphics::TurtleWorld& w) {
        w.setPictureTurtleSize([](int n) -> std::optional<graphics::PictureSize> {
            const auto size = store().pictureSize(n);
            if (!size) return std::nullopt;
            return graphics::PictureSize{size->width, size->height};
        });
        w.setUnpaintedPictureCheck(
            [&w](int n) { tellIfNoPicture(store().checkPictureTurtle(w, n), n); });
    });
}

} // namespace kestrel
