/*
 * Checks parseModeText from both sides: a table of texts it must accept, each with the settings
 * expected from it, and a list of texts it must refuse. A setting the text does not name is
 * expected as an empty optional and not as some default, so a caller can tell it from one that was
 * asked for.
 */
#include "devices/serial_mode.h"

#include <gtest/gtest.h>

namespace kestrel::devices {
namespace {

struct ModeCase {
    const char* text;
    std::optional<int> baud;
    std::optional<Parity> parity;
    std::optional<int> dataBits;
    std::optional<StopBits> stopBits;
};

class ModeText : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeText, GivesTheLineSettings) {
    const ModeCase c = GetParam();
    const std::optional<LineSettings> settings = parseModeText(c.text);
    // Stops the case on an empty result, since the lines below read through the optional.
    ASSERT_TRUE(settings) << c.text;
    EXPECT_EQ(settings->baud, c.baud) << c.text;
    EXPECT_EQ(settings->parity, c.parity) << c.text;
    EXPECT_EQ(settings->dataBits, c.dataBits) << c.text;
    EXPECT_EQ(settings->stopBits, c.stopBits) << c.text;
}

// Short speeds stand for full ones: 96 gives 9600, 12 gives 1200 and 30 gives 300. An empty field,
// as in 2400,,8, leaves its setting unset.
INSTANTIATE_TEST_SUITE_P(
    Forms, ModeText,
    ::testing::Values(ModeCase{"9600,n,8,1", 9600, Parity::None, 8, StopBits::One},
                      ModeCase{"96,E,7,2", 9600, Parity::Even, 7, StopBits::Two},
                      ModeCase{"12,o,5,1.5", 1200, Parity::Odd, 5, StopBits::OneAndHalf},
                      ModeCase{"115200", 115200, {}, {}, {}},
                      ModeCase{"19200,m", 19200, Parity::Mark, {}, {}},
                      ModeCase{"2400,,8", 2400, {}, 8, {}},
                      ModeCase{"COM1: 4800,s,6,1,p", 4800, Parity::Space, 6, StopBits::One},
                      ModeCase{"baud=57600 parity=n data=8 stop=1", 57600, Parity::None, 8,
                               StopBits::One},
                      ModeCase{"com2:baud=30 dtr=on rts=hs xon=off", 300, {}, {}, {}},
                      ModeCase{"  data=7   stop=2 ", {}, {}, 7, StopBits::Two}));

TEST(ModeText, RefusesWhatIsNotAModeText) {
    // An empty speed field is refused, as in ,n,8,1, although an empty parity field is accepted
    // above.
    for (const char* text : {"", "fast", "9600,q,8,1", "9600,n,9,1", "9600,n,8,3", "0,n,8,1",
                             "77,n,8,1", "9600,n,8,1,p,x", "baud=", "speed=9600",
                             "baud=9600 dtr=maybe", "COM1:", ",n,8,1", "96 00"})
        EXPECT_FALSE(parseModeText(text)) << '"' << text << '"';
}

} // namespace
} // namespace kestrel::devices
