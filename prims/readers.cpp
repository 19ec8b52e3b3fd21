/*
 * Turns raw primitive inputs into checked words, lists, numbers and booleans. Each reader hands an
 * acceptance test to readAccepting, which goes through the error action until the test holds or a
 * throw begins. Node readers return the accepted node unheld, so a caller that keeps it must take
 * a reference. The optional readers let their test store the converted result as a side effect,
 * then free a leftover replacement node and return nothing on a throw.
 */
#include "prims/readers.h"

#include "core/errors.h"
#include "core/parser.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"

#include <cmath>

namespace kestrel {

namespace {

bool wordForm(NodeRef v) {
    return (nodeType(v) & FlagWord) && v != gUnbound;
}

// A value toWord cannot convert counts as length 0, so isEmptyWord must test wordForm first.
std::uint32_t wordLength(NodeRef v) {
    NodeRef w = toWord(v);
    std::uint32_t length = w == gUnbound ? 0 : stringLength(w);
    releaseWordForm(w, v);
    return length;
}

bool isEmptyWord(NodeRef v) {
    return wordForm(v) && !(nodeType(v) & FlagNumber) && wordLength(v) == 0;
}

// An Integer, or a Float with no fraction inside the 32-bit range.
std::optional<std::int32_t> integerOf(NodeRef v, bool nonNegative) {
    NodeRef n = toNumber(v);
    std::optional<std::int32_t> result;
    if (nodeType(n) == Integer) {
        if (!nonNegative || integerValue(n) >= 0) result = integerValue(n);
    } else if (nodeType(n) == Float) {
        double d = floatValue(n);
        bool whole = std::floor(d) == d;
        // The bounds are tested before the cast, since converting an out-of-range double to an
        // integer is undefined. 3.0 gives 3, while 3.5 and 2147483647.0 give nothing.
        if (whole && d < 2147483647.0 && (nonNegative ? d >= 0 : d > -2147483647.0))
            result = std::int32_t(d);
    }
    if (n != v) freeIfUnreferenced(n);
    return result;
}

} // namespace

bool throwingNow() {
    return stopState() == StopState::Throwing;
}

NodeRef readWord(NodeRef value) {
    return readAccepting(value, wordForm);
}

NodeRef readCharacterWord(NodeRef value) {
    return readAccepting(value, [](NodeRef v) { return wordForm(v) && wordLength(v) == 1; });
}

NodeRef readList(NodeRef value) {
    return readAccepting(value, [](NodeRef v) { return isList(v); });
}

NodeRef readNonEmpty(NodeRef value) {
    return readAccepting(value, [](NodeRef v) {
        return v != kNil && v != gUnbound && nodeType(v) != Array && !isEmptyWord(v);
    });
}

NodeRef readNonEmptyOrArray(NodeRef value) {
    return readAccepting(value, [](NodeRef v) {
        // An array with elements passes here, where readNonEmpty refuses every array.
        if (nodeType(v) == Array) return arraySize(v) != 0;
        return v != kNil && v != gUnbound && !isEmptyWord(v);
    });
}

NodeRef readNumber(NodeRef value) {
    NodeRef accepted = readAccepting(value, [](NodeRef v) {
        NodeRef n = toNumber(v);
        bool ok = n != gUnbound;
        if (n != v) freeIfUnreferenced(n);
        return ok;
    });
    if (accepted == gUnbound) return gUnbound;
    // The accepted node may be an unreferenced replacement, so it is held during the conversion.
    // The number is held before `accepted` is dropped, because both can be the same node.
    addRef(accepted);
    NodeRef number = toNumber(accepted);
    addRef(number);
    dropRef(accepted);
    unrefKeep(number);
    return number;
}

NodeRef readInstructionList(NodeRef value) {
    NodeRef accepted = readAccepting(value, [](NodeRef v) { return isList(v) || wordForm(v); });
    if (accepted == gUnbound || isList(accepted)) return accepted;
    addRef(accepted);
    NodeRef list = runparseWord(accepted);
    addRef(list);
    dropRef(accepted);
    unrefKeep(list);
    return list;
}

std::optional<std::int32_t> readInteger(NodeRef value) {
    std::optional<std::int32_t> result;
    NodeRef accepted =
        readAccepting(value, [&](NodeRef v) { return (result = integerOf(v, false)).has_value(); });
    freeIfUnreferenced(accepted);
    return throwingNow() ? std::nullopt : result;
}

// An out-of-range number stays in `result` after a refusal: with limits 0 to 10, an input of 12
// leaves 12 there. If the error action then throws, the throwingNow test keeps it from reaching
// the caller.
std::optional<std::int32_t> readIntegerInRange(NodeRef value, std::int32_t low, std::int32_t high) {
    std::optional<std::int32_t> result;
    NodeRef accepted = readAccepting(value, [&](NodeRef v) {
        result = integerOf(v, false);
        return result && *result >= low && *result <= high;
    });
    freeIfUnreferenced(accepted);
    return throwingNow() ? std::nullopt : result;
}

std::optional<std::int32_t> readNonNegativeInteger(NodeRef value) {
    std::optional<std::int32_t> result;
    NodeRef accepted =
        readAccepting(value, [&](NodeRef v) { return (result = integerOf(v, true)).has_value(); });
    freeIfUnreferenced(accepted);
    return throwingNow() ? std::nullopt : result;
}

std::optional<bool> readBoolean(NodeRef value) {
    std::optional<bool> result;
    NodeRef accepted = readAccepting(value, [&](NodeRef v) {
        if (gWords.trueWord.matches(v))
            result = true;
        else if (gWords.falseWord.matches(v))
            result = false;
        else
            result.reset();
        return result.has_value();
    });
    freeIfUnreferenced(accepted);
    return throwingNow() ? std::nullopt : result;
}

} // namespace kestrel
