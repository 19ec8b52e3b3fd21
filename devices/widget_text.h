// Text between the interpreter (the build's code page) and the widgets (UTF-16), for the
// Logo-built windows and the dialog boxes. A text read back from a widget is cut to the
// 255 characters every Logo text of a window may have.
#pragma once

#include "core/codepage.h"

#include <QString>

#include <string>
#include <string_view>

namespace kestrel::devices {

constexpr std::size_t kLongestWindowText = 255;

inline QString qtText(std::string_view text) {
    return QString::fromStdString(toUtf8(text));
}

inline std::string logoText(const QString& text) {
    std::string converted = fromUtf8(text.toStdString());
    if (converted.size() > kLongestWindowText) converted.resize(kLongestWindowText);
    return converted;
}

} // namespace kestrel::devices
