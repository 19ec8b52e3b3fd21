// Pictures with a colour table: what the 1-, 4- and 8-bit bitmap files and GIF images
// hold.
//
// An indexed image has 2^bits table entries and one index per pixel, rows top first.
// A picture becomes one by quantising: when it has no more distinct colours than the
// table holds, the table is exactly those colours in the order they first appear (so
// the conversion loses nothing); otherwise each pixel takes the nearest entry of a fixed
// table for the depth: black and white at 1 bit, the 16 standard colours at 4 bits, a
// 6 x 6 x 6 colour cube with 40 greys at 8 bits. Unused entries are black.
#pragma once

#include "graphics/picture.h"

#include <cstdint>
#include <vector>

namespace kestrel::graphics {

struct IndexedImage {
    int width = 0;
    int height = 0;
    int bits = 8;
    std::vector<Rgb> palette;          // 2^bits entries
    std::vector<std::uint8_t> indices; // width * height, rows top first

    const std::uint8_t* row(int y) const { return indices.data() + std::size_t(y) * width; }
    std::uint8_t* row(int y) { return indices.data() + std::size_t(y) * width; }
};

// bits is 1, 4 or 8.
IndexedImage quantise(const Picture& picture, int bits);
// Each pixel as the nearest entry of the fixed table for the depth, whatever colours the
// picture holds: at 1 bit, index 0 is black and 1 white.
IndexedImage quantiseToFixedTable(const Picture& picture, int bits);
// Each index through the table; an index beyond it gives black.
Picture pictureOf(const IndexedImage& image);

} // namespace kestrel::graphics
