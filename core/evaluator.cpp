#include "core/evaluator.h"
#include "core/binding_stack.h"
#include "core/compiled_run.h"
#include "core/compiler.h"
#include "core/evaluator_registers.h"
#include "core/fast_paths.h"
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

using namespace eval;

Registers eval::r;
BindingStack eval::gBindings;

std::size_t eval::stackLimit() {
    std::uint32_t segments = segmentLimit();
    return segments ? std::size_t(segments) * kNodesPerSegment : std::size_t(32) << 20;
}

NodeRef eval::copyArray(NodeRef a) {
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

NodeRef eval::concatenate(NodeRef front, NodeRef back) {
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

namespace {

// Indices of the primitives the sequence runner treats itself.
std::uint32_t indexOutput = 0, indexOp = 0, indexMaybeOutput = 0, indexStop = 0;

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
    void move() { moveToNewStorage(data_, size_, capacity_); }
    void grow() {
        if (!data_) limit_ = stackLimit();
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

// Undoes the bindings above the mark; after most inputs and instructions there are none,
// which is decided here without a call.
KESTREL_HOT void unwindTo(BindingMark mark) {
    if (gBindings.top() != mark) gBindings.unwind(mark);
}

// ---- the value stack ----------------------------------------------------------------

// The inputs of the calls being collected, innermost call on top, each a counted
// reference. A collection remembers where its inputs start; when it ends, they pass to
// the callee's formals, to a primitive's shortcut, or into an input list, and the stack
// is back where the collection began. A nested run leaves it as it found it.
class ValueStack {
  public:
    ~ValueStack() { std::free(data_); }
    std::size_t size() const { return size_; }
    NodeRef at(std::size_t i) const { return data_[i]; }
    // Takes over the reference to v.
    KESTREL_HOT void push(NodeRef v) {
        if (size_ == capacity_ && !grow()) {
            dropRef(v);
            raiseError(ErrorKind::OutOfMemoryFatal, kNil);
            return;
        }
        if (stackMovesOnPush(size_, pushesSinceMove_)) move();
        data_[size_++] = v;
    }
    // Forgets the entries above `base`, whose references have been passed on.
    void forget(std::size_t base) { size_ = base; }
    // Lets go of the entries above `base`.
    void drop(std::size_t base) {
        while (size_ > base)
            dropRef(data_[--size_]);
    }

  private:
    void move() { moveToNewStorage(data_, size_, capacity_); }
    bool grow() {
        std::size_t capacity = capacity_ ? capacity_ * 2 : 256;
        auto* data = static_cast<NodeRef*>(std::realloc(data_, capacity * sizeof(NodeRef)));
        if (!data) return false;
        data_ = data;
        capacity_ = capacity;
        return true;
    }
    NodeRef* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, pushesSinceMove_ = 0;
};
ValueStack values;

// ---- helpers ------------------------------------------------------------------------

KESTREL_HOT void setContext(NodeRef name) {
    set(r.contextName, name);
    set(r.contextProcedure, r.currentProcedure);
    set(r.contextLine, r.currentLine);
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

std::int32_t integerOr(NodeRef n, std::int32_t fallback) {
    return nodeType(n) == Integer ? integerValue(n) : fallback;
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
    return gBindings.top();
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
    }
    initFastPaths();
    compiled::forgetAllCode();
    compiled::initCompiler();
    compiled::initCompiledRun();
    r.repeatCount = -1;
    set(r.value, gUnbound);
    set(r.outputValue, gUnbound);
    set(r.throwTag, gUnbound);
}

void bindVariable(NodeRef name, BindingMark mark) {
    if (gBindings.boundAbove(name, mark)) return;
    if (!gBindings.push(name, valueOf(name))) {
        raiseError(ErrorKind::OutOfMemory, kNil);
        return;
    }
    if (gFlagCounts.variablesStepped && hasFlag(name, VariableStepped))
        raiseError(ErrorKind::ShadowedByLocal, name);
}

void unwindBindings(BindingMark mark) {
    gBindings.unwind(mark);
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
    LabelCompiledResume,
    LabelContinue,
};

// One run of the dispatcher: its part of the control stack and the resume point it goes
// back to when the current step is done. To continue, it takes that point and pops the
// next one; to push a point, it pushes the current one and makes the new one current.
struct Run {
    ControlStack stack;
    std::uint32_t resume = PointDone;

    KESTREL_HOT void pushPoint(std::uint32_t point) {
        stack.pushInt(std::int32_t(resume));
        resume = point;
    }
    KESTREL_HOT std::uint32_t continueAt() {
        const std::uint32_t taken = resume;
        if (taken != PointDone) resume = std::uint32_t(stack.popInt());
        return taken;
    }
};

// ---- the steps ----------------------------------------------------------------------
//
// Each step does one piece of the work and answers the label of the next; LabelContinue
// goes back to the innermost resume point.

// A line: it is the current line, and a value left at its end is an error.
KESTREL_HOT std::uint32_t startLine(Run& run) {
    set(r.currentLine, r.instructionList);
    run.pushPoint(PointEndOfLine);
    return PointRunSequence;
}

// The end of a line: a value left over is an error.
KESTREL_HOT std::uint32_t endLine(Run&) {
    if (r.value != gUnbound && !throwing()) raiseError(ErrorKind::DontSayWhatToDo, r.value);
    set(r.value, gUnbound);
    return LabelContinue;
}

// Runs the instruction list as a sequence: its tree, then the instructions.
KESTREL_HOT std::uint32_t startSequence(Run&) {
    NodeRef tree = buildTree(r.instructionList);
    set(r.value, gUnbound);
    if (nodeType(tree) != ProcTree) {
        return LabelContinue;
    }
    set(r.remaining, rest(third(tree)));
    return LabelSequenceLoop;
}

// `stop` in a procedure: whether the sequence ends here or the call runs, by what the
// context expects.
KESTREL_HOT std::uint32_t stopStep(ValueStatus vs) {
    switch (vs) {
    case ValueStatus::Instructions:
    case ValueStatus::BodyAccepting: return LabelContinue;
    case ValueStatus::Required:
    case ValueStatus::BodyRequired: set(r.missingOutputCallee, r.currentName); return LabelContinue;
    case ValueStatus::LoopBody: return LabelTailPosition;
    case ValueStatus::Accepting: set(r.missingOutputCallee, r.currentName); return LabelEvalTail;
    }
    return LabelTailPosition;
}

// The tail primitives `output`, `op`, `.maybeoutput` and `stop`, which the sequence runner
// treats itself: most of them spare the call and evaluate their input in place.
KESTREL_HOT std::uint32_t tailPrimitive(std::uint32_t tailIndex, ValueStatus vs, bool inProcedure) {
    NodeRef word = first(r.expression);
    NodeRef inputExpression = rest(r.expression) ? first(rest(r.expression)) : kNil;
    bool missingInput = rest(r.expression) && first(rest(r.expression)) == gMissingInputs;
    if (isOutputIndex(tailIndex)) {
        setContext(word);
        set(r.missingOutputCallee, kNil);
        if (!missingInput &&
            (vs == ValueStatus::BodyRequired || vs == ValueStatus::BodyAccepting)) {
            r.valueStatus = ValueStatus::Required;
            set(r.expression, inputExpression);
            return LabelEvalTail;
        }
        if (!inProcedure) {
            raiseError(ErrorKind::OnlyInProcedure, word);
            return LabelSequenceLoop;
        }
        if (!missingInput && vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting) {
            r.valueStatus = ValueStatus::Required;
            set(r.expression, inputExpression);
            set(r.remaining, kNil);
            return LabelEvalOwnFrame;
        }
        return LabelTailPosition; // evaluated normally: the primitive runs
    }
    if (tailIndex == indexMaybeOutput && !missingInput) {
        set(r.expression, inputExpression);
        r.valueStatus = ValueStatus::Accepting;
        return LabelEvalTail;
    }
    if (tailIndex == indexStop) {
        if (!inProcedure) {
            raiseError(ErrorKind::OnlyInProcedure, word);
            return LabelSequenceLoop;
        }
        return stopStep(vs);
    }
    return LabelTailPosition;
}

// Takes the next instruction of the sequence and decides how it runs.
KESTREL_HOT std::uint32_t nextInstruction(Run&) {
    if (r.stopState != StopState::Running || r.value != gUnbound || !r.remaining ||
        r.remaining == gUnbound) {
        return LabelContinue;
    }
    if (node(r.remaining).type == SourceLine) {
        if (lineIsStale(third(r.remaining))) refreshStaleBody();
        set(r.currentLine, third(r.remaining));
        if (procedureIsStepped()) {
            stepLine(r.currentLine);
            if (throwing()) {
                return LabelContinue;
            }
        }
    }
    set(r.expression, first(r.remaining));
    set(r.remaining, rest(r.remaining));
    // `if` and `ifelse` with a simple condition and literal lists: the chosen list's
    // instructions take the call's place in the sequence, as the macro would put them; a
    // single chosen instruction is taken here at once.
    while (isPairList(r.expression) && nodeType(third(r.expression)) == PrimMacro) {
        const NodeRef chosen = runLiteralConditional(r.expression);
        if (!chosen) return LabelSequenceLoop;
        set(r.expression, chosen);
    }
    const bool inProcedure = r.currentProcedure != kNil;
    const ValueStatus vs = r.valueStatus;
    // An ordinary primitive call that is not the last instruction needs no frame.
    if (isSimpleCall(r.expression) && r.remaining && r.remaining != gUnbound &&
        tailPrimitiveOf(first(r.remaining)) != indexStop) {
        runSimpleInstruction(r.expression,
                             vs == ValueStatus::Required || vs == ValueStatus::Accepting);
        return LabelSequenceLoop;
    }
    // The same for the last instruction of a loop body, which would otherwise run in a
    // frame of its own only to find that a loop body outputs nothing.
    if (!r.remaining && vs == ValueStatus::LoopBody && isSimpleCall(r.expression)) {
        set(r.missingOutputCallee, r.currentName);
        runSimpleInstruction(r.expression, false);
        return LabelSequenceLoop;
    }
    const std::uint32_t tailIndex = tailPrimitiveOf(r.expression);
    if (tailIndex != UINT32_MAX) return tailPrimitive(tailIndex, vs, inProcedure);
    return LabelTailPosition;
}

// An instruction that needs the dispatcher: in tail position it runs in place, else in a frame of
// its own.
KESTREL_HOT std::uint32_t placeInstruction(Run&) {
    const bool inProcedure = r.currentProcedure != kNil;
    const ValueStatus vs = r.valueStatus;
    if (!r.remaining) {
        if (vs != ValueStatus::BodyRequired && vs != ValueStatus::LoopBody) return LabelEvalTail;
        set(r.missingOutputCallee, r.currentName);
        set(r.remaining, gUnbound);
        return LabelEvalOwnFrame;
    }
    if (tailPrimitiveOf(first(r.remaining)) == indexStop) {
        if ((vs == ValueStatus::Instructions || vs == ValueStatus::BodyAccepting) && inProcedure) {
            return LabelEvalTail;
        }
        if (vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting) {
            set(r.missingOutputCallee, r.currentName);
            return LabelEvalTail;
        }
    }
    return LabelEvalOwnFrame;
}

// Tail position: the expression runs in place, without saving registers.
KESTREL_HOT std::uint32_t runInPlace(Run&) {
    r.tailFlag = 1;
    return LabelEvalExpression;
}

// Saves the registers an instruction may change and runs it in a frame of its own.
KESTREL_HOT std::uint32_t enterInstructionFrame(Run& run) {
    run.stack.save(r.remaining, r.currentName);
    run.stack.pushInt(r.testValue);
    run.stack.pushInt(int(r.valueStatus));
    run.stack.save(r.currentProcedure, r.previousProcedure);
    run.stack.save(r.currentLine, r.previousLine);
    run.stack.pushInt(std::int32_t(r.frameMark));
    run.stack.save(r.procedure);
    run.stack.save(r.slotValues, r.inputs);
    r.frameMark = gBindings.top();
    r.tailFlag = 0;
    run.pushPoint(PointAfterInstruction);
    return LabelEvalExpression;
}

// Evaluates the expression: a datum, a variable, a simple call, or a call that collects its inputs.
KESTREL_HOT std::uint32_t evaluateExpression(Run&) {
    NodeRef e = r.expression;
    std::uint16_t type = nodeType(e);
    std::uint32_t label = LabelContinue;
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
            return LabelEvalOwnFrame;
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
    return label;
}

// A call of up to this many inputs is applied from where they were computed; more go
// into an input list.
constexpr int kMaxDirectInputs = 4;

// True when the list has no more than n elements, found without walking past n.
KESTREL_HOT bool atMost(NodeRef list, int n) {
    for (; list; list = rest(list))
        if (n-- == 0) return false;
    return true;
}

// True when the procedure takes exactly `count` inputs, all plain formals, and nothing
// about the call (a macro, a trace) needs the general path.
KESTREL_HOT bool bindsDirectly(NodeRef name, NodeRef proc, int count) {
    if (!isUserProcedure(proc) || procedureMin(proc) != count || procedureMax(proc) != count)
        return false;
    if (gFlagCounts.macros && hasFlag(name, ProcedureMacro)) return false;
    if (symbolIsTraced(name)) return false;
    NodeRef formals = first(procedureText(proc));
    for (int i = 0; i < count; ++i, formals = rest(formals))
        if (!(nodeType(first(formals)) & FlagWord)) return false;
    return true;
}

// Applies the current name to the inputs in `in`, whose references it takes over. A user
// procedure that binds directly has them bound at once, each reference moving into its
// variable, and its body starts; a primitive's shortcut may answer from them; anything
// else (a macro, a traced or optional-input procedure, an unknown name, a primitive
// without a shortcut) gets its input list built from them and takes the general path.
KESTREL_HOT std::uint32_t applyToValues(NodeRef* in, int count) {
    auto dropFrom = [&](int from) {
        for (int i = from; i < count; ++i)
            dropRef(in[i]);
    };
    const NodeRef name = r.currentName;
    const NodeRef proc = nodeType(name) == CaseWord ? procedureOf(name) : gUnbound;
    if (bindsDirectly(name, proc, count)) {
        ++r.callCount;
        set(r.procedure, proc);
        set(r.inputs, kNil);
        if (checkStop(true)) {
            dropFrom(0);
            return LabelContinue;
        }
        r.callTraced = false;
        r.bindMark = r.frameMark;
        NodeRef formals = first(procedureText(proc));
        for (int i = 0; i < count; ++i, formals = rest(formals)) {
            if (throwing()) {
                dropFrom(i);
                break;
            }
            bindFormal(intern(first(formals)), r.bindMark, in[i]);
        }
        return LabelStartBody;
    }
    if ((nodeType(proc) & FlagPrim) && nodeType(proc) != PrimMacro && !gFlags.closing &&
        (count == 1 || count == 2) && !(gFlagCounts.macros && hasFlag(name, ProcedureMacro))) {
        NodeRef v;
        const std::uint32_t index = primitiveIndex(proc);
        if (count == 1 ? singleShortcutAnswer(index, in[0], v)
                       : pairShortcutAnswer(index, in[0], in[1], v)) {
            ++r.callCount;
            set(r.procedure, proc);
            set(r.value, v);
            dropFrom(0);
            return LabelContinue;
        }
    }
    ListBuilder inputs;
    for (int i = 0; i < count; ++i)
        inputs.append(in[i]);
    dropFrom(0);
    set(r.inputs, inputs.take());
    return LabelApply;
}

// A call with simple inputs of at most kMaxDirectInputs: they are computed in order onto
// the host stack and applied from there.
KESTREL_HOT std::uint32_t callWithSimpleInputs(Run&, NodeRef expressions) {
    NodeRef in[kMaxDirectInputs];
    int count = 0;
    for (NodeRef p = expressions; p; p = rest(p)) {
        NodeRef v = simpleInput(first(p), r.currentName);
        if (v == gUnbound) break;
        in[count++] = v;
    }
    set(r.remaining, kNil);
    if (throwing()) {
        for (int i = 0; i < count; ++i)
            dropRef(in[i]);
        set(r.value, gUnbound);
        return LabelContinue;
    }
    return applyToValues(in, count);
}

// The tail flag (-1…1), what the context expects (0…5) and the last test (-1…1) in one
// control-stack entry.
KESTREL_HOT std::int32_t packedSmallState() {
    return (r.tailFlag + 1) | (int(r.valueStatus) << 2) | ((r.testValue + 1) << 5);
}
KESTREL_HOT void unpackSmallState(std::int32_t packed) {
    r.tailFlag = (packed & 3) - 1;
    r.valueStatus = ValueStatus((packed >> 2) & 7);
    r.testValue = ((packed >> 5) & 3) - 1;
}

// Starts collecting the inputs of a call: all at once when they are simple, else one by one.
KESTREL_HOT std::uint32_t startInputs(Run& run) {
    std::uint32_t label = LabelCollectInputs;
    // Inputs that are all simple can neither transfer control nor change the
    // registers a collection saves: they are computed here, without a frame.
    if (inputsAreSimple(rest(r.expression))) {
        if (nodeType(r.currentName) == CaseWord && atMost(rest(r.expression), kMaxDirectInputs))
            return callWithSimpleInputs(run, rest(r.expression));
        set(r.inputs, collectSimpleInputs(rest(r.expression), r.currentName));
        set(r.remaining, kNil);
        if (throwing()) {
            set(r.value, gUnbound);
            label = LabelContinue;
        } else {
            label = LabelApply;
        }
        return label;
    }
    run.stack.pushInt(packedSmallState());
    run.stack.pushInt(std::int32_t(r.frameMark));
    run.stack.save(r.contextName, r.contextProcedure);
    run.stack.save(r.contextLine, r.missingOutputCallee);
    run.stack.pushInt(std::int32_t(values.size()));
    set(r.remaining, rest(r.expression));
    set(r.inputs, kNil);
    return LabelNextInput;
}

// Evaluates the next input of the call being collected.
KESTREL_HOT std::uint32_t nextInput(Run& run) {
    std::uint32_t label = LabelNextInput;
    if (!r.remaining || throwing()) {
        return LabelInputsDone;
    }
    NodeRef e = first(r.remaining);
    if (e == gMissingInputs) {
        raiseError(ErrorKind::NotEnoughInputs, r.currentName);
        return LabelInputsDone;
    }
    if (isSimpleExpression(e)) {
        NodeRef v = evaluateSimple(e);
        addRef(v);
        if (v == gUnbound && !throwing()) {
            set(r.missingOutputName, isPairList(e) ? first(e) : e);
            while (v == gUnbound && !throwing())
                v = assignRef(v, raiseError(ErrorKind::DidntOutput, r.currentName));
        }
        if (!throwing())
            values.push(v);
        else
            dropRef(v);
        set(r.remaining, rest(r.remaining));
        return label;
    }
    run.stack.save(r.inputs, r.slotValues);
    run.stack.save(r.remaining, r.currentName);
    run.stack.save(r.currentProcedure, r.previousProcedure);
    run.stack.save(r.currentLine, r.previousLine);
    r.frameMark = gBindings.top();
    r.tailFlag = -1;
    r.valueStatus = ValueStatus::Required;
    setContext(r.currentName);
    set(r.missingOutputCallee, kNil);
    set(r.expression, e);
    run.pushPoint(PointAfterInput);
    return LabelEvalExpression;
}

// An input has been evaluated in its own frame: restore and keep its value.
KESTREL_HOT std::uint32_t afterInput(Run& run) {
    unwindTo(r.frameMark);
    run.stack.restore(r.currentLine, r.previousLine);
    run.stack.restore(r.currentProcedure, r.previousProcedure);
    run.stack.restore(r.remaining, r.currentName);
    run.stack.restore(r.inputs, r.slotValues);
    // The name of the input's own call, for "%p didn't output to %p".
    NodeRef input = first(r.remaining);
    set(r.missingOutputName, isPairList(input) ? first(input) : input);
    NodeRef v = r.value;
    addRef(v);
    while (v == gUnbound && !throwing())
        v = assignRef(v, raiseError(ErrorKind::DidntOutput, r.currentName));
    if (!throwing())
        values.push(v);
    else
        dropRef(v);
    set(r.value, gUnbound);
    set(r.remaining, rest(r.remaining));
    return LabelNextInput;
}

// All inputs are collected: restore the registers and apply.
KESTREL_HOT std::uint32_t inputsDone(Run& run) {
    const std::size_t base = std::size_t(run.stack.popInt());
    run.stack.restore(r.contextLine, r.missingOutputCallee);
    run.stack.restore(r.contextName, r.contextProcedure);
    r.frameMark = BindingMark(run.stack.popInt());
    unpackSmallState(run.stack.popInt());
    if (throwing()) {
        values.drop(base);
        set(r.value, gUnbound);
        return LabelContinue;
    }
    const std::size_t count = values.size() - base;
    if (count <= std::size_t(kMaxDirectInputs)) {
        NodeRef in[kMaxDirectInputs];
        for (std::size_t i = 0; i < count; ++i)
            in[i] = values.at(base + i);
        values.forget(base);
        return applyToValues(in, int(count));
    }
    ListBuilder inputs;
    for (std::size_t i = base; i < values.size(); ++i)
        inputs.append(values.at(i));
    values.drop(base);
    set(r.inputs, inputs.take());
    return LabelApply;
}

// Applies the current name to the inputs; a macro first arranges to run its result.
KESTREL_HOT std::uint32_t startApply(Run& run) {
    ++r.callCount;
    set(r.procedure, nodeType(r.currentName) == CaseWord ? procedureOf(r.currentName) : gUnbound);
    if (nodeType(r.procedure) == PrimMacro ||
        (gFlagCounts.macros && nodeType(r.currentName) == CaseWord &&
         hasFlag(r.currentName, ProcedureMacro))) {
        run.stack.pushInt(int(r.valueStatus));
        run.stack.pushInt(r.tailFlag);
        run.stack.pushInt(isUserProcedure(r.procedure) ? 1 : 0);
        r.valueStatus = ValueStatus::Required;
        run.pushPoint(PointAfterMacro);
    }
    return LabelApplyProcedure;
}

// Calls a primitive, or starts a user procedure (stop check, trace, formals).
KESTREL_HOT std::uint32_t applyProcedure(Run&) {
    NodeRef p = r.procedure;
    if (p == gUnbound) {
        set(r.value, gUnbound);
        NodeRef v = raiseError(ErrorKind::DontKnowHow, r.currentName);
        set(r.value, v);
        return LabelContinue;
    }
    if (nodeType(p) & FlagPrim) {
        if (!throwing() && !gFlags.closing) {
            NodeRef v;
            if (!shortcutAnswer(p, r.inputs, v)) v = primitiveFunction(primitiveIndex(p))(r.inputs);
            set(r.value, v);
        } else {
            set(r.value, gUnbound);
        }
        return LabelContinue;
    }
    if (checkStop(true)) return LabelContinue;
    r.callTraced = symbolIsTraced(r.currentName);
    if (r.callTraced) {
        writeTraceIndent(r.traceDepth);
        ++r.traceDepth;
        writeFormatted(currentWriter(), "( %s ", {r.currentName});
    }
    r.bindMark = r.frameMark;
    set(r.bindFormals, first(procedureText(p)));
    set(r.bindInputs, r.inputs);
    return LabelBindFormals;
}

// Binds the formals of the user procedure to its inputs, running default expressions as needed.
KESTREL_HOT std::uint32_t bindFormals(Run& run) {
    std::uint32_t label = LabelStartBody;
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
            run.stack.save(r.currentName, r.procedure);
            run.stack.save(r.bindFormals, r.bindInputs);
            run.stack.pushInt(std::int32_t(r.bindMark));
            run.stack.save(r.inputs);
            run.stack.save(r.remaining, r.instructionList);
            run.stack.save(r.currentProcedure, r.previousProcedure);
            run.stack.save(r.currentLine, r.previousLine);
            run.stack.pushInt(std::int32_t(r.frameMark));
            run.stack.save(r.slotValues);
            run.stack.pushInt(int(r.valueStatus));
            run.stack.pushInt(r.tailFlag);
            run.stack.pushInt(r.testValue);
            run.stack.pushInt(r.callTraced);
            r.valueStatus = ValueStatus::Required;
            r.tailFlag = 0;
            r.frameMark = gBindings.top();
            set(r.instructionList, rest(formal));
            run.pushPoint(PointAfterDefault);
            label = PointRunSequence;
            break;
        }
        addRef(bound);
        bindFormal(name, r.bindMark, bound);
        if (tracing) {
            writeFormatted(currentWriter(), "%s ", {quoteIfNeeded(bound)});
        }
        set(r.bindFormals, rest(r.bindFormals));
    }
    return label;
}

// A default expression has been evaluated: bind its value and go on with the formals.
KESTREL_HOT std::uint32_t afterDefault(Run& run) {
    unwindTo(r.frameMark);
    r.callTraced = run.stack.popInt() != 0;
    r.testValue = run.stack.popInt();
    r.tailFlag = run.stack.popInt();
    r.valueStatus = ValueStatus(run.stack.popInt());
    run.stack.restore(r.slotValues);
    r.frameMark = BindingMark(run.stack.popInt());
    run.stack.restore(r.currentLine, r.previousLine);
    run.stack.restore(r.currentProcedure, r.previousProcedure);
    run.stack.restore(r.remaining, r.instructionList);
    run.stack.restore(r.inputs);
    r.bindMark = BindingMark(run.stack.popInt());
    run.stack.restore(r.bindFormals, r.bindInputs);
    run.stack.restore(r.currentName, r.procedure);
    NodeRef v = r.value;
    addRef(v);
    while (v == gUnbound && !throwing())
        v = assignRef(v, raiseError(ErrorKind::DidntOutput, r.currentName));
    set(r.value, gUnbound);
    if (!throwing()) {
        NodeRef name = intern(first(first(r.bindFormals)));
        addRef(v);
        bindFormal(name, r.bindMark, v);
        if (r.callTraced) writeFormatted(currentWriter(), "%s ", {quoteIfNeeded(v)});
        set(r.bindFormals, rest(r.bindFormals));
    }
    dropRef(v);
    return LabelBindFormals;
}

// ---- compiled bodies ------------------------------------------------------------------

// What a call handed over by compiled code may change of the registers around it; the
// executor works out the rest from its frames when it goes on.
KESTREL_HOT void saveAroundCompiledCall(Run& run) {
    run.stack.save(r.remaining, r.currentName);
    run.stack.save(r.inputs, r.procedure);
    run.stack.save(r.slotValues, r.instructionList);
    run.stack.save(r.contextName, r.contextProcedure);
    run.stack.save(r.contextLine);
    run.stack.pushInt(std::int32_t(r.frameMark));
    run.stack.pushInt(r.tailFlag);
    run.stack.pushInt(int(r.valueStatus));
    run.pushPoint(LabelCompiledResume);
}

KESTREL_HOT void restoreAroundCompiledCall(Run& run) {
    r.valueStatus = ValueStatus(run.stack.popInt());
    r.tailFlag = run.stack.popInt();
    r.frameMark = BindingMark(run.stack.popInt());
    run.stack.restore(r.contextLine);
    run.stack.restore(r.contextName, r.contextProcedure);
    run.stack.restore(r.slotValues, r.instructionList);
    run.stack.restore(r.inputs, r.procedure);
    run.stack.restore(r.remaining, r.currentName);
}

// The call compiled code asked for, applied by the general path to the inputs it built.
KESTREL_HOT std::uint32_t applyHandedOver(compiled::Request& request) {
    set(r.currentName, request.word);
    set(r.inputs, request.inputs);
    dropRef(request.inputs);
    set(r.remaining, kNil);
    return LabelApply;
}

// Takes over what compiled code hands back: a call it waits for (as an input is
// collected), a tail call in place of the body, or the rest of a body to run as trees.
std::uint32_t handOver(Run& run, compiled::Handover handover, compiled::Request& request) {
    using compiled::Handover;
    switch (handover) {
    case Handover::Done: return LabelContinue;
    case Handover::Call:
        saveAroundCompiledCall(run);
        r.frameMark = gBindings.top();
        r.tailFlag = -1;
        r.valueStatus = ValueStatus::Required;
        if (request.consumer) setContext(request.consumer);
        set(r.missingOutputCallee, kNil);
        return applyHandedOver(request);
    case Handover::TailCall:
        r.tailFlag = 1;
        r.valueStatus = request.kind == compiled::Kind::Outputs ? ValueStatus::Required
                                                                : ValueStatus::Instructions;
        if (request.outputWord) {
            setContext(request.outputWord);
            set(r.missingOutputCallee, kNil);
        }
        return applyHandedOver(request);
    case Handover::Continue:
        r.valueStatus = request.kind == compiled::Kind::Outputs ? ValueStatus::BodyRequired
                                                                : ValueStatus::Instructions;
        set(r.value, gUnbound);
        set(r.remaining, request.remaining);
        dropRef(request.remaining);
        return LabelSequenceLoop;
    case Handover::ContinueNested:
        saveAroundCompiledCall(run);
        r.tailFlag = -1;
        r.valueStatus = ValueStatus::BodyRequired;
        set(r.value, gUnbound);
        set(r.outputValue, gUnbound);
        set(r.remaining, request.remaining);
        dropRef(request.remaining);
        return LabelSequenceLoop;
    }
    return LabelContinue;
}

// A call handed over by compiled code has ended: its value goes back to the waiting frame.
KESTREL_HOT std::uint32_t compiledResume(Run& run) {
    unwindTo(r.frameMark);
    restoreAroundCompiledCall(run);
    NodeRef v = r.value;
    addRef(v);
    set(r.value, gUnbound);
    compiled::Request request;
    return handOver(run, compiled::resume(v, request), request);
}

// Runs the body of the user procedure, its inputs bound.
KESTREL_HOT std::uint32_t startBody(Run& run) {
    std::uint32_t label = LabelContinue;
    set(r.bindFormals, kNil);
    if (r.bindInputs && !throwing()) raiseError(ErrorKind::TooMuchInParens, kNil);
    set(r.bindInputs, kNil);
    if (throwing()) return label;
    NodeRef name = r.currentName;
    if (r.callTraced) {
        currentWriter().write(")\n");
        run.stack.save(name);
        run.pushPoint(PointTraceExit);
    }
    set(r.value, gUnbound);
    set(r.previousProcedure, r.currentProcedure);
    if (nodeType(name) == CaseWord) set(r.currentProcedure, name);
    set(r.previousLine, r.currentLine);
    set(r.currentLine, kNil);
    treeifyBody(name, r.procedure);
    NodeRef body = rest(procedureText(r.procedure));
    if (nodeType(body) != ProcTree || !rest(third(body))) return label;
    set(r.remaining, rest(third(body)));
    if (!throwing()) r.stopState = StopState::Running;
    set(r.outputValue, gUnbound);
    r.valueStatus = r.valueStatus == ValueStatus::Required    ? ValueStatus::BodyRequired
                    : r.valueStatus == ValueStatus::Accepting ? ValueStatus::BodyAccepting
                                                              : ValueStatus::Instructions;
    if (compiled::Code* code = compiled::codeToEnter(name, r.procedure, r.valueStatus)) {
        compiled::Request request;
        return handOver(run, compiled::enter(code, request), request);
    }
    return LabelSequenceLoop;
}

// An instruction run in its own frame has ended: restore, and settle stop, output and a value left
// over.
KESTREL_HOT std::uint32_t afterInstruction(Run& run) {
    unwindTo(r.frameMark);
    run.stack.restore(r.slotValues, r.inputs);
    run.stack.restore(r.procedure);
    r.frameMark = BindingMark(run.stack.popInt());
    run.stack.restore(r.currentLine, r.previousLine);
    run.stack.restore(r.currentProcedure, r.previousProcedure);
    r.valueStatus = ValueStatus(run.stack.popInt());
    const int savedTest = run.stack.popInt();
    if (r.testSetHere)
        r.testSetHere = false;
    else
        r.testValue = savedTest;
    run.stack.restore(r.remaining, r.currentName);
    const ValueStatus vs = r.valueStatus;
    if (r.stopState == StopState::MacroReturn) {
        set(r.remaining, concatenate(r.value, r.remaining));
        set(r.value, gUnbound);
        r.stopState = StopState::Running;
        return LabelSequenceLoop;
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
            return LabelContinue;
        }
    }
    const bool valueUnwanted = vs == ValueStatus::Instructions || vs == ValueStatus::BodyRequired ||
                               vs == ValueStatus::BodyAccepting || vs == ValueStatus::LoopBody;
    if (r.value != gUnbound && valueUnwanted && !throwing()) {
        raiseError(r.remaining ? ErrorKind::DontSayWhatToDo : ErrorKind::DontSayWhatToDoCaller,
                   r.value);
        set(r.value, gUnbound);
    }
    if (throwing() || (r.remaining && r.remaining != gUnbound)) {
        if (r.remaining == gUnbound) set(r.remaining, kNil);
        return LabelSequenceLoop;
    }
    if (r.remaining == gUnbound) set(r.remaining, kNil);
    if (r.value == gUnbound && vs != ValueStatus::LoopBody && r.stopState == StopState::Running)
        raiseError(ErrorKind::DidntOutput, kNil);
    return LabelContinue;
}

// A traced procedure has ended: report its exit.
KESTREL_HOT std::uint32_t traceExit(Run& run) {
    NodeRef name = kNil;
    run.stack.restore(name);
    --r.traceDepth;
    if (!throwing()) {
        writeTraceIndent(r.traceDepth);
        if (r.value == gUnbound)
            writeFormatted(currentWriter(), "%p%t\n", {name}, {localise(" stops")});
        else
            writeFormatted(currentWriter(), "%p", {name});
        if (r.value != gUnbound) {
            writeFormatted(currentWriter(), localise(" outputs %s"), {quoteIfNeeded(r.value)});
            currentWriter().write("\n");
        }
    }
    dropRef(name);
    return LabelContinue;
}

// A macro has output its result: run it in the caller's place.
KESTREL_HOT std::uint32_t afterMacro(Run& run) {
    const bool userMacro = run.stack.popInt() != 0;
    r.tailFlag = run.stack.popInt();
    r.valueStatus = ValueStatus(run.stack.popInt());
    std::uint32_t label = LabelContinue;
    if (gFlags.closing) { // the primitive was skipped: nothing to run
        set(r.value, gUnbound);
        return label;
    }
    NodeRef v = r.value;
    addRef(v);
    while (!isList(v) && nodeType(v) != ContinuationMark && !throwing())
        v = assignRef(v, raiseError(ErrorKind::MacroNotList, v));
    set(r.value, v);
    dropRef(v);
    if (throwing()) {
        set(r.value, gUnbound);
        return label;
    }
    if (nodeType(r.value) == ContinuationMark) {
        label = first(r.value);
        set(r.value, rest(r.value));
        return label;
    }
    if (r.tailFlag != 0) {
        // An expansion run in place belongs to the caller: a user macro's own
        // inputs and locals, procedure and line end before it runs.
        if (userMacro && r.tailFlag == -1) {
            unwindTo(r.frameMark);
            set(r.currentProcedure, r.previousProcedure);
            set(r.currentLine, r.previousLine);
        }
        set(r.instructionList, r.value);
        return PointRunSequence;
    }
    NodeRef tree = buildTree(r.value);
    r.stopState = StopState::MacroReturn;
    set(r.value, nodeType(tree) == ProcTree ? rest(third(tree)) : kNil);
    return label;
}

// `apply` of a procedure name, a procedure text or a template to an input list.
KESTREL_HOT std::uint32_t applyMark(Run& run) {
    std::uint32_t label = LabelContinue;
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
                run.stack.pushInt(int(r.valueStatus));
                run.stack.pushInt(std::int32_t(r.frameMark));
                run.stack.pushInt(std::int32_t(gBindings.top()));
                run.pushPoint(PointUnwindTemplate);
                r.valueStatus = ValueStatus::Accepting;
                r.frameMark = gBindings.top();
            }
            if (isList(first(proc))) {
                // Explicit slots: the names become local and take the inputs in order.
                r.tailFlag = 0;
                NodeRef in = ins;
                const BindingMark mark = gBindings.top();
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
                r.frameMark = gBindings.top();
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
    return label;
}

// A template applied outside tail position has ended: undo its gBindings.
KESTREL_HOT std::uint32_t unwindTemplate(Run& run) {
    const BindingMark mark = BindingMark(run.stack.popInt());
    const BindingMark outer = BindingMark(run.stack.popInt());
    unwindBindings(mark);
    r.frameMark = outer;
    r.valueStatus = ValueStatus(run.stack.popInt());
    return LabelContinue;
}

// `runresult`: runs the list accepting a value.
KESTREL_HOT std::uint32_t startRunResult(Run& run) {
    run.stack.pushInt(int(r.valueStatus));
    r.valueStatus = ValueStatus::Accepting;
    set(r.instructionList, r.value);
    run.pushPoint(PointRunResultDone);
    return PointRunSequence;
}

// The list of `runresult` has ended: output its value in a list.
KESTREL_HOT std::uint32_t runResultDone(Run& run) {
    r.valueStatus = ValueStatus(run.stack.popInt());
    if (throwing())
        set(r.value, gUnbound);
    else
        set(r.value, r.value == gUnbound ? kNil : makeList(r.value));
    return LabelContinue;
}

// `repeat` and `forever`: saves the outer loop and starts counting.
KESTREL_HOT std::uint32_t startLoop(Run& run) {
    run.stack.pushInt(r.loopCount);
    run.stack.save(r.loopList);
    run.stack.pushInt(r.repeatCount);
    NodeRef data = r.value;
    r.loopCount = integerOr(first(data), 0);
    set(r.loopList, rest(data));
    set(r.value, gUnbound);
    r.repeatCount = 0;
    return LabelLoopNextPass;
}

// Runs the next pass of the loop, the frameless way when the body allows it.
KESTREL_HOT std::uint32_t nextLoopPass(Run& run) {
    if (r.loopCount == 0 || runSimplePasses()) {
        return LabelLoopEnd;
    }
    ++r.repeatCount;
    run.stack.save(r.loopList);
    run.stack.pushInt(std::int32_t(r.frameMark));
    run.stack.pushInt(r.loopCount);
    run.stack.pushInt(r.repeatCount);
    run.stack.pushInt(int(r.valueStatus));
    run.stack.pushInt(r.tailFlag);
    r.valueStatus = ValueStatus::LoopBody;
    set(r.instructionList, r.loopList);
    run.pushPoint(PointLoopPass);
    return PointRunSequence;
}

// A pass has ended: restore, settle a stop or output, and check for a stop request.
KESTREL_HOT std::uint32_t afterLoopPass(Run& run) {
    if (r.value != gUnbound && !throwing()) raiseError(ErrorKind::DontSayWhatToDo, r.value);
    set(r.value, gUnbound);
    r.tailFlag = run.stack.popInt();
    r.valueStatus = ValueStatus(run.stack.popInt());
    r.repeatCount = run.stack.popInt();
    r.loopCount = run.stack.popInt();
    r.frameMark = BindingMark(run.stack.popInt());
    run.stack.restore(r.loopList);
    std::uint32_t label = LabelLoopNextPass;
    const ValueStatus vs = r.valueStatus;
    if (r.tailFlag != 0 && vs != ValueStatus::LoopBody && vs != ValueStatus::Accepting &&
        (r.stopState == StopState::Stopping || r.stopState == StopState::Outputting)) {
        r.stopState = StopState::Running;
        set(r.value, r.outputValue);
        return LabelLoopEnd;
    }
    if (r.loopCount > 0) --r.loopCount;
    if (checkStop(true) || r.stopState != StopState::Running) label = LabelLoopEnd;
    return label;
}

// The loop has ended: the outer loop's count comes back.
KESTREL_HOT std::uint32_t endLoop(Run& run) {
    r.repeatCount = run.stack.popInt();
    run.stack.restore(r.loopList);
    r.loopCount = run.stack.popInt();
    return LabelContinue;
}

// `catch`: runs the list under the tag.
KESTREL_HOT std::uint32_t startCatch(Run& run) {
    NodeRef data = r.value;
    NodeRef tag = first(data);
    if (gWords.error.matches(tag)) ++r.errorCatchDepth;
    run.stack.save(tag);
    run.stack.save(r.contextName, r.contextProcedure);
    run.stack.save(r.contextLine, r.missingOutputCallee);
    run.stack.pushInt(int(r.valueStatus));
    run.stack.pushInt(r.tailFlag);
    r.valueStatus = ValueStatus::Accepting;
    set(r.instructionList, rest(data));
    set(r.value, gUnbound);
    run.pushPoint(PointCatchDone);
    return PointRunSequence;
}

// The list of `catch` has ended: settle an output, and end a throw of this tag.
KESTREL_HOT std::uint32_t catchDone(Run& run) {
    r.tailFlag = run.stack.popInt();
    r.valueStatus = ValueStatus(run.stack.popInt());
    run.stack.restore(r.contextLine, r.missingOutputCallee);
    run.stack.restore(r.contextName, r.contextProcedure);
    NodeRef tag = kNil;
    run.stack.restore(tag);
    const ValueStatus vs = r.valueStatus;
    const bool pending = r.stopState == StopState::Stopping || r.stopState == StopState::Outputting;
    const bool valueUnwanted = r.stopState == StopState::Outputting && r.outputValue != gUnbound &&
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
    return LabelContinue;
}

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
    const BindingMark entryMark = gBindings.top();
    const std::size_t entryValues = values.size();
    r.frameMark = entryMark;

    Run run;

    set(r.instructionList, list);
    set(r.value, gUnbound);
    std::uint32_t label = start;

    for (;;) {
        switch (label) {
        case LabelContinue: label = run.continueAt(); break;

        case PointDone: {
            compiled::releaseCodeWhenIdle();
            values.drop(entryValues);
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

        case PointRunLine: label = startLine(run); break;
        case PointEndOfLine: label = endLine(run); break;
        case PointRunSequence: label = startSequence(run); break;
        case LabelSequenceLoop: label = nextInstruction(run); break;
        case LabelTailPosition: label = placeInstruction(run); break;
        case LabelEvalTail: label = runInPlace(run); break;
        case LabelEvalOwnFrame: label = enterInstructionFrame(run); break;
        case LabelEvalExpression: label = evaluateExpression(run); break;
        case LabelCollectInputs: label = startInputs(run); break;
        case LabelNextInput: label = nextInput(run); break;
        case PointAfterInput: label = afterInput(run); break;
        case LabelInputsDone: label = inputsDone(run); break;
        case LabelApply: label = startApply(run); break;
        case LabelApplyProcedure: label = applyProcedure(run); break;
        case LabelBindFormals: label = bindFormals(run); break;
        case PointAfterDefault: label = afterDefault(run); break;
        case LabelStartBody: label = startBody(run); break;
        case PointAfterInstruction: label = afterInstruction(run); break;
        case PointTraceExit: label = traceExit(run); break;
        case PointAfterMacro: label = afterMacro(run); break;
        case PointApply: label = applyMark(run); break;
        case PointUnwindTemplate: label = unwindTemplate(run); break;
        case PointRunResult: label = startRunResult(run); break;
        case PointRunResultDone: label = runResultDone(run); break;
        case PointLoopStart: label = startLoop(run); break;
        case LabelLoopNextPass: label = nextLoopPass(run); break;
        case PointLoopPass: label = afterLoopPass(run); break;
        case LabelLoopEnd: label = endLoop(run); break;
        case PointCatch: label = startCatch(run); break;
        case PointCatchDone: label = catchDone(run); break;
        case LabelCompiledResume: label = compiledResume(run); break;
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
