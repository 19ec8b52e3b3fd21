#include "prims/equality.h"

#include "core/run_state.h"
#include "core/symbols.h"

#include <utility>
#include <vector>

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

// Where the comparison goes on once a pair of sublists has been compared: the cells after
// them. Kept between calls, so that comparing nested lists allocates only while the
// deepest nesting seen so far grows.
std::vector<std::pair<NodeRef, NodeRef>> resumePoints;

} // namespace

bool valuesEqual(NodeRef a, NodeRef b, bool ignoreCase) {
    if (!isList(a)) return atomsEqual(a, b, ignoreCase);
    if (!isList(b)) return false;
    // Along the lists in a loop and into sublists through resumePoints, so that neither
    // length nor nesting depth can exhaust the host stack.
    const std::size_t base = resumePoints.size();
    bool equal = true;
    for (;;) {
        while (a && b) {
            const NodeRef x = first(a), y = first(b);
            if (isList(x) && x != y) {
                if (!isList(y)) {
                    equal = false;
                    break;
                }
                // Nesting deeper than there are nodes means the lists hold themselves.
                if (resumePoints.size() - base > nodeCounters().inUse) {
                    equal = false;
                    break;
                }
                resumePoints.emplace_back(rest(a), rest(b));
                a = x;
                b = y;
                continue;
            }
            if (x != y && !atomsEqual(x, y, ignoreCase)) {
                equal = false;
                break;
            }
            if (checkStop(false)) { // the program is stopping; no answer is used
                equal = false;
                break;
            }
            a = rest(a);
            b = rest(b);
        }
        if (!equal || a != kNil || b != kNil || resumePoints.size() == base) break;
        a = resumePoints.back().first;
        b = resumePoints.back().second;
        resumePoints.pop_back();
        if (checkStop(false)) {
            equal = false;
            break;
        }
    }
    if (equal && (a != kNil || b != kNil)) equal = false;
    resumePoints.resize(base);
    return equal;
}

} // namespace kestrel
