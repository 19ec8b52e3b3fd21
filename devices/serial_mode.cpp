/*
 * Parses the text that describes a serial line's mode into LineSettings, or gives nullopt if any
 * part does not fit. parseModeText lower-cases and trims the text, drops a device name and then
 * picks one of two grammars: named for key=value pairs, positional for a comma list. Both split
 * the text and pass each piece through setFrom to the same field readers, which therefore expect
 * lower-case, trimmed input.
 */
#include "devices/serial_mode.h"

#include <cctype>
#include <string>
#include <vector>

namespace kestrel::devices {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower((unsigned char)c));
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace((unsigned char)text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace((unsigned char)text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<int> digits(std::string_view text) {
    // Nine digits at most keep the value within an int. Signs, blanks and empty text are refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit((unsigned char)c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> baudOf(std::string_view text) {
    const std::optional<int> value = digits(text);
    if (!value || *value == 0) return std::nullopt;
    // Two-character rates are abbreviations: "96" means 9600 and "19" means 19200, while an
    // unlisted one such as "50" is refused. Longer or shorter numbers stand as given, so "1200" is
    // 1200.
    if (text.size() == 2) {
        switch (*value) {
        case 11: return 110;
        case 15: return 150;
        case 30: return 300;
        case 60: return 600;
        case 12: return 1200;
        case 24: return 2400;
        case 48: return 4800;
        case 96: return 9600;
        case 19: return 19200;
        default: return std::nullopt;
        }
    }
    return value;
}

std::optional<Parity> parityOf(std::string_view text) {
    if (text.size() != 1) return std::nullopt;
    switch (text[0]) {
    case 'n': return Parity::None;
    case 'e': return Parity::Even;
    case 'o': return Parity::Odd;
    case 'm': return Parity::Mark;
    case 's': return Parity::Space;
    default: return std::nullopt;
    }
}

std::optional<int> dataBitsOf(std::string_view text) {
    const std::optional<int> value = digits(text);
    if (!value || *value < 5 || *value > 8) return std::nullopt;
    return value;
}

std::optional<StopBits> stopBitsOf(std::string_view text) {
    if (text == "1") return StopBits::One;
    if (text == "1.5") return StopBits::OneAndHalf;
    if (text == "2") return StopBits::Two;
    return std::nullopt;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // On the last piece at is npos and the count is huge, but substr clamps it to the end.
        // There is always at least one piece, which lets positional read parts[0] unchecked; a
        // trailing separator adds an empty one.
        parts.push_back(trimmed(text.substr(start, at - start)));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Sets the field from its text; false when the text does not fit it.
template <typename T, typename Read>
bool setFrom(std::optional<T>& field, const std::string& text, Read read) {
    if (text.empty()) return true; // "9600,,8": the field is left out
    // A misfit leaves the field empty, but the callers then discard the settings as a whole.
    field = read(text);
    return field.has_value();
}

std::optional<LineSettings> positional(const std::string& text) {
    const std::vector<std::string> parts = split(text, ',');
    // Only the rate is required. "9600,,8" gives three parts: 9600, parity left out, 8 data bits.
    if (parts.size() > 5 || parts[0].empty()) return std::nullopt;
    LineSettings settings;
    bool fine = setFrom(settings.baud, parts[0], baudOf);
    if (parts.size() > 1) fine = fine && setFrom(settings.parity, parts[1], parityOf);
    if (parts.size() > 2) fine = fine && setFrom(settings.dataBits, parts[2], dataBitsOf);
    // A fifth part is checked against its allowed letters but not stored.
    if (parts.size() > 3) fine = fine && setFrom(settings.stopBits, parts[3], stopBitsOf);
    if (parts.size() > 4)
        fine = fine && (parts[4].empty() || parts[4] == "p" || parts[4] == "e" || parts[4] == "b");
    if (!fine) return std::nullopt;
    return settings;
}

bool isSwitch(const std::string& value, bool handshake) {
    // The values "hs" and "tg" are accepted only for dtr and rts.
    return value == "on" || value == "off" || (handshake && (value == "hs" || value == "tg"));
}

std::optional<LineSettings> named(const std::string& text) {
    LineSettings settings;
    bool any = false;
    for (const std::string& part : split(text, ' ')) {
        // Runs of blanks produce empty parts. A blank around the equals sign is not allowed: "baud
        // = 1200" fails at "baud", which has no sign of its own.
        if (part.empty()) continue;
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const std::string key = part.substr(0, equals);
        const std::string value = part.substr(equals + 1);
        // An empty value is refused here because setFrom would take it as a field left out. If a
        // key is repeated, the last value stands; the on/off keys are checked but not stored.
        bool fine = !value.empty();
        if (key == "baud")
            fine = fine && setFrom(settings.baud, value, baudOf);
        else if (key == "parity")
            fine = fine && setFrom(settings.parity, value, parityOf);
        else if (key == "data")
            fine = fine && setFrom(settings.dataBits, value, dataBitsOf);
        else if (key == "stop")
            fine = fine && setFrom(settings.stopBits, value, stopBitsOf);
        else if (key == "to" || key == "xon" || key == "odsr" || key == "octs" || key == "idsr")
            fine = fine && isSwitch(value, false);
        else if (key == "dtr" || key == "rts")
            fine = fine && isSwitch(value, true);
        else
            fine = false;
        if (!fine) return std::nullopt;
        any = true;
    }
    if (!any) return std::nullopt;
    return settings;
}

} // namespace

std::optional<LineSettings> parseModeText(std::string_view text) {
    std::string mode = lowered(trimmed(text));
    // An optional device name in front: "COM1: 9600,n,8,1", "com2:baud=1200".
    if (mode.size() >= 3 && mode.compare(0, 3, "com") == 0) {
        std::size_t at = 3;
        while (at < mode.size() && std::isdigit((unsigned char)mode[at]))
            ++at;
        // The prefix goes only if at least one digit and then a colon follow "com": "com12:96,e"
        // leaves "96,e", whereas "com1 9600" stays whole and fails as a rate.
        if (at > 3 && at < mode.size() && mode[at] == ':') mode = trimmed(mode.substr(at + 1));
    }
    if (mode.empty()) return std::nullopt;
    // One equals sign anywhere selects the named form, so the two forms cannot be mixed.
    if (mode.find('=') != std::string::npos) return named(mode);
    return positional(mode);
}

} // namespace kestrel::devices
