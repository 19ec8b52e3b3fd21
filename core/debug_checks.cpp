#include "core/debug_checks.h"

#ifdef KESTREL_DEBUG_CHECKS

#include "core/printer.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrel {

namespace {

[[noreturn]] void failCheck(const std::string& what) {
    std::fprintf(stderr, "internal check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Two answers are the same value when they are one node, or numbers of one kind and value,
// or words of one kind and text, or lists of such elements.
bool sameAnswer(NodeRef a, NodeRef b, int depth = 0) {
    if (a == b) return true;
    if (depth > 64) return false;
    const std::uint16_t ta = nodeType(a), tb = nodeType(b);
    if (ta != tb) return false;
    if (ta == Integer) return integerValue(a) == integerValue(b);
    if (ta == Float)
        return floatValue(a) == floatValue(b) ||
               (floatValue(a) != floatValue(a) && floatValue(b) != floatValue(b));
    if (ta & FlagString) return stringView(a) == stringView(b);
    if (!isPairList(a) || !isPairList(b)) return false;
    // Lists built by the two paths usually share their tail: the walk ends where they meet.
    for (; a != b; a = rest(a), b = rest(b)) {
        if (!isPairList(a) || !isPairList(b)) return sameAnswer(a, b, depth + 1);
        if (!sameAnswer(first(a), first(b), depth + 1)) return false;
    }
    return true;
}

std::string shown(NodeRef v) {
    if (v == gUnbound) return "Unbound";
    std::string text = formatText("%s", {v});
    if (text.size() > 200) text = text.substr(0, 200) + "...";
    return text;
}

// A second copy of a long text could itself run past a memory limit that the first did
// not reach; such answers are not computed twice, nor any text when text memory is
// nearly used up (the repeat makes its pieces again beside the first answer).
bool tooLargeToRepeat(NodeRef answer) {
    constexpr std::uint32_t kLongestRepeated = 4096;
    if (!(nodeType(answer) & FlagString)) return false;
    const std::uint32_t length = stringLength(answer);
    return length > kLongestRepeated || !textFits(2 * std::size_t(length) + 256);
}

// Under a cap on node memory, the full primitive's input list and its answer could run
// out of nodes where the shortcut, which needs fewer, did not.
bool nodesNearlyUsedUp() {
    const std::size_t cap = std::size_t(segmentLimit()) * kNodesPerSegment;
    return cap && nodeCounters().inUse + kNodesPerSegment > cap;
}

// A pending Halt or Pause would be taken by the full primitive's own stop checks.
bool fullPrimitiveMayRun() {
    return !nodesNearlyUsedUp() && !gFlags.haltRequested && !gFlags.pauseRequested &&
           !gFlags.closing && stopState() == StopState::Running;
}

// The full primitive's answer for the inputs, held.
NodeRef fullAnswer(std::uint32_t index, const NodeRef* inputs, int count) {
    ListBuilder list;
    for (int i = 0; i < count; ++i)
        list.append(inputs[i]);
    const NodeRef held = list.take();
    addRef(held);
    const NodeRef full = primitiveFunction(index)(held);
    addRef(full);
    dropRef(held);
    return full;
}

void compareAnswers(std::uint32_t index, NodeRef answer, NodeRef full) {
    if (!sameAnswer(answer, full))
        failCheck(std::string("the shortcut of ") + primitiveTable()[index].name + " answered " +
                  shown(answer) + " where the primitive answers " + shown(full));
}

// Runs the full primitive on the inputs and compares its answer with the shortcut's.
void compareWithPrimitive(std::uint32_t index, const NodeRef* inputs, int count, NodeRef answer) {
    if (!fullPrimitiveMayRun() || tooLargeToRepeat(answer)) return;
    addRef(answer);
    const NodeRef full = fullAnswer(index, inputs, count);
    compareAnswers(index, answer, full);
    dropRef(full);
    unrefKeep(answer);
}

} // namespace

void checkNodeMemory() {
    if (const char* fault = nodeMemoryFault()) failCheck(std::string("node memory: ") + fault);
}

void checkShortcutAnswer(std::uint32_t index, const NodeRef* inputs, int count, NodeRef answer) {
    if (shortcutHasEffects(index)) return;
    compareWithPrimitive(index, inputs, count, answer);
}

void checkIntegerAnswer(std::uint32_t index, std::int32_t a, std::int32_t b, IntegerAnswer answer,
                        std::int32_t value) {
    NodeRef given;
    switch (answer) {
    case IntegerAnswer::Integer: given = makeInteger(value); break;
    case IntegerAnswer::True: given = truthWord(true); break;
    case IntegerAnswer::False: given = truthWord(false); break;
    case IntegerAnswer::Declined: return;
    }
    const NodeRef inputs[] = {makeInteger(a), makeInteger(b)};
    addRef(inputs[0]);
    addRef(inputs[1]);
    compareWithPrimitive(index, inputs, 2, given);
    dropRef(inputs[0]);
    dropRef(inputs[1]);
    freeIfUnreferenced(given);
}

NodeRef valueBeforeUpdate(std::uint32_t index, NodeRef value) {
    if (value == gUnbound) return gUnbound;
    if (!isPairList(value) || !updateChangesInPlace(index)) {
        addRef(value);
        return value;
    }
    if (segmentLimit()) return gUnbound;
    ListBuilder copy;
    for (NodeRef p = value; isPairList(p);)
        p = copy.appendElements(p, kNil, ~0u);
    const NodeRef before = copy.take();
    addRef(before);
    return before;
}

void checkUpdateAnswer(std::uint32_t index, NodeRef input, NodeRef before, NodeRef answer) {
    if (before == gUnbound) return;
    const NodeRef twoInputs[] = {input, before};
    if (input == gUnbound)
        compareWithPrimitive(index, &before, 1, answer);
    else
        compareWithPrimitive(index, twoInputs, 2, answer);
    dropRef(before);
}

} // namespace kestrel

#endif
