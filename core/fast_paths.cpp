#include "core/fast_paths.h"

#include "core/compiled_run.h"
#include "core/debug_checks.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/strings.h"
#include "core/symbols.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>

namespace kestrel::eval {

namespace {
// Indices of the primitives whose name input may be interned from a joined text.
std::uint32_t indexThing = ~0u, indexMake = ~0u, indexWord = ~0u;
} // namespace

void initFastPaths() {
    auto table = primitiveTable();
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        const std::string_view name = table[i].name;
        if (name == "thing") indexThing = i;
        if (name == "make") indexMake = i;
        if (name == "word") indexWord = i;
    }
}

// Raises the stack overflow of too deep a simple expression; Unbound.
NodeRef refuseSimpleNesting() {
    if (!throwing()) raiseError(ErrorKind::StackOverflow, kNil);
    return gUnbound;
}

// Holds the value v that the simple input computed; Unbound when a throw began. An input
// that output nothing is reported against the call and the handler's value taken instead.
NodeRef holdInput(NodeRef v, NodeRef input, NodeRef word) {
    addRef(v);
    if (v == gUnbound && !throwing()) {
        set(r.missingOutputName, isPairList(input) ? first(input) : input);
        while (v == gUnbound && !throwing())
            v = assignRef(v, raiseError(ErrorKind::DidntOutput, word));
    }
    if (throwing()) {
        dropRef(v);
        return gUnbound;
    }
    return v;
}

