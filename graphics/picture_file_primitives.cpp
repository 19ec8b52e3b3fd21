// The picture file primitives read the file name as the print form of their input and
// raise the failure of the save or load as its Logo error.
#include "graphics/picture_file_primitives.h"

#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "graphics/colours.h"
#include "graphics/picture_files.h"
#include "graphics/turtle_inputs.h"
#include "prims/readers.h"

#include <array>

namespace kestrel {

namespace {

using graphics::LoadedSize;

std::filesystem::path fileNameOf(NodeRef value) {
    return std::filesystem::path(toUtf8(formatToText(value)));
}

NodeRef raiseIfFailed(std::optional<ErrorKind> failure) {
    // Success and failure both return gUnbound; the raised error alone tells them apart.
    if (failure) raiseError(*failure, kNil);
    return gUnbound;
}

NodeRef sizeOutput(std::optional<ErrorKind> failure, LoadedSize size) {
    // The size is read only after a successful load, so a failed one never outputs a meaningless
    // pair.
    if (failure) return raiseError(*failure, kNil);
    return makeList(makeInteger(size.width), makeInteger(size.height));
}

// An optional integer input: the default when absent, nothing after a throw.
std::optional<std::int32_t> optionalInteger(NodeRef inputs, int index, std::int32_t absent) {
    const NodeRef value = inputAt(inputs, index);
    // An input that was not given arrives as gUnbound. An empty result therefore means only that
    // reading failed, and callers must stop on it.
    if (value == gUnbound) return absent;
    return readInteger(value);
}

// A colour list [r g b] or a colour number, as the pixel setters take them.
std::optional<graphics::Rgb> readTransparentColour(NodeRef value) {
    std::optional<graphics::Rgb> colour;
    freeIfUnreferenced(readAccepting(value, [&](NodeRef v) {
        if (isList(v)) {
            std::array<double, 3> rgb{};
            // The length is checked before the loop so that i stays within the three elements of
            // rgb.
            if (listLength(v) != 3) return false;
            std::size_t i = 0;
            for (NodeRef p = v; isPairList(p); p = rest(p), ++i) {
                const auto n = numberOf(first(p));
                // The negated comparison refuses not-a-number along with negative values.
                if (!n || !(*n >= 0)) return false;
                rgb[i] = *n;
            }
            // Large values are capped rather than refused: [300 0 128] becomes (255, 0, 128).
            const auto channel = [](double c) { return std::uint8_t(std::min(intOf(c), 255)); };
            colour = graphics::Rgb{channel(rgb[0]), channel(rgb[1]), channel(rgb[2])};
            return true;
        }
        const auto n = numberOf(v);
        if (!n) return false;
        colour = graphics::numberedColour(intOf(*n));
        return true;
    }));
    // After a throw the result is empty whatever the check stored, which is how gifsave knows to
    // stop.
    return throwingNow() ? std::nullopt : colour;
}

NodeRef primBitsave(NodeRef inputs) {
    const auto path = fileNameOf(inputAt(inputs, 0));
    // Without a second input the bitmap is saved with 32 bits.
    const auto bits = optionalInteger(inputs, 1, 32);
    if (!bits) return gUnbound;
    return raiseIfFailed(graphics::saveBitmapFile(path, *bits));
}

NodeRef primBitload(NodeRef inputs) {
    return raiseIfFailed(graphics::loadBitmapFile(fileNameOf(inputAt(inputs, 0))));
}

NodeRef primBitloadsize(NodeRef inputs) {
    LoadedSize size;
    // This is the same loader that bitload calls, here given a size to fill in for the output.
    const auto failure = graphics::loadBitmapFile(fileNameOf(inputAt(inputs, 0)), &size);
    return sizeOutput(failure, size);
}

NodeRef primGifsave(NodeRef inputs) {
    // The inputs go by position: file, delay, append, loop count, bits, transparent colour. Each
    // is read before saveGifFile is called, so a refused input means nothing is written.
    const auto path = fileNameOf(inputAt(inputs, 0));
    graphics::GifFrameOptions options;
    const auto delay = optionalInteger(inputs, 1, -1);
    if (!delay) return gUnbound;
    options.delay = *delay;
    // When append is absent the field keeps the default that GifFrameOptions gives it, unlike
    // delay and loop count, which are set to -1.
    if (const NodeRef append = inputAt(inputs, 2); append != gUnbound) {
        const auto given = readBoolean(append);
        if (!given) return gUnbound;
        options.append = *given;
    }
    const auto loop = optionalInteger(inputs, 3, -1);
    if (!loop) return gUnbound;
    options.loopCount = *loop;
    // Without this input the GIF is saved with 8 bits.
    const auto bits = optionalInteger(inputs, 4, 8);
    if (!bits) return gUnbound;
    if (const NodeRef colour = inputAt(inputs, 5); colour != gUnbound) {
        options.transparent = readTransparentColour(colour);
        // Empty here means the colour was given but refused. An absent colour skips this block and
        // leaves the option as it was.
        if (!options.transparent) return gUnbound;
    }
    return raiseIfFailed(graphics::saveGifFile(path, *bits, options));
}

NodeRef primGifload(NodeRef inputs) {
    return raiseIfFailed(graphics::loadGifFile(fileNameOf(inputAt(inputs, 0))));
}

NodeRef primGifsize(NodeRef inputs) {
    LoadedSize size;
    // As with bitloadsize, the loader fills in the size, and a failure raises its error instead of
    // giving a list.
    const auto failure = graphics::loadGifFile(fileNameOf(inputAt(inputs, 0)), &size);
    return sizeOutput(failure, size);
}

} // namespace

// The primitives above are local to this file, so Logo programs reach them only through the names
// bound here.
void registerPictureFilePrimitives() {
    bindPrimitive("bitsave", primBitsave);
    bindPrimitive("bitload", primBitload);
    bindPrimitive("bitloadsize", primBitloadsize);
    bindPrimitive("gifsave", primGifsave);
    bindPrimitive("gifload", primGifload);
    bindPrimitive("gifsize", primGifsize);
}

} // namespace kestrel
