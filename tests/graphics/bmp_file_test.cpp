/*
 * Checks the bitmap file writer and reader against each other and against bytes laid out by hand.
 * Most tests encode a small picture, then either compare the bytes at fixed header offsets or
 * patch some of them and decode the result. The pixel data starts at offset 54, after a 14-byte
 * file header and a 40-byte info header, or later by the size of the colour table. Tests that need
 * real files work in a directory made before and removed after each one.
 */
#include "graphics/bmp_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrel::graphics {
namespace {

// Little-endian, without a bounds check: at + 3 must lie inside b. The top byte is widened to
// unsigned before the shift, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

std::uint32_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

// Red depends on the column and green on the row, so swapped rows, columns or channels show up as
// a mismatch. The bytes would wrap from column 26 or row 13 on, which is beyond the sizes used
// here.
Picture colouredPicture(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.row(y)[x] =
                pixelFromRgb({std::uint8_t(10 * x), std::uint8_t(20 * y), std::uint8_t(x + y + 1)});
    return picture;
}

// The sizes are compared first because std::equal gets no end for b and would read past its pixels
// if b were smaller.
bool samePixels(const Picture& a, const Picture& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin());
}

// Each test works in its own directory; the process id keeps parallel runs apart.
class BmpFileTest : public ::testing::Test {
  protected:
    // The test's name separates tests that run in one process. current_test_info() is null outside
    // a running test, so this initializer relies on the fixture being built for a test.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("kestrel_bmp_test_" + std::to_string(::getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
};

TEST_F(BmpFileTest, WritesTheHeadersOfAnUncompressed24BitBitmap) {
    // No depth is passed, so the 24 expected at offset 28 also pins the default.
    const auto bytes = encodeBmp(colouredPicture(3, 2), {0, 0, 3, 2});
    ASSERT_TRUE(bytes);
    const auto& b = *bytes;
    const std::uint32_t stride = 12; // 9 bytes of pixels padded to 12
    ASSERT_EQ(b.size(), 54u + 2 * stride);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    struct Field {
        std::size_t at;
        int bytes;
        std::uint32_t value;
    };
    const Field fields[] = {
        {2, 4, 54 + 2 * stride}, // file size
        {6, 4, 0},               // reserved
        {10, 4, 54},             // offset of the bits
        {14, 4, 40},             // info header size
        {18, 4, 3},              // width
        {22, 4, 2},              // height (positive: bottom-up)
        {26, 2, 1},              // planes
        {28, 2, 24},             // bits per pixel
        {30, 4, 0},              // compression
        {34, 4, 2 * stride},     // image size
        {38, 4, 0},
        {42, 4, 0},
        {46, 4, 0},
        {50, 4, 0},
    };
    // Two-byte fields need u16At: four bytes read at offset 26 would mix the planes with the bits
    // per pixel that follow.
    for (const Field& f : fields)
        EXPECT_EQ(f.bytes == 4 ? u32At(b, f.at) : u16At(b, f.at), f.value) << "offset " << f.at;
}

