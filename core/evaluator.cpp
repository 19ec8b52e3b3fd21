#include "core/evaluator.h"
#include "core/procedure_record.h"

#include "core/debug_checks.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace kestrel {

RuntimeFlags gFlags;
VoidHook gClearCallQueueHook = nullptr;

namespace {

// ---- registers ----------------------------------------------------------------------

struct Registers {
    NodeRef value = kNil;
    NodeRef expression = kNil;
    NodeRef remaining = kNil;
    NodeRef inputs = kNil;
    NodeRef procedure = kNil;
    NodeRef instructionList = kNil;
    NodeRef currentName = kNil;
    NodeRef currentProcedure = kNil;
    NodeRef previousProcedure = kNil;
    NodeRef currentLine = kNil;
    NodeRef previousLine = kNil;
    NodeRef outputValue = kNil;
    NodeRef throwTag = kNil;
    NodeRef missingOutputName = kNil;
    NodeRef missingOutputCallee = kNil;
    // Who wanted a value from whom, for error kind 5: the caller's name, procedure and line.
    // Kept as three registers so that collecting an input allocates nothing.
    NodeRef contextName = kNil;
    NodeRef contextProcedure = kNil;
    NodeRef contextLine = kNil;
    NodeRef slotValues = kNil;
    // The position of the binding stack when the current procedure or template started.
    BindingMark frameMark = 0;
    // Formal binding in progress: the formals and inputs still to bind, and the mark.
    NodeRef bindFormals = kNil;
    NodeRef bindInputs = kNil;
    BindingMark bindMark = 0;
    // The innermost loop.
    NodeRef loopList = kNil;
    std::int32_t loopCount = 0;

    StopState stopState = StopState::Running;
    ValueStatus valueStatus = ValueStatus::Instructions;
    int tailFlag = 0;
    std::int32_t repeatCount = -1;
    int testValue = -1;
    bool testSetHere = false;
    int errorCatchDepth = 0;
    int traceDepth = 0;
    std::uint32_t callCount = 0;
    bool traceAll = false;
    bool stepAll = false;
    bool callTraced = false; // the user procedure being applied is traced
};

Registers r;

// The dispatcher is one large function, past the compiler's own inlining budget; the
// few helpers it runs on every step are inlined into it by force.
#define KESTREL_HOT [[gnu::always_inline]] inline

KESTREL_HOT void set(NodeRef& reg, NodeRef v) {
    if (reg == v) return; // often so: Unbound over Unbound, a register set to itself
    addRef(v);
    const NodeRef old = reg;
    reg = v;
    dropRef(old);
}

// Indices of the primitives the sequence runner treats itself.
std::uint32_t indexOutput = 0, indexOp = 0, indexMaybeOutput = 0, indexStop = 0;
// Indices of the primitives whose name input may be interned from a joined text.
std::uint32_t indexThing = ~0u, indexMake = ~0u, indexWord = ~0u;

// ---- the control stack --------------------------------------------------------------

// Saved registers and resume points of every run, innermost run on top. An entry holds
// two counted node references, or a raw integer (second slot kRawEntry). The stack
// counts against the node budget, so a recursion that never ends runs out of memory as
// it would with node cells, and is reported the same way.
struct StackEntry {
    NodeRef a;
    NodeRef b;
};
constexpr NodeRef kRawEntry = 0xffffffffu;

std::size_t controlStackLimit() {
    std::uint32_t segments = segmentLimit();
    return segments ? std::size_t(segments) * kNodesPerSegment : std::size_t(32) << 20;
}

// The entries of all runs in one growable array; pushing is a store and a compare.
class ControlEntries {
  public:
    ~ControlEntries() { std::free(data_); }
    std::size_t size() const { return size_; }
    StackEntry& back() { return data_[size_ - 1]; }
    void popBack() { --size_; }
    // True when this entry is the first past the budget; it is pushed all the same, and
    // the caller reports the error, whose throw then unwinds the stack.
    KESTREL_HOT bool pushBack(StackEntry e) {
        if (size_ == capacity_) grow();
        if (stackMovesOnPush(size_, pushesSinceMove_)) move();
        data_[size_++] = e;
        return size_ == limit_ + 1;
    }

  private:
    // Copies the entries to new storage and frees the old (the debug build's check that
    // nothing keeps a pointer into the stack across a push).
    void move() {
        auto* data = static_cast<StackEntry*>(std::malloc(capacity_ * sizeof(StackEntry)));
        if (!data) return;
        std::memcpy(data, data_, size_ * sizeof(StackEntry));
        std::memset(data_, 0xdd, size_ * sizeof(StackEntry));
        std::free(data_);
        data_ = data;
    }
    void grow() {
        if (!data_) limit_ = controlStackLimit();
        std::size_t capacity = capacity_ ? capacity_ * 2 : 4096;
        auto* data = static_cast<StackEntry*>(std::realloc(data_, capacity * sizeof(StackEntry)));
        if (!data) {
            raiseError(ErrorKind::OutOfMemoryFatal, kNil);
            return;
        }
        data_ = data;
        capacity_ = capacity;
    }
    StackEntry* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, limit_ = 0, pushesSinceMove_ = 0;
};
ControlEntries controlEntries;

class ControlStack {
  public:
    ControlStack() : base_(controlEntries.size()) {}
    ~ControlStack() {
        while (controlEntries.size() > base_) {
            StackEntry e = controlEntries.back();
            controlEntries.popBack();
            if (e.b != kRawEntry) {
                dropRef(e.a);
                dropRef(e.b);
            }
        }
    }
    KESTREL_HOT void save(NodeRef a, NodeRef b) {
        addRef(a);
        addRef(b);
        push({a, b});
    }
    // The entry's references pass to the registers.
    KESTREL_HOT void restore(NodeRef& a, NodeRef& b) {
        StackEntry e = controlEntries.back();
        controlEntries.popBack();
        NodeRef oldA = a, oldB = b;
        a = e.a;
        b = e.b;
        dropRef(oldA);
        dropRef(oldB);
    }
    // The same for one register.
    KESTREL_HOT void save(NodeRef a) { save(a, kNil); }
    KESTREL_HOT void restore(NodeRef& a) {
        NodeRef none = kNil;
        restore(a, none);
    }
    KESTREL_HOT void pushInt(std::int32_t v) { push({std::uint32_t(v), kRawEntry}); }
    KESTREL_HOT std::int32_t popInt() {
        std::int32_t v = std::int32_t(controlEntries.back().a);
        controlEntries.popBack();
        return v;
    }

