/*
 * Holds two constant colour tables and the logic that searches them, plus the palette that decides
 * which colour the display really gets. Number and name lookups are plain linear scans of the
 * tables and keep no state. Palette is the part with state: deviceColour finds the nearest entry
 * through nearestIndex, and then either returns the colour, appends it or falls back to that
 * entry. Entries are only appended or cut off behind the fixed ones, so the index of an entry
 * stays the same until clear runs.
 */
#include "graphics/colours.h"

#include "core/codepage.h"
#include "core/texts.h"

#include <algorithm>
#include <array>

namespace kestrel::graphics {

namespace {

// The position of a row is its colour number, so rows must not be reordered. In the first eight
// rows the bits of the number switch the channels: 4 is red, 2 is green, 1 is blue. Number 5 is 4
// + 1 and so {255, 0, 255}. The other eight follow no such pattern. No two rows are equal, so each
// table colour has one number.
constexpr std::array<Rgb, kNumberedColourCount> kNumbered = {{
    {0, 0, 0},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
    {155, 96, 59},
    {197, 136, 18},
    {100, 162, 64},
    {120, 187, 187},
    {255, 149, 119},
    {144, 113, 208},
    {255, 163, 0},
    {183, 183, 183},
}};

// Several rows share a colour, such as Aqua and Cyan or the Gray and Grey spellings, so a name
// leads to one colour but a colour does not lead back to one name. The two strings of a row are
// separate things: the first is compared as it stands, the second is only a key for localise. In
// the row "Darkorange" they differ in case, which matters when case is not ignored.
constexpr NamedColour kNamed[] = {
    {"AliceBlue", "AliceBlue", {240, 248, 255}},
    {"AntiqueWhite", "AntiqueWhite", {250, 235, 215}},
    {"Aqua", "Aqua", {0, 255, 255}},
    {"Aquamarine", "Aquamarine", {127, 255, 212}},
    {"Azure", "Azure", {240, 255, 255}},
    {"Beige", "Beige", {245, 245, 220}},
    {"Bisque", "Bisque", {255, 228, 196}},
    {"Black", "Black", {0, 0, 0}},
    {"BlanchedAlmond", "BlanchedAlmond", {255, 235, 205}},
    {"Blue", "Blue", {0, 0, 255}},
    {"BlueViolet", "BlueViolet", {138, 43, 226}},
    {"Brown", "Brown", {165, 42, 42}},
    {"BurlyWood", "BurlyWood", {222, 184, 135}},
    {"CadetBlue", "CadetBlue", {95, 158, 160}},
    {"Chartreuse", "Chartreuse", {127, 255, 0}},
    {"Chocolate", "Chocolate", {210, 105, 30}},
    {"Coral", "Coral", {255, 127, 80}},
    {"CornflowerBlue", "CornflowerBlue", {100, 149, 237}},
    {"Cornsilk", "Cornsilk", {255, 248, 220}},
    {"Crimson", "Crimson", {220, 20, 60}},
    {"Cyan", "Cyan", {0, 255, 255}},
    {"DarkBlue", "DarkBlue", {0, 0, 139}},
    {"DarkCyan", "DarkCyan", {0, 139, 139}},
    {"DarkGoldenRod", "DarkGoldenRod", {184, 134, 11}},
    {"DarkGray", "DarkGray", {169, 169, 169}},
    {"DarkGreen", "DarkGreen", {0, 100, 0}},
    {"DarkGrey", "DarkGrey", {169, 169, 169}},
    {"DarkKhaki", "DarkKhaki", {189, 183, 107}},
    {"DarkMagenta", "DarkMagenta", {139, 0, 139}},
    {"DarkOliveGreen", "DarkOliveGreen", {85, 107, 47}},
    {"DarkOrchid", "DarkOrchid", {153, 50, 204}},
    {"DarkRed", "DarkRed", {139, 0, 0}},
    {"DarkSalmon", "DarkSalmon", {233, 150, 122}},
    {"DarkSeaGreen", "DarkSeaGreen", {143, 188, 143}},
    {"DarkSlateBlue", "DarkSlateBlue", {72, 61, 139}},
    {"DarkSlateGray", "DarkSlateGray", {47, 79, 79}},
    {"DarkSlateGrey", "DarkSlateGrey", {47, 79, 79}},
    {"DarkTurquoise", "DarkTurquoise", {0, 206, 209}},
    {"DarkViolet", "DarkViolet", {148, 0, 211}},
    {"Darkorange", "DarkOrange", {255, 140, 0}},
    {"DeepPink", "DeepPink", {255, 20, 147}},
    {"DeepSkyBlue", "DeepSkyBlue", {0, 191, 255}},
    {"DimGray", "DimGray", {105, 105, 105}},
    {"DimGrey", "DimGrey", {105, 105, 105}},
    {"DodgerBlue", "DodgerBlue", {30, 144, 255}},
    {"FireBrick", "FireBrick", {178, 34, 34}},
    {"FloralWhite", "FloralWhite", {255, 250, 240}},
    {"ForestGreen", "ForestGreen", {34, 139, 34}},
    {"Fuchsia", "Fuchsia", {255, 0, 255}},
    {"Gainsboro", "Gainsboro", {220, 220, 220}},
    {"GhostWhite", "GhostWhite", {248, 248, 255}},
    {"Gold", "Gold", {255, 215, 0}},
    {"GoldenRod", "GoldenRod", {218, 165, 32}},
    {"Gray", "Gray", {128, 128, 128}},
    {"Green", "Green", {0, 128, 0}},
    {"GreenYellow", "GreenYellow", {173, 255, 47}},
    {"Grey", "Grey", {128, 128, 128}},
    {"HoneyDew", "HoneyDew", {240, 255, 240}},
    {"HotPink", "HotPink", {255, 105, 180}},
    {"IndianRed", "IndianRed", {205, 92, 92}},
    {"Indigo", "Indigo", {75, 0, 130}},
    {"Ivory", "Ivory", {255, 255, 240}},
    {"Khaki", "Khaki", {240, 230, 140}},
    {"Lavender", "Lavender", {230, 230, 250}},
    {"LavenderBlush", "LavenderBlush", {255, 240, 245}},
    {"LawnGreen", "LawnGreen", {124, 252, 0}},
    {"LemonChiffon", "LemonChiffon", {255, 250, 205}},
    {"LightBlue", "LightBlue", {173, 216, 230}},
    {"LightCoral", "LightCoral", {240, 128, 128}},
    {"LightCyan", "LightCyan", {224, 255, 255}},
    {"LightGoldenRodYellow", "LightGoldenRodYellow", {250, 250, 210}},
    {"LightGray", "LightGray", {211, 211, 211}},
    {"LightGreen", "LightGreen", {144, 238, 144}},
    {"LightGrey", "LightGrey", {211, 211, 211}},
    {"LightPink", "LightPink", {255, 182, 193}},
    {"LightSalmon", "LightSalmon", {255, 160, 122}},
    {"LightSeaGreen", "LightSeaGreen", {32, 178, 170}},
    {"LightSkyBlue", "LightSkyBlue", {135, 206, 250}},
    {"LightSlateGray", "LightSlateGray", {119, 136, 153}},
    {"LightSlateGrey", "LightSlateGrey", {119, 136, 153}},
    {"LightSteelBlue", "LightSteelBlue", {176, 196, 222}},
    {"LightYellow", "LightYellow", {255, 255, 224}},
    {"Lime", "Lime", {0, 255, 0}},
    {"LimeGreen", "LimeGreen", {50, 205, 50}},
    {"Linen", "Linen", {250, 240, 230}},
    {"Magenta", "Magenta", {255, 0, 255}},
    {"Maroon", "Maroon", {128, 0, 0}},
    {"MediumAquaMarine", "MediumAquaMarine", {102, 205, 170}},
    {"MediumBlue", "MediumBlue", {0, 0, 205}},
    {"MediumOrchid", "MediumOrchid", {186, 85, 211}},
    {"MediumPurple", "MediumPurple", {147, 112, 216}},
    {"MediumSeaGreen", "MediumSeaGreen", {60, 179, 113}},
    {"MediumSlateBlue", "MediumSlateBlue", {123, 104, 238}},
    {"MediumSpringGreen", "MediumSpringGreen", {0, 250, 154}},
    {"MediumTurquoise", "MediumTurquoise", {72, 209, 204}},
    {"MediumVioletRed", "MediumVioletRed", {199, 21, 133}},
    {"MidnightBlue", "MidnightBlue", {25, 25, 112}},
    {"MintCream", "MintCream", {245, 255, 250}},
    {"MistyRose", "MistyRose", {255, 228, 225}},
    {"Moccasin", "Moccasin", {255, 228, 181}},
    {"NavajoWhite", "NavajoWhite", {255, 222, 173}},
    {"Navy", "Navy", {0, 0, 128}},
    {"OldLace", "OldLace", {253, 245, 230}},
    {"Olive", "Olive", {128, 128, 0}},
    {"OliveDrab", "OliveDrab", {107, 142, 35}},
    {"Orange", "Orange", {255, 165, 0}},
    {"OrangeRed", "OrangeRed", {255, 69, 0}},
    {"Orchid", "Orchid", {218, 112, 214}},
    {"PaleGoldenRod", "PaleGoldenRod", {238, 232, 170}},
    {"PaleGreen", "PaleGreen", {152, 251, 152}},
    {"PaleTurquoise", "PaleTurquoise", {175, 238, 238}},
    {"PaleVioletRed", "PaleVioletRed", {216, 112, 147}},
    {"PapayaWhip", "PapayaWhip", {255, 239, 213}},
    {"PeachPuff", "PeachPuff", {255, 218, 185}},
    {"Peru", "Peru", {205, 133, 63}},
    {"Pink", "Pink", {255, 192, 203}},
    {"Plum", "Plum", {221, 160, 221}},
    {"PowderBlue", "PowderBlue", {176, 224, 230}},
    {"Purple", "Purple", {128, 0, 128}},
    {"Red", "Red", {255, 0, 0}},
    {"RosyBrown", "RosyBrown", {188, 143, 143}},
    {"RoyalBlue", "RoyalBlue", {65, 105, 225}},
    {"SaddleBrown", "SaddleBrown", {139, 69, 19}},
    {"Salmon", "Salmon", {250, 128, 114}},
    {"SandyBrown", "SandyBrown", {244, 164, 96}},
    {"SeaGreen", "SeaGreen", {46, 139, 87}},
    {"SeaShell", "SeaShell", {255, 245, 238}},
    {"Sienna", "Sienna", {160, 82, 45}},
    {"Silver", "Silver", {192, 192, 192}},
    {"SkyBlue", "SkyBlue", {135, 206, 235}},
    {"SlateBlue", "SlateBlue", {106, 90, 205}},
    {"SlateGray", "SlateGray", {112, 128, 144}},
    {"SlateGrey", "SlateGrey", {112, 128, 144}},
    {"Snow", "Snow", {255, 250, 250}},
    {"SpringGreen", "SpringGreen", {0, 255, 127}},
    {"SteelBlue", "SteelBlue", {70, 130, 180}},
    {"Tan", "Tan", {210, 180, 140}},
    {"Teal", "Teal", {0, 128, 128}},
    {"Thistle", "Thistle", {216, 191, 216}},
    {"Tomato", "Tomato", {255, 99, 71}},
    {"Turquoise", "Turquoise", {64, 224, 208}},
    {"Violet", "Violet", {238, 130, 238}},
    {"Wheat", "Wheat", {245, 222, 179}},
    {"White", "White", {255, 255, 255}},
    {"WhiteSmoke", "WhiteSmoke", {245, 245, 245}},
    {"Yellow", "Yellow", {255, 255, 0}},
    {"YellowGreen", "YellowGreen", {154, 205, 50}},
};

// The lengths are compared first because compareIgnoringCase gets a single length for both texts.
// Without that test it could read past the end of the shorter one, as a string_view need not end
// in a zero.
bool sameName(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    if (!ignoreCase) return a == b;
    return compareIgnoringCase(a.data(), b.data(), a.size()) == 0;
}

// Squared distance in RGB space; the root is left out because only the order of distances matters.
// With channels of 0 to 255 the largest value is 3 * 255 * 255 = 195075, which fits an int easily.
int distanceSquared(Rgb a, Rgb b) {
    const int dr = a.red - b.red;
    const int dg = a.green - b.green;
    const int db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

} // namespace

Rgb numberedColour(std::int64_t number) {
    // The remainder in C++ takes the sign of the dividend, so one % is not enough for negative
    // numbers. For -1 it gives -1, adding 16 gives 15, and the second % leaves 15. For 17 it gives
    // 1, then 17, and the second % brings that back to 1.
    const std::int64_t index =
        (number % kNumberedColourCount + kNumberedColourCount) % kNumberedColourCount;
    return kNumbered[static_cast<std::size_t>(index)];
}

// Only an exact match of all three channels counts; a near colour gives nothing.
std::optional<int> colourNumberOf(Rgb colour) {
    for (int i = 0; i < kNumberedColourCount; ++i)
        if (kNumbered[static_cast<std::size_t>(i)] == colour) return i;
    return std::nullopt;
}

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const NamedColour> namedColours() {
    return kNamed;
}

// The rows are tried in table order, and in each row the English name before the localised one. If
// a localised name of an early row equals the English name of a later row, the early row wins. An
// unknown or empty name gives nothing.
std::optional<Rgb> findNamedColour(std::string_view name, bool ignoreCase) {
    for (const NamedColour& row : kNamed)
        if (sameName(name, row.name, ignoreCase) ||
            sameName(name, localise(row.aliasKey), ignoreCase))
            return row.rgb;
    return std::nullopt;
}

// The device size is clamped to 2 ... 256, so a display that reports 0 entries is treated as one
// with 2. The list starts with black at index 0 and white at index 1, also when the palette is not
// enabled; nearestIndex and clear rely on these two being there.
Palette::Palette(bool enabled, int deviceEntries)
    : enabled_(enabled),
      deviceEntries_(std::clamp(deviceEntries, kFixedEntries, kMaxEntries)), entries_{
                                                                                 {0, 0, 0},
                                                                                 {255, 255, 255}} {}

// Sets changed to true when an entry is added and otherwise leaves it alone, so the caller must
// start it at false.
Pixel Palette::deviceColour(Rgb colour, bool* changed) {
    if (!enabled_) return pixelFromRgb(colour);
    const int nearest = nearestIndex(colour);
    // An entry equal to the colour has distance 0 and is therefore the nearest, which makes this
    // one comparison a full test of membership. It also keeps the entries free of duplicates.
    if (entry(nearest) == colour) return pixelFromRgb(colour);
    // With deviceEntries_ at 16 an entry is still added while the size is 14 or less, so the list
    // ends at 15. With deviceEntries_ at 2 nothing is added and each colour becomes black or
    // white.
    if (size() < kMaxEntries - 1 && size() < deviceEntries_ - 1) {
        entries_.push_back(colour);
        if (changed) *changed = true;
        return pixelFromRgb(colour);
    }
    // No room is left: the colour is replaced by the entry found above, and the palette stays as
    // it was.
    return pixelFromRgb(entry(nearest));
}

void Palette::clear() {
    // Black and white always stay; erase, rather than resize, never constructs entries.
    entries_.erase(entries_.begin() + kFixedEntries, entries_.end());
}

// The strict comparison keeps the lowest index on a tie. With only black and white, {128, 128,
// 128} is 49152 from black and 48387 from white, so index 1 wins; {127, 127, 127} has the two
// distances swapped and gives 0. The start at index 0 needs a list that is not empty.
int Palette::nearestIndex(Rgb colour) const {
    int best = 0;
    for (int i = 1; i < size(); ++i)
        if (distanceSquared(entry(i), colour) < distanceSquared(entry(best), colour)) best = i;
    return best;
}

} // namespace kestrel::graphics
