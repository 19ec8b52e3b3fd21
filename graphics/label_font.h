// The label font: one font description, as a list of fields, for the text that label
// writes into the picture.
//
// Heights follow the usual cell convention: a positive height is the height of the
// character cell (ascent plus descent), a negative one the height of the characters
// themselves (the em size), 0 a default size. A width of 0 keeps the face's own
// proportions; a weight of 0 is normal (400), 700 bold. The escapement (tenths of a
// degree counter-clockwise from the x axis) is not part of what the user sets: label
// sets it from the turtle's heading. The byte fields after strike-out are kept and
// reported but do not change how the text is drawn here.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel::graphics {

struct LabelFont {
    std::string face = "Arial"; // in the build's code page
    std::int32_t height = 24;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
};

LabelFont& labelFont();

} // namespace kestrel::graphics