namespace {

NodeRef callSimple(NodeRef word, NodeRef procedure, NodeRef inputs) {
    ++r.callCount;
    NodeRef savedName = r.currentName;
    r.currentName = word; // the register's reference moves to savedName for the call
    addRef(word);
    NodeRef result =
        gFlags.closing ? gUnbound : primitiveFunction(primitiveIndex(procedure))(inputs);
    addRef(result); // the inputs may be all that holds it
    dropRef(r.currentName);
    r.currentName = savedName;
    dropRef(inputs);
    unrefKeep(result);
    return result;
}

NodeRef applyPair(NodeRef word, NodeRef procedure, NodeRef a, NodeRef b);

// Appends the text of a plain word or an integer at `out`; false for anything else, or
// when it does not fit.
bool appendNameText(NodeRef v, char*& out, char* end) {
    if (nodeType(v) == CaseWord) v = first(v);
    const std::uint16_t type = nodeType(v);
    if (type == Integer) {
        auto [ptr, error] = std::to_chars(out, end, integerValue(v));
        if (error != std::errc()) return false;
        out = ptr;
        return true;
    }
    if (type != PlainString || stringLength(v) > std::size_t(end - out)) return false;
    std::memcpy(out, stringChars(v), stringLength(v));
    out += stringLength(v);
    return true;
}

// The name input of `thing` or `make`, held; Unbound when a throw began. Written as
// `word A B` of plain texts, it is interned from the joined text, which finds a known
// name without making the word first; the answer is the case word the primitive itself
// would intern.
NodeRef joinedNameInput(NodeRef input, NodeRef word) {
    const NodeRef args = rest(input);
    if (primitiveIndex(third(input)) != indexWord || !args || !rest(args) || rest(rest(args)))
        return simpleInput(input, word);
    const NodeRef wordName = first(input);
    NodeRef a = simpleInput(first(args), wordName);
    if (a == gUnbound) return gUnbound;
    NodeRef b = simpleInput(first(rest(args)), wordName);
    if (b == gUnbound) {
        dropRef(a);
        return gUnbound;
    }
    char text[256];
    char* out = text;
    if (gFlags.closing || !appendNameText(a, out, std::end(text)) ||
        !appendNameText(b, out, std::end(text)))
        return holdInput(applyPair(wordName, third(input), a, b), input, word);
    ++r.callCount;
    dropRef(a);
    dropRef(b);
    const NodeRef name = internText({text, std::size_t(out - text)});
    addRef(name);
    return name;
}

KESTREL_HOT NodeRef nameInput(NodeRef input, NodeRef word) {
    return isPairList(input) ? joinedNameInput(input, word) : simpleInput(input, word);
}

// A call of one input, which goes to the primitive's shortcut when it has one that can
// answer.
NodeRef evaluateSimpleSingle(NodeRef word, NodeRef procedure, NodeRef input) {
    NodeRef a =
        primitiveIndex(procedure) == indexThing ? nameInput(input, word) : simpleInput(input, word);
    if (a == gUnbound) return gUnbound;
    NodeRef result;
    if (!gFlags.closing && singleShortcutAnswer(primitiveIndex(procedure), a, result)) {
        ++r.callCount;
        addRef(result); // the input may be all that holds it
        dropRef(a);
        unrefKeep(result);
        return result;
    }
    NodeRef inputs = cons(a, kNil);
    addRef(inputs);
    dropRef(a);
    return callSimple(word, procedure, inputs);
}

// Calls the primitive of two held inputs, through its shortcuts when one can answer, and
// drops the inputs.
NodeRef applyPair(NodeRef word, NodeRef procedure, NodeRef a, NodeRef b) {
    NodeRef result;
    if (!gFlags.closing && pairShortcutAnswer(primitiveIndex(procedure), a, b, result)) {
        ++r.callCount;
        addRef(result); // the inputs may be all that holds it
        dropRef(a);
        dropRef(b);
        unrefKeep(result);
        return result;
    }
    NodeRef inputs = cons(a, cons(b, kNil));
    addRef(inputs);
    dropRef(a);
    dropRef(b);
    return callSimple(word, procedure, inputs);
}

// The variable input `:v` that is the last input of a call, when `name` is v's case word.
bool isLastInputOf(NodeRef input, NodeRef name) {
    return nodeType(input) == ColonWord && third(first(input)) == third(name);
}

// Offers `make "v PRIM … :v` to PRIM's update shortcut (see UpdateFn), with the call's
// other input computed first as the primitive would; held, or Unbound when a throw began
// or the call output nothing. When the shortcut declines, the call is computed as usual.
[[gnu::noinline]] NodeRef updatedValue(NodeRef call, NodeRef name, UpdateFn update, NodeRef word) {
    const NodeRef callWord = first(call), procedure = third(call), args = rest(call);
    const bool twoInputs = rest(args) != kNil;
    SimpleNesting nesting; // the call's inputs nest one deeper, as in simpleInput
    if (SimpleNesting::tooDeep()) return holdInput(refuseSimpleNesting(), call, word);
    NodeRef thing = gUnbound;
    if (twoInputs) {
        thing = simpleInput(first(args), callWord);
        if (thing == gUnbound) return gUnbound;
    }
    const NodeRef before =
        kDebugChecks ? valueBeforeUpdate(primitiveIndex(procedure), valueOf(name)) : gUnbound;
    NodeRef result;
    if (update(name, thing, result)) {
        checkUpdateAnswer(primitiveIndex(procedure), thing, before, result);
        ++r.callCount;
        addRef(result);
        if (twoInputs) dropRef(thing);
        return result;
    }
    if (before != gUnbound) dropRef(before);
    if (!twoInputs) return holdInput(evaluateSimple(call), call, word);
    NodeRef list = simpleInput(first(rest(args)), callWord);
    if (list == gUnbound) {
        dropRef(thing);
        return gUnbound;
    }
    return holdInput(applyPair(callWord, procedure, thing, list), call, word);
}

// True for a call of a primitive that has an update shortcut: decided inline, since every
// `make` of a computed value asks.
KESTREL_HOT bool callsUpdatingPrimitive(NodeRef input) {
    return isSimpleCall(input) && updateShortcut(primitiveIndex(third(input)));
}

// The value input of `make`, held, when it calls a primitive with an update shortcut;
// Unbound when a throw began. When its last input is the variable being made, the update
// shortcut may build the list in place (`make "v lput x :v`).
NodeRef makeValueInput(NodeRef input, NodeRef name, NodeRef word) {
    const NodeRef args = rest(input);
    if (nodeType(name) != CaseWord || gFlags.closing || !args || (rest(args) && rest(rest(args))) ||
        !isLastInputOf(rest(args) ? first(rest(args)) : first(args), name))
        return simpleInput(input, word);
    return updatedValue(input, name, updateShortcut(primitiveIndex(third(input))), word);
}

// A call of two inputs, which goes to the primitive's shortcuts when one can answer.
NodeRef evaluateSimplePair(NodeRef word, NodeRef procedure, NodeRef args) {
    const bool isMake = primitiveIndex(procedure) == indexMake;
    NodeRef a = isMake ? nameInput(first(args), word) : simpleInput(first(args), word);
    if (a == gUnbound) return gUnbound;
    const NodeRef value = first(rest(args));
    NodeRef b = isMake && callsUpdatingPrimitive(value) ? makeValueInput(value, a, word)
                                                        : simpleInput(value, word);
    if (b == gUnbound) {
        dropRef(a);
        return gUnbound;
    }
    return applyPair(word, procedure, a, b);
}

// ---- integer arithmetic without nodes ------------------------------------------------

// An input of an integer shortcut: a machine integer, which needs neither a node nor a
// reference, or else a held value. Nested arithmetic on integers makes no node until the
// outermost call's answer.
struct Operand {
    bool isInteger = false;
    std::int32_t integer = 0;
    NodeRef value = kNil; // held when not an integer; Unbound when a throw began

