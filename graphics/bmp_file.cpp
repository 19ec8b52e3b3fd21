/*
 * Turns pictures into BMP bytes and back. Writing clips the area, settles the depth and fills one
 * zeroed buffer with headers, colour table and rows before a file is opened. Reading passes
 * through parseHeader, then decodeBmp's checks against the real length, and only then readPixels,
 * which hands compressed data to readRuns. The pixel readers rely on those checks and do not
 * repeat them all. readBmpSize stops after the headers.
 */
#include "graphics/bmp_file.h"

#include "graphics/blit_ops.h"
#include "graphics/indexed_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kestrel::graphics {

namespace {

constexpr std::size_t kHeaders = kBmpFileHeaderSize + kBmpInfoHeaderSize;

// Stores the low byte first whatever the machine's own order, so 0x1234 becomes 34 12. Higher bits
// are dropped, which putU32 relies on for its lower half.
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

// Assembled from single bytes, so the address needs no alignment. Signed fields are cast by the
// caller.
std::uint32_t getU32(const std::uint8_t* at) {
    return getU16(at) | getU16(at + 2) << 16;
}

// An area wholly outside comes out with its edges crossed or touching, so encodeBmp tests the
// result for emptiness before using it.
PixelRect clipToPicture(const Picture& picture, PixelRect area) {
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, picture.width()),
            std::min(area.bottom, picture.height())};
}

// Writes only the fields that are not zero and so needs a zeroed buffer. The compression field
// stays 0 for uncompressed, and the count of colours used stays 0, which stands for a full table.
// A 2 x 2 picture at 24 bits has 6-byte rows padded to 8, so the image takes 16 bytes, starts at
// 54 and the file is 70 long.
void writeHeaders(std::uint8_t* out, int width, int height, int bits, std::uint32_t tableBytes,
                  std::uint32_t imageSize) {
    const std::uint32_t bitsOffset = kHeaders + tableBytes;
    out[0] = 'B';
    out[1] = 'M';
    putU32(out + 2, bitsOffset + imageSize);
    putU32(out + 10, bitsOffset);
    std::uint8_t* info = out + kBmpFileHeaderSize;
    putU32(info, kBmpInfoHeaderSize);
    putU32(info + 4, static_cast<std::uint32_t>(width));
    putU32(info + 8, static_cast<std::uint32_t>(height));
    putU16(info + 12, 1);
    putU16(info + 14, static_cast<std::uint32_t>(bits));
    putU32(info + 20, imageSize);
}

void writeTrueColourRows(const Picture& picture, PixelRect area, std::uint8_t* bits,
                         std::size_t stride) {
    for (int i = 0; i < area.height(); ++i) {
        // File rows run bottom-up.
        const Pixel* source = picture.row(area.bottom - 1 - i) + area.left;
        // The stride includes the padding at the end of a row, which is not written here and keeps
        // the buffer's zeros.
        std::uint8_t* dest = bits + stride * i;
        for (int x = 0; x < area.width(); ++x) {
            const Rgb c = rgbOf(source[x]);
            dest[3 * x] = c.blue;
            dest[3 * x + 1] = c.green;
            dest[3 * x + 2] = c.red;
        }
    }
}

// Packs the indices with the leftmost pixel in the highest bits. At 4 bits, pixels 0 and 1 get
// shifts 4 and 0; at 1 bit, pixel 0 gets shift 7. The bits are or-ed in, so the buffer must start
// zeroed, and an index must fit the depth or it would spill into its neighbour.
void writeIndexedRows(const IndexedImage& image, std::uint8_t* bits, std::size_t stride) {
    const int perByte = 8 / image.bits;
    for (int i = 0; i < image.height; ++i) {
        const std::uint8_t* source = image.row(image.height - 1 - i);
        std::uint8_t* dest = bits + stride * i;
        for (int x = 0; x < image.width; ++x) {
            const int shift = 8 - image.bits * (x % perByte + 1);
            dest[x / perByte] |= std::uint8_t(source[x] << shift);
        }
    }
}

// Entries are four bytes: blue, green, red and one left at 0. A palette shorter than the table
// leaves black entries behind it, while a longer one would run into the pixel bits.
void writeColourTable(const std::vector<Rgb>& palette, std::uint8_t* table) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        table[4 * i] = palette[i].blue;
        table[4 * i + 1] = palette[i].green;
        table[4 * i + 2] = palette[i].red;
    }
}

BmpStatus failure(BmpError error, std::string detail) {
    return {error, std::move(detail)};
}

