#include "graphics/bmp_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kestrel::graphics {

namespace {

// Keeps a malformed header from asking for an absurd allocation.
constexpr std::int64_t kMaxReadPixels = std::int64_t{1} << 28;

void putU16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::uint8_t* at, std::uint32_t v) {
    putU16(at, v);
    putU16(at + 2, v >> 16);
}

std::uint32_t getU16(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8;
}

std::uint32_t getU32(const std::uint8_t* at) {
    return getU16(at) | getU16(at + 2) << 16;
}

PixelRect clipToPicture(const Picture& picture, PixelRect area) {
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, picture.width()),
            std::min(area.bottom, picture.height())};
}

void writeHeaders(std::uint8_t* out, int width, int height, std::uint32_t imageSize) {
    constexpr std::uint32_t kBitsOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    out[0] = 'B';
    out[1] = 'M';
    putU32(out + 2, kBitsOffset + imageSize);
    putU32(out + 10, kBitsOffset);
    std::uint8_t* info = out + kBmpFileHeaderSize;
    putU32(info, kBmpInfoHeaderSize);
    putU32(info + 4, static_cast<std::uint32_t>(width));
    putU32(info + 8, static_cast<std::uint32_t>(height));
    putU16(info + 12, 1);
    putU16(info + 14, 24);
    putU32(info + 20, imageSize);
}

BmpStatus failure(BmpError error, std::string detail) {
    return {error, std::move(detail)};
}

BmpReadResult readFailure(BmpError error, std::string detail) {
    return {failure(error, std::move(detail)), std::nullopt};
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodeBmp24(const Picture& picture, PixelRect area) {
    const PixelRect clipped = clipToPicture(picture, area);
    if (clipped.isEmpty()) return std::nullopt;
    const int width = clipped.width();
    const int height = clipped.height();
    const auto stride = static_cast<std::size_t>(bmpRowStride24(width));
    const std::size_t headers = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    std::vector<std::uint8_t> out(headers + stride * height, 0);
    writeHeaders(out.data(), width, height, static_cast<std::uint32_t>(stride * height));
    for (int i = 0; i < height; ++i) {
        // File rows run bottom-up.
        const Pixel* source = picture.row(clipped.bottom - 1 - i) + clipped.left;
        std::uint8_t* dest = out.data() + headers + stride * i;
        for (int x = 0; x < width; ++x) {
            const Rgb c = rgbOf(source[x]);
            dest[3 * x] = c.blue;
            dest[3 * x + 1] = c.green;
            dest[3 * x + 2] = c.red;
        }
    }
    return out;
}

BmpStatus writeBmp24(const Picture& picture, const std::filesystem::path& path) {
    return writeBmp24(picture, picture.bounds(), path);
}

BmpStatus writeBmp24(const Picture& picture, PixelRect area, const std::filesystem::path& path) {
    const auto bytes = encodeBmp24(picture, area);
    if (!bytes) return failure(BmpError::EmptyArea, "the area holds no pixel of the picture");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return failure(BmpError::CannotOpen, "cannot open " + path.string());
    file.write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    file.close();
    if (!file) return failure(BmpError::CannotWrite, "cannot write " + path.string());
    return {};
}

BmpReadResult decodeBmp24(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHeaders = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    if (bytes.size() < kBmpFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return readFailure(BmpError::NotWindowsBitmap, "no bitmap signature");
    const std::uint8_t* info = bytes.data() + kBmpFileHeaderSize;
    if (getU32(info) != kBmpInfoHeaderSize)
        return readFailure(BmpError::NotWindowsBitmap, "info header is not 40 bytes");
    if (bytes.size() < kHeaders) return readFailure(BmpError::Malformed, "truncated header");
    const auto width = static_cast<std::int32_t>(getU32(info + 4));
    const auto height = static_cast<std::int32_t>(getU32(info + 8));
    const std::uint32_t bits = getU16(info + 14);
    const std::uint32_t compression = getU32(info + 16);
    if (bits != 24 || compression != 0)
        return readFailure(BmpError::Unsupported, "only uncompressed 24-bit bitmaps are read");
    // A negative height marks rows stored top-down.
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -std::int64_t{height} : height;
    if (width <= 0 || rows == 0 || std::int64_t{width} * rows > kMaxReadPixels)
        return readFailure(BmpError::Malformed, "bad image size");
    const std::uint32_t offset = getU32(bytes.data() + 10);
    const auto stride = static_cast<std::uint64_t>(bmpRowStride24(width));
    if (offset < kHeaders || offset + stride * rows > bytes.size())
        return readFailure(BmpError::Malformed, "pixel bits lie beyond the end of the file");
    Picture picture(width, static_cast<int>(rows));
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::uint8_t* source = bytes.data() + offset + stride * i;
        Pixel* dest = picture.row(static_cast<int>(topDown ? i : rows - 1 - i));
        for (int x = 0; x < width; ++x)
            dest[x] = pixelFromRgb({source[3 * x + 2], source[3 * x + 1], source[3 * x]});
    }
    return {{}, std::move(picture)};
}

BmpReadResult readBmp24(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return readFailure(BmpError::CannotOpen, "cannot open " + path.string());
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    if (file.bad()) return readFailure(BmpError::CannotOpen, "cannot read " + path.string());
    return decodeBmp24(bytes);
}

} // namespace kestrel::graphics
