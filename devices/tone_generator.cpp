#include "devices/tone_generator.h"

#include <algorithm>

namespace kestrel::devices {

std::vector<std::int16_t> toneSamples(std::int32_t frequency, std::int32_t milliseconds,
                                      std::int32_t sampleRate) {
    frequency = std::max(frequency, kLowestToneFrequency);
    const std::int64_t count =
        std::max<std::int64_t>(0, std::int64_t(milliseconds) * sampleRate / 1000);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    // Which half period sample i falls in, in exact integer arithmetic: i × 2f / rate.
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t half = i * 2 * frequency / sampleRate;
        samples[std::size_t(i)] = (half % 2 == 0) ? kToneAmplitude : std::int16_t(-kToneAmplitude);
    }
    return samples;
}

} // namespace kestrel::devices
