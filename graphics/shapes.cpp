#include "graphics/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::graphics {

namespace {

PixelRect clipToPicture(const Picture& picture, PixelRect rect) {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, picture.width()),
            std::min(rect.bottom, picture.height())};
}

int clampToInt(double v) {
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

// The x positions where the horizontal line at height yc crosses the outline. Vertices sit
// on whole pixels and yc halfway between, so no crossing passes through a vertex.
void collectCrossings(std::span<const PixelPoint> vertices, double yc,
                      std::vector<double>& crossings) {
    crossings.clear();
    const PixelPoint* previous = &vertices.back();
    for (const PixelPoint& current : vertices) {
        const double y0 = static_cast<double>(previous->y);
        const double y1 = static_cast<double>(current.y);
        if ((y0 < yc) != (y1 < yc)) {
            const double x0 = static_cast<double>(previous->x);
            const double x1 = static_cast<double>(current.x);
            crossings.push_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0));
        }
        previous = &current;
    }
    std::sort(crossings.begin(), crossings.end());
}

} // namespace

void fillRect(Picture& picture, PixelRect rect, Pixel colour) {
    const PixelRect clipped = clipToPicture(picture, rect);
    if (clipped.isEmpty()) return;
    for (int y = clipped.top; y < clipped.bottom; ++y)
        std::fill(picture.row(y) + clipped.left, picture.row(y) + clipped.right,
                  colour & kColourMask);
    picture.notifyChanged(clipped);
}

void fillPolygon(Picture& picture, std::span<const PixelPoint> vertices, Pixel colour) {
    if (vertices.size() < 3) return;
    const auto [low, high] = std::minmax_element(vertices.begin(), vertices.end(),
                                                 [](auto& a, auto& b) { return a.y < b.y; });
    const int firstRow = std::max(0, clampToInt(static_cast<double>(low->y)));
    const int endRow = std::min(picture.height(), clampToInt(static_cast<double>(high->y)));
    PixelRect box{picture.width(), picture.height(), 0, 0};
    std::vector<double> crossings;
    for (int y = firstRow; y < endRow; ++y) {
        collectCrossings(vertices, y + 0.5, crossings);
        Pixel* row = picture.row(y);
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [from, to).
            const int x0 = std::max(0, clampToInt(std::ceil(crossings[i] - 0.5)));
            const int x1 = std::min(picture.width(), clampToInt(std::ceil(crossings[i + 1] - 0.5)));
            if (x0 >= x1) continue;
            std::fill(row + x0, row + x1, colour & kColourMask);
            box = {std::min(box.left, x0), std::min(box.top, y), std::max(box.right, x1),
                   std::max(box.bottom, y + 1)};
        }
    }
    if (!box.isEmpty()) picture.notifyChanged(box);
}

} // namespace kestrel::graphics
