// GIF files through giflib: a picture written as one image (a new file, or one more
// frame appended to an animated file) and the first image of a GIF read back.
//
// A new file starts with "GIF89a" when it carries a graphic control, else "GIF87a"; its
// logical screen is the image's size and its global colour table the image's table
// (2^bits entries, bits 1, 4 or 8). A loop count adds the application extension
// "NETSCAPE2.0" with that count (0 loops for ever). A delay (hundredths of a second) or
// a transparent colour adds a graphic control extension before the image; the
// transparent index is the first table entry equal to the colour, 0 when none is. An
// appended frame replaces the file's trailer with its extension and image; it carries
// a local colour table unless the file's global table already holds its colours.
//
// Reading skips extensions up to the first image descriptor and decodes that image
// (interlaced or not) with its local table, else the global one, else black with entry
// 1 white; indices beyond the table's colours are grey. A 2-colour image is read as
// black (index 0) and white (index 1) whatever its table says, and is written that way
// too, so a 1-bit save reads back as it was. Later images are ignored.
// Images larger than kMaxGifPixels, empty ones and damaged data are refused.
#pragma once

#include "graphics/indexed_image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrel::graphics {

constexpr std::int64_t kMaxGifPixels = std::int64_t{1} << 28;

struct GifFrameOptions {
    int delay = -1; // hundredths of a second; -1 none
    bool append = false;
    int loopCount = -1; // -1 none
    std::optional<Rgb> transparent;
};

struct GifStatus {
    bool ok = true;
    std::string detail;
};

struct GifReadResult {
    GifStatus status;
    std::optional<IndexedImage> image; // set exactly when status.ok
};

// A picture for a GIF at 1, 4 or 8 bits (other requests give 8). When appending to a
// file whose global table holds every colour of the picture, the indices point into
// that table so the frame needs no table of its own.
IndexedImage gifImageOf(const Picture& picture, int bits,
                        std::span<const std::uint8_t> appendingTo = {});

// The bytes of a new file, or of existing (a whole GIF) with the frame appended.
std::optional<std::vector<std::uint8_t>> encodeGif(const IndexedImage& image,
                                                   const GifFrameOptions& options,
                                                   std::span<const std::uint8_t> existing = {});
// Writes or appends the picture (appending to a file that is missing or not a whole GIF
// fails); an appended frame is written over the trailer, the file is not read whole.
GifStatus writeGif(const Picture& picture, int bits, const GifFrameOptions& options,
                   const std::filesystem::path& path);

GifReadResult decodeGif(std::span<const std::uint8_t> bytes);
GifReadResult readGif(const std::filesystem::path& path);

} // namespace kestrel::graphics
