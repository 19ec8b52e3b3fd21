// The samples of a tone: a square wave, as a speaker driven by a timer chip makes, of
// 16-bit signed mono samples. The frequency is raised to kLowestToneFrequency when lower;
// the length is exactly duration × rate / 1000 samples (rounded down), and the wave's
// level flips at every half period counted from the first sample, so that a tone of f Hz
// has about 2 × f × duration / 1000 changes of sign.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrel::devices {

constexpr std::int32_t kLowestToneFrequency = 37;
constexpr std::int16_t kToneAmplitude = 8000;

std::vector<std::int16_t> toneSamples(std::int32_t frequency, std::int32_t milliseconds,
                                      std::int32_t sampleRate);

} // namespace kestrel::devices
