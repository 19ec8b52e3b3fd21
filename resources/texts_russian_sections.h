// The Russian table is kept in one file per area of the program: the interpreter's
// rows in texts_russian.cpp, and one texts_russian_AREA.cpp for each other area
// (desktop, editors, graphics, pictures, devices, windows, help). Each area file defines its rows
// and a section naming them; buildTexts() joins them once, in the order listed here.
#pragma once

#include "resources/build_texts.h"

#include <cstddef>
#include <span>

namespace kestrel {

struct RussianTextSection {
    const TextPair* pairs;
    std::size_t count;
};

RussianTextSection russianDesktopTexts();
RussianTextSection russianEditorsTexts();
RussianTextSection russianGraphicsTexts();
RussianTextSection russianPicturesTexts();
RussianTextSection russianDevicesTexts();
RussianTextSection russianWindowsTexts();
RussianTextSection russianHelpTexts();

inline std::span<const RussianTextSection> russianTextSections() {
    static const RussianTextSection sections[] = {russianDesktopTexts(),  russianGraphicsTexts(),
                                                  russianPicturesTexts(), russianDevicesTexts(),
                                                  russianWindowsTexts(),  russianHelpTexts(),
                                                  russianEditorsTexts()};
    return sections;
}

} // namespace kestrel