    NodeRef held() {
        if (isInteger) {
            value = makeInteger(integer);
            addRef(value);
            isInteger = false;
        }
        return value;
    }
};

KESTREL_HOT bool isIntegerPairCall(NodeRef e) {
    if (!isSimpleCall(e)) return false;
    NodeRef args = rest(e);
    return args && rest(args) && !rest(rest(args)) &&
           integerPairFunction(primitiveIndex(third(e))) != nullptr;
}

void generalIntegerPairCall(NodeRef call, Operand& out);

// Computes one input of an integer shortcut; false when a throw began.
KESTREL_HOT bool computeOperand(NodeRef e, NodeRef word, Operand& out) {
    NodeRef leaf = leafValue(e);
    if (leaf != gUnbound) {
        if (node(leaf).type == Integer) {
            out.isInteger = true;
            out.integer = integerValue(leaf);
            return true;
        }
        addRef(leaf);
        out.value = leaf;
        return true;
    }
    SimpleNesting nesting;
    if (SimpleNesting::tooDeep()) {
        out.value = holdInput(refuseSimpleNesting(), e, word);
    } else if (isIntegerPairCall(e)) {
        generalIntegerPairCall(e, out);
        if (out.isInteger) return true;
        out.value = holdInput(out.value, e, word); // out.value was floating
    } else {
        out.value = holdInput(evaluateSimple(e), e, word);
    }
    if (out.value == gUnbound) return false;
    if (nodeType(out.value) == Integer) { // a number another call output: only its value counts
        out.integer = integerValue(out.value);
        out.isInteger = true;
        dropRef(out.value);
    }
    return true;
}

// A simple call of a primitive with an integer shortcut and two inputs, computed input by
// input. Its answer, when the shortcut gives an integer, is left as one; otherwise it is
// a floating value, or Unbound when a throw began or the call output nothing.
void generalIntegerPairCall(NodeRef call, Operand& out) {
    NodeRef word = first(call), procedure = third(call), args = rest(call);
    Operand a, b;
    out.isInteger = false;
    out.value = gUnbound;
    if (!computeOperand(first(args), word, a)) return;
    if (!computeOperand(first(rest(args)), word, b)) {
        if (!a.isInteger) dropRef(a.value);
        return;
    }
    if (a.isInteger && b.isInteger && !gFlags.closing) {
        const std::uint32_t index = primitiveIndex(procedure);
        std::int32_t value = 0;
        const IntegerAnswer answer = integerPairFunction(index)(a.integer, b.integer, value);
        checkIntegerAnswer(index, a.integer, b.integer, answer, value);
        if (answer == IntegerAnswer::Integer) {
            ++r.callCount;
            out.isInteger = true;
            out.integer = value;
            return;
        }
        if (answer != IntegerAnswer::Declined) {
            ++r.callCount;
            out.value = truthWord(answer == IntegerAnswer::True);
            return;
        }
    }
    NodeRef x = a.held();
    out.value = applyPair(word, procedure, x, b.held());
}

// ---- integer arithmetic without effects ----------------------------------------------

// Integers, variables holding integers, and integer shortcuts applied to them can have no
// effect but their answer: such an expression is computed here in one pass without nodes
// or references. When any part is something else or a shortcut declines, nothing has
// happened and the general path computes the expression instead.
bool pureIntegerOperand(NodeRef e, std::int32_t& out, std::uint32_t& calls);

IntegerAnswer pureIntegerCall(NodeRef call, std::int32_t& out, std::uint32_t& calls) {
    NodeRef args = rest(call);
    std::int32_t a = 0, b = 0;
    if (!pureIntegerOperand(first(args), a, calls) ||
        !pureIntegerOperand(first(rest(args)), b, calls))
        return IntegerAnswer::Declined;
    const std::uint32_t index = primitiveIndex(third(call));
    const IntegerAnswer answer = integerPairFunction(index)(a, b, out);
    checkIntegerAnswer(index, a, b, answer, out);
    if (answer != IntegerAnswer::Declined) ++calls;
    return answer;
}

bool pureIntegerOperand(NodeRef e, std::int32_t& out, std::uint32_t& calls) {
    if (!e) return false;
    const Node& n = node(e);
    if (n.type == Integer) {
        out = std::int32_t(n.first);
        return true;
    }
    if (n.type == ColonWord) {
        NodeRef v = valueOf(n.first);
        if (nodeType(v) != Integer) return false;
        out = integerValue(v);
        return true;
    }
    if (isSimpleCall(e) && !rest(e)) { // a call without inputs, such as repcount
        const std::uint32_t index = primitiveIndex(third(e));
        NullaryFn shortcut = nullaryShortcut(index);
        NodeRef result;
        if (!shortcut || !shortcut(result)) return false;
        checkShortcutAnswer(index, nullptr, 0, result);
        const bool integer = nodeType(result) == Integer;
        if (integer) out = integerValue(result);
        freeIfUnreferenced(result);
        calls += integer;
        return integer;
    }
    if (!isIntegerPairCall(e)) return false;
    SimpleNesting nesting;
    if (SimpleNesting::tooDeep()) return false; // the general path refuses it
    return pureIntegerCall(e, out, calls) == IntegerAnswer::Integer;
}

// A simple call of a primitive with an integer shortcut and two inputs (see
// generalIntegerPairCall), taken in one pass when it can have no effect.
KESTREL_HOT void integerPairCall(NodeRef call, Operand& out) {
    if (!gFlags.closing) {
        std::uint32_t calls = 0;
        std::int32_t value = 0;
        const IntegerAnswer answer = pureIntegerCall(call, value, calls);
        if (answer != IntegerAnswer::Declined) {
            r.callCount += calls;
            out.isInteger = answer == IntegerAnswer::Integer;
            out.integer = value;
            out.value = out.isInteger ? kNil : truthWord(answer == IntegerAnswer::True);
            return;
        }
    }
    generalIntegerPairCall(call, out);
}

} // namespace

