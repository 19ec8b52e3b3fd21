// The mode text of `portmode`, in the usual serial mode syntax, read into line settings.
//
// Two forms are understood, with an optional "COMn:" in front:
// - positional: baud[,parity[,data[,stop[,retry]]]], e.g. "9600,n,8,1"; a two-digit baud
//   is the old abbreviation (11 110, 15 150, 30 300, 60 600, 12 1200, 24 2400, 48 4800,
//   96 9600, 19 19200);
// - named: "baud=9600 parity=n data=8 stop=1", with to=, xon=, odsr=, octs=, dtr=, rts=
//   and idsr= accepted and left alone.
// Parity is one of n, e, o, m, s; data bits 5 to 8; stop bits 1, 1.5 or 2. A setting the
// text does not give stays as the port has it.
#pragma once

#include <optional>
#include <string_view>

namespace kestrel::devices {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

struct LineSettings {
    std::optional<int> baud;
    std::optional<Parity> parity;
    std::optional<int> dataBits;
    std::optional<StopBits> stopBits;
};

// Nothing when the text is not a mode text.
std::optional<LineSettings> parseModeText(std::string_view text);

} // namespace kestrel::devices
