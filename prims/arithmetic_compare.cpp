// The comparisons: numeric order (`lessp` and its kin, `<` `<=` `>` `>=`), equality of
// any two values (`equalp`, `notequalp`, `=`, `<>`), word order (`beforep`) and node
// identity (`.eq`).
#include "core/primitive_table.h"
#include "core/symbols.h"
#include "prims/arithmetic.h"
#include "prims/equality.h"
#include "prims/readers.h"

#include <functional>

namespace kestrel {

namespace {

NodeRef numberInput(NodeRef value) {
    if (isNumber(value)) return value;
    return readNumber(value);
}

// The order of the two number inputs, or nullopt when a throw began.
std::optional<int> orderOfInputs(NodeRef inputs) {
    NodeRef a = numberInput(inputAt(inputs, 0));
    if (throwingNow()) return std::nullopt;
    addRef(a);
    NodeRef b = numberInput(inputAt(inputs, 1));
    std::optional<int> order;
    if (!throwingNow()) order = compareNumbers(a, b);
    dropRef(a);
    freeIfUnreferenced(b);
    return order;
}

template <typename Accept> NodeRef compareInputs(NodeRef inputs, Accept accept) {
    std::optional<int> order = orderOfInputs(inputs);
    if (!order) return gUnbound;
    return truthWord(accept(*order));
}

NodeRef primLessp(NodeRef inputs) {
    return compareInputs(inputs, [](int order) { return order < 0; });
}
NodeRef primLessequalp(NodeRef inputs) {
    return compareInputs(inputs, [](int order) { return order <= 0; });
}
NodeRef primGreaterp(NodeRef inputs) {
    return compareInputs(inputs, [](int order) { return order > 0; });
}
NodeRef primGreaterequalp(NodeRef inputs) {
    return compareInputs(inputs, [](int order) { return order >= 0; });
}

NodeRef primEqualp(NodeRef inputs) {
    bool equal = valuesEqual(inputAt(inputs, 0), inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    return truthWord(equal);
}

NodeRef primNotequalp(NodeRef inputs) {
    bool equal = valuesEqual(inputAt(inputs, 0), inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    return truthWord(!equal);
}

NodeRef primBeforep(NodeRef inputs) {
    NodeRef a = readWord(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    addRef(a);
    NodeRef b = readWord(inputAt(inputs, 1));
    NodeRef result = gUnbound;
    if (!throwingNow()) result = truthWord(compareWords(a, b, caseIgnored()) < 0);
    dropRef(a);
    freeIfUnreferenced(b);
    return result;
}

NodeRef primEq(NodeRef inputs) {
    return truthWord(inputAt(inputs, 0) == inputAt(inputs, 1));
}

template <typename Accept> IntegerPairFn comparisonPair() {
    return [](std::int32_t a, std::int32_t b, std::int32_t&) {
        return Accept{}(a, b) ? IntegerAnswer::True : IntegerAnswer::False;
    };
}

} // namespace

void registerComparisonPrimitives() {
    // Each with its shortcut for two integers.
    for (const char* name : {"lessp", "less?", "<"}) {
        bindPrimitive(name, primLessp);
        bindIntegerPair(name, comparisonPair<std::less<>>());
    }
    for (const char* name : {"lessequalp", "lessequal?", "<="}) {
        bindPrimitive(name, primLessequalp);
        bindIntegerPair(name, comparisonPair<std::less_equal<>>());
    }
    for (const char* name : {"greaterp", "greater?", ">"}) {
        bindPrimitive(name, primGreaterp);
        bindIntegerPair(name, comparisonPair<std::greater<>>());
    }
    for (const char* name : {"greaterequalp", "greaterequal?", ">="}) {
        bindPrimitive(name, primGreaterequalp);
        bindIntegerPair(name, comparisonPair<std::greater_equal<>>());
    }
    for (const char* name : {"equalp", "equal?", "="}) {
        bindPrimitive(name, primEqualp);
        bindIntegerPair(name, comparisonPair<std::equal_to<>>());
    }
    for (const char* name : {"notequalp", "notequal?", "<>"}) {
        bindPrimitive(name, primNotequalp);
        bindIntegerPair(name, comparisonPair<std::not_equal_to<>>());
    }
    for (const char* name : {"beforep", "before?"})
        bindPrimitive(name, primBeforep);
    bindPrimitive(".eq", primEq);
}

} // namespace kestrel