  private:
    KESTREL_HOT void push(StackEntry e) {
        if (controlEntries.pushBack(e)) raiseError(ErrorKind::OutOfMemory, kNil);
    }
    std::size_t base_;
};

// ---- the binding stack --------------------------------------------------------------

// The variables that procedures, templates and `local` have bound, each with the value it
// had before, innermost on top; a mark is a position in it. Names are symbols, which live
// as long as the workspace, so only the saved values are counted references. Like the
// control stack it counts against the node budget.
struct Binding {
    NodeRef name;
    NodeRef saved;
};

class BindingStack {
  public:
    ~BindingStack() { std::free(data_); }
    BindingMark top() const { return BindingMark(size_); }
    // True when the name is bound above the mark.
    bool boundAbove(NodeRef name, BindingMark mark) const {
        for (std::size_t i = size_; i > mark; --i) {
            NodeRef saved = data_[i - 1].name;
            if (saved == name || symbolOf(saved) == symbolOf(name)) return true;
        }
        return false;
    }
    // False when this binding is the first past the budget; it is kept all the same.
    bool push(NodeRef name, NodeRef saved) {
        if (size_ == capacity_ && !grow()) return false;
        if (stackMovesOnPush(size_, pushesSinceMove_)) move();
        addRef(saved);
        data_[size_++] = {name, saved};
        return size_ <= limit_;
    }
    // Puts back the saved values above the mark.
    void unwind(BindingMark mark) {
        while (size_ > mark) {
            const Binding b = data_[--size_];
            setValue(b.name, b.saved);
            dropRef(b.saved);
        }
    }

