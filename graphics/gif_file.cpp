/*
 * Turns pictures into GIF files, adds frames to existing ones and reads the first image of a GIF
 * back, with giflib doing the compression. For writing, gifImageOf reduces the picture to a
 * palette and encodeWhole makes a complete file in memory; an appended frame is such a file with
 * its header and global table cut off. The file that grows loses its trailer, and the frame brings
 * a new one. For reading, decodeGif walks the blocks up to the first image, checks its compressed
 * codes before giflib decodes them, and readFirstImage puts rows and palette together. Failures
 * come back as empty results or a status with a text.
 */
#include "graphics/gif_file.h"

#include "graphics/bmp_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace kestrel::graphics {

namespace {

// 6 bytes of signature and 7 of screen descriptor; a global colour table starts right at this
// offset.
constexpr std::size_t kScreenHeaderSize = 13;     // signature and logical screen descriptor
constexpr std::size_t kImageDescriptorBytes = 10; // image separator and image descriptor
// Counted from the separator: 1 byte for it and 8 for the four 16-bit fields of position and size
// come first.
constexpr std::size_t kDescriptorPacked = 9;      // its packed byte

// The packed byte of an image descriptor: the depth with bits 0x30 set, and 0x80 when a
// local colour table follows.
std::uint8_t descriptorPacked(int bits, bool localTable) {
    // The low three bits hold the depth minus one. Depth 8 gives 0x37 without a local table and
    // 0xB7 with one; depth 4 gives 0x33 and 0xB3.
    return std::uint8_t((bits - 1) | 0x30 | (localTable ? 0x80 : 0));
}

// An empty list means a GIF without a global table, which is different from no result at all for
// bytes that are not a usable GIF.
struct GlobalTable {
    std::vector<Rgb> colours;
};

// Asks for the whole 13-byte header, not just the 6 signature bytes, so callers may read the
// packed byte at offset 10 once this is true.
bool hasGifSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kScreenHeaderSize && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                                                 std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

// The global colour table from the start of a GIF; nothing when it is not a GIF.
std::optional<GlobalTable> globalTableOf(std::span<const std::uint8_t> bytes) {
    if (!hasGifSignature(bytes)) return std::nullopt;
    GlobalTable table;
    const std::uint8_t packed = bytes[10];
    if (packed & 0x80) {
        // The low three bits give the size as a power of two: 0 means 2 entries, 7 means 256. A
        // table that runs past the end of the bytes counts as no GIF.
        const std::size_t entries = std::size_t{2} << (packed & 7);
        if (kScreenHeaderSize + 3 * entries > bytes.size()) return std::nullopt;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* c = bytes.data() + kScreenHeaderSize + 3 * i;
            table.colours.push_back({c[0], c[1], c[2]});
        }
    }
    return table;
}

// Depths 1 and 4 stay and any other request, 24 included, becomes 8.
int gifDepthFor(int bits) {
    return bits == 1 || bits == 4 ? bits : 8;
}

// Every colour of the picture found in the table; nothing when one is missing.
std::optional<IndexedImage> indexWithTable(const Picture& picture, int bits,
                                           const std::vector<Rgb>& table) {
    // The table must have exactly the size the depth asks for, so a 16-colour frame does not use a
    // 256-entry table. An empty table fails here too.
    if (table.size() != std::size_t{1} << bits) return std::nullopt;
    IndexedImage image{picture.width(), picture.height(), bits, table, {}};
    image.indices.resize(std::size_t(image.width) * std::size_t(image.height));
    Pixel last = ~Pixel{0};
    std::uint8_t lastIndex = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const Pixel* from = picture.row(y);
        std::uint8_t* to = image.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            // Neighbouring pixels are often equal, so the table is searched only when the colour
            // changes. If the table has a colour twice, the first position is used.
            if (from[x] != last) {
                const auto at = std::find(table.begin(), table.end(), rgbOf(from[x]));
                // A single missing colour ends the attempt, and gifImageOf then quantises the
                // picture to a palette of its own.
                if (at == table.end()) return std::nullopt;
                last = from[x];
                lastIndex = std::uint8_t(at - table.begin());
            }
            to[x] = lastIndex;
        }
    }
    return image;
}