BmpReadResult readFailure(BmpError error, std::string detail) {
    return {failure(error, std::move(detail)), std::nullopt};
}

// The compressions of the info header: none, and runs of 8-bit and of 4-bit indices.
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kRunLength4 = 2;

struct BmpHeader {
    std::int32_t width = 0;
    // Always positive once parseHeader accepts it; 64 bits because the negated lowest 32-bit
    // height does not fit in 32.
    std::int64_t rows = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kUncompressed;
    // Used only for compressed data, where it limits the length of the runs.
    std::uint32_t imageSize = 0;
    // Stays 0 above 8 bits, so decodeBmp's table check then asks for no more than the headers.
    std::uint32_t tableEntries = 0;
    std::uint32_t bitsOffset = 0;
};

// Checks the headers; bytes may hold only the start of the file.
BmpStatus parseHeader(std::span<const std::uint8_t> bytes, BmpHeader& header) {
    // Four bytes past the file header are enough to read the info header's own size, which is
    // tested before the full length. A file cut off later than that is therefore Malformed rather
    // than NotWindowsBitmap.
    if (bytes.size() < kBmpFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return failure(BmpError::NotWindowsBitmap, "no bitmap signature");
    const std::uint8_t* info = bytes.data() + kBmpFileHeaderSize;
    if (getU32(info) != kBmpInfoHeaderSize)
        return failure(BmpError::NotWindowsBitmap, "info header is not 40 bytes");
    if (bytes.size() < kHeaders) return failure(BmpError::Malformed, "truncated header");
    header.width = static_cast<std::int32_t>(getU32(info + 4));
    const auto height = static_cast<std::int32_t>(getU32(info + 8));
    // A negative height marks rows stored top-down.
    header.topDown = height < 0;
    header.rows = header.topDown ? -std::int64_t{height} : height;
    // Width and rows are stored and checked before the depth is judged, and readBmpSize depends on
    // this order: it still uses them when the answer is Unsupported.
    if (header.width <= 0 || header.rows == 0 ||
        std::int64_t{header.width} * header.rows > kMaxBmpPixels)
        return failure(BmpError::Malformed, "bad image size");
    header.bits = int(getU16(info + 14));
    header.compression = getU32(info + 16);
    header.imageSize = getU32(info + 20);
    const bool known = header.bits == 1 || header.bits == 4 || header.bits == 8 ||
                       header.bits == 24 || header.bits == 32;
    const bool runs = (header.compression == kRunLength8 && header.bits == 8) ||
                      (header.compression == kRunLength4 && header.bits == 4);
    if (!known || (header.compression != kUncompressed && !runs))
        return failure(BmpError::Unsupported,
                       "only uncompressed 1, 4, 8, 24 and 32 bits, or runs of 4 and 8 bits");
    if (runs && header.topDown)
        return failure(BmpError::Malformed, "compressed rows cannot be stored top-down");
    if (header.bits <= 8) {
        // A count of 0 means the full table, 256 entries at 8 bits.
        const std::uint32_t used = getU32(info + 32);
        header.tableEntries = used != 0 ? used : 1u << header.bits;
        if (header.tableEntries > 1u << header.bits)
            return failure(BmpError::Malformed, "colour table larger than the depth allows");
    }
    // Only taken over here; decodeBmp compares it with the length of the data.
    header.bitsOffset = getU32(bytes.data() + 10);
    return {};
}

// The table has the full size for the depth, whatever number of entries the file holds, so an
// index read from the pixels cannot run past it. With 10 entries at 4 bits it has 16, the last six
// black. The caller must have checked that the entries lie inside the bytes.
std::vector<Pixel> colourTable(std::span<const std::uint8_t> bytes, const BmpHeader& header) {
    std::vector<Pixel> table(std::size_t{1} << std::min(header.bits, 8), kBlack);
    for (std::uint32_t i = 0; i < header.tableEntries; ++i) {
        const std::uint8_t* entry = bytes.data() + kHeaders + 4 * i;
        table[i] = pixelFromRgb({entry[2], entry[1], entry[0]});
    }
    return table;
}

// Runs of indices, from the bottom row up: a count and an index (at 4 bits two indices
// taking turns), or after a zero count an escape: 0 ends the row, 1 the image, 2 moves
// right and up by the next two bytes, and 3 or more is that many indices as they stand,
// padded to an even number of bytes. Pixels no run reaches keep entry 0; runs beyond the
// row or the image are dropped, and data that stop early end the image there.
Picture readRuns(std::span<const std::uint8_t> data, const BmpHeader& header,
                 const std::vector<Pixel>& table) {
    const bool nibbles = header.bits == 4;
    const std::int64_t width = header.width;
    Picture picture(header.width, static_cast<int>(header.rows), table[0]);
    std::int64_t x = 0;
    std::int64_t row = 0;
    // Moves right even when the pixel is dropped. Rows count from the bottom, so row 0 is written
    // to the picture's last row.
    const auto put = [&](unsigned index) {
        if (x < width && row < header.rows)
            picture.row(static_cast<int>(header.rows - 1 - row))[x] = table[index];
        ++x;
    };
    // Even positions take the high half: 0xAB gives 10, then 11.
    const auto nibble = [](std::uint8_t byte, std::size_t k) {
        return k % 2 == 0 ? unsigned(byte >> 4) : unsigned(byte & 0x0F);
    };
    std::size_t at = 0;
    // Codes come in pairs, so a single byte left over ends the loop.
    while (at + 1 < data.size() && row < header.rows) {
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            // At 4 bits a count of 5 with value 0x12 gives 1, 2, 1, 2, 1. A run stops at the right
            // edge and does not wrap: x stays there until an escape starts a new row.
            for (std::size_t k = 0; k < count && x < width; ++k)
                put(nibbles ? nibble(value, k) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // The move needs two more bytes, and data that end before them end the image.
            if (at + 1 >= data.size()) break;
            x += data[at];
            row += data[at + 1];
            at += 2;
        } else {
            // The length in bytes before padding: five indices take 3 bytes at 4 bits and 5 bytes
            // at 8 bits.
            const std::size_t length = nibbles ? (value + 1u) / 2 : value;
            const std::size_t end = std::min(data.size(), at + length);
            for (std::size_t k = 0; k < value && x < width; ++k) {
                const std::size_t byte = at + (nibbles ? k / 2 : k);
                if (byte >= end) break;
                put(nibbles ? nibble(data[byte], k) : data[byte]);
            }
            // Skips the whole block with its padding even if some indices were dropped, otherwise
            // the next pair would be read from the middle of it. This may pass the end of the
            // data, which the loop's condition catches.
            at += length + (length % 2);
        }
    }
    return picture;
}

// Must run after decodeBmp's checks: uncompressed rows are read without further tests, and the
// subtraction below would wrap if the offset lay beyond the bytes.
Picture readPixels(std::span<const std::uint8_t> bytes, const BmpHeader& header) {
    const auto stride = static_cast<std::size_t>(bmpRowStride(header.width, header.bits));
    const std::vector<Pixel> table = colourTable(bytes, header);
    if (header.compression != kUncompressed) {
        // The image size is the length of the runs; 0 means they go on to the file's end.
        const std::size_t available = bytes.size() - header.bitsOffset;
        const std::size_t length =
            header.imageSize == 0 ? available : std::min<std::size_t>(available, header.imageSize);
        return readRuns(bytes.subspan(header.bitsOffset, length), header, table);
    }
    Picture picture(header.width, static_cast<int>(header.rows));
    for (std::int64_t i = 0; i < header.rows; ++i) {
        const std::uint8_t* source = bytes.data() + header.bitsOffset + stride * i;
        // Row i of the file is row i of the picture when stored top-down, else it is counted from
        // the bottom.
        Pixel* dest = picture.row(static_cast<int>(header.topDown ? i : header.rows - 1 - i));
        if (header.bits >= 24) {
            // Pixels take 3 or 4 bytes, and at 32 bits the fourth is ignored.
            const int step = header.bits / 8;
            for (int x = 0; x < header.width; ++x) {
                const std::uint8_t* p = source + step * x;
                dest[x] = pixelFromRgb({p[2], p[1], p[0]});
            }
            continue;
        }
        // The reverse of writeIndexedRows: at 4 bits the byte 0xA3 gives index 10 with shift 4,
        // then 3 with shift 0. The mask removes the pixels further left.
        const int perByte = 8 / header.bits;
        const unsigned mask = (1u << header.bits) - 1;
        for (int x = 0; x < header.width; ++x) {
            const int shift = 8 - header.bits * (x % perByte + 1);
            dest[x] = table[(source[x / perByte] >> shift) & mask];
        }
    }
    return picture;
}

} // namespace

