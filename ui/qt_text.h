// Texts across the boundary between the interpreter (the build's code page) and the
// widgets (QString).
#pragma once

#include "core/codepage.h"

#include <QString>

#include <string>
#include <string_view>

namespace kestrel {

inline QString qtText(std::string_view codePageText) {
    const std::string utf8 = toUtf8(codePageText);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline std::string codePageText(const QString& text) {
    return fromUtf8(text.toStdString());
}

} // namespace kestrel
