// Device-independent bitmap files: the picture, or a rectangle of it, written as an
// uncompressed bitmap of 1, 4, 8 or 24 bits per pixel, and such files read back.
//
// Layout, all little-endian: a 14-byte file header ("BM", file size, two reserved zero
// words, offset of the pixel bits), a 40-byte info header (its size 40, width, height,
// one plane, the bits per pixel, no compression, image size, four zero fields), the
// colour table of 2^bits entries (blue, green, red, 0) for depths up to 8, then the rows
// from the bottom of the image to the top, each padded with zeros to a multiple of 4
// bytes. Pixels of 1 and 4 bits are packed most significant bits first; 24-bit pixels are
// blue, green, red. Pictures with few colours keep them exactly at the lower depths (see
// indexed_image.h).
//
// The reader takes what the writer writes, and 32-bit pixels (blue, green, red, unused),
// rows stored top-down (a negative height), and 8- and 4-bit indices stored as runs
// (compression 1 and 2) too. Only the 40-byte info header is a Windows bitmap; anything
// else is refused as not one.
//
// Nothing here throws: every failure comes back in the result with its kind, which the
// caller turns into its own message, and a detail text for logs and tests.
#pragma once

#include "graphics/picture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrel::graphics {

enum class BmpError {
    None,
    CannotOpen,       // the file could not be opened
    CannotWrite,      // writing or closing the file failed
    EmptyArea,        // the rectangle to save has no pixel inside the picture
    NotWindowsBitmap, // no "BM" signature or an info header other than 40 bytes
    Unsupported,      // a depth or compression this reader does not take
    Malformed,        // sizes that contradict each other or the file's length
};

struct BmpStatus {
    BmpError error = BmpError::None;
    std::string detail;
    bool ok() const { return error == BmpError::None; }
};

struct BmpReadResult {
    BmpStatus status;
    std::optional<Picture> picture; // set exactly when status.ok()
};

struct BmpSizeResult {
    BmpStatus status;
    int width = 0;
    int height = 0;
};

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpInfoHeaderSize = 40;
// The largest image the reader makes (pixels), so that a header cannot ask for more.
constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} << 28;

// Bytes per row, padded to a multiple of 4.
constexpr std::int64_t bmpRowStride(std::int64_t width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// The depth a request gives: 1, 4 and 8 stay, anything else is 24.
int bmpDepthFor(int requestedBits);

// The area is clipped to the picture first; bits as bmpDepthFor.
std::optional<std::vector<std::uint8_t>> encodeBmp(const Picture& picture, PixelRect area,
                                                   int bits = 24);
BmpStatus writeBmp(const Picture& picture, const std::filesystem::path& path, int bits = 24);
BmpStatus writeBmp(const Picture& picture, PixelRect area, const std::filesystem::path& path,
                   int bits = 24);

BmpReadResult decodeBmp(std::span<const std::uint8_t> bytes);
BmpReadResult readBmp(const std::filesystem::path& path);
// Only the size from the headers.
BmpSizeResult readBmpSize(const std::filesystem::path& path);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path);

} // namespace kestrel::graphics