// The maps are allocated by giflib and must go back through its own function, not through delete.
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// giflib copies the colours, so the local vector may end here. It returns null for a count that is
// not a power of two, which encodeWhole checks before using the map.
ColourMap colourMapOf(const std::vector<Rgb>& palette) {
    std::vector<GifColorType> colours(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    return ColourMap(GifMakeMapObject(int(colours.size()), colours.data()));
}

// The output callback of giflib. UserData is the vector given to EGifOpen; any return value other
// than length would be taken as a failed write.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// The first entry with exactly this colour, or 0 when the palette does not have it.
std::uint8_t transparentIndex(const IndexedImage& image, Rgb colour) {
    const auto at = std::find(image.palette.begin(), image.palette.end(), colour);
    return at == image.palette.end() ? 0 : std::uint8_t(at - image.palette.begin());
}

// The count is stored low byte first after a sub-block id of 1: 300 becomes 0x2C, 0x01. The four
// calls form one extension and must stay in this order; the first that fails stops the rest.
bool putLoopCount(GifFileType* gif, int loopCount) {
    const GifByteType count[3] = {1, GifByteType(loopCount & 0xFF),
                                  GifByteType((loopCount >> 8) & 0xFF)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putGraphicControl(GifFileType* gif, const IndexedImage& image,
                       const GifFrameOptions& options) {
    // A delay of -1 stands for none given, but this block is also written for transparency alone,
    // so negative values become 0.
    const int delay = std::max(options.delay, 0);
    const GifByteType control[4] = {
        GifByteType(options.transparent ? 0x11 : 0), GifByteType(delay & 0xFF),
        GifByteType((delay >> 8) & 0xFF),
        options.transparent ? transparentIndex(image, *options.transparent) : GifByteType(0)};
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
}

// Writes one image at the top left corner, not interlaced, with rows from top to bottom. The cast
// is there because giflib takes a pointer to non-const pixels.
bool putImage(GifFileType* gif, const IndexedImage& image, const ColorMapObject* localTable) {
    if (EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, localTable) != GIF_OK)
        return false;
    for (int y = 0; y < image.height; ++y)
        if (EGifPutLine(gif, const_cast<GifPixelType*>(image.row(y)), image.width) != GIF_OK)
            return false;
    return true;
}

// A delay of 0 counts as given; only -1 does not. The version and the graphic control block both
// depend on this one test, so they agree in new and in appended files.
bool needsLaterVersion(const GifFrameOptions& options) {
    return options.delay != -1 || options.transparent.has_value();
}

// 1.-8. A whole file for the image: header, logical screen with the global table, the
// loop count, the graphic control, the image and the trailer.
std::optional<std::vector<std::uint8_t>>
encodeWhole(const IndexedImage& image, const GifFrameOptions& options, bool localTable) {
    std::vector<std::uint8_t> out;
    int error = 0;
    // giflib keeps the address of out and writes through it until the file is closed, so the
    // vector must stay in place until then.
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif) return std::nullopt;
    const bool control = needsLaterVersion(options);
    // Must come before the screen descriptor, since that call writes the signature.
    EGifSetGifVersion(gif, control);
    const ColourMap global = colourMapOf(image.palette);
    const ColourMap local = localTable ? colourMapOf(image.palette) : nullptr;
    bool ok =
        global && (!localTable || local) &&
        EGifPutScreenDesc(gif, image.width, image.height, image.bits, 0, global.get()) == GIF_OK;
    // Left out for an appended frame: encodeFrame cuts off only the header and table, so the block
    // would end up in the middle of the existing file.
    if (ok && options.loopCount != -1 && !options.append) ok = putLoopCount(gif, options.loopCount);
    if (ok && control) ok = putGraphicControl(gif, image, options);
    // The size at this point is the offset at which the image separator will land, after all
    // extensions. An offset stays valid while the vector grows; a pointer would not.
    const std::size_t descriptor = out.size();
    if (ok) ok = putImage(gif, image, local.get());
    // Called after a failure too, because closing also releases the encoder; on success it writes
    // the trailer.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok || descriptor + kImageDescriptorBytes > out.size()) return std::nullopt;
    // Replaces the packed byte that giflib wrote. The size test above makes sure that this byte
    // exists.
    out[descriptor + kDescriptorPacked] = descriptorPacked(image.bits, localTable);
    return out;
}

// One more frame for the file that starts with start: made as a whole file and taken
// out of it, everything after its header and global table up to and with its trailer.
std::optional<std::vector<std::uint8_t>> encodeFrame(const IndexedImage& image,
                                                     const GifFrameOptions& options,
                                                     std::span<const std::uint8_t> start) {
    const auto table = globalTableOf(start);
    if (!table) return std::nullopt;
    // Tables are equal only with the same length and the same colours in the same order. Otherwise
    // the frame carries its palette as a local table, or its indices would pick colours from the
    // file's table.
    const bool sameTable = table->colours == image.palette;
    const auto whole = encodeWhole(image, options, !sameTable);
    if (!whole) return std::nullopt;
    // The whole file has the image's palette as its global table, so this is the length to cut
    // off: 13 + 3 * 16 = 61 bytes for 16 colours, 781 for 256.
    const std::size_t header = kScreenHeaderSize + 3 * image.palette.size();
    return std::vector<std::uint8_t>(whole->begin() + std::ptrdiff_t(header), whole->end());
}

} // namespace

