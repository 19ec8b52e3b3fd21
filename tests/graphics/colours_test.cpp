/*
 * Checks colour lookup by number, by RGB value and by name, then the palette that hands out device
 * colours. The lookup tests compare single calls with known rows. The palette tests depend on
 * order, because a call can add an entry and so change what later calls return.
 */
#include "graphics/colours.h"

#include "core/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrel::graphics {
namespace {

TEST(ColourTableTest, NumbersSelectTheirRemainderModuloSixteen) {
    EXPECT_EQ(numberedColour(4), (Rgb{255, 0, 0}));
    EXPECT_EQ(numberedColour(20), (Rgb{255, 0, 0}));
    EXPECT_EQ(numberedColour(15), (Rgb{183, 183, 183}));
    // In C++ -1 % 16 is -1, so negative numbers must be wrapped into 0 to 15: -1 selects row 15
    // and -16 selects row 0.
    EXPECT_EQ(numberedColour(-1), (Rgb{183, 183, 183}));
    EXPECT_EQ(numberedColour(-16), (Rgb{0, 0, 0}));
}

TEST(ColourTableTest, ColourNumberIsTheLowestMatchingRow) {
    EXPECT_EQ(colourNumberOf({255, 255, 255}), 7);
    EXPECT_EQ(colourNumberOf({155, 96, 59}), 8);
    EXPECT_EQ(colourNumberOf({1, 2, 3}), std::nullopt);
}

TEST(ColourTableTest, TheNamedTableHasItsRowsOnceEach) {
    EXPECT_EQ(namedColours().size(), 147u);
    std::set<std::string> names;
    for (const NamedColour& c : namedColours())
        names.insert(c.name);
    // A set drops duplicates, so 147 names here mean that no name occurs twice.
    EXPECT_EQ(names.size(), 147u);
}

TEST(ColourTableTest, NamesMatchByCaseRuleAndLength) {
    initTexts();
    EXPECT_EQ(findNamedColour("Crimson", false), (Rgb{220, 20, 60}));
    EXPECT_EQ(findNamedColour("crimson", true), (Rgb{220, 20, 60}));
    EXPECT_EQ(findNamedColour("crimson", false), std::nullopt);
    EXPECT_EQ(findNamedColour("Crimso", true), std::nullopt);
    EXPECT_EQ(findNamedColour("Crimsons", true), std::nullopt);
    EXPECT_EQ(findNamedColour("Darkorange", false), (Rgb{255, 140, 0}));
    EXPECT_EQ(findNamedColour("YellowGreen", false), (Rgb{154, 205, 50}));
    EXPECT_EQ(findNamedColour("AliceBlue", false), (Rgb{240, 248, 255}));
}

TEST(ColourTableTest, LocalisedNamesMatchToo) {
    initTexts();
    EXPECT_EQ(findNamedColour(localise("DarkOrange"), false), (Rgb{255, 140, 0}));
    EXPECT_EQ(findNamedColour(localise("Teal"), false), (Rgb{0, 128, 128}));
}

TEST(PaletteTest, OutsidePaletteModeColoursPassUnchanged) {
    Palette palette;
    EXPECT_EQ(palette.deviceColour({1, 2, 3}), pixelFromRgb({1, 2, 3}));
    EXPECT_EQ(palette.size(), 2);
}

TEST(PaletteTest, NewColoursAreAddedUntilThePaletteIsFull) {
    // A device size of 5 allows 4 entries. The palette starts with 2, so red and blue fill it.
    Palette palette(true, 5);
    bool changed = false;
    EXPECT_EQ(palette.deviceColour({255, 0, 0}, &changed), pixelFromRgb({255, 0, 0}));
    EXPECT_TRUE(changed);
    // Reset by hand, so that a true value after the next call can only come from that call.
    changed = false;
    palette.deviceColour({255, 0, 0}, &changed);
    EXPECT_FALSE(changed);
    palette.deviceColour({0, 0, 250}, &changed);
    EXPECT_EQ(palette.size(), 4);
    // Full (device size minus one): the nearest entry stands in.
    changed = false;
    EXPECT_EQ(palette.deviceColour({250, 10, 10}, &changed), pixelFromRgb({255, 0, 0}));
    EXPECT_FALSE(changed);
    // Clearing goes back to the 2 starting entries, so the colour that was replaced by red above
    // now gets its own.
    palette.clear();
    EXPECT_EQ(palette.size(), 2);
    EXPECT_EQ(palette.deviceColour({250, 10, 10}), pixelFromRgb({250, 10, 10}));
}

} // namespace
} // namespace kestrel::graphics
