// The turtle colours: the 16-entry numbered table, the 147 named colours, and the
// logical palette kept when the display works with one.
//
// A colour number selects a row of the numbered table by its remainder modulo 16, taken
// as 0 ... 15 also for negative numbers. A colour name matches a row by its English name
// or by the build's localised name; names of different lengths never match, and case
// matters only when the interpreter does not ignore case.
//
// The palette holds up to 256 entries, of which the first two are fixed. In palette mode a
// colour that is not in it yet is added while there is room; once it is full a colour is
// shown as its nearest entry. Outside palette mode every colour is shown as it is.
#pragma once

#include "graphics/picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestrel::graphics {

struct NamedColour {
    const char* name;
    const char* aliasKey; // the text key of the localised name
    Rgb rgb;
};

constexpr int kNumberedColourCount = 16;

Rgb numberedColour(std::int64_t number);
// The lowest number whose table row is exactly this colour.
std::optional<int> colourNumberOf(Rgb colour);

std::span<const NamedColour> namedColours();
std::optional<Rgb> findNamedColour(std::string_view name, bool ignoreCase);

class Palette {
  public:
    static constexpr int kFixedEntries = 2;
    static constexpr int kMaxEntries = 256;

    // deviceEntries: the size of the display's palette, which bounds how many entries fit.
    explicit Palette(bool enabled = false, int deviceEntries = kMaxEntries);

    bool enabled() const { return enabled_; }
    int size() const { return static_cast<int>(entries_.size()); }
    Rgb entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    // The colour as shown, adding it to the palette when there is room; changed tells
    // whether an entry was added.
    Pixel deviceColour(Rgb colour, bool* changed = nullptr);
    void clear();

  private:
    int nearestIndex(Rgb colour) const;

    bool enabled_;
    int deviceEntries_;
    std::vector<Rgb> entries_;
};

} // namespace kestrel::graphics
