#include "graphics/fill.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrel::graphics {

namespace {

// The pixels of one row that a surface fill may still paint: those of the seed colour.
// Painted pixels take another colour, so they are never painted twice.
class SurfaceRegion {
  public:
    SurfaceRegion(Picture& picture, Pixel target, Pixel colour)
        : picture_(picture), target_(target), colour_(colour) {}

    struct Row {
        Pixel* pixels;
        Pixel target;
        Pixel colour;
        bool inside(int x) const { return pixels[x] == target; }
        void paint(int left, int right) const {
            std::fill(pixels + left, pixels + right + 1, colour);
        }
    };
    Row rowAt(int y) const { return {picture_.row(y), target_, colour_}; }

  private:
    Picture& picture_;
    Pixel target_;
    Pixel colour_;
};

// The pixels of one row that a border fill may still paint: not the border colour and
// not painted yet. A pixel may already have the fill colour, so a mask remembers what was
// painted, unless fill and border colour agree and the picture itself shows it.
class BorderRegion {
  public:
    BorderRegion(Picture& picture, Pixel border, Pixel colour)
        : picture_(picture), border_(border), colour_(colour) {
        if (border != colour)
            painted_.assign(static_cast<std::size_t>(picture.width()) * picture.height(), 0);
    }

    struct Row {
        Pixel* pixels;
        std::uint8_t* painted; // null when the border colour marks painted pixels
        Pixel border;
        Pixel colour;
        bool inside(int x) const { return pixels[x] != border && !(painted && painted[x]); }
        void paint(int left, int right) const {
            std::fill(pixels + left, pixels + right + 1, colour);
            if (painted) std::fill(painted + left, painted + right + 1, std::uint8_t{1});
        }
    };
    Row rowAt(int y) {
        std::uint8_t* mask = painted_.empty()
                                 ? nullptr
                                 : painted_.data() + static_cast<std::size_t>(y) * picture_.width();
        return {picture_.row(y), mask, border_, colour_};
    }

  private:
    Picture& picture_;
    Pixel border_;
    Pixel colour_;
    std::vector<std::uint8_t> painted_;
};

template <class Region>
FillResult fillRegion(Picture& picture, int seedX, int seedY, Region region) {
    const int width = picture.width();
    const int height = picture.height();
    FillResult result;
    PixelRect box{width, height, 0, 0};
    std::vector<std::pair<int, int>> seeds;
    seeds.reserve(256);
    seeds.emplace_back(seedX, seedY);
    while (!seeds.empty()) {
        const auto [x, y] = seeds.back();
        seeds.pop_back();
        const auto row = region.rowAt(y);
        if (!row.inside(x)) continue;
        // 1. Widen the seed to the whole run of paintable pixels and paint it.
        int left = x;
        int right = x;
        while (left > 0 && row.inside(left - 1))
            --left;
        while (right < width - 1 && row.inside(right + 1))
            ++right;
        row.paint(left, right);
        result.filledPixels += right - left + 1;
        box = {std::min(box.left, left), std::min(box.top, y), std::max(box.right, right + 1),
               std::max(box.bottom, y + 1)};
        // 2. Seed each paintable run that touches it in the rows above and below.
        for (const int next : {y - 1, y + 1}) {
            if (next < 0 || next >= height) continue;
            const auto neighbour = region.rowAt(next);
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool inside = neighbour.inside(i);
                if (inside && !inRun) seeds.emplace_back(i, next);
                inRun = inside;
            }
        }
    }
    if (result.filledPixels > 0) result.changed = box;
    return result;
}

std::pair<int, int> seedPixel(PixelPoint seed) {
    return {static_cast<int>(seed.x), static_cast<int>(seed.y)};
}

FillResult announce(const Picture& picture, FillResult result) {
    if (result.filledPixels > 0) picture.notifyChanged(result.changed);
    return result;
}

} // namespace

FillResult fillSurface(Picture& picture, PixelPoint seed, Pixel colour) {
    colour &= kColourMask;
    const auto target = picture.pixelAt(seed);
    if (!target || *target == colour) return {};
    const auto [x, y] = seedPixel(seed);
    return announce(picture, fillRegion(picture, x, y, SurfaceRegion(picture, *target, colour)));
}

FillResult fillToBorder(Picture& picture, PixelPoint seed, Pixel border, Pixel colour) {
    border &= kColourMask;
    colour &= kColourMask;
    const auto start = picture.pixelAt(seed);
    if (!start || *start == border) return {};
    const auto [x, y] = seedPixel(seed);
    return announce(picture, fillRegion(picture, x, y, BorderRegion(picture, border, colour)));
}

} // namespace kestrel::graphics
