#include "graphics/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// One non-horizontal side of a polygon, kept with its ends in outline order so that
// every crossing is computed from the same operands whatever the scan order.
struct Edge {
    double x0, y0, x1, y1;
    std::int64_t firstRow, lastRow; // the rows whose centre line y + 0.5 the side crosses
};

// Scratch reused across calls: a repaint fills thousands of polygons in a row.
struct ScanState {
    std::vector<Edge> edges;       // sorted by firstRow
    std::vector<const Edge*> live; // the sides crossing the current row
    std::vector<double> crossings;
};

ScanState& scanState() {
    thread_local ScanState state;
    return state;
}

// A side crosses the line yc = y + 0.5 when its ends lie on different sides of it: for
// whole-pixel ends a and b (a < b) that is the rows a ... b - 1.
void buildEdgeTable(std::span<const PixelPoint> vertices, std::vector<Edge>& edges) {
    edges.clear();
    const PixelPoint* previous = &vertices.back();
    for (const PixelPoint& current : vertices) {
        if (previous->y != current.y)
            edges.push_back({static_cast<double>(previous->x), static_cast<double>(previous->y),
                             static_cast<double>(current.x), static_cast<double>(current.y),
                             std::min(previous->y, current.y),
                             std::max(previous->y, current.y) - 1});
        previous = &current;
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
}

// The x positions, sorted, where the centre line of row y crosses the live sides. Vertices
// sit on whole pixels and the line halfway between, so no crossing passes through a vertex.
void collectCrossings(const std::vector<const Edge*>& live, double yc,
                      std::vector<double>& crossings) {
    crossings.clear();
    for (const Edge* edge : live)
        crossings.push_back(edge->x0 +
                            (yc - edge->y0) * (edge->x1 - edge->x0) / (edge->y1 - edge->y0));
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
    ScanState& scan = scanState();
    buildEdgeTable(vertices, scan.edges);
    if (scan.edges.empty()) return;
    const int firstRow = static_cast<int>(
        std::clamp<std::int64_t>(scan.edges.front().firstRow, 0, picture.height()));
    std::int64_t lastRow = 0;
    for (const Edge& edge : scan.edges)
        lastRow = std::max(lastRow, edge.lastRow);
    const int endRow = static_cast<int>(std::clamp<std::int64_t>(lastRow + 1, 0, picture.height()));
    PixelRect box{picture.width(), picture.height(), 0, 0};
    scan.live.clear();
    std::size_t nextEdge = 0;
    for (int y = firstRow; y < endRow; ++y) {
        while (nextEdge < scan.edges.size() && scan.edges[nextEdge].firstRow <= y)
            scan.live.push_back(&scan.edges[nextEdge++]);
        std::erase_if(scan.live, [y](const Edge* edge) { return edge->lastRow < y; });
        collectCrossings(scan.live, y + 0.5, scan.crossings);
        Pixel* row = picture.row(y);
        for (std::size_t i = 0; i + 1 < scan.crossings.size(); i += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [from, to).
            const int x0 = std::max(0, clampToInt(std::ceil(scan.crossings[i] - 0.5)));
            const int x1 =
                std::min(picture.width(), clampToInt(std::ceil(scan.crossings[i + 1] - 0.5)));
            if (x0 >= x1) continue;
            std::fill(row + x0, row + x1, colour & kColourMask);
            box = {std::min(box.left, x0), std::min(box.top, y), std::max(box.right, x1),
                   std::max(box.bottom, y + 1)};
        }
    }
    if (!box.isEmpty()) picture.notifyChanged(box);
}

} // namespace kestrel::graphics
