// `random` and `rerandom` over the generator.
#include "prims/random.h"

#include "core/primitive_table.h"
#include "prims/arithmetic.h"
#include "prims/readers.h"

#include <ctime>

namespace kestrel {

namespace {

std::uint32_t gRandomState = 1;

// Two draws make a 30-bit value; both are drawn even for a range of 0 so that the
// sequence does not depend on the ranges asked for.
NodeRef primRandom(NodeRef inputs) {
    std::optional<std::int32_t> range = readNonNegativeInteger(inputAt(inputs, 0));
    if (!range) return gUnbound;
    std::int32_t high = nextRandom();
    std::int32_t low = nextRandom();
    std::int32_t value = (high << 15) | low;
    return makeInteger(*range == 0 ? 0 : value % *range);
}

NodeRef primRerandom(NodeRef inputs) {
    if (inputs == kNil) {
        seedRandom(1);
        return gUnbound;
    }
    std::optional<std::int32_t> seed = readInteger(inputAt(inputs, 0));
    if (!seed) return gUnbound;
    seedRandom(std::uint32_t(*seed));
    return gUnbound;
}

} // namespace

void seedRandom(std::uint32_t seed) {
    gRandomState = seed;
}

std::int32_t nextRandom() {
    gRandomState = gRandomState * 22695477u + 1u;
    return std::int32_t((gRandomState >> 16) & 0x7FFF);
}

void registerRandomPrimitives() {
    // Registration runs once at start-up, which is when the generator takes the clock.
    seedRandom(std::uint32_t(std::time(nullptr)));
    bindPrimitive("random", primRandom);
    bindPrimitive("rerandom", primRerandom);
}

} // namespace kestrel