// Computes a simple expression (see isSimpleExpression) without the control stack: the
// inputs of a marked call are all simple, so none of them can transfer control, and the
// host stack grows with the expression's nesting (bounded by SimpleNesting).
NodeRef evaluateSimple(NodeRef e) {
    std::uint16_t type = nodeType(e);
    if (type == QuotedWord) return first(e);
    if (type == ColonWord) {
        NodeRef name = first(e);
        NodeRef v = valueOf(name);
        if (v != gUnbound) return v;
        addRef(v);
        while (v == gUnbound && !throwing())
            v = assignRef(v, raiseError(ErrorKind::NoValue, name));
        unrefKeep(v);
        return v;
    }
    if (type == Array) return copyArray(e);
    if (!isPairList(e)) return e;
    NodeRef word = first(e);
    NodeRef procedure = third(e); // the primitive the tree was built for
    NodeRef args = rest(e);
    if (!args) {
        NodeRef result;
        if (NullaryFn shortcut = nullaryShortcut(primitiveIndex(procedure));
            shortcut && !gFlags.closing && shortcut(result)) {
            checkShortcutAnswer(primitiveIndex(procedure), nullptr, 0, result);
            ++r.callCount;
            return result;
        }
        return callSimple(word, procedure, kNil);
    }
    if (rest(args) && !rest(rest(args))) {
        if (integerPairFunction(primitiveIndex(procedure))) {
            Operand answer;
            integerPairCall(e, answer);
            return answer.isInteger ? makeInteger(answer.integer) : answer.value;
        }
        return evaluateSimplePair(word, procedure, args);
    }
    if (!rest(args)) return evaluateSimpleSingle(word, procedure, first(args));
    ListBuilder inputs;
    for (NodeRef p = args; p; p = rest(p)) {
        NodeRef v = simpleInput(first(p), word);
        if (v == gUnbound) return gUnbound;
        inputs.append(v);
        dropRef(v);
    }
    NodeRef list = inputs.take();
    addRef(list); // callSimple drops the inputs it is given
    return callSimple(word, procedure, list);
}

namespace {

// True when every instruction of the sequence is a simple call, which can neither
// transfer control nor leave a frame behind.
bool sequenceIsSimple(NodeRef expressions) {
    for (NodeRef p = expressions; p; p = rest(p)) {
        if (nodeType(p) != Pair) return false;
        NodeRef e = first(p);
        if (!isSimpleCall(e)) return false;
    }
    return expressions != kNil;
}

} // namespace

