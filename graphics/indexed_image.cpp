/*
 * Converts between full-colour pictures and images with a colour table. Quantising starts from an
 * all-black image of the right size, tries to give each distinct colour its own entry, and on
 * running out of entries starts again with a fixed table and nearest matches. The way back looks
 * each index up in the table. Indices are single bytes, which limits the depth to 8 bits.
 */
#include "graphics/indexed_image.h"

#include <array>
#include <unordered_map>

namespace kestrel::graphics {

namespace {

std::vector<Rgb> fixedTable(int bits) {
    if (bits == 1) return {{0, 0, 0}, {255, 255, 255}};
    if (bits == 4)
        return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<Rgb> table;
    // Blue varies fastest, so a cube colour sits at r * 36 + g * 6 + b: pure red (r = 5) is entry
    // 180.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)});
    // The 216 cube entries leave 40 free. The greys run from 6 (255 / 41) to 248 (10200 / 41),
    // leaving out black and white, which the cube already holds.
    for (int i = 1; i <= 40; ++i) {
        const auto level = std::uint8_t(i * 255 / 41);
        table.push_back({level, level, level});
    }
    return table;
}

// Smallest squared distance over the three channels; on a tie the lower index stays, because only
// a strictly smaller distance replaces it. At 1 bit, grey 127 becomes black and grey 128 white.
std::uint8_t nearestEntry(const std::vector<Rgb>& table, Rgb c) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long dr = long(c.red) - table[i].red;
        const long dg = long(c.green) - table[i].green;
        const long db = long(c.blue) - table[i].blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return std::uint8_t(best);
}

// The exact table, or false when the picture has more colours than it can hold.
bool quantiseExactly(const Picture& picture, IndexedImage& image) {
    const std::size_t limit = std::size_t{1} << image.bits;
    std::unordered_map<Pixel, std::uint8_t> seen;
    Pixel last = picture.pixels().empty() ? 0 : picture.pixels()[0];
    std::uint8_t lastIndex = 0;
    bool haveLast = false;
    for (int y = 0; y < picture.height(); ++y) {
        const Pixel* from = picture.row(y);
        std::uint8_t* to = image.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            // Runs of one colour are the common case in turtle pictures.
            if (!haveLast || from[x] != last) {
                // The size is taken before the insertion, so the first colour gets index 0, the
                // next 1, and so on.
                auto [at, added] = seen.try_emplace(from[x], std::uint8_t(seen.size()));
                if (added) {
                    // Must come before the palette write: at 1 bit a third colour would get index
                    // 2, outside the two-entry table. The rows done so far stay in the image, so a
                    // caller has to overwrite them after false.
                    if (seen.size() > limit) return false;
                    image.palette[at->second] = rgbOf(from[x]);
                }
                last = from[x];
                lastIndex = at->second;
                haveLast = true;
            }
            to[x] = lastIndex;
        }
    }
    return true;
}

// Replaces the whole palette and every index, so it can follow a failed exact attempt on the same
// image.
void mapToFixedTable(const Picture& picture, IndexedImage& image) {
    image.palette = fixedTable(image.bits);
    image.palette.resize(std::size_t{1} << image.bits);
    // Nearest entries looked up by the top five bits of each channel.
    std::vector<std::int16_t> cache(std::size_t{1} << 15, -1);
    for (int y = 0; y < picture.height(); ++y) {
        const Pixel* from = picture.row(y);
        std::uint8_t* to = image.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb c = rgbOf(from[x]);
            const std::size_t key = std::size_t(c.red >> 3) << 10 | std::size_t(c.green >> 3) << 5 |
                                    std::size_t(c.blue >> 3);
            // One answer serves a cell of 8 levels per channel, and the first colour met in the
            // cell decides it. The entries are 16 bits wide so that -1 can mark an empty cell
            // beside indices up to 255.
            if (cache[key] < 0) cache[key] = nearestEntry(image.palette, c);
            to[x] = std::uint8_t(cache[key]);
        }
    }
}

IndexedImage emptyImageLike(const Picture& picture, int bits) {
    IndexedImage image;
    image.width = picture.width();
    image.height = picture.height();
    image.bits = bits;
    image.palette.assign(std::size_t{1} << bits, Rgb{});
    image.indices.assign(std::size_t(image.width) * std::size_t(image.height), 0);
    return image;
}

} // namespace

IndexedImage quantise(const Picture& picture, int bits) {
    IndexedImage image = emptyImageLike(picture, bits);
    if (!quantiseExactly(picture, image)) mapToFixedTable(picture, image);
    return image;
}

// Skips the exact attempt. A picture of pure red and pure blue at 1 bit comes out all black here,
// as both lie nearer to black than to white, while quantise would keep the two colours.
IndexedImage quantiseToFixedTable(const Picture& picture, int bits) {
    IndexedImage image = emptyImageLike(picture, bits);
    mapToFixedTable(picture, image);
    return image;
}

Picture pictureOf(const IndexedImage& image) {
    Picture picture(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* from = image.row(y);
        Pixel* to = picture.row(y);
        for (int x = 0; x < image.width; ++x)
            to[x] = from[x] < image.palette.size() ? pixelFromRgb(image.palette[from[x]]) : kBlack;
    }
    return picture;
}

} // namespace kestrel::graphics
