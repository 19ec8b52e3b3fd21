// Device-independent bitmap files: the picture, or a rectangle of it, written as an
// uncompressed 24-bit bitmap, and such files read back into a picture.
//
// Layout, all little-endian: a 14-byte file header ("BM", file size, two reserved zero
// words, offset of the pixel bits), a 40-byte info header (its size 40, width, height,
// one plane, 24 bits, no compression, image size, four zero fields), then the rows from
// the bottom of the image to the top, each pixel as blue, green, red, each row padded
// with zeros to a multiple of 4 bytes. There is no colour table at 24 bits.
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

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpInfoHeaderSize = 40;

// Bytes per row at 24 bits, padded to a multiple of 4.
constexpr std::int64_t bmpRowStride24(std::int64_t width) {
    return (width * 24 + 31) / 32 * 4;
}

// The area is clipped to the picture first.
std::optional<std::vector<std::uint8_t>> encodeBmp24(const Picture& picture, PixelRect area);
BmpStatus writeBmp24(const Picture& picture, const std::filesystem::path& path);
BmpStatus writeBmp24(const Picture& picture, PixelRect area, const std::filesystem::path& path);

BmpReadResult decodeBmp24(std::span<const std::uint8_t> bytes);
BmpReadResult readBmp24(const std::filesystem::path& path);

} // namespace kestrel::graphics