TEST_F(BmpFileTest, StoresRowsBottomUpAsBlueGreenRedWithZeroPadding) {
    Picture picture(1, 2);
    picture.setPixel({0, 0}, pixelFromRgb({1, 2, 3}));
    picture.setPixel({0, 1}, pixelFromRgb({4, 5, 6}));
    const auto b = *encodeBmp(picture, picture.bounds());
    const std::vector<std::uint8_t> bits(b.begin() + 54, b.end());
    // The lower row (4, 5, 6) comes first, as 6, 5, 4; its three bytes are padded with one zero to
    // a multiple of four.
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST_F(BmpFileTest, RoundTripsThroughAFile) {
    // Widths 1 to 4 need 1, 2, 3 and 0 bytes of padding per row, which covers each possible
    // amount.
    for (int width : {1, 2, 3, 4, 5, 17}) {
        const Picture picture = colouredPicture(width, 3);
        const auto path = dir_ / "round.bmp";
        ASSERT_TRUE(writeBmp(picture, path).ok());
        const BmpReadResult read = readBmp(path);
        ASSERT_TRUE(read.status.ok()) << read.status.detail;
        EXPECT_TRUE(samePixels(*read.picture, picture)) << "width " << width;
    }
}

TEST_F(BmpFileTest, WritesAnAreaClippedToThePicture) {
    const Picture picture = colouredPicture(8, 6);
    const auto path = dir_ / "area.bmp";
    // The area is left, top, right, bottom with the last two exclusive. Its right edge is cut from
    // 20 to the picture's 8, leaving columns 5 to 7 and rows 2 to 3.
    ASSERT_TRUE(writeBmp(picture, {5, 2, 20, 4}, path).ok());
    const BmpReadResult read = readBmp(path);
    ASSERT_TRUE(read.status.ok());
    ASSERT_EQ(read.picture->width(), 3);
    ASSERT_EQ(read.picture->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(read.picture->pixelAt({x, y}), picture.pixelAt({x + 5, y + 2}));
}

TEST_F(BmpFileTest, ReportsWriteFailures) {
    const Picture picture(2, 2);
    // The area starts beyond the 2 by 2 picture, so clipping leaves nothing to write and the error
    // concerns the area, not the path.
    EXPECT_EQ(writeBmp(picture, {4, 4, 9, 9}, dir_ / "empty.bmp").error, BmpError::EmptyArea);
    EXPECT_EQ(writeBmp(picture, dir_).error, BmpError::CannotOpen); // a directory
    EXPECT_EQ(writeBmp(picture, dir_ / "missing" / "x.bmp").error, BmpError::CannotOpen);
    EXPECT_EQ(readBmp(dir_ / "missing.bmp").status.error, BmpError::CannotOpen);
}

TEST_F(BmpFileTest, RejectsFilesItCannotRead) {
    // This file is 54 + 3 * 12 = 90 bytes long, so a bits offset of 200 points past its end. The
    // cut at 30 keeps the signature and the info header's size but ends inside that header, hence
    // Malformed, while 10 bytes do not even reach the info header.
    const std::vector<std::uint8_t> good = *encodeBmp(colouredPicture(3, 3), {0, 0, 3, 3});
    struct Case {
        const char* what;
        std::size_t at; // byte to change, or the new length when value < 0
        int value;
        BmpError error;
    };
    const Case cases[] = {
        {"signature", 0, 'X', BmpError::NotWindowsBitmap},
        {"core header", 14, 12, BmpError::NotWindowsBitmap},
        {"16 bits", 28, 16, BmpError::Unsupported},
        {"compressed", 30, 1, BmpError::Unsupported},
        {"zero width", 18, 0, BmpError::Malformed},
        {"huge width", 21, 0x7F, BmpError::Malformed},
        {"bits offset", 10, 200, BmpError::Malformed},
        {"truncated bits", good.size() - 1, -1, BmpError::Malformed},
        {"truncated header", 30, -1, BmpError::Malformed},
        {"too short", 10, -1, BmpError::NotWindowsBitmap},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so its error comes from that one change alone.
        std::vector<std::uint8_t> bad = good;
        if (c.value < 0)
            bad.resize(c.at);
        else
            bad[c.at] = static_cast<std::uint8_t>(c.value);
        const BmpReadResult read = decodeBmp(bad);
        EXPECT_EQ(read.status.error, c.error) << c.what;
        EXPECT_FALSE(read.picture.has_value()) << c.what;
        EXPECT_FALSE(read.status.detail.empty()) << c.what;
    }
}

TEST_F(BmpFileTest, ReadsTopDownRows) {
    std::vector<std::uint8_t> b = *encodeBmp(colouredPicture(2, 2), {0, 0, 2, 2});
    b[22] = b[23] = b[24] = b[25] = 0xFF; // height -1 ...
    b[22] = 0xFE;                         // ... then -2: rows stored top-down
    const BmpReadResult read = decodeBmp(b);
    ASSERT_TRUE(read.status.ok());
    const Picture original = colouredPicture(2, 2);
    // Only the height changes, not the order of the stored rows: the row stored first, which was
    // the bottom one, is now read as row 0.
    EXPECT_EQ(read.picture->pixelAt({0, 0}), original.pixelAt({0, 1}));
    EXPECT_EQ(read.picture->pixelAt({1, 1}), original.pixelAt({1, 0}));
}

// A picture of n colours in stripes, which every depth that holds n colours keeps exactly.
Picture stripes(int width, int height, int colours) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each row is shifted by three against the one above. With 16 colours at 13 by 7, x +
            // 3 * y runs up to 30 and wraps, so all 16 occur. Since 37 is odd, c * 37 cut to a
            // byte differs for every c from 0 to 255.
            const int c = (x + 3 * y) % colours;
            picture.row(y)[x] = pixelFromRgb(
                {std::uint8_t(c * 37), std::uint8_t(255 - c * 11), std::uint8_t(c * 5)});
        }
    return picture;
}

