/*
 * Checks writing pictures as GIF bytes and reading them back. Most tests send a small picture
 * through gifImageOf and encodeGif, then either decode the bytes again or look at fixed positions
 * in them. Appended frames are also read with giflib, which shows that another reader finds each
 * image and its colour table. Hand-made files cover what the encoder isn't asked to write here,
 * such as a missing colour table, interlaced rows and damaged data.
 */
#include "graphics/gif_file.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kestrel::graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each step of x adds 1 to the colour number and each step of y adds 3. Multiplying by the odd
// number 11 keeps the green values of up to 256 numbers distinct. A small picture may not reach
// them all: 11 x 5 pixels asked for 256 colours use only numbers 0 to 22.
Picture stripes(int width, int height, int colours) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = (x + 3 * y) % colours;
            picture.row(y)[x] = pixelFromRgb(
                {std::uint8_t(c * 37), std::uint8_t(255 - c * 11), std::uint8_t(c * 5)});
        }
    return picture;
}

bool samePixels(const Picture& a, const Picture& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin());
}

Bytes encode(const Picture& picture, int bits, const GifFrameOptions& options = {},
             const Bytes& existing = {}) {
    // The existing bytes go to both calls, to gifImageOf for the image and to encodeGif for the
    // output. A failed encoding becomes an empty vector, which callers must test for or pass on to
    // a decode that fails.
    const auto bytes = encodeGif(gifImageOf(picture, bits, existing), options, existing);
    return bytes ? *bytes : Bytes{};
}

// Gives std::string::npos when the text is absent, so callers must check before using the result
// as an offset. The start position must not lie beyond the end of the bytes.
std::size_t find(const Bytes& bytes, std::string_view text, std::size_t from = 0) {
    const Bytes wanted(text.begin(), text.end());
    const auto at = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), wanted.begin(),
                                wanted.end());
    return at == bytes.end() ? std::string::npos : std::size_t(at - bytes.begin());
}

// The search goes on one byte after each match, so overlapping matches would count separately.
std::size_t count(const Bytes& bytes, std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = find(bytes, text); at != std::string::npos;
         at = find(bytes, text, at + 1))
        ++n;
    return n;
}

Picture blackAndWhite(const Picture& picture) {
    Picture result = picture;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const Rgb c = rgbOf(result.row(y)[x]);
            // The channel sum is compared with 381. Pure red has 255 and turns black, yellow has
            // 510 and turns white, and a sum of exactly 381 is still black.
            result.row(y)[x] = c.red + c.green + c.blue > 3 * 127 ? kWhite : kBlack;
        }
    return result;
}

TEST(GifFile, RoundTripsEveryDepthWithoutLoss) {
    for (const auto& [bits, colours] : {std::pair{4, 16}, {8, 256}, {8, 3}}) {
        const Picture picture = stripes(11, 5, colours);
        const GifReadResult read = decodeGif(encode(picture, bits));
        ASSERT_TRUE(read.status.ok) << read.status.detail;
        EXPECT_EQ(read.image->bits, bits);
        EXPECT_TRUE(samePixels(picture, pictureOf(*read.image))) << bits << " bits";
    }
    // Noise fills the code table many times over: clears and the widest codes.
    Picture noise(300, 200);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245 + 12345;
            // Only the red channel varies, so there are at most 256 colours and an 8-bit table
            // holds them without loss.
            noise.row(y)[x] = pixelFromRgb({std::uint8_t(seed >> 24), 0, 0});
        }
    const GifReadResult read = decodeGif(encode(noise, 8));
    ASSERT_TRUE(read.status.ok) << read.status.detail;
    EXPECT_TRUE(samePixels(noise, pictureOf(*read.image)));
    // 2 colours are black and white, each pixel the nearer of the two.
    Picture twoColours(3, 1);
    // These two colours check the choice by brightness: red must come back black and yellow white.
    twoColours.row(0)[0] = pixelFromRgb({255, 0, 0});
    twoColours.row(0)[1] = pixelFromRgb({255, 255, 0});
    twoColours.row(0)[2] = pixelFromRgb({255, 0, 0});
    for (const Picture& picture : {blackAndWhite(stripes(11, 5, 7)), twoColours}) {
        const GifReadResult read = decodeGif(encode(picture, 1));
        ASSERT_TRUE(read.status.ok) << read.status.detail;
        EXPECT_EQ(read.image->bits, 1);
        EXPECT_TRUE(samePixels(blackAndWhite(picture), pictureOf(*read.image)));
    }
    // Other depths become 8 bits.
    EXPECT_EQ(decodeGif(encode(stripes(3, 3, 2), 24)).image->bits, 8);
}

