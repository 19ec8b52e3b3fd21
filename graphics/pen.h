// The turtle's pen as the interpreter keeps it, and the raster pen drawn with it.
//
// A pen state holds a width, a colour as red, green and blue (each 0 ... 255), a mode code
// and an erase flag. Mode code 12 paints (or erases, when the erase flag is set) and 199
// reverses; an erasing pen always has code 12. Every turtle may own one; the others share
// the global pen. The raster pen of line.h is derived from a pen state and the screen
// colour; PenCache rebuilds it only when one of those changes, so drawing a segment
// never rebuilds a pen.
#pragma once

#include "graphics/line.h"

#include <cstdint>

namespace kestrel::graphics {

constexpr std::int32_t kPenCodePaint = 12;
constexpr std::int32_t kPenCodeReverse = 199;

struct PenState {
    std::int32_t width = 1;
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t modeCode = kPenCodePaint;
    bool erase = false;

    Rgb colour() const {
        return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                static_cast<std::uint8_t>(blue)};
    }
    void setColour(Rgb c) {
        red = c.red;
        green = c.green;
        blue = c.blue;
    }
    PenMode mode() const {
        if (erase) return PenMode::Erase;
        return modeCode == kPenCodeReverse ? PenMode::Reverse : PenMode::Paint;
    }
    friend bool operator==(const PenState&, const PenState&) = default;
};

void setPenMode(PenState& pen, PenMode mode);

class PenCache {
  public:
    // penColour and screenColour are device pixels (palette already applied).
    const Pen& penFor(const PenState& state, Pixel penColour, Pixel screenColour);
    void invalidate() { valid_ = false; }

  private:
    bool valid_ = false;
    PenState state_;
    Pixel penColour_ = 0;
    Pixel screenColour_ = 0;
    Pen pen_;
};

} // namespace kestrel::graphics
