#include "graphics/shapes.h"

#include <gtest/gtest.h>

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
    fillRect(picture, {3, -2, 9, 2}, kRed);
    fillRect(picture, {6, 0, 9, 3}, kRed); // wholly outside
    EXPECT_EQ(rowsOf(picture), (std::vector<std::string>{"...##", "...##", ".....", "....."}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (PixelRect{3, 0, 5, 2}));
}

TEST(ShapesTest, PolygonsLeaveOutTheirRightAndBottomEdges) {
    Picture picture(6, 6);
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

} // namespace
} // namespace kestrel::graphics