// Any other request, such as 0, 16 or 32, falls back to 24 bits.
int bmpDepthFor(int requestedBits) {
    return requestedBits == 1 || requestedBits == 4 || requestedBits == 8 ? requestedBits : 24;
}

std::optional<std::vector<std::uint8_t>> encodeBmp(const Picture& picture, PixelRect area,
                                                   int bits) {
    const PixelRect clipped = clipToPicture(picture, area);
    if (clipped.isEmpty()) return std::nullopt;
    bits = bmpDepthFor(bits);
    const int width = clipped.width();
    const int height = clipped.height();
    const auto stride = static_cast<std::size_t>(bmpRowStride(width, bits));
    // Four bytes for each of the 2^bits colours: 8, 64 or 1024 bytes at 1, 4 or 8 bits.
    const std::size_t tableBytes = bits <= 8 ? std::size_t{4} << bits : 0;
    // The zero fill matters, since header fields, row padding and the packed indices count on it.
    std::vector<std::uint8_t> out(kHeaders + tableBytes + stride * height, 0);
    writeHeaders(out.data(), width, height, bits, std::uint32_t(tableBytes),
                 static_cast<std::uint32_t>(stride * height));
    std::uint8_t* pixelBits = out.data() + kHeaders + tableBytes;
    if (bits == 24) {
        writeTrueColourRows(picture, clipped, pixelBits, stride);
        return out;
    }
    // A partial area is copied out first, so that quantise gets the pixels being written and no
    // others.
    const bool whole = clipped == picture.bounds();
    const IndexedImage image = quantise(whole ? picture : copyRect(picture, clipped, kBlack), bits);
    writeColourTable(image.palette, out.data() + kHeaders);
    writeIndexedRows(image, pixelBits, stride);
    return out;
}