TEST(GifFile, WritesTheVersionAndExtensionsAsAsked) {
    const Picture picture = stripes(4, 4, 2);
    const Bytes plain = encode(picture, 8);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 6), "GIF87a");
    // The low three bits hold 7, which stands for 2^(7+1) = 256 entries, and the top bit says that
    // the global table is present.
    EXPECT_EQ(plain[10], 0xF7); // global table of 256 entries
    EXPECT_EQ(find(plain, "\x21\xF9"), std::string::npos);
    // The signature and screen descriptor take 13 bytes and the table 768, so the image separator
    // is at 781 and its flags are 9 bytes later, at 790. This holds only while no extension comes
    // before the image.
    EXPECT_EQ(plain[13 + 3 * 256 + 9], 0x37); // the image descriptor's depth, 0x30 set
    EXPECT_EQ(plain.back(), 0x3B);

    // A loop count alone keeps the first version.
    GifFrameOptions looping;
    looping.loopCount = 3;
    const Bytes looped = encode(picture, 8, looping);
    EXPECT_EQ(std::string(looped.begin(), looped.begin() + 6), "GIF87a");
    EXPECT_NE(find(looped, "NETSCAPE2.0"), std::string::npos);

    GifFrameOptions timed;
    // GIF delays count hundredths of a second, so this is 3 seconds. The value needs both bytes of
    // the field: 300 is 0x012C, stored as 0x2C and then 0x01.
    timed.delay = 300;
    // A count of 0 must still write the loop extension. It is a real value that by convention
    // means endless repetition, not the absence of a count.
    timed.loopCount = 0;
    const Bytes animated = encode(picture, 8, timed);
    EXPECT_EQ(std::string(animated.begin(), animated.begin() + 6), "GIF89a");
    const std::size_t netscape = find(animated, "NETSCAPE2.0");
    ASSERT_NE(netscape, std::string::npos);
    // The name is 11 bytes long. After it come the sub-block length 3, the identifier 1, the loop
    // count in two bytes with the low one first, and the terminator 0.
    EXPECT_EQ(Bytes(animated.begin() + std::ptrdiff_t(netscape) + 11,
                    animated.begin() + std::ptrdiff_t(netscape) + 16),
              (Bytes{3, 1, 0, 0, 0}));
    const std::size_t control = find(animated, std::string_view("\x21\xF9\x04", 3));
    ASSERT_NE(control, std::string::npos);
    // The bytes after the block length 4 are the flags, the two delay bytes, the transparent index
    // and the terminator.
    EXPECT_EQ(Bytes(animated.begin() + std::ptrdiff_t(control) + 3,
                    animated.begin() + std::ptrdiff_t(control) + 8),
              (Bytes{0x00, 300 & 0xFF, 300 >> 8, 0, 0}));
}

TEST(GifFile, TheTransparentIndexIsTheColoursEntryOrZero) {
    const Picture picture = stripes(4, 4, 3);
    // The pixel at x = 1 has colour number 1 and is expected in entry 1. The colour {1, 2, 3}
    // isn't in the picture, so the index falls back to 0.
    for (const auto& [colour, index] :
         {std::pair{rgbOf(picture.row(0)[1]), 1}, {Rgb{1, 2, 3}, 0}}) {
        GifFrameOptions options;
        options.transparent = colour;
        const Bytes bytes = encode(picture, 8, options);
        const std::size_t control = find(bytes, std::string_view("\x21\xF9\x04", 3));
        ASSERT_NE(control, std::string::npos);
        // The lowest bit marks the transparent index as valid. The index itself comes after the
        // two delay bytes, at offset 6.
        EXPECT_EQ(bytes[control + 3], 0x11);
        EXPECT_EQ(bytes[control + 6], index);
    }
}

