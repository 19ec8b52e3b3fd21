/*
 * Checks toneSamples by measuring what it returns instead of comparing it with stored data. The
 * pitch is found by counting changes of sign, the length by counting samples, and the shape by
 * asking that each sample has the full amplitude, which leaves a wave of two levels.
 */
#include "devices/tone_generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestrel::devices {
namespace {

// Zero counts as positive. Fewer than two samples give 0, as the loop starts at the second.
int signChanges(const std::vector<std::int16_t>& samples) {
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i] < 0) != (samples[i - 1] < 0)) ++changes;
    return changes;
}

struct ToneCase {
    std::int32_t frequency;
    std::int32_t milliseconds;
    std::int32_t rate;
    std::int32_t heardFrequency; // after raising to the lowest tone
};

class ToneSamples : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneSamples, HaveTheFrequencyAndLengthAsked) {
    const ToneCase c = GetParam();
    const std::vector<std::int16_t> samples = toneSamples(c.frequency, c.milliseconds, c.rate);
    // The product is taken in 64 bits and then rounded down: 7 ms at 22050 gives 154350 / 1000 =
    // 154 samples.
    ASSERT_EQ(samples.size(), std::size_t(std::int64_t(c.milliseconds) * c.rate / 1000));
    // Two changes of sign per period; the first half period starts at sample 0.
    const double expected = 2.0 * c.heardFrequency * c.milliseconds / 1000.0;
    // One change of leeway, because the wave's start is not a change and the end may cut a period:
    // 440 Hz for a second expects 880.
    EXPECT_NEAR(signChanges(samples), expected, 1.0);
    for (std::int16_t s : samples)
        ASSERT_EQ(std::abs(s), kToneAmplitude);
}

// Both 20 and -5 lie below the lowest tone and must sound at 37 Hz. 3999 Hz at a rate of 8000 is
// just under the limit of two samples a period.
INSTANTIATE_TEST_SUITE_P(
    Tones, ToneSamples,
    ::testing::Values(ToneCase{440, 1000, 44100, 440}, ToneCase{880, 250, 48000, 880},
                      ToneCase{1000, 100, 8000, 1000}, ToneCase{3999, 500, 8000, 3999},
                      ToneCase{20, 1000, 44100, 37}, ToneCase{-5, 200, 44100, 37},
                      ToneCase{261, 7, 22050, 261}),
    [](const ::testing::TestParamInfo<ToneCase>& info) {
        const ToneCase& c = info.param;
        // GoogleTest allows no minus sign in a test name, so -5 is spelt out, as in
        // minus5Hz200ms44100.
        const std::string hertz =
            c.frequency < 0 ? "minus" + std::to_string(-c.frequency) : std::to_string(c.frequency);
        return hertz + "Hz" + std::to_string(c.milliseconds) + "ms" + std::to_string(c.rate);
    });

TEST(ToneSamples, NothingForNoTime) {
    EXPECT_TRUE(toneSamples(440, 0, 44100).empty());
    EXPECT_TRUE(toneSamples(440, -100, 44100).empty());
}

} // namespace
} // namespace kestrel::devices
