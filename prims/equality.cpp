#include "prims/equality.h"

#include "core/run_state.h"
#include "core/symbols.h"

namespace kestrel {

bool caseIgnored() {
    NodeRef v = gWords.caseignoredp.value();
    if (v == gUnbound) return true;
    return gWords.trueWord.matches(v);
}

namespace {

bool atomsEqual(NodeRef a, NodeRef b, bool ignoreCase) {
    if (isList(b)) return false;
    if (isArray(a) || isArray(b)) return a == b;
    return compareWords(a, b, ignoreCase) == 0;
}

} // namespace

bool valuesEqual(NodeRef a, NodeRef b, bool ignoreCase) {
    if (!isList(a)) return atomsEqual(a, b, ignoreCase);
    if (!isList(b)) return false;
    // Iterative along the lists so that long lists cannot exhaust the stack; nesting
    // depth recurses, as the printer and reader do.
    while (a && b) {
        if (!valuesEqual(first(a), first(b), ignoreCase)) return false;
        if (checkStop(false)) return false; // the program is stopping; no answer is used
        a = rest(a);
        b = rest(b);
    }
    return a == kNil && b == kNil;
}

} // namespace kestrel
