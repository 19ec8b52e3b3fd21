// Changing structures in place: `setitem`, `.setitem`, `.setfirst`, `.setbf`.
//
// `setitem` refuses a value that is the array or holds it at any depth, so that no
// array made through it can contain itself. The containment search walks lists and
// arrays with an explicit stack (nesting depth cannot exhaust the host stack) and visits
// each aggregate once, so structures made circular with `.setitem` or `.setbf` end it.
#include "core/primitive_table.h"
#include "prims/data_support.h"

#include <unordered_set>
#include <vector>

namespace kestrel {

namespace {

bool isAggregate(NodeRef v) {
    return v && (nodeType(v) & FlagAggregate);
}

bool contains(NodeRef value, NodeRef array) {
    std::vector<NodeRef> pending{value};
    std::unordered_set<NodeRef> seen;
    while (!pending.empty()) {
        NodeRef v = pending.back();
        pending.pop_back();
        if (v == array) return true;
        if (!isAggregate(v) || !seen.insert(v).second) continue;
        if (isArray(v)) {
            NodeRef* elements = arrayElements(v);
            for (std::int32_t i = 0; i < arraySize(v); ++i)
                if (isAggregate(elements[i])) pending.push_back(elements[i]);
        } else {
            if (isAggregate(first(v))) pending.push_back(first(v));
            if (isAggregate(rest(v))) pending.push_back(rest(v));
        }
    }
    return false;
}

NodeRef readArray(NodeRef value) {
    return readAccepting(value, [](NodeRef v) { return isArray(v); });
}

template <bool refuseCircular> NodeRef primSetitem(NodeRef inputs) {
    std::optional<std::int32_t> index = readInteger(inputAt(inputs, 0));
    if (!index) return gUnbound;
    HeldNode array(readArray(inputAt(inputs, 1)));
    if (throwingNow()) return gUnbound;
    NodeRef target = array.get();
    HeldNode value(inputAt(inputs, 2));
    if (refuseCircular) {
        value.replace(
            readAccepting(value.get(), [target](NodeRef v) { return !contains(v, target); }));
        if (throwingNow()) return gUnbound;
    }
    std::int64_t offset = std::int64_t(*index) - arrayOrigin(target);
    if (offset < 0 || offset >= arraySize(target)) {
        NodeRef datum =
            nodeType(inputAt(inputs, 0)) == Integer ? inputAt(inputs, 0) : makeInteger(*index);
        return raiseError(ErrorKind::BadInput, datum);
    }
    NodeRef& slot = arrayElements(target)[offset];
    slot = assignRef(slot, value.get());
    return gUnbound;
}

NodeRef readNonEmptyList(NodeRef value) {
    return readAccepting(value, [](NodeRef v) { return isPairList(v); });
}

NodeRef primSetfirst(NodeRef inputs) {
    HeldNode list(readNonEmptyList(inputAt(inputs, 0)));
    if (throwingNow()) return gUnbound;
    setFirst(list.get(), inputAt(inputs, 1));
    return gUnbound;
}

NodeRef primSetbf(NodeRef inputs) {
    HeldNode list(readNonEmptyList(inputAt(inputs, 0)));
    if (throwingNow()) return gUnbound;
    setRest(list.get(), inputAt(inputs, 1));
    return gUnbound;
}

} // namespace

void registerMutatorPrimitives() {
    bindPrimitive("setitem", primSetitem<true>);
    bindPrimitive(".setitem", primSetitem<false>);
    bindPrimitive(".setfirst", primSetfirst);
    bindPrimitive(".setbf", primSetbf);
}

} // namespace kestrel