IndexedImage gifImageOf(const Picture& picture, int bits,
                        std::span<const std::uint8_t> appendingTo) {
    bits = gifDepthFor(bits);
    // A 2-colour GIF reads back as black and white, so that is what it holds.
    if (bits == 1) return quantiseToFixedTable(picture, 1);
    // Using the table of the existing file saves the frame a local one, but only if it holds every
    // colour of the picture.
    if (!appendingTo.empty())
        if (const auto table = globalTableOf(appendingTo))
            if (auto image = indexWithTable(picture, bits, table->colours)) return *image;
    return quantise(picture, bits);
}

std::optional<std::vector<std::uint8_t>> encodeGif(const IndexedImage& image,
                                                   const GifFrameOptions& options,
                                                   std::span<const std::uint8_t> existing) {
    // GIF stores width and height in 16 bits, so 65535 is the largest side.
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF)
        return std::nullopt;
    if (!options.append) return encodeWhole(image, options, false);
    // The last byte must be the trailer 0x3B, because exactly that byte is dropped below to make
    // place for the frame.
    if (existing.empty() || existing.back() != 0x3B) return std::nullopt;
    const auto frame = encodeFrame(image, options, existing);
    if (!frame) return std::nullopt;
    std::vector<std::uint8_t> out(existing.begin(), existing.end() - 1);
    out.insert(out.end(), frame->begin(), frame->end());
    // Bytes 3 to 5 are the version, which is raised for the graphic control block. They exist,
    // since encodeFrame gives nothing for a start without a full header.
    if (needsLaterVersion(options)) std::memcpy(out.data() + 3, "89a", 3);
    return out;
}

GifStatus writeGif(const Picture& picture, int bits, const GifFrameOptions& options,
                   const std::filesystem::path& path) {
    if (!options.append) {
        // Encoded before the file is opened, so a failure here does not truncate a file that is
        // already there.
        const auto bytes = encodeGif(gifImageOf(picture, bits), options);
        if (!bytes) return {false, "cannot encode the image"};
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) return {false, "cannot open " + path.string()};
        file.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        // Closing flushes the buffer, so the state is tested afterwards; a full disk may show only
        // at this point.
        file.close();
        if (!file) return {false, "cannot write " + path.string()};
        return {};
    }
    // An appended frame overwrites the trailer; only the start of the file is read.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) return {false, "cannot open " + path.string()};
    // 13 + 3 * 256 = 781 bytes, enough for the header and the largest global table.
    std::vector<std::uint8_t> start(kScreenHeaderSize + 3 * 256);
    file.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
    start.resize(std::size_t(file.gcount()));
    // A file shorter than the buffer leaves the end and fail flags set, and with those the seek
    // and every later call would fail.
    file.clear();
    file.seekg(-1, std::ios::end);
    // The offset of the last byte, where the frame will be written. A failed seek gives -1, which
    // the next test refuses together with files that are too short.
    const std::streamoff last = file.tellg();
    if (last < std::streamoff(kScreenHeaderSize) || file.get() != 0x3B)
        return {false, "not a whole GIF file"};
    const IndexedImage image = gifImageOf(picture, bits, start);
    const auto frame = encodeFrame(image, options, start);
    if (!frame) return {false, "cannot encode the image"};
    // Needed also because a file stream must be repositioned between reading and writing.
    file.seekp(last);
    file.write(reinterpret_cast<const char*>(frame->data()), std::streamsize(frame->size()));
    if (needsLaterVersion(options)) {
        file.seekp(3);
        file.write("89a", 3);
    }
    file.close();
    if (!file) return {false, "cannot write " + path.string()};
    return {};
}

