#include "core/compiled_run.h"

#include "core/binding_stack.h"

#include "core/debug_checks.h"
#include "core/errors.h"
#include "core/evaluator_registers.h"
#include "core/fast_paths.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/symbols.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace kestrel::compiled {

using eval::r;
using eval::set;
using eval::throwing;

namespace {

struct Frame {
    Code* code;
    NodeRef name;     // the procedure as the caller wrote it
    NodeRef prevName; // the caller's procedure and line when the call began
    NodeRef prevLine;
    NodeRef line; // the current line
    std::uint32_t pc;
    BindingMark mark; // the bindings below the formals
};
// A frame's own values are all taken by the end of each instruction, so only an
// activation needs to know where its values start.
static_assert(sizeof(Frame) == 32);

// A growable array of plain records; pushing is a store and a compare. In the debug
// build it moves to new storage on pushes, so that a pointer kept across one is caught.
template <typename T> class Stack {
  public:
    ~Stack() { std::free(data_); }
    std::uint32_t size() const { return size_; }
    T& operator[](std::uint32_t i) { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    [[gnu::always_inline]] bool push(const T& v) {
        if (size_ == capacity_ && !grow()) return false;
        if (stackMovesOnPush(size_, pushesSinceMove_))
            eval::moveToNewStorage(data_, size_, capacity_);
        data_[size_++] = v;
        return true;
    }
    void pop() { --size_; }
    void resize(std::uint32_t n) { size_ = n; }

  private:
    bool grow() {
        const std::uint32_t capacity = capacity_ ? capacity_ * 2 : 1024;
        auto* data = static_cast<T*>(std::realloc(data_, std::size_t(capacity) * sizeof(T)));
        if (!data) return false;
        data_ = data;
        capacity_ = capacity;
        return true;
    }
    T* data_ = nullptr;
    std::uint32_t size_ = 0, capacity_ = 0;
    std::size_t pushesSinceMove_ = 0;
};

enum class ResumeMode : std::uint8_t { PushValue, ReturnValue };

struct Activation {
    std::uint32_t entry; // index of its first frame
    std::uint32_t base;  // the value stack's size when it began
    ResumeMode mode;
};

Stack<Frame> frames;
Stack<NodeRef> values; // counted references
std::vector<Activation> activations;
std::uint32_t frameLimit = 0;

// The frames count against the node budget as the dispatcher's stacks do, and run out
// before the binding stack, so that a runaway recursion is reported here.
std::uint32_t framesAllowed() {
    const std::uint32_t segments = segmentLimit();
    const std::size_t entries =
        segments ? std::size_t(segments) * kNodesPerSegment : std::size_t(32) << 20;
    return std::uint32_t(entries / 8);
}

[[gnu::always_inline]] inline bool pushValue(NodeRef v) {
    if (values.push(v)) [[likely]]
        return true;
    dropRef(v);
    raiseError(ErrorKind::OutOfMemoryFatal, kNil);
    return false;
}

void dropValues(std::uint32_t base) {
    while (values.size() > base) {
        dropRef(values.back());
        values.pop();
    }
}

[[gnu::always_inline]] inline bool slowCalls() {
    return (r.traceAll | r.stepAll) || (gFlagCounts.traced | gFlagCounts.stepped |
                                        gFlagCounts.macros | gFlagCounts.variablesStepped) != 0;
}

bool stepped(NodeRef name) {
    return r.stepAll || (gFlagCounts.stepped && hasFlag(name, ProcedureStepped));
}

bool lineIsStale(NodeRef line) {
    return nodeType(line) == ProcTree && first(third(line)) != gTreeGeneration;
}

ValueStatus bodyStatusOf(Kind kind) {
    return kind == Kind::Outputs ? ValueStatus::BodyRequired : ValueStatus::Instructions;
}

// The registers as the tree evaluator would have them while this frame's body runs.
void syncRegisters(const Frame& f) {
    set(r.currentProcedure, f.name);
    set(r.currentLine, f.line);
    set(r.previousProcedure, f.prevName);
    set(r.previousLine, f.prevLine);
    r.frameMark = f.mark;
    r.valueStatus = bodyStatusOf(f.code->kind);
}

// ---- integer arithmetic --------------------------------------------------------------

constexpr IntegerAnswer truth(bool b) {
    return b ? IntegerAnswer::True : IntegerAnswer::False;
}

bool nestedOperationValue(const Code& code, const IntegerOperand& o, std::int32_t& out,
                          std::uint32_t& calls);
bool operandValue(const Code& code, const IntegerOperand& o, std::int32_t& out,
                  std::uint32_t& calls);

[[gnu::always_inline]] inline IntegerAnswer operationAnswer(const Code& code,
                                                            const IntegerOperation& op,
                                                            std::int32_t& out,
                                                            std::uint32_t& calls) {
    std::int32_t a = 0, b = 0;
    if (!operandValue(code, op.left, a, calls) || !operandValue(code, op.right, b, calls))
        return IntegerAnswer::Declined;
    IntegerAnswer answer;
    switch (op.inlined) {
    case IntegerOperation::Add:
        answer =
            __builtin_add_overflow(a, b, &out) ? IntegerAnswer::Declined : IntegerAnswer::Integer;
        break;
    case IntegerOperation::Subtract:
        answer =
            __builtin_sub_overflow(a, b, &out) ? IntegerAnswer::Declined : IntegerAnswer::Integer;
        break;
    case IntegerOperation::Multiply:
        // The integer range is symmetric: the most negative machine integer is not in it.
        answer = __builtin_mul_overflow(a, b, &out) || out == INT32_MIN ? IntegerAnswer::Declined
                                                                        : IntegerAnswer::Integer;
        break;
    case IntegerOperation::Remainder:
        if (b == 0) return IntegerAnswer::Declined; // the full primitive reports it
        out = b == -1 ? 0 : a % b;
        answer = IntegerAnswer::Integer;
        break;
    case IntegerOperation::Less: answer = truth(a < b); break;
    case IntegerOperation::Greater: answer = truth(a > b); break;
    case IntegerOperation::Equal: answer = truth(a == b); break;
    case IntegerOperation::LessEqual: answer = truth(a <= b); break;
    case IntegerOperation::GreaterEqual: answer = truth(a >= b); break;
    case IntegerOperation::NotEqual: answer = truth(a != b); break;
    default: answer = integerPairFunction(op.primitive)(a, b, out); break;
    }
    checkIntegerAnswer(op.primitive, a, b, answer, out);
    if (answer != IntegerAnswer::Declined) ++calls;
    return answer;
}

[[gnu::always_inline]] inline bool operandValue(const Code& code, const IntegerOperand& o,
                                                std::int32_t& out, std::uint32_t& calls) {
    switch (o.kind) {
    case IntegerOperand::Constant: out = o.value; return true;
    case IntegerOperand::Variable: {
        const NodeRef v = valueOf(o.variable);
        if (nodeType(v) != Integer) return false;
        out = integerValue(v);
        return true;
    }
    case IntegerOperand::Operation: return nestedOperationValue(code, o, out, calls);
    case IntegerOperand::RepCount:
        out = r.repeatCount;
        ++calls;
        return true;
    }
    return false;
}

bool nestedOperationValue(const Code& code, const IntegerOperand& o, std::int32_t& out,
                          std::uint32_t& calls) {
    return operationAnswer(code, code.operations[std::size_t(o.value)], out, calls) ==
           IntegerAnswer::Integer;
}

// ---- the executor ----------------------------------------------------------------------

class Executor {
  public:
    explicit Executor(Request& request) : request_(request) {}

    Handover run();
    Handover returnValue(NodeRef v, NodeRef outputWord);
    Handover unwind();
    bool popFrame(NodeRef v);

  private:
    Frame& top() { return frames.back(); }
    Activation& activation() { return activations.back(); }
    bool isEntry() { return frames.size() - 1 == activation().entry; }
    NodeRef constant(std::int32_t i) { return top().code->constants[std::size_t(i)]; }

    Handover finishEntry(NodeRef v, NodeRef outputWord);
    Handover handOverCall(const CallSite& site, ResumeMode mode);
    Handover handOverTail(const CallSite& site);
    Handover continueInTree(NodeRef remaining);
    Handover branchAfterRedefinition(NodeRef call, NodeRef cell, bool truth);

    bool stopCheck(NodeRef callee);
    bool slowStopCheck(NodeRef callee);
    bool integerPrimitive(const CallSite& site);
    NodeRef inputsList(int count);
    Code* calleeCode(CallSite& site, NodeRef proc, Kind kind);
    Code* lookUpCallee(CallSite& site, NodeRef proc);
    bool pushSimple(NodeRef e, std::int32_t consumer);
    bool checkInput(NodeRef e, NodeRef consumer);
    bool callPrimitive(const CallSite& site);
    bool bindFormals(Code* callee, BindingMark mark, int count);

    Request& request_;
};

Handover Executor::finishEntry(NodeRef v, NodeRef outputWord) {
    Frame& f = top();
    syncRegisters(f);
    if (f.code->kind == Kind::Outputs && outputWord) {
        r.valueStatus = ValueStatus::Required;
        set(r.contextName, outputWord);
        set(r.contextProcedure, r.currentProcedure);
        set(r.contextLine, r.currentLine);
        set(r.missingOutputCallee, kNil);
    }
    dropValues(activation().base);
    set(r.remaining, kNil);
    set(r.value, v);
    dropRef(v);
    dropRef(f.prevLine); // held for the entry frame only
    frames.pop();
    activations.pop_back();
    if (frames.size() == 0) sweepRetiredCode();
    return Handover::Done;
}

// A throw: the frames of this activation end, each with its bindings and values; the
// entry frame's bindings are its caller's to undo, as for a body the trees ran.
Handover Executor::unwind() {
    const std::uint32_t entry = activation().entry;
    if (frames.size() > entry + 1) eval::gBindings.unwind(frames[entry + 1].mark);
    frames.resize(entry + 1);
    set(r.value, gUnbound);
    return finishEntry(gUnbound, kNil);
}

// A callee's value goes to its caller's stack; false when it could not.
inline bool Executor::popFrame(NodeRef v) {
    const Frame& f = top();
    if (eval::gBindings.top() != f.mark) eval::gBindings.unwind(f.mark);
    frames.pop();
    return pushValue(v);
}

Handover Executor::returnValue(NodeRef v, NodeRef outputWord) {
    if (isEntry()) return finishEntry(v, outputWord);
    if (!popFrame(v)) return unwind();
    return run();
}

Handover Executor::handOverCall(const CallSite& site, ResumeMode mode) {
    Frame& f = top();
    syncRegisters(f);
    request_.word = site.word;
    request_.inputs = inputsList(site.count);
    request_.consumer = site.consumer;
    activation().mode = mode;
    return Handover::Call;
}

Handover Executor::handOverTail(const CallSite& site) {
    if (!isEntry()) return handOverCall(site, ResumeMode::ReturnValue);
    Frame& f = top();
    syncRegisters(f);
    request_.word = site.word;
    request_.inputs = inputsList(site.count);
    request_.kind = f.code->kind;
    const Instruction& next = f.code->instructions[f.pc];
    request_.outputWord =
        next.op == Op::Output ? f.code->constants[std::size_t(next.a)] : NodeRef(kNil);
    dropRef(f.prevLine);
    frames.pop();
    activations.pop_back();
    return Handover::TailCall;
}

// The rest of the top frame's body runs as trees: in the dispatcher's own frame when it
// is the entry frame, else as a nested body whose value comes back to the caller.
Handover Executor::continueInTree(NodeRef remaining) {
    Frame& f = top();
    syncRegisters(f);
    addRef(remaining);
    request_.remaining = remaining;
    request_.kind = f.code->kind;
    if (isEntry()) {
        dropRef(f.prevLine);
        frames.pop();
        activations.pop_back();
        return Handover::Continue;
    }
    frames.pop();
    activation().mode = ResumeMode::PushValue;
    return Handover::ContinueNested;
}

// A redefinition while the condition ran: the chosen list runs as the tree evaluator
// would build it now, in front of the rest of the line.
Handover Executor::branchAfterRedefinition(NodeRef call, NodeRef cell, bool truth) {
    NodeRef lists = rest(rest(call));
    NodeRef chosen = truth ? first(lists) : (rest(lists) ? first(rest(lists)) : kNil);
    NodeRef remaining = rest(cell);
    if (chosen) {
        NodeRef tree = buildTree(first(chosen));
        if (throwing()) return unwind();
        if (nodeType(tree) == ProcTree) remaining = eval::concatenate(rest(third(tree)), remaining);
    }
    addRef(remaining);
    const Handover h = continueInTree(remaining);
    dropRef(remaining);
    return h;
}

// The stop check of a call, with the registers the call's stop would see; true when the
// run must stop.
inline bool Executor::stopCheck(NodeRef callee) {
    if (!gFlags.haltRequested && !gFlags.pauseRequested) [[likely]] {
        if (--gFlags.pumpCountdown > 0) [[likely]]
            return false;
        gFlags.pumpCountdown = kPumpInterval;
    }
    return slowStopCheck(callee);
}

bool Executor::slowStopCheck(NodeRef callee) {
    syncRegisters(top());
    set(r.currentName, callee);
    return checkStopNow(true);
}

// The top `count` values as an input list; the stack lets them go.
NodeRef Executor::inputsList(int count) {
    ListBuilder inputs;
    const std::uint32_t base = values.size() - std::uint32_t(count);
    for (std::uint32_t i = base; i < values.size(); ++i)
        inputs.append(values[i]);
    dropValues(base);
    NodeRef list = inputs.take();
    addRef(list);
    return list;
}

// The callee's code when it runs compiled from here: current, of the kind the call
// wants, and taking the inputs computed.
inline Code* Executor::calleeCode(CallSite& site, NodeRef proc, Kind kind) {
    // A redefinition makes a new generation, so the same record in the same generation
    // has the same body and code.
    Code* code = site.cachedCode;
    if (proc != site.cachedRecord || gTreeGeneration != site.cachedGeneration || code->replaced)
        [[unlikely]] {
        code = lookUpCallee(site, proc);
        if (!code) return nullptr;
    }
    if (slowCalls() || code->kind != kind || code->arity != site.count) [[unlikely]]
        return nullptr;
    return code;
}

Code* Executor::lookUpCallee(CallSite& site, NodeRef proc) {
    if (!isUserProcedure(proc)) return nullptr;
    Code* code = codeOf(proc);
    if (!code) return nullptr;
    site.cachedRecord = proc;
    site.cachedGeneration = gTreeGeneration;
    site.cachedCode = code;
    return code;
}

inline bool Executor::bindFormals(Code* callee, BindingMark mark, int count) {
    const std::uint32_t base = values.size() - std::uint32_t(count);
    for (int i = 0; i < count; ++i) {
        if (throwing()) {
            dropValues(base + std::uint32_t(i));
            break;
        }
        eval::bindFormal(callee->formals[i], mark, values[base + std::uint32_t(i)]);
    }
    values.resize(base);
    return !throwing();
}

bool Executor::pushSimple(NodeRef e, std::int32_t consumer) {
    syncRegisters(top());
    NodeRef v;
    if (consumer < 0) {
        v = eval::evaluateSimple(e);
        addRef(v);
    } else {
        v = eval::simpleInput(e, constant(consumer));
    }
    if (throwing()) {
        dropRef(v);
        return false;
    }
    return pushValue(v);
}

// An input that output nothing is reported against its consumer, whose error action may
// give a replacement.
bool Executor::checkInput(NodeRef e, NodeRef consumer) {
    NodeRef v = values.back();
    if (v != gUnbound) return true;
    syncRegisters(top());
    set(r.missingOutputName, isPairList(e) ? first(e) : e);
    while (v == gUnbound && !throwing())
        v = assignRef(v, raiseError(ErrorKind::DidntOutput, consumer));
    values.back() = v;
    return !throwing();
}

// Two integers given to a primitive with an integer shortcut: its answer, which can have
// no effect, when the shortcut gives one.
inline bool Executor::integerPrimitive(const CallSite& site) {
    if (site.count != 2 || gFlags.closing) return false;
    const std::uint32_t base = values.size() - 2;
    const NodeRef a = values[base], b = values[base + 1];
    if (nodeType(a) != Integer || nodeType(b) != Integer) return false;
    const std::uint32_t index = primitiveIndex(site.procedure);
    IntegerPairFn shortcut = integerPairFunction(index);
    if (!shortcut) return false;
    std::int32_t value = 0;
    const IntegerAnswer answer = shortcut(integerValue(a), integerValue(b), value);
    checkIntegerAnswer(index, integerValue(a), integerValue(b), answer, value);
    if (answer == IntegerAnswer::Declined) return false;
    ++r.callCount;
    NodeRef v = answer == IntegerAnswer::Integer ? makeInteger(value)
                                                 : truthWord(answer == IntegerAnswer::True);
    addRef(v);
    dropRef(a);
    dropRef(b);
    values.resize(base);
    values.push(v); // cannot grow: two entries were just freed
    return true;
}

bool Executor::callPrimitive(const CallSite& site) {
    syncRegisters(top());
    set(r.currentName, site.word);
    const std::uint32_t index = primitiveIndex(site.procedure);
    const std::uint32_t base = values.size() - std::uint32_t(site.count);
    ++r.callCount;
    NodeRef v = gUnbound;
    bool answered = false;
    if (!gFlags.closing && (site.count == 1 || site.count == 2)) {
        answered = site.count == 1
                       ? eval::singleShortcutAnswer(index, values[base], v)
                       : eval::pairShortcutAnswer(index, values[base], values[base + 1], v);
    }
    if (answered) {
        addRef(v); // the inputs may be all that holds it
        dropValues(base);
    } else {
        NodeRef inputs = inputsList(site.count);
        if (!gFlags.closing) v = primitiveFunction(index)(inputs);
        addRef(v);
        dropRef(inputs);
    }
    if (throwing()) {
        dropRef(v);
        return false;
    }
    return pushValue(v);
}

Handover Executor::run() {
    // The top frame, its code and the next instruction are kept here; anything that can
    // push a frame (a call, or code run from a primitive or an error) may move the frames,
    // so they are found again after it, and the pc is stored first where it is read.
    Frame* f;
    Code* code;
    const Instruction* ip;
    const NodeRef* k;
    const auto reload = [&] {
        f = &frames.back();
        code = f->code;
        ip = code->instructions.data() + f->pc;
        k = code->constants.data();
    };
    const auto save = [&] { f->pc = std::uint32_t(ip - code->instructions.data()); };
    reload();
    for (;;) {
        const Instruction& in = *ip++;
        switch (in.op) {
        case Op::Line:
            f->line = k[in.b];
            // The line's tree is of the code's generation until a redefinition.
            if (gTreeGeneration != code->generation || r.stepAll || gFlagCounts.stepped)
                [[unlikely]] {
                if (lineIsStale(f->line) || stepped(f->name)) {
                    save();
                    return continueInTree(k[in.a]);
                }
            }
            break;
        case Op::PushConst:
            addRef(k[in.a]);
            if (!pushValue(k[in.a])) return unwind();
            break;
        case Op::PushVar: {
            NodeRef v = valueOf(k[in.a]);
            if (v == gUnbound) [[unlikely]] {
                save();
                const bool ok = pushSimple(k[in.b], in.c);
                reload();
                if (!ok) return unwind();
                break;
            }
            addRef(v);
            if (!pushValue(v)) return unwind();
            break;
        }
        case Op::PushSimple:
        case Op::PushRaw: {
            save();
            const bool ok = pushSimple(k[in.a], in.op == Op::PushRaw ? -1 : in.b);
            reload();
            if (!ok) return unwind();
            break;
        }
        case Op::Integer: {
            std::uint32_t calls = 0;
            std::int32_t value = 0;
            const IntegerAnswer answer =
                gFlags.closing
                    ? IntegerAnswer::Declined
                    : operationAnswer(*code, code->operations[std::size_t(in.a)], value, calls);
            if (answer == IntegerAnswer::Declined) [[unlikely]] {
                save();
                const bool ok = pushSimple(k[in.b], in.c);
                reload();
                if (!ok) return unwind();
                break;
            }
            r.callCount += calls;
            NodeRef v = answer == IntegerAnswer::Integer ? makeInteger(value)
                                                         : truthWord(answer == IntegerAnswer::True);
            addRef(v);
            if (!pushValue(v)) return unwind();
            break;
        }
        case Op::CheckInput:
            if (values.back() == gUnbound) [[unlikely]] {
                save();
                const bool ok = checkInput(k[in.a], k[in.b]);
                reload();
                if (!ok) return unwind();
            }
            break;
        case Op::IntegerJump: {
            std::uint32_t calls = 0;
            std::int32_t value = 0;
            const IntegerAnswer answer =
                gFlags.closing
                    ? IntegerAnswer::Declined
                    : operationAnswer(*code, code->operations[std::size_t(in.d)], value, calls);
            if (answer == IntegerAnswer::True || answer == IntegerAnswer::False) [[likely]] {
                r.callCount += calls + 1;
                if (answer == IntegerAnswer::False) ip = code->instructions.data() + in.c;
                break;
            }
            [[fallthrough]];
        }
        case Op::CondJump: {
            save();
            NodeRef generation = gTreeGeneration;
            syncRegisters(*f);
            const std::optional<bool> truth = eval::literalConditionTruth(k[in.a]);
            if (!truth) return unwind();
            reload();
            if (gTreeGeneration != generation)
                return branchAfterRedefinition(k[in.a], k[in.b], *truth);
            if (!*truth) ip = code->instructions.data() + in.c;
            break;
        }
        case Op::Jump: ip = code->instructions.data() + in.a; break;
        case Op::TreeBranch:
            code->recompile = true;
            save();
            return branchAfterRedefinition(k[in.a], k[in.b], in.c != 0);
        case Op::CallUser: {
            save();
            CallSite& site = code->sites[std::size_t(in.a)];
            Code* callee = calleeCode(site, procedureOf(site.word), Kind::Outputs);
            if (!callee) [[unlikely]]
                return handOverCall(site, ResumeMode::PushValue);
            const std::uint32_t base = values.size() - std::uint32_t(site.count);
            if (stopCheck(site.word)) [[unlikely]] {
                dropValues(base);
                return unwind();
            }
            if (frames.size() >= frameLimit) [[unlikely]] {
                syncRegisters(top());
                set(r.currentName, site.word);
                raiseError(ErrorKind::OutOfMemory, kNil);
                return unwind();
            }
            ++r.callCount;
            const BindingMark mark = eval::gBindings.top();
            const Frame next{callee, site.word, f->name, f->line, kNil, 0, mark};
            if (!frames.push(next)) [[unlikely]] {
                raiseError(ErrorKind::OutOfMemoryFatal, kNil);
                return unwind();
            }
            if (!bindFormals(callee, mark, site.count)) [[unlikely]]
                return unwind();
            f = &frames.back();
            code = callee;
            ip = callee->instructions.data();
            k = callee->constants.data();
            break;
        }
        case Op::TailUser: {
            save();
            CallSite& site = code->sites[std::size_t(in.a)];
            Code* callee = calleeCode(site, procedureOf(site.word), code->kind);
            if (!callee) [[unlikely]]
                return handOverTail(site);
            if (stopCheck(site.word)) [[unlikely]] {
                dropValues(values.size() - std::uint32_t(site.count));
                return unwind();
            }
            ++r.callCount;
            if (!bindFormals(callee, top().mark, site.count)) [[unlikely]]
                return unwind();
            Frame& h = top();
            h.prevName = h.name;
            h.prevLine = h.line;
            h.name = site.word;
            h.line = kNil;
            h.code = callee;
            h.pc = 0;
            reload();
            break;
        }
        case Op::CallPrim: {
            const CallSite& site = code->sites[std::size_t(in.a)];
            if (procedureOf(site.word) != site.procedure || slowCalls()) [[unlikely]] {
                save();
                return handOverCall(site, ResumeMode::PushValue);
            }
            if (integerPrimitive(site)) break;
            save();
            const bool ok = callPrimitive(site);
            reload();
            if (!ok) return unwind();
            break;
        }
        case Op::Statement:
            save();
            syncRegisters(*f);
            eval::runSimpleInstruction(k[in.a], false);
            if (throwing()) return unwind();
            reload();
            break;
        case Op::LastStatement: {
            save();
            syncRegisters(*f);
            r.tailFlag = 1;
            NodeRef v = eval::evaluateSimple(k[in.a]);
            addRef(v);
            if (throwing()) {
                dropRef(v);
                return unwind();
            }
            return finishEntry(v, kNil);
        }
        case Op::Output: {
            NodeRef v = values.back();
            values.pop();
            if (isEntry()) return finishEntry(v, k[in.a]);
            if (!popFrame(v)) return unwind();
            reload();
            // The caller's check of the value it waited for, decided here.
            if (ip->op == Op::CheckInput && v != gUnbound) ++ip;
            break;
        }
        case Op::Stop:
            if (isEntry()) return finishEntry(gUnbound, kNil);
            if (!popFrame(gUnbound)) return unwind();
            reload();
            break;
        case Op::MakeInteger: std::abort(); // only in pass code, which runPass runs
        }
    }
}

} // namespace

namespace {

// The answer of the operations first…last, each operand an integer, a variable, repcount
// or an earlier one's answer, computed in order without recursion. False when any of
// them declines or answers a truth value; nothing has changed then.
[[gnu::always_inline]] inline bool flatOperationAnswer(const Code& code, int firstIndex,
                                                       int lastIndex, std::int32_t& out,
                                                       std::uint32_t& calls) {
    std::int32_t answers[kMaxPassOperations];
    const IntegerOperation* ops = code.operations.data();
    const auto operand = [&](const IntegerOperand& o, std::int32_t& v) {
        switch (o.kind) {
        case IntegerOperand::Constant: v = o.value; return true;
        case IntegerOperand::Variable: {
            const NodeRef value = valueOf(o.variable);
            if (nodeType(value) != Integer) return false;
            v = integerValue(value);
            return true;
        }
        case IntegerOperand::Operation: v = answers[o.value - firstIndex]; return true;
        case IntegerOperand::RepCount:
            v = r.repeatCount;
            ++calls;
            return true;
        }
        return false;
    };
    for (int i = firstIndex; i <= lastIndex; ++i) {
        const IntegerOperation& op = ops[i];
        std::int32_t a = 0, b = 0, answer = 0;
        if (!operand(op.left, a) || !operand(op.right, b)) return false;
        IntegerAnswer kind;
        switch (op.inlined) {
        case IntegerOperation::Add:
            kind = __builtin_add_overflow(a, b, &answer) ? IntegerAnswer::Declined
                                                         : IntegerAnswer::Integer;
            break;
        case IntegerOperation::Subtract:
            kind = __builtin_sub_overflow(a, b, &answer) ? IntegerAnswer::Declined
                                                         : IntegerAnswer::Integer;
            break;
        case IntegerOperation::Multiply:
            kind = __builtin_mul_overflow(a, b, &answer) || answer == INT32_MIN
                       ? IntegerAnswer::Declined
                       : IntegerAnswer::Integer;
            break;
        case IntegerOperation::Remainder:
            if (b == 0) return false;
            answer = b == -1 ? 0 : a % b;
            kind = IntegerAnswer::Integer;
            break;
        default: kind = integerPairFunction(op.primitive)(a, b, answer); break;
        }
        checkIntegerAnswer(op.primitive, a, b, kind, answer);
        if (kind != IntegerAnswer::Integer) return false;
        ++calls;
        answers[i - firstIndex] = answer;
    }
    out = answers[lastIndex - firstIndex];
    return true;
}

// Gives a variable an integer value. A value node of a large integer that only the
// variable holds (counted references are the only ones that outlive an instruction) is
// overwritten in place, which spares a node's release and allocation per pass.
inline void assignInteger(NodeRef name, std::int32_t value) {
    const NodeRef cell = third(name);
    const NodeRef old = first(cell);
    if (value < detail::kSmallIntegerMin || value > detail::kSmallIntegerMax) {
        Node& n = node(old);
        if (n.type == Integer && n.refCount == 1) {
            n.first = std::uint32_t(value);
            return;
        }
    }
    setFirst(cell, makeInteger(value));
}

} // namespace

void runPass(const Code& code) {
    const NodeRef* k = code.constants.data();
    for (const Instruction* ip = code.instructions.data();; ++ip) {
        switch (ip->op) {
        case Op::MakeInteger: {
            // What `make`'s shortcut does with the answer the simple-call path would
            // compute; whatever that path would not take, it takes from the start.
            const NodeRef name = k[ip->b];
            std::uint32_t calls = 0;
            std::int32_t value = 0;
            if (!gFlags.closing && flatOperationAnswer(code, ip->d, ip->c, value, calls) &&
                (gFlagCounts.variablesTraced == 0 || !hasFlag(name, VariableTraced))) [[likely]] {
                r.callCount += calls + 1;
                assignInteger(name, value);
                continue;
            }
            eval::runSimpleInstruction(k[ip->a], false);
            break;
        }
        case Op::Statement: eval::runSimpleInstruction(k[ip->a], false); break;
        default: return;
        }
        if (r.stopState != StopState::Running) return;
    }
}

void releaseCodeWhenIdle() {
    static NodeRef sweptGeneration = kNil;
    if (frames.size() != 0) return;
    if (sweptGeneration == gTreeGeneration) return sweepPassCode(PassSweep::WhenGrown);
    sweepRetiredCode();
    sweptGeneration = gTreeGeneration;
}

void initCompiledRun() {
    frameLimit = framesAllowed();
    values.resize(0); // a new start: what they held went with the node memory
    frames.resize(0);
    activations.clear();
}

Code* codeToEnter(NodeRef name, NodeRef record, ValueStatus bodyStatus) {
    if (nodeType(name) != CaseWord || slowCalls() || stepped(name)) return nullptr;
    if (bodyStatus != ValueStatus::BodyRequired && bodyStatus != ValueStatus::Instructions)
        return nullptr;
    Code* code = codeOf(record);
    if (!code || bodyStatusOf(code->kind) != bodyStatus) return nullptr;
    return code;
}

Handover enter(Code* code, Request& request) {
    if (frames.size() >= frameLimit) {
        raiseError(ErrorKind::OutOfMemory, kNil);
        return Handover::Done;
    }
    const Frame entry{code, r.currentProcedure, r.previousProcedure, r.previousLine, kNil,
                      0,    r.frameMark};
    if (!frames.push(entry)) {
        raiseError(ErrorKind::OutOfMemoryFatal, kNil);
        return Handover::Done;
    }
    addRef(entry.prevLine);
    activations.push_back({frames.size() - 1, values.size(), ResumeMode::PushValue});
    Executor executor(request);
    return executor.run();
}

Handover resume(NodeRef value, Request& request) {
    Executor executor(request);
    if (throwing()) {
        dropRef(value);
        return executor.unwind();
    }
    if (activations.back().mode == ResumeMode::ReturnValue)
        return executor.returnValue(value, kNil);
    if (!pushValue(value)) return executor.unwind();
    return executor.run();
}

} // namespace kestrel::compiled