TEST(GifFile, AppendingAddsAFrameBeforeTheTrailer) {
    GifFrameOptions first;
    first.loopCount = 2;
    const Bytes one = encode(stripes(6, 6, 3), 8, first);
    GifFrameOptions more;
    more.append = true;
    more.delay = 5;
    more.loopCount = 2;
    // The same colours index the file's table; a new colour needs a local table.
    const Bytes two = encode(stripes(6, 6, 2), 8, more, one);
    // Five stripes bring in colour numbers 3 and 4, which the first frame's three colours don't
    // include, while the two stripes of the frame before use only numbers 0 and 1.
    const Bytes three = encode(stripes(6, 6, 5), 8, more, two);
    ASSERT_FALSE(two.empty());
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(std::string(three.begin(), three.begin() + 6), "GIF89a");
    // The appended frames ask for a loop count as well, but the file must carry the extension only
    // once.
    EXPECT_EQ(count(three, "NETSCAPE2.0"), 1u);
    EXPECT_EQ(count(three, "GIF8"), 1u);
    // The file is kept up to its trailer; a frame with a delay only raises the version.
    EXPECT_TRUE(std::equal(one.begin() + 6, one.end() - 1, two.begin() + 6));
    int error = 0;
    // Holds the read position between giflib's calls. The lambda below captures nothing, so that
    // it converts to a plain function pointer, and reaches this object through UserData instead.
    struct Reader {
        const Bytes* bytes;
        std::size_t at = 0;
    } reader{&three};
    GifFileType* gif = DGifOpen(
        &reader,
        [](GifFileType* g, GifByteType* into, int n) {
            auto* r = static_cast<Reader*>(g->UserData);
            // Limits the copy to the bytes that are left. At the end of the data giflib gets a
            // count smaller than it asked for and can tell that the input has run out.
            const int k = std::min<int>(n, int(r->bytes->size() - r->at));
            std::memcpy(into, r->bytes->data() + r->at, std::size_t(k));
            r->at += std::size_t(k);
            return k;
        },
        &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_EQ(gif->SavedImages[1].ImageDesc.ColorMap, nullptr);
    EXPECT_NE(gif->SavedImages[2].ImageDesc.ColorMap, nullptr);
    // Closing frees the saved images, so the checks on them have to come first.
    DGifCloseFile(gif, &error);
    // The first image is what reading gives.
    EXPECT_TRUE(samePixels(pictureOf(*decodeGif(three).image), stripes(6, 6, 3)));
    // Appending needs a whole GIF to append to.
    EXPECT_TRUE(encode(stripes(2, 2, 2), 8, more, Bytes{'G', 'I', 'F'}).empty());
}

// A GIF built byte by byte: 2x2 (or the size given), global table of two colours.
Bytes handMade(std::uint16_t width, std::uint16_t height, std::initializer_list<int> data,
               bool interlaced = false) {
    // The 19 bytes are the 6-byte signature, the 7-byte screen descriptor and two table entries,
    // red as 0 and blue as 1.
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255};
    // Puts the size into the screen descriptor, low byte first. The same size is written again in
    // the image descriptor below, so the two agree.
    b[6] = std::uint8_t(width), b[7] = std::uint8_t(width >> 8);
    b[8] = std::uint8_t(height), b[9] = std::uint8_t(height >> 8);
    // An extension to skip, then the image descriptor.
    for (int v : {0x21, 0xFE, 2, int('h'), int('i'), 0, 0x2C, 0, 0, 0, 0})
        b.push_back(std::uint8_t(v));
    for (int v : {width & 0xFF, width >> 8, height & 0xFF, height >> 8, interlaced ? 0x40 : 0})
        b.push_back(std::uint8_t(v));
    for (int v : data)
        b.push_back(std::uint8_t(v));
    // No trailer is added: the bytes end with the image data, so reading the first image must not
    // depend on one.
    return b;
}

// LZW (minimum code size 2) of the pixels 1 0 0 1: clear, 1, 0, 0 in 3 bits, then 1 and
// end in 4 bits, in one sub-block of 3 bytes.
const std::initializer_list<int> kDiagonal = {2, 3, 12, 16, 5, 0};