namespace {

// Besides feeding giflib, the position tells decodeGif where the image descriptor starts in the
// bytes.
struct ByteReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// The input callback of giflib. At the end of the data it returns fewer bytes than asked for, down
// to 0, which giflib takes as a read error.
int readBytes(GifFileType* gif, GifByteType* into, int length) {
    auto* reader = static_cast<ByteReader*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(std::size_t(std::max(length, 0)), reader->bytes.size() - reader->at);
    std::memcpy(into, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return int(n);
}

// Closing also frees the colour maps of the file, so paletteOf copies the colours out before that.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

GifReadResult readFailure(std::string detail) {
    return {{false, std::move(detail)}, std::nullopt};
}

// Sub-blocks must be read until giflib gives null for the terminator, or the next record type
// would be read from the middle of the extension. The contents are dropped, delay and transparency
// included.
bool skipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    return true;
}

// 4. The table the image's pixels index, at the image's depth: the GIF's own colours
// (without a table, black with entry 1 white), grey beyond them. A 2-colour image is
// black and white whatever its two colours were.
std::vector<Rgb> paletteOf(const ColorMapObject* map, int gifBits, int bits) {
    constexpr Rgb kBlackEntry{0, 0, 0};
    constexpr Rgb kWhiteEntry{255, 255, 255};
    if (bits == 1) return {kBlackEntry, kWhiteEntry};
    std::vector<Rgb> palette(std::size_t{1} << bits, Rgb{128, 128, 128});
    // gifBits is never above bits, so these entries fit. A GIF of 3 bits becomes an image of 4:
    // entries 0 to 7 are its own and 8 to 15 stay grey. A map with fewer colours than that leaves
    // the black and white defaults in place.
    const std::size_t own = std::size_t{1} << gifBits;
    for (std::size_t i = 0; i < own; ++i)
        palette[i] = i == 1 ? kWhiteEntry : kBlackEntry;
    if (map)
        for (int i = 0; i < map->ColorCount && std::size_t(i) < own; ++i)
            palette[std::size_t(i)] = {map->Colors[i].Red, map->Colors[i].Green,
                                       map->Colors[i].Blue};
    return palette;
}

// Rounds up to a depth the image can have: 2 and 3 become 4, and 5 to 7 become 8.
int imageDepthOf(int gifBits) {
    return gifBits <= 1 ? 1 : gifBits <= 4 ? 4 : 8;
}

// The row of the image that the n-th stored row fills.
std::vector<int> storedRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // Four passes that together visit each row once. For a height of 10 the order is 0, 8, then 4,
    // then 2, 6, then 1, 3, 5, 7, 9.
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

// The image data from its minimum code size byte on: every code must already be in the
// table (or be the one about to be made), which the decoder itself does not insist on.
bool lzwCodesValid(std::span<const std::uint8_t> data) {
    if (data.empty() || data[0] < 2 || data[0] > 9) return false;
    const int minimum = data[0];
    // With a minimum of 2 the codes 0 to 3 are pixels, 4 clears the table, 5 ends the data, 6 is
    // the first entry to be made, and codes start 3 bits wide.
    const unsigned clear = 1u << minimum;
    const unsigned end = clear + 1;
    unsigned next = end + 1;
    int width = minimum + 1;
    bool havePrevious = false;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t at = 1;
    for (;;) {
        if (at >= data.size()) return true; // the decoder finds data that end early
        const std::size_t length = data[at++];
        if (length == 0) return true;
        for (std::size_t i = 0; i < length && at < data.size(); ++i, ++at) {
            // Codes are packed from the low bits up and may cross bytes and sub-blocks, so
            // leftover bits are kept between them. At most 11 are left over, so with 8 more the 32
            // bits suffice.
            bits |= std::uint32_t{data[at]} << bitCount;
            bitCount += 8;
            while (bitCount >= width) {
                const unsigned code = bits & ((1u << width) - 1);
                bits >>= width;
                bitCount -= width;
                if (code == clear) {
                    next = end + 1;
                    width = minimum + 1;
                    havePrevious = false;
                    continue;
                }
                if (code == end) return true;
                // The code equal to next is the entry this very step makes from the previous code,
                // so it needs one. Right after a clear there is none.
                if (code > next || (code == next && !havePrevious)) return false;
                // The first code after a clear makes no entry. With a minimum of 2 the second
                // raises next to 7 and the third to 8, which no longer fits 3 bits, so the width
                // becomes 4. At 4096 entries the table is full and the width stays 12 until a
                // clear.
                if (havePrevious && next < 4096 && ++next == (1u << width) && width < 12) ++width;
                havePrevious = true;
            }
        }
    }
}

// Here descriptor is the offset behind the separator, which giflib has already read, so the size
// is 9 and the packed byte is at 8. A local table is skipped: 0x87 means 768 bytes of it. Data
// that end too early give the end of the bytes, and the empty rest then fails in lzwCodesValid.
std::size_t imageDataOffset(std::span<const std::uint8_t> bytes, std::size_t descriptor) {
    constexpr std::size_t kDescriptorSize = 9;
    if (descriptor + kDescriptorSize > bytes.size()) return bytes.size();
    const std::uint8_t packed = bytes[descriptor + 8];
    const std::size_t table = packed & 0x80 ? 3 * (std::size_t{2} << (packed & 7)) : 0;
    return std::min(bytes.size(), descriptor + kDescriptorSize + table);
}

// screenBits is the depth the logical screen descriptor gives, table or not.
GifReadResult readFirstImage(GifFileType* gif, int screenBits) {
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return readFailure("empty image");
    // Tested before anything is allocated, and in 64 bits, as 65535 * 65535 does not fit an int.
    if (std::int64_t{desc.Width} * desc.Height > kMaxGifPixels)
        return readFailure("image too large");
    // A local table takes precedence over the global one; with neither, the depth comes from the
    // screen descriptor.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int gifBits = std::clamp(map ? map->BitsPerPixel : screenBits, 1, 8);
    IndexedImage image;
    image.width = desc.Width;
    image.height = desc.Height;
    image.bits = imageDepthOf(gifBits);
    image.palette = paletteOf(map, gifBits, image.bits);
    image.indices.assign(std::size_t(image.width) * std::size_t(image.height), 0);
    // The compressed data may hold larger pixel values than the table has entries. With gifBits 1
    // a pixel value of 3 becomes 1, so every index stays inside the palette.
    const auto mask = std::uint8_t((1u << gifBits) - 1);
    // giflib delivers rows in the order they are stored, so interlaced rows are put in place here.
    for (int y : storedRowOrder(image.height, desc.Interlace)) {
        if (DGifGetLine(gif, image.row(y), image.width) != GIF_OK)
            return readFailure("damaged image data");
        for (int x = 0; x < image.width; ++x)
            image.row(y)[x] &= mask;
    }
    return {{}, std::move(image)};
}

} // namespace

