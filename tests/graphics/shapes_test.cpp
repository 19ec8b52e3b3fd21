/*
 * Checks rectangle and polygon filling, first against small pictures written out as text, then
 * against a slower reference scan. Both polygon scans must agree on one rule: a pixel is painted
 * when its centre lies inside the outline by even-odd counting. The last case fills thousands of
 * random outlines with both and compares the resulting pictures row by row.
 */
#include "graphics/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kestrel::graphics {
namespace {

constexpr Pixel kRed = 0xFF0000;

// The picture as rows of '#' (red) and '.' (anything else), for readable expectations.
std::vector<std::string> rowsOf(const Picture& picture) {
    std::vector<std::string> rows;
    for (int y = 0; y < picture.height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.width(); ++x)
            row += picture.row(y)[x] == kRed ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(ShapesTest, FillRectClipsToThePicture) {
    Picture picture(5, 4);
    std::vector<PixelRect> seen;
    picture.setChangeListener([&](const PixelRect& r) { seen.push_back(r); });
    // Clipping {3, -2, 9, 2} to 5 x 4 leaves {3, 0, 5, 2}, and the listener gets that clipped
    // rectangle, not the one asked for.
    fillRect(picture, {3, -2, 9, 2}, kRed);
    fillRect(picture, {6, 0, 9, 3}, kRed); // wholly outside
    EXPECT_EQ(rowsOf(picture), (std::vector<std::string>{"...##", "...##", ".....", "....."}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (PixelRect{3, 0, 5, 2}));
}

TEST(ShapesTest, PolygonsLeaveOutTheirRightAndBottomEdges) {
    Picture picture(6, 6);
    // The centres between 1 and 4 are 1.5, 2.5 and 3.5, so a side of length 3 paints three pixels.
    // Polygons that share an edge therefore do not paint the same pixels twice.
    const PixelPoint square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    fillPolygon(picture, square, kRed);
    EXPECT_EQ(rowsOf(picture), (std::vector<std::string>{"......", ".###..", ".###..", ".###..",
                                                         "......", "......"}));
}

TEST(ShapesTest, PolygonsUseTheEvenOddRule) {
    Picture picture(7, 7);
    // A ring drawn as one outline: outer square, then the inner square the same way round.
    const PixelPoint ring[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0},
                               {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
    // Row 2 crosses the outline at 0, 2, 4 and 6, which pairs into columns 0-1 and 4-5. A nonzero
    // winding rule would fill the hole, as both squares run the same way. The link between {0, 0}
    // and {2, 2} is walked out and back, so its two crossings coincide and leave no mark.
    fillPolygon(picture, ring, kRed);
    EXPECT_EQ(rowsOf(picture), (std::vector<std::string>{"######.", "######.", "##..##.", "##..##.",
                                                         "######.", "######.", "......."}));
}

TEST(ShapesTest, PolygonsClipAndNeedThreeVertices) {
    Picture picture(4, 4);
    const PixelPoint line[] = {{0, 0}, {3, 3}};
    fillPolygon(picture, line, kRed);
    EXPECT_EQ(rowsOf(picture), (std::vector<std::string>{"....", "....", "....", "...."}));
    const PixelPoint big[] = {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}};
    fillPolygon(picture, big, kRed);
    EXPECT_EQ(rowsOf(picture), (std::vector<std::string>{"####", "####", "####", "####"}));
}

// The plain scan fillPolygon replaced: every side tested on every row. The edge-table
// scan must paint exactly the same pixels.
void fillPolygonByFullScan(Picture& picture, std::span<const PixelPoint> vertices, Pixel colour) {
    if (vertices.size() < 3) return;
    // Casting a double beyond the int range is undefined, so values are first held to 2.0e9, just
    // inside it.
    auto clampToInt = [](double v) { return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9)); };
    // Only rows between the top and bottom vertex can be crossed; the bottom one is excluded,
    // which leaves out the bottom edge.
    const auto [low, high] = std::minmax_element(vertices.begin(), vertices.end(),
                                                 [](auto& a, auto& b) { return a.y < b.y; });
    const int firstRow = std::max(0, clampToInt(static_cast<double>(low->y)));
    const int endRow = std::min(picture.height(), clampToInt(static_cast<double>(high->y)));
    std::vector<double> crossings;
    for (int y = firstRow; y < endRow; ++y) {
        // Vertices have whole coordinates, so a scan line at y + 0.5 cannot pass through one, and
        // no corner is counted twice or missed.
        const double yc = y + 0.5;
        crossings.clear();
        // Starting from the last vertex adds the side that closes the outline.
        const PixelPoint* previous = &vertices.back();
        for (const PixelPoint& current : vertices) {
            const double y0 = static_cast<double>(previous->y);
            const double y1 = static_cast<double>(current.y);
            // True only when the ends lie on opposite sides of the scan line. Horizontal sides
            // drop out here, which also keeps y1 - y0 below from being zero.
            if ((y0 < yc) != (y1 < yc)) {
                const double x0 = static_cast<double>(previous->x);
                const double x1 = static_cast<double>(current.x);
                crossings.push_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0));
            }
            previous = &current;
        }
        std::sort(crossings.begin(), crossings.end());
        // A closed outline crosses a line an even number of times, so the sorted crossings pair up
        // as entry and exit.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Finds the first column whose centre is at or right of the crossing: 1 gives 1, 2.5
            // gives 2. The same formula for the exit gives an exclusive end, so crossings 1 and 4
            // paint columns 1 to 3.
            const int x0 = std::max(0, clampToInt(std::ceil(crossings[i] - 0.5)));
            const int x1 = std::min(picture.width(), clampToInt(std::ceil(crossings[i + 1] - 0.5)));
            for (int x = x0; x < x1; ++x)
                picture.row(y)[x] = colour;
        }
    }
}

// Random outlines, convex or not, self-crossing, with horizontal sides and vertices far
// outside the picture, filled over each other in several colours by both scans.
TEST(ShapesTest, EdgeTableScanPaintsWhatTheFullScanPainted) {
    std::mt19937 random(20261230);
    Picture byEdgeTable(97, 83);
    Picture byFullScan(97, 83);
    for (int polygon = 0; polygon < 3000; ++polygon) {
        // Every third outline ranges over -100 to 400, far past the picture, to exercise clipping;
        // the others stay within -15 to 60, where most of their sides are visible.
        const int spread = polygon % 3 == 0 ? 400 : 60;
        std::uniform_int_distribution<std::int64_t> coordinate(-spread / 4, spread);
        std::uniform_int_distribution<int> count(3, 12);
        std::vector<PixelPoint> vertices(static_cast<std::size_t>(count(random)));
        for (PixelPoint& vertex : vertices)
            vertex = {coordinate(random), coordinate(random)};
        if (polygon % 5 == 0) vertices[1].y = vertices[0].y; // a horizontal side
        // The product passes 0xFFFFFF from polygon 254 on. It is masked here because the reference
        // scan writes it straight into the rows, without setPixel in between.
        const Pixel colour = static_cast<Pixel>(polygon * 0x10305) & kColourMask;
        fillPolygon(byEdgeTable, vertices, colour);
        fillPolygonByFullScan(byFullScan, vertices, colour);
    }
    for (int y = 0; y < byEdgeTable.height(); ++y)
        ASSERT_TRUE(std::equal(byEdgeTable.row(y), byEdgeTable.row(y) + byEdgeTable.width(),
                               byFullScan.row(y)))
            << "row " << y;
}

} // namespace
} // namespace kestrel::graphics