TEST_F(BmpFileTest, KeepsFewColoursExactlyAtEveryDepth) {
    struct Case {
        int bits;
        int colours;
        std::size_t tableBytes;
    };
    for (const Case& c : {Case{1, 2, 8}, Case{4, 16, 64}, Case{8, 256, 1024}, Case{24, 300, 0}}) {
        // Odd widths leave padding inside the last byte and after the row.
        const Picture picture = stripes(13, 7, c.colours);
        const auto bytes = *encodeBmp(picture, picture.bounds(), c.bits);
        EXPECT_EQ(u16At(bytes, 28), std::uint32_t(c.bits));
        // A table entry takes 4 bytes and there are 2^bits of them: 2 * 4 = 8 at 1 bit, 16 * 4 =
        // 64 at 4 bits, 256 * 4 = 1024 at 8 bits. 24 bits has no table, so the pixels start right
        // at 54.
        EXPECT_EQ(u32At(bytes, 10), 54 + c.tableBytes) << c.bits;
        EXPECT_EQ(bytes.size(), 54 + c.tableBytes + bmpRowStride(13, c.bits) * 7);
        const BmpReadResult read = decodeBmp(bytes);
        ASSERT_TRUE(read.status.ok()) << read.status.detail;
        EXPECT_TRUE(samePixels(picture, *read.picture)) << c.bits << " bits";
    }
    // A depth outside the four above falls back to 24.
    EXPECT_EQ(bmpDepthFor(32), 24);
    EXPECT_EQ(bmpDepthFor(16), 24);
    EXPECT_EQ(bmpDepthFor(2), 24);
}

TEST_F(BmpFileTest, TooManyColoursTakeTheNearestOfAFixedTable) {
    Picture picture(3, 1);
    picture.row(0)[0] = pixelFromRgb({250, 5, 5});
    picture.row(0)[1] = pixelFromRgb({10, 10, 10});
    picture.row(0)[2] = pixelFromRgb({240, 240, 250});
    // Three colours do not fit the two entries of a 1-bit table, so exact colours are given up.
    // The red pixel differs from black by 250, 5 and 5 but from white by 5, 250 and 250.
    const BmpReadResult read = decodeBmp(*encodeBmp(picture, picture.bounds(), 1));
    ASSERT_TRUE(read.status.ok());
    // Red is nearer to black than to white; the light grey is nearly white.
    EXPECT_EQ(read.picture->row(0)[0], kBlack);
    EXPECT_EQ(read.picture->row(0)[1], kBlack);
    EXPECT_EQ(read.picture->row(0)[2], kWhite);
}

TEST_F(BmpFileTest, ReadsThirtyTwoBitsAndShortColourTables) {
    // 32 bits: blue, green, red, unused.
    std::vector<std::uint8_t> b = *encodeBmp(colouredPicture(2, 1), {0, 0, 2, 1});
    b[28] = 32;
    // Two pixels of four bytes fill a row of 8 bytes, which needs no padding. The fourth byte is
    // 0xFF in one pixel and 0 in the other, to show that it does not reach the result.
    b.resize(54 + 8);
    b[54] = 1, b[55] = 2, b[56] = 3, b[57] = 0xFF, b[58] = 4, b[59] = 5, b[60] = 6, b[61] = 0;
    BmpReadResult read = decodeBmp(b);
    ASSERT_TRUE(read.status.ok()) << read.status.detail;
    EXPECT_EQ(read.picture->row(0)[0], pixelFromRgb({3, 2, 1}));
    EXPECT_EQ(read.picture->row(0)[1], pixelFromRgb({6, 5, 4}));
    // An 8-bit file whose table has two entries (colours used 2); index 5 is beyond it.
    std::vector<std::uint8_t> c = *encodeBmp(stripes(2, 1, 2), {0, 0, 2, 1}, 8);
    // This keeps the headers and the first two table entries; the other entries and the original
    // row are dropped.
    std::vector<std::uint8_t> shortTable(c.begin(), c.begin() + 54 + 8);
    shortTable[46] = 2;
    // With the full table the bits began at 54 + 1024 = 1078, or 0x0436, so the high byte has to
    // be cleared along with setting the low one to 62.
    shortTable[10] = 54 + 8;
    shortTable[11] = 0;
    // The single row holds indices 1 and 5 and two bytes of padding. Index 5 has no entry and is
    // expected to read as black, not to fail the file.
    shortTable.insert(shortTable.end(), {1, 5, 0, 0});
    read = decodeBmp(shortTable);
    ASSERT_TRUE(read.status.ok()) << read.status.detail;
    EXPECT_EQ(read.picture->row(0)[0], stripes(2, 1, 2).row(0)[1]);
    EXPECT_EQ(read.picture->row(0)[1], kBlack);
    shortTable[46] = 0;
    shortTable[47] = 1; // 256 entries would run past the file
    EXPECT_EQ(decodeBmp(shortTable).status.error, BmpError::Malformed);
    shortTable[47] = 2; // 512 entries cannot be at 8 bits
    EXPECT_EQ(decodeBmp(shortTable).status.error, BmpError::Malformed);
}