GifReadResult decodeGif(std::span<const std::uint8_t> bytes) {
    // 1. The signature.
    if (!hasGifSignature(bytes)) return readFailure("not a GIF file");
    // Declared before gif so that it is destroyed after it; giflib keeps its address as long as
    // the file is open.
    ByteReader reader{bytes};
    int error = 0;
    // 2. The logical screen and its table.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readBytes, &error));
    if (!gif) return readFailure("damaged logical screen");
    // 3. Up to the first image descriptor.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return readFailure("damaged block");
        if (type == EXTENSION_RECORD_TYPE) {
            if (!skipExtension(gif.get())) return readFailure("damaged extension");
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return readFailure("no image");
        // Must run before the next call, while the reader still stands right behind the separator;
        // reading the descriptor moves it on.
        if (!lzwCodesValid(bytes.subspan(imageDataOffset(bytes, reader.at))))
            return readFailure("bad LZW data");
        if (DGifGetImageDesc(gif.get()) != GIF_OK) return readFailure("damaged image descriptor");
        // 5. The image data.
        return readFirstImage(gif.get(), (bytes[10] & 7) + 1);
    }
}

// Loads the whole file first, so a read that fails is reported with the same text as a file that
// cannot be opened.
GifReadResult readGif(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return readFailure("cannot open " + path.string());
    return decodeGif(*bytes);
}

} // namespace kestrel::graphics