TEST(GifFile, ReadsHandMadeFilesWithTheGlobalTableAndInterlace) {
    const GifReadResult read = decodeGif(handMade(2, 2, kDiagonal));
    ASSERT_TRUE(read.status.ok) << read.status.detail;
    EXPECT_EQ(read.image->bits, 1);
    // Its two colours, red and blue, read as black and white.
    const Picture picture = pictureOf(*read.image);
    // The pixels are 1 0 in the first row and 0 1 in the second. Entry 1 is expected as white and
    // entry 0 as black.
    EXPECT_EQ(picture.row(0)[0], kWhite);
    EXPECT_EQ(picture.row(0)[1], kBlack);
    EXPECT_EQ(picture.row(1)[1], kWhite);
    // Without a table the screen descriptor still gives the depth (3 bits here, so a
    // 4-bit image): black but for entry 1, grey beyond the 8 colours of the GIF.
    const Bytes noTable = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 1, 0, 0x02, 0,    0, 0x2C, 0,
                           0,   0,   0,   2,   0,   1,   0, 0, 3, 2, 0x38, 0x91, 0, 0x3B};
    const GifReadResult bare = decodeGif(noTable);
    ASSERT_TRUE(bare.status.ok) << bare.status.detail;
    EXPECT_EQ(bare.image->bits, 4);
    EXPECT_EQ(bare.image->palette[1], (Rgb{255, 255, 255}));
    EXPECT_EQ(bare.image->palette[7], (Rgb{0, 0, 0}));
    EXPECT_EQ(bare.image->palette[8], (Rgb{128, 128, 128}));
    // With 4-bit codes read from the low end, 0x38 holds 8 (clear) and 3, and 0x91 holds 1 and 9
    // (end), which leaves the pixels 3 and 1.
    EXPECT_EQ((std::vector<std::uint8_t>(bare.image->indices)), (std::vector<std::uint8_t>{3, 1}));
    // Four rows stored as passes: rows 0, 2, 1, 3 (in a 4-row image: 0 | 2 | 1 3).
    Picture rows(1, 4);
    GifFrameOptions none;
    for (int y = 0; y < 4; ++y)
        rows.row(y)[0] = y % 2 ? kWhite : kBlack;
    IndexedImage stored = gifImageOf(rows, 1);
    // Pass order stores row 2 straight after row 0, so the indices black, white, black, white
    // become black, black, white, white.
    const std::uint8_t inPassOrder[] = {stored.indices[0], stored.indices[2], stored.indices[1],
                                        stored.indices[3]};
    std::copy(std::begin(inPassOrder), std::end(inPassOrder), stored.indices.begin());
    Bytes interlaced = *encodeGif(stored, none);
    // Finds the first byte 0x2C, so it relies on no earlier header byte having that value. The
    // flags are 9 bytes after the separator.
    const std::size_t descriptor = find(interlaced, ",") + 9;
    // Setting the interlace flag afterwards changes only how the rows are to be read. The decoder
    // must now put them back into their order from top to bottom.
    interlaced[descriptor] |= 0x40;
    const GifReadResult passes = decodeGif(interlaced);
    ASSERT_TRUE(passes.status.ok);
    EXPECT_TRUE(samePixels(pictureOf(*passes.image), rows));
}

TEST(GifFile, RefusesDamagedFiles) {
    const Bytes good = handMade(2, 2, kDiagonal);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes badSignature = good;
    badSignature[3] = '9';
    // Nine bytes end in the middle of the 13-byte signature and screen descriptor.
    Bytes truncatedHeader(good.begin(), good.begin() + 9);
    // Removes the last two data bytes and the terminator, so the sub-block announces 3 bytes but
    // only one follows.
    Bytes truncatedData(good.begin(), good.end() - 3);
    // Keeps the header and colour table. With the trailer added, this is a well-formed ending
    // without any image.
    Bytes noImage(good.begin(), good.begin() + 19);
    noImage.push_back(0x3B);
    // Each entry spoils one thing. A minimum code size of 12 would need 13-bit codes at once, more
    // than the 12 bits GIF allows. The huge size asks for 65535 * 65535 = 4294836225 pixels, too
    // many for a 32-bit signed count, while the data describes only four.
    const Case cases[] = {
        {"signature", badSignature},
        {"truncated header", truncatedHeader},
        {"truncated data", truncatedData},
        {"bad LZW code", handMade(2, 2, {2, 3, 12, 240, 5, 0})}, // code 15 before it exists
        {"minimum code size", handMade(2, 2, {12, 3, 12, 16, 5, 0})},
        {"zero-sized image", handMade(0, 2, kDiagonal)},
        {"huge image", handMade(65535, 65535, kDiagonal)},
        {"no image", noImage},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decodeGif(c.bytes).status.ok) << c.name;
}

} // namespace
} // namespace kestrel::graphics