// A 3 x 2 file of the given depth and compression whose table is black, red, green and
// blue (16 entries at 4 bits), followed by data.
std::vector<std::uint8_t> runsFile(int bits, int compression, std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> b = *encodeBmp(colouredPicture(3, 2), {0, 0, 3, 2}, bits);
    const std::size_t table = std::size_t{4} << bits;
    // This drops the encoded pixels and keeps the headers and the full table, so the bits offset
    // already in the header points at the data appended below.
    b.resize(54 + table);
    std::fill(b.begin() + 54, b.end(), 0);
    // Entries are stored as blue, green, red, unused, so byte 2 of entry 1 is its red.
    b[54 + 4 + 2] = 255; // red
    b[54 + 8 + 1] = 255; // green
    b[54 + 12] = 255;    // blue
    b[30] = std::uint8_t(compression);
    // Only the low byte of the image size is filled in, so data must stay below 256 bytes.
    b[34] = std::uint8_t(data.size()), b[35] = 0, b[36] = 0, b[37] = 0;
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST_F(BmpFileTest, ReadsRunsOfEightAndFourBitIndices) {
    const Pixel red = pixelFromRgb({255, 0, 0});
    const Pixel green = pixelFromRgb({0, 255, 0});
    const Pixel blue = pixelFromRgb({0, 0, 255});
    struct Case {
        const char* what;
        int bits;
        int compression;
        std::vector<std::uint8_t> data;
        std::vector<Pixel> top, bottom;
    };
    // Data comes in byte pairs. A nonzero first byte is a run length, and the second says what to
    // repeat. After a zero, 0 ends the row, 1 ends the picture, 2 moves by the next two bytes, and
    // 3 or more announces that many plain indices, padded to an even number of bytes. In the last
    // case 0, 2, 1, 1 moves to column 1 of the top row, where 5, 3 has room for only two of its
    // five blue pixels.
    const Case cases[] = {
        // Bottom row as 3 indices as they stand (padded), then a run of 3 on the top row.
        {"8 bits",
         8,
         1,
         {0, 3, 1, 2, 3, 0, 0, 0, 3, 2, 0, 1},
         {green, green, green},
         {red, green, blue}},
        // A run taking turns between two indices, then 3 indices in two bytes.
        {"4 bits",
         4,
         2,
         {3, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1},
         {blue, red, green},
         {red, green, red}},
        // A move right and up skips pixels, which keep entry 0; a run beyond the row
        // and data that stop early are cut.
        {"moves", 8, 1, {0, 2, 1, 1, 5, 3}, {kBlack, blue, blue}, {kBlack, kBlack, kBlack}},
    };
    // The data starts with the bottom row, so it is the first row decoded that lands in row 1.
    for (const Case& c : cases) {
        const BmpReadResult read = decodeBmp(runsFile(c.bits, c.compression, c.data));
        ASSERT_TRUE(read.status.ok()) << c.what << ": " << read.status.detail;
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(read.picture->row(0)[x], c.top[std::size_t(x)]) << c.what << " top " << x;
            EXPECT_EQ(read.picture->row(1)[x], c.bottom[std::size_t(x)])
                << c.what << " bottom " << x;
        }
    }
    // Runs are only for 8 and 4 bits, and never top-down.
    EXPECT_EQ(decodeBmp(runsFile(4, 1, {0, 1})).status.error, BmpError::Unsupported);
    std::vector<std::uint8_t> topDown = runsFile(8, 1, {0, 1});
    // These bytes are -2, the same height stored top-down; the data is a bare end marker, so the
    // error comes from the height.
    topDown[22] = 0xFE, topDown[23] = 0xFF, topDown[24] = 0xFF, topDown[25] = 0xFF;
    EXPECT_EQ(decodeBmp(topDown).status.error, BmpError::Malformed);
}

TEST_F(BmpFileTest, ReadsTheSizeFromTheHeadersAlone) {
    const auto path = dir_ / "size.bmp";
    ASSERT_TRUE(writeBmp(colouredPicture(7, 3), path).ok());
    // The whole file has 54 + 3 * 24 = 126 bytes; cutting it to 60 leaves both headers and six
    // bytes of pixels, too few for decoding the picture.
    std::filesystem::resize_file(path, 60); // the bits are not needed
    const BmpSizeResult size = readBmpSize(path);
    ASSERT_TRUE(size.status.ok());
    EXPECT_EQ(size.width, 7);
    EXPECT_EQ(size.height, 3);
    EXPECT_EQ(readBmpSize(dir_ / "none.bmp").status.error, BmpError::CannotOpen);
}

} // namespace
} // namespace kestrel::graphics
