// The evaluator's fast paths: simple expressions (calls of ordinary primitives whose
// inputs are all simple, see isSimpleExpression) computed on the host stack without the
// control stack; primitive shortcuts taken without an input list; loop bodies of simple
// calls run without a frame per pass; and literal `if`/`ifelse` spliced into the
// sequence.
//
// Their rule: every answer, and every error with its replacement value, is the one the
// full primitive or the general path would give; a fast path that cannot tell declines
// before it has done anything. The debug build runs each shortcut beside its full
// primitive and compares (core/debug_checks.h).
#pragma once

#include "core/debug_checks.h"
#include "core/errors.h"
#include "core/evaluator_registers.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/symbols.h"

#include <optional>

namespace kestrel::eval {

// Looks up the primitives that the fast paths treat themselves.
void initFastPaths();

// Computes a simple expression without the control stack. Returns the value floating or
// held elsewhere; Unbound when a throw began or the call output nothing.
NodeRef evaluateSimple(NodeRef e);
// Runs the remaining passes of the innermost loop when its body holds only simple calls;
// false when it does not (nothing has run then).
bool runSimplePasses();
// Runs a literal `if` or `ifelse`: the chosen list's instructions take the call's place in
// the sequence. A list of one instruction, the common case, is answered, to be run next
// with the rest of the sequence as it stands; a longer one is spliced in front of the rest
// (the answer is then null, as when nothing is to run).
NodeRef runLiteralConditional(NodeRef call);
// The truth of a literal conditional's condition, with its checks and their messages;
// nothing when a throw began.
std::optional<bool> literalConditionTruth(NodeRef call);
// Holds the value v that the simple input computed; Unbound when a throw began. An input
// that output nothing is reported against the call and the handler's value taken instead.
NodeRef holdInput(NodeRef v, NodeRef input, NodeRef word);

// Raises the stack overflow of too deep a simple expression; Unbound.
NodeRef refuseSimpleNesting();

// ---- the inline part, run by the dispatcher on every call -----------------------------

// Simple calls nest on the host stack, and a line can nest them without bound (a chain of
// 200,000 infix operators is as deep); past this depth the expression is refused as a
// stack overflow instead of exhausting the host stack.
constexpr int kMaxSimpleNesting = 10000;
inline int simpleNesting = 0;

// Held around each step into a nested simple call; the outermost call costs nothing.
struct SimpleNesting {
    SimpleNesting() { ++simpleNesting; }
    ~SimpleNesting() { --simpleNesting; }
    SimpleNesting(const SimpleNesting&) = delete;
    SimpleNesting& operator=(const SimpleNesting&) = delete;
    static bool tooDeep() { return simpleNesting > kMaxSimpleNesting; }
};

// The value of an input that needs no call and cannot fail: a number, a quoted word or
// list, a variable that has a value. Unbound for any other input.
KESTREL_HOT NodeRef leafValue(NodeRef e) {
    if (!e) return gUnbound;
    const std::uint16_t type = node(e).type;
    if (type & FlagNumber) return e;
    if (type == ColonWord) return valueOf(first(e));
    if (type == QuotedWord) return first(e);
    return gUnbound;
}

// One input of a simple call, held; Unbound when a throw began.
KESTREL_HOT NodeRef simpleInput(NodeRef input, NodeRef word) {
    if (NodeRef leaf = leafValue(input); leaf != gUnbound) {
        addRef(leaf);
        return leaf;
    }
    SimpleNesting nesting;
    if (SimpleNesting::tooDeep()) return holdInput(refuseSimpleNesting(), input, word);
    return holdInput(evaluateSimple(input), input, word);
}

// The node of an integer shortcut's answer, floating; Unbound when it declined.
KESTREL_HOT NodeRef integerAnswerNode(IntegerAnswer answer, std::int32_t value) {
    switch (answer) {
    case IntegerAnswer::Integer: return makeInteger(value);
    case IntegerAnswer::True: return truthWord(true);
    case IntegerAnswer::False: return truthWord(false);
    case IntegerAnswer::Declined: break;
    }
    return gUnbound;
}

// The answer of the primitive's shortcuts for inputs a and b, when one of them can answer.
KESTREL_HOT bool pairShortcutAnswer(std::uint32_t index, NodeRef a, NodeRef b, NodeRef& result) {
    if (nodeType(a) == Integer && nodeType(b) == Integer) {
        if (IntegerPairFn shortcut = integerPairFunction(index)) {
            std::int32_t value = 0;
            const IntegerAnswer answer = shortcut(integerValue(a), integerValue(b), value);
            checkIntegerAnswer(index, integerValue(a), integerValue(b), answer, value);
            result = integerAnswerNode(answer, value);
            if (result != gUnbound) return true;
        }
    }
    PairFn shortcut = pairShortcut(index);
    if (!shortcut || !shortcut(a, b, result)) return false;
    if constexpr (kDebugChecks) {
        const NodeRef inputs[] = {a, b};
        checkShortcutAnswer(index, inputs, 2, result);
    }
    return true;
}

KESTREL_HOT bool singleShortcutAnswer(std::uint32_t index, NodeRef a, NodeRef& result) {
    SingleFn shortcut = singleShortcut(index);
    if (!shortcut || !shortcut(a, result)) return false;
    checkShortcutAnswer(index, &a, 1, result);
    return true;
}

// The same for an input list already collected, of one or two inputs.
KESTREL_HOT bool shortcutAnswer(NodeRef procedure, NodeRef inputs, NodeRef& result) {
    if (!inputs) return false;
    const std::uint32_t index = primitiveIndex(procedure);
    if (!rest(inputs)) return singleShortcutAnswer(index, first(inputs), result);
    if (rest(rest(inputs))) return false;
    return pairShortcutAnswer(index, first(inputs), first(rest(inputs)), result);
}

// True when every input expression is simple and present, so that collecting them can
// neither transfer control nor change a register.
KESTREL_HOT bool inputsAreSimple(NodeRef expressions) {
    for (NodeRef p = expressions; p; p = rest(p)) {
        NodeRef e = first(p);
        if (e == gMissingInputs || !isSimpleExpression(e)) return false;
    }
    return true;
}

// The values of simple input expressions, in order, as the call's input list (floating);
// when a throw begins, the inputs computed before it.
KESTREL_HOT NodeRef collectSimpleInputs(NodeRef expressions, NodeRef word) {
    ListBuilder inputs;
    for (NodeRef p = expressions; p; p = rest(p)) {
        NodeRef v = simpleInput(first(p), word);
        if (v == gUnbound) break;
        inputs.append(v);
        dropRef(v);
    }
    return inputs.take();
}

// Runs a simple call as an instruction, without a frame: its value is kept in `value`
// when the sequence wants one and is an error otherwise.
KESTREL_HOT void runSimpleInstruction(NodeRef e, bool valueWanted) {
    const int savedTail = r.tailFlag;
    r.tailFlag = 0;
    NodeRef v = evaluateSimple(e);
    addRef(v);
    r.tailFlag = savedTail;
    if (v != gUnbound && !throwing()) {
        if (valueWanted)
            set(r.value, v);
        else
            raiseError(ErrorKind::DontSayWhatToDo, v);
    }
    dropRef(v);
}

} // namespace kestrel::eval