  private:
    // As ControlEntries::move.
    void move() {
        auto* data = static_cast<Binding*>(std::malloc(capacity_ * sizeof(Binding)));
        if (!data) return;
        std::memcpy(data, data_, size_ * sizeof(Binding));
        std::memset(data_, 0xdd, size_ * sizeof(Binding));
        std::free(data_);
        data_ = data;
    }
    bool grow() {
        if (!data_) limit_ = controlStackLimit();
        std::size_t capacity = capacity_ ? capacity_ * 2 : 1024;
        auto* data = static_cast<Binding*>(std::realloc(data_, capacity * sizeof(Binding)));
        if (!data) return false;
        data_ = data;
        capacity_ = capacity;
        return true;
    }
    Binding* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, limit_ = 0, pushesSinceMove_ = 0;
};
BindingStack bindings;

// ---- helpers ------------------------------------------------------------------------

void setContext(NodeRef name) {
    set(r.contextName, name);
    set(r.contextProcedure, r.currentProcedure);
    set(r.contextLine, r.currentLine);
}

bool throwing() {
    return r.stopState == StopState::Throwing;
}

// Tree building leaves the primitive in the third slot of a call of `output`, `stop` or
// `.maybeoutput`, so the sequence runner need not look the word up.
std::uint32_t tailPrimitiveOf(NodeRef expression) {
    if (!isPairList(expression)) return UINT32_MAX;
    NodeRef p = third(expression);
    return nodeType(p) == PrimTail ? primitiveIndex(p) : UINT32_MAX;
}

bool isOutputIndex(std::uint32_t i) {
    return i == indexOutput || i == indexOp;
}

NodeRef copyArray(NodeRef a) {
    NodeRef copy = makeArray(arraySize(a));
    if (copy == gUnbound) return copy;
    node(copy).rest = node(a).rest;
    NodeRef* from = arrayElements(a);
    NodeRef* to = arrayElements(copy);
    for (std::int32_t i = 0; i < arraySize(a); ++i) {
        to[i] = from[i];
        addRef(from[i]);
    }
    return copy;
}

void writeTraceIndent(int depth) {
    if (depth > 0) currentWriter().write(std::string(std::size_t(depth), ' '));
}

bool symbolIsTraced(NodeRef name) {
    return r.traceAll ||
           (gFlagCounts.traced && nodeType(name) == CaseWord && hasFlag(name, ProcedureTraced));
}

bool procedureIsStepped() {
    if (r.stepAll) return true;
    return r.currentProcedure && nodeType(r.currentProcedure) == CaseWord && gFlagCounts.stepped &&
           hasFlag(r.currentProcedure, ProcedureStepped);
}

void stepLine(NodeRef line) {
    if (symbolIsTraced(r.currentProcedure) || r.traceAll) writeTraceIndent(r.traceDepth - 1);
    std::string text = formatText("%p", {line});
    if (!host().confirmStep(localise("Single Step"), text)) {
        if (r.stepAll)
            r.stepAll = false;
        else
            raiseError(ErrorKind::Stopping, kNil);
    }
}

// Finds the n-th SourceLine cell of a body's expressions (0-based).
NodeRef nthSourceLine(NodeRef expressions, int n) {
    for (NodeRef p = expressions; p; p = rest(p)) {
        if (node(p).type == SourceLine && n-- == 0) return p;
    }
    return kNil;
}

int sourceLineIndex(NodeRef expressions, NodeRef cell) {
    int n = 0;
    for (NodeRef p = expressions; p && p != cell; p = rest(p))
        if (node(p).type == SourceLine) ++n;
    return n;
}

// Rebuilds the running procedure's body after a redefinition and finds the same line.
void refreshStaleBody() {
    NodeRef name = r.currentProcedure;
    if (!name || nodeType(name) != CaseWord) return;
    NodeRef record = procedureOf(name);
    if (!isUserProcedure(record)) return;
    NodeRef body = rest(procedureText(record));
    if (!body || nodeType(body) != ProcTree) return;
    int index = sourceLineIndex(rest(third(body)), r.remaining);
    treeifyBody(name, record);
    body = rest(procedureText(record));
    if (nodeType(body) != ProcTree) return;
    NodeRef cell = nthSourceLine(rest(third(body)), index);
    if (cell) set(r.remaining, cell);
}

bool lineIsStale(NodeRef line) {
    return nodeType(line) == ProcTree && first(third(line)) != gTreeGeneration;
}

NodeRef concatenate(NodeRef front, NodeRef back) {
    if (!isPairList(front)) return back == gUnbound ? kNil : back;
    NodeRef head = kNil, tail = kNil;
    for (NodeRef p = front; isPairList(p); p = rest(p)) {
        NodeRef cell = cons(first(p), kNil);
        if (tail)
            setRest(tail, cell);
        else
            head = cell;
        tail = cell;
    }
    if (back != gUnbound) setRest(tail, back);
    return head;
}

std::int32_t integerOr(NodeRef n, std::int32_t fallback) {
    return nodeType(n) == Integer ? integerValue(n) : fallback;
}

// Computes a simple expression (see isSimpleExpression) without the control stack: the
// inputs of a marked call are all simple, so none of them can transfer control, and the
// host stack grows with the expression's nesting (bounded by SimpleNesting).
// Returns the value floating or held elsewhere; Unbound when a throw began or the call
// output nothing.
NodeRef evaluateSimple(NodeRef e);

// Simple calls nest on the host stack, and a line can nest them without bound (a chain of
// 200,000 infix operators is as deep); past this depth the expression is refused as a
// stack overflow instead of exhausting the host stack.
constexpr int kMaxSimpleNesting = 10000;
int simpleNesting = 0;

// Held around each step into a nested simple call; the outermost call costs nothing.
struct SimpleNesting {
    SimpleNesting() { ++simpleNesting; }
    ~SimpleNesting() { --simpleNesting; }
    SimpleNesting(const SimpleNesting&) = delete;
    SimpleNesting& operator=(const SimpleNesting&) = delete;
    static bool tooDeep() { return simpleNesting > kMaxSimpleNesting; }
};

// Raises the stack overflow of too deep a simple expression; Unbound.
NodeRef refuseSimpleNesting() {
    if (!throwing()) raiseError(ErrorKind::StackOverflow, kNil);
    return gUnbound;
}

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
bool shortcutAnswer(NodeRef procedure, NodeRef inputs, NodeRef& result) {
    if (!inputs) return false;
    const std::uint32_t index = primitiveIndex(procedure);
    if (!rest(inputs)) return singleShortcutAnswer(index, first(inputs), result);
    if (rest(rest(inputs))) return false;
    return pairShortcutAnswer(index, first(inputs), first(rest(inputs)), result);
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

// A call of two inputs, which goes to the primitive's shortcuts when one can answer.
NodeRef evaluateSimplePair(NodeRef word, NodeRef procedure, NodeRef args) {
    NodeRef a = primitiveIndex(procedure) == indexMake ? nameInput(first(args), word)
                                                       : simpleInput(first(args), word);
    if (a == gUnbound) return gUnbound;
    NodeRef b = simpleInput(first(rest(args)), word);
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

// Computes a simple expression (see isSimpleExpression) without the control stack: the
// inputs of a marked call are all simple, so none of them can transfer control, and the
// host stack grows only with the expression's nesting, which tree building bounds.
// Returns the value floating or held elsewhere; Unbound when a throw began or the call
// output nothing.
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

// True when every input expression is simple and present, so that collecting them can
// neither transfer control nor change a register.
bool inputsAreSimple(NodeRef expressions) {
    for (NodeRef p = expressions; p; p = rest(p)) {
        NodeRef e = first(p);
        if (e == gMissingInputs || !isSimpleExpression(e)) return false;
    }
    return true;
}

// The values of simple input expressions, in order, as the call's input list (floating);
// when a throw begins, the inputs computed before it.
NodeRef collectSimpleInputs(NodeRef expressions, NodeRef word) {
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
    while (r.loopCount != 0) {
        ++r.repeatCount;
        for (NodeRef p = rest(third(tree)); p; p = rest(p)) {
            runSimpleInstruction(first(p), false);
            if (r.stopState != StopState::Running) break;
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

// Runs `if cond [list]` or `ifelse cond [list] [list]` whose tree building found a simple
// condition and literal lists: splices the chosen list's expressions in front of the rest
// of the sequence, which is what the macro's result would do.
void runLiteralConditional(NodeRef call) {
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
    if (!truth) return;
    NodeRef lists = rest(rest(call));
    NodeRef chosen = *truth ? first(lists) : (rest(lists) ? first(rest(lists)) : kNil);
    if (!chosen) return; // `if` with a false condition
    NodeRef tree = buildTree(first(chosen));
    if (nodeType(tree) != ProcTree || throwing()) return;
    // Nothing follows the call: the chosen list's expressions become the rest of the
    // sequence as they stand, since the sequence runner only reads them.
    if (!r.remaining || r.remaining == gUnbound)
        set(r.remaining, rest(third(tree)));
    else
        set(r.remaining, concatenate(rest(third(tree)), r.remaining));
}

} // namespace

// ---- register access ----------------------------------------------------------------

StopState stopState() {
    return r.stopState;
}
void setStopState(StopState s) {
    r.stopState = s;
}
NodeRef throwTag() {
    return r.throwTag;
}
void setThrowTag(NodeRef tag) {
    set(r.throwTag, tag);
}
NodeRef outputValue() {
    return r.outputValue;
}
void setOutputValue(NodeRef v) {
    set(r.outputValue, v);
}
ValueStatus valueStatus() {
    return r.valueStatus;
}
void setValueStatus(ValueStatus v) {
    r.valueStatus = v;
}
int tailFlag() {
    return r.tailFlag;
}
NodeRef evaluatorCurrentName() {
    return r.currentName;
}
void setEvaluatorCurrentName(NodeRef name) {
    set(r.currentName, name);
}
NodeRef evaluatorCurrentLine() {
    return r.currentLine;
}
void setEvaluatorCurrentLine(NodeRef line) {
    set(r.currentLine, line);
}
NodeRef currentProcedureName() {
    return r.currentProcedure;
}
void setCurrentProcedureName(NodeRef name) {
    set(r.currentProcedure, name);
}
NodeRef previousProcedureName() {
    return r.previousProcedure;
}
NodeRef previousLine() {
    return r.previousLine;
}
void chargeErrorToCaller() {
    set(r.currentProcedure, r.previousProcedure);
    set(r.currentLine, r.previousLine);
}
NodeRef slotValues() {
    return r.slotValues;
}
std::int32_t repeatCount() {
    return r.repeatCount;
}
int& testValue() {
    return r.testValue;
}
bool& testSetHere() {
    return r.testSetHere;
}
int errorCatchDepth() {
    return r.errorCatchDepth;
}
std::uint32_t& callCount() {
    return r.callCount;
}
bool& traceAll() {
    return r.traceAll;
}
bool& stepAll() {
    return r.stepAll;
}
NodeRef missingOutputName() {
    return r.missingOutputName;
}
NodeRef missingOutputCallee() {
    return r.missingOutputCallee;
}
MissingOutputContext missingOutputContext() {
    return {r.contextName, r.contextProcedure, r.contextLine};
}
void dropMissingOutputCallee() {
    set(r.missingOutputCallee, kNil);
}

BindingMark bindingsTop() {
    return bindings.top();
}
void setFrameMark(BindingMark mark) {
    r.frameMark = mark;
}

void initEvaluator() {
    auto table = primitiveTable();
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::string_view name = table[i].name;
        if (name == "output") indexOutput = i;
        if (name == "op") indexOp = i;
        if (name == ".maybeoutput") indexMaybeOutput = i;
        if (name == "stop") indexStop = i;
        if (name == "thing") indexThing = i;
        if (name == "make") indexMake = i;
        if (name == "word") indexWord = i;
    }
    r.repeatCount = -1;
    set(r.value, gUnbound);
    set(r.outputValue, gUnbound);
    set(r.throwTag, gUnbound);
}

void bindVariable(NodeRef name, BindingMark mark) {
    if (bindings.boundAbove(name, mark)) return;
    if (!bindings.push(name, valueOf(name))) {
        raiseError(ErrorKind::OutOfMemory, kNil);
        return;
    }
    if (gFlagCounts.variablesStepped && hasFlag(name, VariableStepped))
        raiseError(ErrorKind::ShadowedByLocal, name);
}

void unwindBindings(BindingMark mark) {
    bindings.unwind(mark);
}

bool checkStopNow(bool pump) {
    if (pump && gFlags.yieldEnabled) host().pumpMessages();
    if (gFlags.haltRequested) {
        gFlags.haltRequested = false;
        if (gClearCallQueueHook) gClearCallQueueHook();
        raiseError(ErrorKind::Stopping, kNil);
        return true;
    }
    if (gFlags.pauseRequested) {
        gFlags.pauseRequested = false;
        freeIfUnreferenced(runPause());
    }
    return false;
}

// ---- the dispatcher -----------------------------------------------------------------

namespace {

enum Label : std::uint32_t {
    // Resume points are the values of ResumePoint; these are internal steps.
    LabelSequenceLoop = 100,
    LabelTailPosition,
    LabelEvalTail,
    LabelEvalOwnFrame,
    LabelEvalExpression,
    LabelCollectInputs,
    LabelNextInput,
    LabelInputsDone,
    LabelApply,
    LabelApplyProcedure,
    LabelBindFormals,
    LabelLoopEnd,
    LabelStartBody,
    LabelLoopNextPass,
    LabelContinue,
};

} // namespace

// Nested runs (the error action, pause, a file loading a file) use the host stack; a chain
// this deep is a runaway and is stopped as a stack overflow.
constexpr int kMaxNestedRuns = 400;
int nestedRuns = 0;

NodeRef evaluate(NodeRef list, ResumePoint start) {
    if (nestedRuns >= kMaxNestedRuns) {
        raiseError(ErrorKind::StackOverflow, kNil);
        return gUnbound;
    }
    struct RunDepth {
        RunDepth() { ++nestedRuns; }
        ~RunDepth() { --nestedRuns; }
    } runDepth;
    // Entry: save every register this run may change, so a nested run (the error action,
    // pause, loading a file) leaves the outer one as it found it.
    NodeRef* saved[] = {
        &r.expression,          &r.remaining,    &r.inputs,           &r.procedure,
        &r.instructionList,     &r.currentName,  &r.currentProcedure, &r.previousProcedure,
        &r.currentLine,         &r.previousLine, &r.slotValues,       &r.missingOutputName,
        &r.missingOutputCallee, &r.contextName,  &r.contextProcedure, &r.contextLine,
        &r.bindFormals,         &r.bindInputs,   &r.loopList};
    constexpr std::size_t kSaved = std::size(saved);
    NodeRef savedValues[kSaved];
    for (std::size_t i = 0; i < kSaved; ++i) {
        savedValues[i] = *saved[i];
        addRef(savedValues[i]);
    }
    const int savedTail = r.tailFlag, savedTest = r.testValue;
    const std::int32_t savedLoopCount = r.loopCount;
    const ValueStatus savedStatus = r.valueStatus;
    const BindingMark savedFrameMark = r.frameMark, savedBindMark = r.bindMark;
    const BindingMark entryMark = bindings.top();
    r.frameMark = entryMark;

    ControlStack stack;
    std::uint32_t resume = PointDone;
    auto pushPoint = [&](std::uint32_t point) {
        stack.pushInt(std::int32_t(resume));
        resume = point;
    };

    set(r.instructionList, list);
    set(r.value, gUnbound);
    std::uint32_t label = start;

    for (;;) {
        switch (label) {
        case LabelContinue: {
            std::uint32_t taken = resume;
            if (taken != PointDone) resume = std::uint32_t(stack.popInt());
            label = taken;
            break;
        }

        case PointDone: {
            unwindBindings(entryMark);
            r.frameMark = savedFrameMark;
            r.bindMark = savedBindMark;
            for (std::size_t i = 0; i < kSaved; ++i) {
                set(*saved[i], savedValues[i]);
                dropRef(savedValues[i]);
            }
            r.tailFlag = savedTail;
            r.testValue = savedTest;
            r.loopCount = savedLoopCount;
            r.valueStatus = savedStatus;
            NodeRef result = r.value;
            r.value = gUnbound;
            unrefKeep(result);
            return result;
        }

        case PointRunLine:
            set(r.currentLine, r.instructionList);
            pushPoint(PointEndOfLine);
            label = PointRunSequence;
            break;

        case PointEndOfLine:
            if (r.value != gUnbound && !throwing()) raiseError(ErrorKind::DontSayWhatToDo, r.value);
            set(r.value, gUnbound);
            label = LabelContinue;
            break;

        case PointRunSequence: {
            NodeRef tree = buildTree(r.instructionList);
            set(r.value, gUnbound);
            if (nodeType(tree) != ProcTree) {
                label = LabelContinue;
                break;
            }
            set(r.remaining, rest(third(tree)));
            label = LabelSequenceLoop;
            break;
        }

        case LabelSequenceLoop: {
            if (r.stopState != StopState::Running || r.value != gUnbound || !r.remaining ||
                r.remaining == gUnbound) {
                label = LabelContinue;
                break;
            }
            if (node(r.remaining).type == SourceLine) {
                if (lineIsStale(third(r.remaining))) refreshStaleBody();
                set(r.currentLine, third(r.remaining));
                if (procedureIsStepped()) {
                    stepLine(r.currentLine);
                    if (throwing()) {
                        label = LabelContinue;
                        break;
                    }
                }
            }
            set(r.expression, first(r.remaining));
            set(r.remaining, rest(r.remaining));
            const bool inProcedure = r.currentProcedure != kNil;
            const ValueStatus vs = r.valueStatus;
            // `if` and `ifelse` with a simple condition and literal lists: the chosen list's
            // instructions take the call's place in the sequence, as the macro would put them.
            if (isPairList(r.expression) && nodeType(third(r.expression)) == PrimMacro) {
                runLiteralConditional(r.expression);
                label = LabelSequenceLoop;
                break;
            }
            // An ordinary primitive call that is not the last instruction needs no frame.
            if (isSimpleCall(r.expression) && r.remaining && r.remaining != gUnbound &&
                tailPrimitiveOf(first(r.remaining)) != indexStop) {
                runSimpleInstruction(r.expression,
                                     vs == ValueStatus::Required || vs == ValueStatus::Accepting);
                label = LabelSequenceLoop;
                break;
            }
            // The same for the last instruction of a loop body, which would otherwise run in a
            // frame of its own only to find that a loop body outputs nothing.
            if (!r.remaining && vs == ValueStatus::LoopBody && isSimpleCall(r.expression)) {
                set(r.missingOutputCallee, r.currentName);
                runSimpleInstruction(r.expression, false);
                label = LabelSequenceLoop;
                break;
            }
            // 5. The tail primitives.
            std::uint32_t tailIndex = tailPrimitiveOf(r.expression);
            if (tailIndex != UINT32_MAX) {
                NodeRef word = first(r.expression);
                NodeRef inputExpression = rest(r.expression) ? first(rest(r.expression)) : kNil;
                bool missingInput =
                    rest(r.expression) && first(rest(r.expression)) == gMissingInputs;
                if (isOutputIndex(tailIndex)) {
                    setContext(word);
                    set(r.missingOutputCallee, kNil);
                    if (!missingInput &&
                        (vs == ValueStatus::BodyRequired || vs == ValueStatus::BodyAccepting)) {
                        r.valueStatus = ValueStatus::Required;
                        set(r.expression, inputExpression);
                        label = LabelEvalTail;
                        break;
                    }
                    if (!inProcedure) {
                        raiseError(ErrorKind::OnlyInProcedure, word);
                        label = LabelSequenceLoop;
                        break;
                    }
                    if (!missingInput && vs != ValueStatus::LoopBody &&
                        vs != ValueStatus::Accepting) {
                        r.valueStatus = ValueStatus::Required;
                        set(r.expression, inputExpression);
                        set(r.remaining, kNil);
                        label = LabelEvalOwnFrame;
                        break;
                    }
                    label = LabelTailPosition; // evaluated normally: the primitive runs
                    break;
                }
                if (tailIndex == indexMaybeOutput && !missingInput) {
                    set(r.expression, inputExpression);
                    r.valueStatus = ValueStatus::Accepting;
                    label = LabelEvalTail;
                    break;
                }
                if (tailIndex == indexStop) {
                    if (!inProcedure) {
                        raiseError(ErrorKind::OnlyInProcedure, word);
                        label = LabelSequenceLoop;
                        break;
                    }
                    switch (vs) {
                    case ValueStatus::Instructions:
                    case ValueStatus::BodyAccepting: label = LabelContinue; break;
                    case ValueStatus::Required:
                    case ValueStatus::BodyRequired:
                        set(r.missingOutputCallee, r.currentName);
                        label = LabelContinue;
                        break;
                    case ValueStatus::LoopBody: label = LabelTailPosition; break;
                    case ValueStatus::Accepting:
                        set(r.missingOutputCallee, r.currentName);
                        label = LabelEvalTail;
                        break;
                    }
                    break;
                }
            }
            label = LabelTailPosition;
            break;
        }

        case LabelTailPosition: {
            // 6. Tail position.
            const bool inProcedure = r.currentProcedure != kNil;
            const ValueStatus vs = r.valueStatus;
            if (!r.remaining) {
                if (vs == ValueStatus::BodyRequired || vs == ValueStatus::LoopBody) {
                    set(r.missingOutputCallee, r.currentName);
                    set(r.remaining, gUnbound);
                    label = LabelEvalOwnFrame;
                } else {
                    label = LabelEvalTail;
                }
                break;
            }
            if (tailPrimitiveOf(first(r.remaining)) == indexStop) {
                if ((vs == ValueStatus::Instructions || vs == ValueStatus::BodyAccepting) &&
                    inProcedure) {
                    label = LabelEvalTail;
                    break;
                }
                if (vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting) {
                    set(r.missingOutputCallee, r.currentName);
                    label = LabelEvalTail;
                    break;
                }
            }
            label = LabelEvalOwnFrame;
            break;
        }

        case LabelEvalTail:
            r.tailFlag = 1;
            label = LabelEvalExpression;
            break;

        case LabelEvalOwnFrame:
            stack.save(r.remaining, r.currentName);
            stack.pushInt(r.testValue);
            stack.pushInt(int(r.valueStatus));
            stack.save(r.currentProcedure, r.previousProcedure);
            stack.save(r.currentLine, r.previousLine);
            stack.pushInt(std::int32_t(r.frameMark));
            stack.save(r.procedure);
            stack.save(r.slotValues, r.inputs);
            r.frameMark = bindings.top();
            r.tailFlag = 0;
            pushPoint(PointAfterInstruction);
            label = LabelEvalExpression;
            break;

        case LabelEvalExpression: {
            NodeRef e = r.expression;
            std::uint16_t type = nodeType(e);
            label = LabelContinue;
            if (type == QuotedWord) {
                set(r.value, first(e));
            } else if (type == ColonWord) {
                NodeRef name = first(e);
                NodeRef v = valueOf(name);
                addRef(v);
                while (v == gUnbound && !throwing())
                    v = assignRef(v, raiseError(ErrorKind::NoValue, name));
                set(r.value, v);
                dropRef(v);
            } else if (type == Array) {
                set(r.value, copyArray(e));
            } else if (isSimpleCall(e)) {
                NodeRef v = evaluateSimple(e);
                set(r.value, v);
            } else if (isPairList(e)) {
                NodeRef word = first(e);
                if (r.tailFlag == 1 && nodeType(word) == CaseWord && gFlagCounts.macros &&
                    hasFlag(word, ProcedureMacro) && isUserProcedure(procedureOf(word))) {
                    set(r.remaining, kNil);
                    label = LabelEvalOwnFrame;
                    break;
                }
                set(r.currentName, word);
                if (!rest(e)) {
                    set(r.inputs, kNil);
                    label = LabelApply;
                } else {
                    label = LabelCollectInputs;
                }
            } else {
                set(r.value, e);
            }
            break;
        }

        case LabelCollectInputs:
            // Inputs that are all simple can neither transfer control nor change the
            // registers a collection saves: they are computed here, without a frame.
            if (inputsAreSimple(rest(r.expression))) {
                set(r.inputs, collectSimpleInputs(rest(r.expression), r.currentName));
                set(r.remaining, kNil);
                if (throwing()) {
                    set(r.value, gUnbound);
                    label = LabelContinue;
                } else {
                    label = LabelApply;
                }
                break;
            }
            stack.pushInt(r.tailFlag);
            stack.pushInt(std::int32_t(r.frameMark));
            stack.pushInt(int(r.valueStatus));
            stack.pushInt(r.testValue);
            stack.save(r.contextName, r.contextProcedure);
            stack.save(r.contextLine, r.missingOutputCallee);
            set(r.remaining, rest(r.expression));
            set(r.inputs, kNil);
            label = LabelNextInput;
            break;

        case LabelNextInput: {
            if (!r.remaining || throwing()) {
                label = LabelInputsDone;
                break;
            }
            NodeRef e = first(r.remaining);
            if (e == gMissingInputs) {
                raiseError(ErrorKind::NotEnoughInputs, r.currentName);
                label = LabelInputsDone;
                break;
            }
            if (isSimpleExpression(e)) {
                NodeRef v = evaluateSimple(e);
                addRef(v);
                if (v == gUnbound && !throwing()) {
                    set(r.missingOutputName, isPairList(e) ? first(e) : e);
                    while (v == gUnbound && !throwing())
                        v = assignRef(v, raiseError(ErrorKind::DidntOutput, r.currentName));
                }
                if (!throwing()) pushList(v, r.inputs);
                dropRef(v);
                set(r.remaining, rest(r.remaining));
                break;
            }
            stack.save(r.inputs, r.slotValues);
            stack.save(r.remaining, r.currentName);
            stack.save(r.currentProcedure, r.previousProcedure);
            stack.save(r.currentLine, r.previousLine);
            r.frameMark = bindings.top();
            r.tailFlag = -1;
            r.valueStatus = ValueStatus::Required;
            setContext(r.currentName);
            set(r.missingOutputCallee, kNil);
            set(r.expression, e);
            pushPoint(PointAfterInput);
            label = LabelEvalExpression;
            break;
        }

        case PointAfterInput: {
            unwindBindings(r.frameMark);
            stack.restore(r.currentLine, r.previousLine);
            stack.restore(r.currentProcedure, r.previousProcedure);
            stack.restore(r.remaining, r.currentName);
            stack.restore(r.inputs, r.slotValues);
            // The name of the input's own call, for "%p didn't output to %p".
            NodeRef input = first(r.remaining);
            set(r.missingOutputName, isPairList(input) ? first(input) : input);
            NodeRef v = r.value;
            addRef(v);
            while (v == gUnbound && !throwing())
                v = assignRef(v, raiseError(ErrorKind::DidntOutput, r.currentName));
            if (!throwing()) pushList(v, r.inputs);
            dropRef(v);
            set(r.value, gUnbound);
            set(r.remaining, rest(r.remaining));
            label = LabelNextInput;
            break;
        }

        case LabelInputsDone: {
            stack.restore(r.contextLine, r.missingOutputCallee);
            stack.restore(r.contextName, r.contextProcedure);
            r.testValue = stack.popInt();
            r.valueStatus = ValueStatus(stack.popInt());
            r.frameMark = BindingMark(stack.popInt());
            r.tailFlag = stack.popInt();
            if (throwing()) {
                set(r.value, gUnbound);
                label = LabelContinue;
                break;
            }
            NodeRef reversed = reverseInPlace(r.inputs);
            r.inputs = reversed;
            addRef(reversed);
            label = LabelApply;
            break;
        }

        case LabelApply:
            ++r.callCount;
            set(r.procedure,
                nodeType(r.currentName) == CaseWord ? procedureOf(r.currentName) : gUnbound);
            if (nodeType(r.procedure) == PrimMacro ||
                (gFlagCounts.macros && nodeType(r.currentName) == CaseWord &&
                 hasFlag(r.currentName, ProcedureMacro))) {
                stack.pushInt(int(r.valueStatus));
                stack.pushInt(r.tailFlag);
                stack.pushInt(isUserProcedure(r.procedure) ? 1 : 0);
                r.valueStatus = ValueStatus::Required;
                pushPoint(PointAfterMacro);
            }
            label = LabelApplyProcedure;
            break;

        case LabelApplyProcedure: {
            NodeRef p = r.procedure;
            label = LabelContinue;
            if (p == gUnbound) {
                set(r.value, gUnbound);
                NodeRef v = raiseError(ErrorKind::DontKnowHow, r.currentName);
                set(r.value, v);
                break;
            }
            if (nodeType(p) & FlagPrim) {
                if (!throwing() && !gFlags.closing) {
                    NodeRef v;
                    if (!shortcutAnswer(p, r.inputs, v))
                        v = primitiveFunction(primitiveIndex(p))(r.inputs);
                    set(r.value, v);
                } else {
                    set(r.value, gUnbound);
                }
                break;
            }
            if (checkStop(true)) break;
            r.callTraced = symbolIsTraced(r.currentName);
            if (r.callTraced) {
                writeTraceIndent(r.traceDepth);
                ++r.traceDepth;
                writeFormatted(currentWriter(), "( %s ", {r.currentName});
            }
            r.bindMark = r.frameMark;
            set(r.bindFormals, first(procedureText(p)));
            set(r.bindInputs, r.inputs);
            label = LabelBindFormals;
            break;
        }

        case LabelBindFormals: {
            label = LabelStartBody;
            const bool tracing = r.callTraced;
            while (r.bindFormals && !throwing()) {
                NodeRef formal = first(r.bindFormals);
                std::uint16_t type = nodeType(formal);
                if (type & FlagNumber) break; // the default count ends the formals
                NodeRef name = intern((type & FlagWord) ? formal : first(formal));
                NodeRef bound;
                if ((type & FlagWord) || (isPairList(formal) && rest(formal) && r.bindInputs)) {
                    if (!r.bindInputs) {
                        raiseError(ErrorKind::NotEnoughInputs, r.currentName);
                        break;
                    }
                    bound = first(r.bindInputs);
                    set(r.bindInputs, rest(r.bindInputs));
                } else if (isPairList(formal) && !rest(formal)) {
                    bound = r.bindInputs; // the rest input takes them all
                    set(r.bindInputs, kNil);
                } else {
                    // An optional input without a value: run its default expression.
                    stack.save(r.currentName, r.procedure);
                    stack.save(r.bindFormals, r.bindInputs);
                    stack.pushInt(std::int32_t(r.bindMark));
                    stack.save(r.inputs);
                    stack.save(r.remaining, r.instructionList);
                    stack.save(r.currentProcedure, r.previousProcedure);
                    stack.save(r.currentLine, r.previousLine);
                    stack.pushInt(std::int32_t(r.frameMark));
                    stack.save(r.slotValues);
                    stack.pushInt(int(r.valueStatus));
                    stack.pushInt(r.tailFlag);
                    stack.pushInt(r.testValue);
                    stack.pushInt(r.callTraced);
                    r.valueStatus = ValueStatus::Required;
                    r.tailFlag = 0;
                    r.frameMark = bindings.top();
                    set(r.instructionList, rest(formal));
                    pushPoint(PointAfterDefault);
                    label = PointRunSequence;
                    break;
                }
                addRef(bound);
                bindVariable(name, r.bindMark);
                setValue(name, bound);
                if (tracing) {
                    writeFormatted(currentWriter(), "%s ", {quoteIfNeeded(bound)});
                }
                dropRef(bound);
                set(r.bindFormals, rest(r.bindFormals));
            }
            break;
        }

        case PointAfterDefault: {
            unwindBindings(r.frameMark);
            r.callTraced = stack.popInt() != 0;
            r.testValue = stack.popInt();
            r.tailFlag = stack.popInt();
            r.valueStatus = ValueStatus(stack.popInt());
            stack.restore(r.slotValues);
            r.frameMark = BindingMark(stack.popInt());
            stack.restore(r.currentLine, r.previousLine);
            stack.restore(r.currentProcedure, r.previousProcedure);
            stack.restore(r.remaining, r.instructionList);
            stack.restore(r.inputs);
            r.bindMark = BindingMark(stack.popInt());
            stack.restore(r.bindFormals, r.bindInputs);
            stack.restore(r.currentName, r.procedure);
            NodeRef v = r.value;
            addRef(v);
            while (v == gUnbound && !throwing())
                v = assignRef(v, raiseError(ErrorKind::DidntOutput, r.currentName));
            set(r.value, gUnbound);
            if (!throwing()) {
                NodeRef name = intern(first(first(r.bindFormals)));
                bindVariable(name, r.bindMark);
                setValue(name, v);
                if (r.callTraced) writeFormatted(currentWriter(), "%s ", {quoteIfNeeded(v)});
                set(r.bindFormals, rest(r.bindFormals));
            }
            dropRef(v);
            label = LabelBindFormals;
            break;
        }

        case LabelStartBody: {
            label = LabelContinue;
            set(r.bindFormals, kNil);
            if (r.bindInputs && !throwing()) raiseError(ErrorKind::TooMuchInParens, kNil);
            set(r.bindInputs, kNil);
            if (throwing()) break;
            NodeRef name = r.currentName;
            if (r.callTraced) {
                currentWriter().write(")\n");
                stack.save(name);
                pushPoint(PointTraceExit);
            }
            set(r.value, gUnbound);
            set(r.previousProcedure, r.currentProcedure);
            if (nodeType(name) == CaseWord) set(r.currentProcedure, name);
            set(r.previousLine, r.currentLine);
            set(r.currentLine, kNil);
            treeifyBody(name, r.procedure);
            NodeRef body = rest(procedureText(r.procedure));
            if (nodeType(body) != ProcTree || !rest(third(body))) break;
            set(r.remaining, rest(third(body)));
            if (!throwing()) r.stopState = StopState::Running;
            set(r.outputValue, gUnbound);
            r.valueStatus = r.valueStatus == ValueStatus::Required    ? ValueStatus::BodyRequired
                            : r.valueStatus == ValueStatus::Accepting ? ValueStatus::BodyAccepting
                                                                      : ValueStatus::Instructions;
            label = LabelSequenceLoop;
            break;
        }

        case PointAfterInstruction: {
            unwindBindings(r.frameMark);
            stack.restore(r.slotValues, r.inputs);
            stack.restore(r.procedure);
            r.frameMark = BindingMark(stack.popInt());
            stack.restore(r.currentLine, r.previousLine);
            stack.restore(r.currentProcedure, r.previousProcedure);
            r.valueStatus = ValueStatus(stack.popInt());
            const int savedTest = stack.popInt();
            if (r.testSetHere)
                r.testSetHere = false;
            else
                r.testValue = savedTest;
            stack.restore(r.remaining, r.currentName);
            const ValueStatus vs = r.valueStatus;
            if (r.stopState == StopState::MacroReturn) {
                set(r.remaining, concatenate(r.value, r.remaining));
                set(r.value, gUnbound);
                r.stopState = StopState::Running;
                label = LabelSequenceLoop;
                break;
            }
            if (vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting) {
                if (r.stopState == StopState::Running || r.stopState == StopState::Stopping)
                    set(r.outputValue, gUnbound);
                if (r.stopState == StopState::Stopping || r.stopState == StopState::Outputting) {
                    const StopState was = r.stopState;
                    r.stopState = StopState::Running;
                    set(r.value, r.outputValue);
                    if (was == StopState::Stopping && vs == ValueStatus::Required) {
                        set(r.missingOutputName, gWords.stop);
                        raiseError(ErrorKind::DidntOutput, gWords.output);
                    } else if (was == StopState::Outputting &&
                               (vs == ValueStatus::Instructions || vs == ValueStatus::Required)) {
                        set(r.missingOutputName, gWords.output);
                        raiseError(ErrorKind::DidntOutput, gWords.output);
                    }
                    label = LabelContinue;
                    break;
                }
            }
            const bool valueUnwanted =
                vs == ValueStatus::Instructions || vs == ValueStatus::BodyRequired ||
                vs == ValueStatus::BodyAccepting || vs == ValueStatus::LoopBody;
            if (r.value != gUnbound && valueUnwanted && !throwing()) {
                raiseError(r.remaining ? ErrorKind::DontSayWhatToDo
                                       : ErrorKind::DontSayWhatToDoCaller,
                           r.value);
                set(r.value, gUnbound);
            }
            if (throwing() || (r.remaining && r.remaining != gUnbound)) {
                if (r.remaining == gUnbound) set(r.remaining, kNil);
                label = LabelSequenceLoop;
                break;
            }
            if (r.remaining == gUnbound) set(r.remaining, kNil);
            if (r.value == gUnbound && vs != ValueStatus::LoopBody &&
                r.stopState == StopState::Running)
                raiseError(ErrorKind::DidntOutput, kNil);
            label = LabelContinue;
            break;
        }

        case PointTraceExit: {
            NodeRef name = kNil;
            stack.restore(name);
            --r.traceDepth;
            if (!throwing()) {
                writeTraceIndent(r.traceDepth);
                if (r.value == gUnbound)
                    writeFormatted(currentWriter(), "%p%t\n", {name}, {localise(" stops")});
                else
                    writeFormatted(currentWriter(), "%p", {name});
                if (r.value != gUnbound) {
                    writeFormatted(currentWriter(), localise(" outputs %s"),
                                   {quoteIfNeeded(r.value)});
                    currentWriter().write("\n");
                }
            }
            dropRef(name);
            label = LabelContinue;
            break;
        }

        case PointAfterMacro: {
            const bool userMacro = stack.popInt() != 0;
            r.tailFlag = stack.popInt();
            r.valueStatus = ValueStatus(stack.popInt());
            label = LabelContinue;
            if (gFlags.closing) { // the primitive was skipped: nothing to run
                set(r.value, gUnbound);
                break;
            }
            NodeRef v = r.value;
            addRef(v);
            while (!isList(v) && nodeType(v) != ContinuationMark && !throwing())
                v = assignRef(v, raiseError(ErrorKind::MacroNotList, v));
            set(r.value, v);
            dropRef(v);
            if (throwing()) {
                set(r.value, gUnbound);
                break;
            }
            if (nodeType(r.value) == ContinuationMark) {
                label = first(r.value);
                set(r.value, rest(r.value));
                break;
            }
            if (r.tailFlag != 0) {
                // An expansion run in place belongs to the caller: a user macro's own
                // inputs and locals, procedure and line end before it runs.
                if (userMacro && r.tailFlag == -1) {
                    unwindBindings(r.frameMark);
                    set(r.currentProcedure, r.previousProcedure);
                    set(r.currentLine, r.previousLine);
                }
                set(r.instructionList, r.value);
                label = PointRunSequence;
                break;
            }
            NodeRef tree = buildTree(r.value);
            r.stopState = StopState::MacroReturn;
            set(r.value, nodeType(tree) == ProcTree ? rest(third(tree)) : kNil);
            break;
        }

        case PointApply: {
            label = LabelContinue;
            NodeRef data = r.value;
            addRef(data);
            set(r.value, gUnbound);
            NodeRef proc = first(data), ins = first(rest(data));
            addRef(proc);
            addRef(ins);
            auto unusable = [](NodeRef p) {
                std::uint16_t t = nodeType(p);
                return t == Array || !(t & (FlagWord | FlagList)) || p == kNil;
            };
            while (unusable(proc) && !throwing())
                proc = assignRef(proc, raiseError(ErrorKind::ApplyBadInput, proc));
            while (!isList(ins) && !throwing())
                ins = assignRef(ins, raiseError(ErrorKind::ApplyBadInput, ins));
            if (!throwing()) {
                const bool inTail = r.tailFlag == 1;
                if (nodeType(proc) & FlagWord) {
                    NodeRef name = intern(proc);
                    NodeRef p = procedureOf(name);
                    std::int32_t count = listLength(ins), minimum = 0, maximum = -1;
                    bool special = false;
                    if (nodeType(p) & FlagPrim) {
                        minimum = primitiveMin(p) == 512 ? 0 : primitiveMin(p);
                        maximum = primitiveMax(p);
                        special = primitiveDefault(p) < 0;
                    } else if (isUserProcedure(p)) {
                        minimum = procedureMin(p);
                        maximum = procedureMax(p);
                    }
                    if (p == gUnbound || special) {
                        set(r.value, raiseError(ErrorKind::DontKnowHowSpecial, name));
                    } else if (count < minimum) {
                        raiseError(ErrorKind::NotEnoughInputs, name);
                    } else if (maximum >= 0 && count > maximum) {
                        raiseError(ErrorKind::TooMuchInParens, kNil);
                    } else {
                        set(r.currentName, name);
                        set(r.inputs, ins);
                        label = LabelApply;
                    }
                } else if (isList(first(proc)) && rest(proc) && isList(first(rest(proc)))) {
                    NodeRef record = procedureFromText(proc, kNil);
                    if (record != gUnbound) {
                        set(r.currentName, proc);
                        set(r.procedure, record);
                        set(r.inputs, ins);
                        label = LabelApplyProcedure;
                    }
                } else {
                    if (!inTail) {
                        stack.pushInt(int(r.valueStatus));
                        stack.pushInt(std::int32_t(r.frameMark));
                        stack.pushInt(std::int32_t(bindings.top()));
                        pushPoint(PointUnwindTemplate);
                        r.valueStatus = ValueStatus::Accepting;
                        r.frameMark = bindings.top();
                    }
                    if (isList(first(proc))) {
                        // Explicit slots: the names become local and take the inputs in order.
                        r.tailFlag = 0;
                        NodeRef in = ins;
                        const BindingMark mark = bindings.top();
                        for (NodeRef n = first(proc); isPairList(n) && !throwing(); n = rest(n)) {
                            if (!in) {
                                raiseError(ErrorKind::NotEnoughInputs, proc);
                                break;
                            }
                            NodeRef name = intern(first(n));
                            bindVariable(name, mark);
                            setValue(name, first(in));
                            in = rest(in);
                        }
                        if (in && !throwing()) raiseError(ErrorKind::TooMuchInParens, kNil);
                        r.frameMark = bindings.top();
                        set(r.instructionList, rest(proc));
                    } else {
                        set(r.slotValues, ins);
                        set(r.instructionList, proc);
                    }
                    if (!throwing()) label = PointRunSequence;
                }
            }
            dropRef(proc);
            dropRef(ins);
            dropRef(data);
            break;
        }

        case PointUnwindTemplate: {
            const BindingMark mark = BindingMark(stack.popInt());
            const BindingMark outer = BindingMark(stack.popInt());
            unwindBindings(mark);
            r.frameMark = outer;
            r.valueStatus = ValueStatus(stack.popInt());
            label = LabelContinue;
            break;
        }

        case PointRunResult:
            stack.pushInt(int(r.valueStatus));
            r.valueStatus = ValueStatus::Accepting;
            set(r.instructionList, r.value);
            pushPoint(PointRunResultDone);
            label = PointRunSequence;
            break;

        case PointRunResultDone:
            r.valueStatus = ValueStatus(stack.popInt());
            if (throwing())
                set(r.value, gUnbound);
            else
                set(r.value, r.value == gUnbound ? kNil : makeList(r.value));
            label = LabelContinue;
            break;

        case PointLoopStart: {
            stack.pushInt(r.loopCount);
            stack.save(r.loopList);
            stack.pushInt(r.repeatCount);
            NodeRef data = r.value;
            r.loopCount = integerOr(first(data), 0);
            set(r.loopList, rest(data));
            set(r.value, gUnbound);
            r.repeatCount = 0;
            label = LabelLoopNextPass;
            break;
        }

        case LabelLoopNextPass:
            if (r.loopCount == 0 || runSimplePasses()) {
                label = LabelLoopEnd;
                break;
            }
            ++r.repeatCount;
            stack.save(r.loopList);
            stack.pushInt(std::int32_t(r.frameMark));
            stack.pushInt(r.loopCount);
            stack.pushInt(r.repeatCount);
            stack.pushInt(int(r.valueStatus));
            stack.pushInt(r.tailFlag);
            r.valueStatus = ValueStatus::LoopBody;
            set(r.instructionList, r.loopList);
            pushPoint(PointLoopPass);
            label = PointRunSequence;
            break;

        case PointLoopPass: {
            if (r.value != gUnbound && !throwing()) raiseError(ErrorKind::DontSayWhatToDo, r.value);
            set(r.value, gUnbound);
            r.tailFlag = stack.popInt();
            r.valueStatus = ValueStatus(stack.popInt());
            r.repeatCount = stack.popInt();
            r.loopCount = stack.popInt();
            r.frameMark = BindingMark(stack.popInt());
            stack.restore(r.loopList);
            label = LabelLoopNextPass;
            const ValueStatus vs = r.valueStatus;
            if (r.tailFlag != 0 && vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting &&
                (r.stopState == StopState::Stopping || r.stopState == StopState::Outputting)) {
                r.stopState = StopState::Running;
                set(r.value, r.outputValue);
                label = LabelLoopEnd;
                break;
            }
            if (r.loopCount > 0) --r.loopCount;
            if (checkStop(true) || r.stopState != StopState::Running) label = LabelLoopEnd;
            break;
        }

        case LabelLoopEnd: {
            r.repeatCount = stack.popInt();
            stack.restore(r.loopList);
            r.loopCount = stack.popInt();
            label = LabelContinue;
            break;
        }

        case PointCatch: {
            NodeRef data = r.value;
            NodeRef tag = first(data);
            if (gWords.error.matches(tag)) ++r.errorCatchDepth;
            stack.save(tag);
            stack.save(r.contextName, r.contextProcedure);
            stack.save(r.contextLine, r.missingOutputCallee);
            stack.pushInt(int(r.valueStatus));
            stack.pushInt(r.tailFlag);
            r.valueStatus = ValueStatus::Accepting;
            set(r.instructionList, rest(data));
            set(r.value, gUnbound);
            pushPoint(PointCatchDone);
            label = PointRunSequence;
            break;
        }

        case PointCatchDone: {
            r.tailFlag = stack.popInt();
            r.valueStatus = ValueStatus(stack.popInt());
            stack.restore(r.contextLine, r.missingOutputCallee);
            stack.restore(r.contextName, r.contextProcedure);
            NodeRef tag = kNil;
            stack.restore(tag);
            const ValueStatus vs = r.valueStatus;
            const bool pending =
                r.stopState == StopState::Stopping || r.stopState == StopState::Outputting;
            const bool valueUnwanted =
                r.stopState == StopState::Outputting && r.outputValue != gUnbound &&
                (vs == ValueStatus::Instructions || vs == ValueStatus::Required);
            // An output that no caller can take is refused here, tail position or not.
            if (pending && vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting &&
                (r.tailFlag != 0 || valueUnwanted)) {
                r.stopState = StopState::Running;
                set(r.value, r.outputValue);
                if (valueUnwanted) {
                    raiseError(ErrorKind::DontSayWhatToDoCaller, r.value);
                    set(r.value, gUnbound);
                }
            }
            const bool isError = gWords.error.matches(tag);
            if (isError) --r.errorCatchDepth;
            if (throwing() && (compareWords(r.throwTag, tag, true) == 0 ||
                               (isError && gWords.error.matches(r.throwTag)))) {
                set(r.throwTag, gUnbound);
                r.stopState = StopState::Running;
                set(r.value, r.outputValue);
            }
            dropRef(tag);
            label = LabelContinue;
            break;
        }

        default: label = LabelContinue; break;
        }
    }
}

void runLine(NodeRef list) {
    if (!list) return;
    freeIfUnreferenced(evaluate(list, PointRunLine));
}

NodeRef runForValue(NodeRef list) {
    r.valueStatus = ValueStatus::Accepting;
    NodeRef result = evaluate(list, PointRunSequence);
    // An `output` or `stop` in the list ends the run and gives its value here.
    if (r.stopState == StopState::Outputting || r.stopState == StopState::Stopping) {
        if (r.stopState == StopState::Outputting && result == gUnbound) result = r.outputValue;
        addRef(result);
        r.stopState = StopState::Running;
        set(r.outputValue, gUnbound);
        unrefKeep(result);
    }
    return result;
}

} // namespace kestrel
