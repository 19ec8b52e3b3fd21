/*
 * Turns Logo inputs into C++ numbers for the graphics primitives. The public readers choose a test
 * and pass it to readNumberWhere or readList, which run it through checkInput and readAccepting
 * until a value passes or a throw begins. Both convert with numberOf, and callers that need an
 * integer narrow the result with intOf.
 */
#include "graphics/turtle_inputs.h"

#include "core/errors.h"
#include "core/strings.h"
#include "prims/readers.h"

#include <cmath>
#include <limits>

namespace kestrel {

namespace {

// Accept fills in the value it accepted; only whether one was accepted is returned.
template <typename Accept> bool checkInput(NodeRef value, Accept accept) {
    // The accept function has already copied the numbers out, so an accepted node that nobody
    // holds can go.
    freeIfUnreferenced(readAccepting(value, accept));
    return !throwingNow();
}

std::optional<double> readNumberWhere(NodeRef value, bool (*acceptable)(double)) {
    // Most inputs arrive as numbers already: no conversion, nothing to hold.
    const std::uint16_t type = nodeType(value);
    if (value != gUnbound && (type == Integer || type == Float)) {
        const double v = numberValue(value);
        if (acceptable(v)) return v;
    }
    std::optional<double> result;
    const bool ok = checkInput(value, [&](NodeRef v) {
        result = numberOf(v);
        return result && acceptable(*result);
    });
    return ok ? result : std::nullopt;
}

bool readList(NodeRef value, std::span<double> values, bool nonNegative) {
    return checkInput(value, [&](NodeRef v) {
        if (!isList(v) || v == gUnbound ||
            listLength(v) != static_cast<std::int32_t>(values.size()))
            return false;
        std::size_t i = 0;
        for (NodeRef p = v; isPairList(p); p = rest(p), ++i) {
            const auto n = numberOf(first(p));
            // Written as !(n >= 0) so that NaN is refused too, which n < 0 would let through.
            if (!n || (nonNegative && !(*n >= 0))) return false;
            values[i] = *n;
        }
        return true;
    });
}

} // namespace

std::optional<double> numberOf(NodeRef value) {
    if (value == gUnbound || !isWord(value)) return std::nullopt;
    const NodeRef n = toNumber(value);
    if (n == gUnbound) return std::nullopt;
    const double v = numberValue(n);
    // toNumber may answer a new node for a word; that one is released, the caller's own input is
    // not.
    if (n != value) freeIfUnreferenced(n);
    return v;
}

std::int32_t intOf(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    // The limits are tested before the cast, which is undefined for a double out of range: 3e9
    // gives 2147483647.
    if (t >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (t <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(t);
}

std::optional<double> readGraphicsNumber(NodeRef value) {
    return readNumberWhere(value, [](double) { return true; });
}

std::optional<double> readNonNegativeNumber(NodeRef value) {
    return readNumberWhere(value, [](double v) { return v >= 0; });
}

std::optional<double> readPositiveNumber(NodeRef value) {
    return readNumberWhere(value, [](double v) { return v > 0; });
}

bool readNumberList(NodeRef value, std::span<double> values) {
    return readList(value, values, false);
}

bool readNonNegativeNumberList(NodeRef value, std::span<double> values) {
    return readList(value, values, true);
}

} // namespace kestrel
