// The pseudo-random generator: a 32-bit linear congruential state advanced by
// s = s * 22695477 + 1 (mod 2^32), each step yielding bits 16 to 30 of the new state.
// The same seed always gives the same sequence.
#pragma once

#include <cstdint>

namespace kestrel {

void seedRandom(std::uint32_t seed);
// The next 15-bit value, 0 to 32767.
std::int32_t nextRandom();

} // namespace kestrel
