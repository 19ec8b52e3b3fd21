// The text rasteriser for labels: the one place that draws text, through the system's
// fonts (QtGui with fontconfig; no display is needed). It lives in the module
// libkestrel_text.so beside the program, loaded on first use, so that programs that
// write no label start without the GUI toolkit; without the module every call answers
// nothing.
//
// A label is rendered as a coverage mask without anti-aliasing, so every pixel it
// touches takes the text colour exactly. The mask is the text's box rotated by the
// font's escapement about the text's top-left reference point; `origin` is where that
// point lies in the mask. Texts are UTF-8 here.
//
// Fonts need the GUI side of the toolkit. When no application object exists yet (console
// mode), one is made on first use with the offscreen platform; when another kind of
// application object exists, fonts are unavailable and every call answers nothing.
// Font faces are in the build's code page, texts and family names UTF-8.
#pragma once

#include "graphics/label_font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::graphics {

struct TextExtent {
    int width = 0;
    int height = 0;
};

struct TextMask {
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    std::vector<std::uint8_t> covered; // width * height, rows top first, 1 = text
};

// False when the module could not be loaded.
bool textRasteriserLoaded();
// Makes the (offscreen) application object that fonts need when there is none yet, so
// that whoever needs an event loop in console mode gets one that fonts can use too;
// false when the module is missing or another kind of application object exists.
bool makeTextApplication();

std::optional<TextExtent> measureText(const LabelFont& font, std::string_view utf8);
// Nothing for an empty text or when no font can be made.
std::optional<TextMask> renderText(const LabelFont& font, std::string_view utf8);

// The installed font families (UTF-8), in the order the font database gives them.
std::vector<std::string> fontFamilies();
// The installed family of that name in any letter case, or a family the font system
// takes for it as a metric-compatible substitute (Arial for Liberation Sans); the
// answer is the name as it is to be reported.
std::optional<std::string> findFontFamily(std::string_view utf8Name);

} // namespace kestrel::graphics