BmpStatus writeBmp(const Picture& picture, const std::filesystem::path& path, int bits) {
    return writeBmp(picture, picture.bounds(), path, bits);
}

// Encoding comes before opening, so an empty area does not truncate a file that already exists.
BmpStatus writeBmp(const Picture& picture, PixelRect area, const std::filesystem::path& path,
                   int bits) {
    const auto bytes = encodeBmp(picture, area, bits);
    if (!bytes) return failure(BmpError::EmptyArea, "the area holds no pixel of the picture");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return failure(BmpError::CannotOpen, "cannot open " + path.string());
    file.write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    // Closing flushes what is still buffered, so the test after it catches failures of both the
    // write and the close.
    file.close();
    if (!file) return failure(BmpError::CannotWrite, "cannot write " + path.string());
    return {};
}

BmpReadResult decodeBmp(std::span<const std::uint8_t> bytes) {
    BmpHeader header;
    if (BmpStatus status = parseHeader(bytes, header); !status.ok())
        return {std::move(status), std::nullopt};
    const auto stride = static_cast<std::uint64_t>(bmpRowStride(header.width, header.bits));
    // Sums are made in 64 bits, so large header values cannot wrap round and pass the comparison.
    if (kHeaders + 4 * std::uint64_t{header.tableEntries} > bytes.size())
        return readFailure(BmpError::Malformed, "colour table beyond the end of the file");
    // The length of compressed data cannot be told from the size, so only its start is checked
    // here and readRuns copes with an early end.
    const std::uint64_t bitsLength =
        header.compression == kUncompressed ? stride * std::uint64_t(header.rows) : 0;
    if (header.bitsOffset < kHeaders || header.bitsOffset + bitsLength > bytes.size())
        return readFailure(BmpError::Malformed, "pixel bits lie beyond the end of the file");
    return {{}, readPixels(bytes, header)};
}

BmpReadResult readBmp(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return readFailure(BmpError::CannotOpen, "cannot open " + path.string());
    return decodeBmp(*bytes);
}

BmpSizeResult readBmpSize(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {failure(BmpError::CannotOpen, "cannot open " + path.string())};
    std::vector<std::uint8_t> start(kHeaders, 0);
    file.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
    // Cut to what was really read, so that parseHeader sees a short file as short and not as
    // padded with zeros.
    start.resize(std::size_t(file.gcount()));
    BmpHeader header;
    BmpStatus status = parseHeader(start, header);
    // The size needs only the headers; a depth the reader does not take still has one.
    if (!status.ok() && status.error != BmpError::Unsupported) return {std::move(status)};
    return {{}, header.width, int(header.rows)};
}

// Reaching the end does not count as failure, so an empty file gives an empty vector, which
// decodeBmp then rejects for its missing signature.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return bytes;
}

} // namespace kestrel::graphics