// Runs the remaining passes of a loop whose body holds only simple calls, without a frame
// per pass: each pass does what the sequence runner would, a value left by an instruction
// is an error, and the loop ends early on a throw, a halt or a pause that stops it. False
// when the body is not of that kind (nothing has run then); after a pass that changed the
// body, the remaining passes go back to the general path.
bool runSimplePasses() {
    NodeRef tree = buildTree(r.loopList);
    if (nodeType(tree) != ProcTree || !sequenceIsSimple(rest(third(tree)))) return false;
    addRef(tree);
    const ValueStatus savedStatus = r.valueStatus;
    r.valueStatus = ValueStatus::LoopBody;
    set(r.missingOutputCallee, r.currentName);
    bool finished = true;
    const compiled::PassCodeInUse inUse;
    const compiled::Code* code = compiled::passCodeOf(tree);
    while (r.loopCount != 0) {
        ++r.repeatCount;
        if (code) {
            compiled::runPass(*code);
        } else {
            for (NodeRef p = rest(third(tree)); p; p = rest(p)) {
                runSimpleInstruction(first(p), false);
                if (r.stopState != StopState::Running) break;
            }
        }
        if (r.loopCount > 0) --r.loopCount;
        if (checkStop(true) || r.stopState != StopState::Running) break;
        if (r.loopCount != 0 && buildTree(r.loopList) != tree) {
            finished = false;
            break;
        }
    }
    r.valueStatus = savedStatus;
    set(r.value, gUnbound);
    dropRef(tree);
    return finished;
}

namespace {

// The truth of a condition's value: the words true and false in any case or alias; other
// values are refused (error kind 7) and the handler's replacement tried. Nothing when a
// throw began.
std::optional<bool> conditionTruth(NodeRef v) {
    if (v == truthWord(true)) return true; // what the comparisons output
    if (v == truthWord(false)) return false;
    addRef(v);
    while (!throwing() && !gWords.trueWord.matches(v) && !gWords.falseWord.matches(v))
        v = assignRef(v, raiseError(ErrorKind::BadInputRecoverable, v));
    std::optional<bool> truth;
    if (!throwing()) truth = gWords.trueWord.matches(v);
    dropRef(v);
    return truth;
}

} // namespace

// The truth of a literal `if` or `ifelse`'s condition, computed as the macro would;
// nothing when a throw began.
std::optional<bool> literalConditionTruth(NodeRef call) {
    ++r.callCount;
    NodeRef word = first(call);
    NodeRef savedName = r.currentName;
    r.currentName = word; // for the messages of the condition's checks
    addRef(word);
    NodeRef condition = first(rest(call));
    std::optional<bool> truth;
    Operand comparison;
    if (isIntegerPairCall(condition)) integerPairCall(condition, comparison);
    if (!comparison.isInteger && comparison.value == truthWord(true)) {
        truth = true; // a comparison of two integers: nothing to hold or check
    } else if (!comparison.isInteger && comparison.value == truthWord(false)) {
        truth = false;
    } else {
        NodeRef v = gUnbound;
        if (!isIntegerPairCall(condition))
            v = simpleInput(condition, word);
        else if (!throwing())
            v = holdInput(comparison.isInteger ? makeInteger(comparison.integer) : comparison.value,
                          condition, word);
        if (!throwing()) truth = conditionTruth(v);
        dropRef(v);
    }
    dropRef(r.currentName);
    r.currentName = savedName;
    return truth;
}

// Runs `if cond [list]` or `ifelse cond [list] [list]` whose tree building found a simple
// condition and literal lists: splices the chosen list's expressions in front of the rest
// of the sequence, which is what the macro's result would do.
NodeRef runLiteralConditional(NodeRef call) {
    const std::optional<bool> truth = literalConditionTruth(call);
    if (!truth) return kNil;
    NodeRef lists = rest(rest(call));
    NodeRef chosen = *truth ? first(lists) : (rest(lists) ? first(rest(lists)) : kNil);
    if (!chosen) return kNil; // `if` with a false condition
    NodeRef tree = buildTree(first(chosen));
    if (nodeType(tree) != ProcTree || throwing()) return kNil;
    const NodeRef expressions = rest(third(tree));
    // One instruction: it is the next, and no cells are spliced in front of the rest.
    if (expressions && !rest(expressions) && r.stopState == StopState::Running &&
        r.value == gUnbound) {
        if (r.remaining == gUnbound) set(r.remaining, kNil);
        return first(expressions);
    }
    // Nothing follows the call: the chosen list's expressions become the rest of the
    // sequence as they stand, since the sequence runner only reads them.
    if (!r.remaining || r.remaining == gUnbound)
        set(r.remaining, expressions);
    else
        set(r.remaining, concatenate(expressions, r.remaining));
    return kNil;
}

} // namespace kestrel::eval
