/*
 * Upper-cases a copy of the name byte by byte, passing unsigned values so that characters above
 * 127 never reach upperChar as negatives.
 */
#include "ui/commander_line.h"

#include "core/codepage.h"
#include "core/texts.h"

namespace kestrel {

std::string upperCasePrimitiveName(const char* englishName) {
    const std::string* alias = localisedAlias(englishName);
    std::string name = alias ? *alias : std::string(englishName);
    for (char& c : name)
        c = char(upperChar(static_cast<unsigned char>(c)));
    return name;
}

} // namespace kestrel
