/*
 * Turns the tree data of procedure bodies and loop bodies into instruction arrays, and keeps the
 * tables that find, replace and free them. codeOf looks a body up by its tree data and, on a miss,
 * lets Compiler walk the expressions once, appending to the vectors of one Code; the first shape
 * it cannot handle abandons the body, and that refusal is kept too. passCodeOf does the same for
 * loop bodies in a second table, with no refusals during the walk. initCompiler has to run before
 * either, since calls are recognised by primitive index. The sweeps give back the node references
 * the code holds; forgetAllCode does not.
 */
#include "core/compiler.h"

#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"

#include <string_view>
#include <unordered_map>

namespace kestrel::compiled {

namespace {

// Until initCompiler fills these in they equal ~0u, which is also what tailPrimitiveOf answers for
// an expression that is no tail call, so compiling earlier would take such expressions for `stop`.
std::uint32_t indexOutput = ~0u, indexOp = ~0u, indexStop = ~0u, indexMake = ~0u,
              indexRepcount = ~0u;

// The integer shortcuts computed in place, by the function each primitive registered.
struct InlinedShortcut {
    const char* primitive;
    IntegerOperation::Inline inlined;
    // Null until initCompiler resolves the name; inlinedFor skips null entries, so an unresolved
    // shortcut is merely called instead of inlined.
    IntegerPairFn function = nullptr;
};
InlinedShortcut inlinedShortcuts[] = {
    {"sum", IntegerOperation::Add},
    {"difference", IntegerOperation::Subtract},
    {"product", IntegerOperation::Multiply},
    {"remainder", IntegerOperation::Remainder},
    {"lessp", IntegerOperation::Less},
    {"greaterp", IntegerOperation::Greater},
    {"equalp", IntegerOperation::Equal},
    {"lessequalp", IntegerOperation::LessEqual},
    {"greaterequalp", IntegerOperation::GreaterEqual},
    {"notequalp", IntegerOperation::NotEqual},
};

// Matches on the registered function, not the name: a primitive registered under another name with
// the function of `sum` is inlined as Add too. Without a match the operation is a Call.
IntegerOperation::Inline inlinedFor(std::uint32_t primitive) {
    const IntegerPairFn function = integerPairFunction(primitive);
    for (const InlinedShortcut& s : inlinedShortcuts)
        if (s.function && s.function == function) return s.inlined;
    return IntegerOperation::Call;
}

// Code by the tree data it was made from. Lookups happen when a body starts from the
// tree evaluator or a call site's cache misses, never per compiled call.
std::unordered_map<NodeRef, Code*> codeByData;

// Counted references a code object holds beyond its body's data: the trees of its
// literal branch lists, which a new generation may take off their lists.
std::unordered_map<const Code*, std::vector<NodeRef>> heldTrees;

// Pass code of loop bodies by their tree data, and how many runs of it are live.
std::unordered_map<NodeRef, Code*> passCodeByData;
// A count and not a flag because runs nest: the inner run ending must not open the outer run's
// code to a sweep.
int passCodeRuns = 0;

// Code replaced by a newer compilation of the same body, freed with the stale code.
std::vector<Code*> replacedCode;

// At exit the code goes with the tables; node memory may be gone by then.
struct FreedAtExit {
    // Declared after the tables, so it is destroyed before them and they are still intact when
    // this runs.
    ~FreedAtExit() { forgetAllCode(); }
} freedAtExit;

// Gives back every reference the code holds and deletes it. The caller removes the pointer from
// its own table. The heldTrees entry has to go as well: it is keyed by address, and a later Code
// allocated at the same address would inherit it.
void freeCode(Code* code) {
    dropRef(code->data);
    if (auto held = heldTrees.find(code); held != heldTrees.end()) {
        for (NodeRef n : held->second)
            dropRef(n);
        heldTrees.erase(held);
    }
    delete code;
}

// The third field of a ProcTree is its tree data, a pair of generation and expressions. The type
// is tested first because that field is read as tree data only for a ProcTree.
bool isCurrentTree(NodeRef list) {
    return nodeType(list) == ProcTree && first(third(list)) == gTreeGeneration;
}

std::uint32_t tailPrimitiveOf(NodeRef e) {
    if (!isPairList(e)) return ~0u;
    NodeRef p = third(e);
    return nodeType(p) == PrimTail ? primitiveIndex(p) : ~0u;
}

bool isStopCall(NodeRef e) {
    return tailPrimitiveOf(e) == indexStop;
}

// `output` and `op` are separate entries of the primitive table, so both indices are compared.
// `.maybeoutput` is not among them and is never compiled as an output.
bool isOutputCall(NodeRef e) {
    const std::uint32_t i = tailPrimitiveOf(e);
    return i == indexOutput || i == indexOp;
}

bool isLiteralConditionalCall(NodeRef e) {
    return isPairList(e) && nodeType(third(e)) == PrimMacro;
}

// A user procedure record taking exactly `count` plain inputs.
bool takesPlainInputs(NodeRef record, int count) {
    // The limit on count also protects Code::formals, which compile fills without a check of its
    // own. Equal minimum and maximum rule out optional inputs.
    if (!isUserProcedure(record) || count > kMaxCompiledInputs) return false;
    if (procedureMin(record) != count || procedureMax(record) != count) return false;
    NodeRef formals = first(procedureText(record));
    for (int i = 0; i < count; ++i, formals = rest(formals))
        if (!formals || !(nodeType(first(formals)) & FlagWord)) return false;
    return true;
}

bool isUserCall(NodeRef e) {
    // A user call has an empty third field; the calls of primitives recognised above carry their
    // primitive there. The number of inputs written must equal the arity exactly.
    if (!isPairList(e) || nodeType(first(e)) != CaseWord || third(e)) return false;
    NodeRef word = first(e);
    if (gFlagCounts.macros && hasFlag(word, ProcedureMacro)) return false;
    return takesPlainInputs(procedureOf(word), listLength(rest(e)));
}

// A call of an ordinary primitive whose inputs were not all simple.
bool isPrimitiveCall(NodeRef e) {
    if (!isPairList(e) || nodeType(first(e)) != CaseWord || third(e)) return false;
    NodeRef p = procedureOf(first(e));
    const std::uint16_t t = nodeType(p);
    return (t == PrimPrefix || t == PrimInfix) && primitiveRunsWithoutFrame(primitiveIndex(p));
}

// Exactly two inputs are required here because integerOperation reads the first and second without
// looking whether they exist. isSimpleCall comes first, since the third field is then used as a
// primitive.
bool isIntegerPairCall(NodeRef e) {
    if (!isSimpleCall(e)) return false;
    NodeRef args = rest(e);
    return args && rest(args) && !rest(rest(args)) &&
           integerPairFunction(primitiveIndex(third(e))) != nullptr;
}

// One pass over a body, appending to the Code it was given. A false result leaves half-written
// vectors and counted trees in held_; compile clears the one and drops the other.
class Compiler {
  public:
    Compiler(Code& code, std::vector<NodeRef>& held) : code_(code), held_(held) {}

    // False when the body does not compile.
    bool body(NodeRef expressions) {
        // The kind is settled before anything is emitted, because statement accepts or refuses
        // `output`, `stop` and tail calls by it.
        code_.kind = containsOutput(expressions, true) ? Kind::Outputs : Kind::Commands;
        if (code_.kind == Kind::Outputs) {
            NodeRef last = expressions;
            while (last && rest(last))
                last = rest(last);
            // An outputting body must end in `output` at its top level; one whose last expression
            // is, say, an `ifelse` with an `output` in both lists is left to the trees.
            if (!last || !isOutputCall(first(last))) return false;
        }
        if (!sequence(expressions, kNil, true)) return false;
        // Ends a body that runs off its last instruction, and gives jumps past a final conditional
        // a target: their here() is the index of this Stop.
        emit({Op::Stop});
        return true;
    }

  private:
    // Adds no reference and does not look for duplicates, so a node used twice takes two entries.
    // The node must be kept alive by the tree data or by held_.
    int constant(NodeRef n) {
        code_.constants.push_back(n);
        return int(code_.constants.size() - 1);
    }
    int emit(Instruction in) {
        code_.instructions.push_back(in);
        return int(code_.instructions.size() - 1);
    }
    // The index the next instruction will get, used as the target of forward jumps once the code
    // before it is written.
    int here() const { return int(code_.instructions.size()); }

    // Looks into the lists of top-level conditionals, one level deep, the same depth that
    // statement compiles. Lists without a current tree are passed over, as they have no
    // expressions to look at yet.
    bool containsOutput(NodeRef cells, bool topLevel) {
        for (NodeRef p = cells; p; p = rest(p)) {
            NodeRef e = first(p);
            if (isOutputCall(e)) return true;
            if (topLevel && isLiteralConditionalCall(e)) {
                // Skips the word and the condition; each remaining input is a quoting node around
                // its list.
                for (NodeRef q = rest(rest(e)); q; q = rest(q)) {
                    NodeRef list = first(first(q));
                    if (isCurrentTree(list) && containsOutput(rest(third(list)), false))
                        return true;
                }
            }
        }
        return false;
    }

    // The cells of a sequence; `after` is what follows it when it is a branch.
    bool sequence(NodeRef cells, NodeRef after, bool topLevel) {
        for (NodeRef p = cells; p; p = rest(p)) {
            if (node(p).type == SourceLine) emit({Op::Line, constant(p), constant(third(p))});
            // The last statement of a branch is followed by whatever follows the conditional. In
            // `if :x [print 1] stop` the `print` therefore sees the `stop` and is compiled as a
            // tail statement.
            NodeRef next = rest(p) ? rest(p) : after;
            if (!statement(p, first(p), next, topLevel)) return false;
        }
        return true;
    }

    // A null next means tail position. A call directly before `stop` counts as tail as well, since
    // nothing but the end of the body comes after it.
    bool statement(NodeRef cell, NodeRef e, NodeRef next, bool topLevel) {
        const bool last = !next, stopFollows = next && isStopCall(first(next));
        // Conditionals inside a branch are refused, which leaves the whole body to the trees.
        if (isLiteralConditionalCall(e)) return topLevel && conditional(cell, e);
        if (isOutputCall(e)) {
            NodeRef args = rest(e);
            if (code_.kind != Kind::Outputs || !args || rest(args) || first(args) == gMissingInputs)
                return false;
            if (!outputValue(first(args))) return false;
            emit({Op::Output, constant(first(e))});
            return true;
        }
        if (isStopCall(e)) {
            if (code_.kind != Kind::Commands || rest(e)) return false;
            emit({Op::Stop});
            return true;
        }
        if (isSimpleCall(e)) {
            if (!last && !stopFollows) {
                emit({Op::Statement, constant(e)});
                return true;
            }
            if (code_.kind != Kind::Commands) return false;
            emit({Op::LastStatement, constant(e)});
            return true;
        }
        // User calls as instructions compile only in tail position of a commands body. One with
        // another instruction after it makes the body run as trees.
        if (isUserCall(e) && code_.kind == Kind::Commands && (last || stopFollows))
            return call(Op::TailUser, e, kNil);
        return false;
    }

    // Lays out jump, first branch, Jump, second branch, and patches the targets afterwards. With
    // the conditional jump at 5, three instructions in the first branch and two in the second, the
    // Jump lands at 9, the false target becomes 10 and the Jump's target 12.
    bool conditional(NodeRef cell, NodeRef e) {
        NodeRef lists = rest(rest(e));
        NodeRef branches[2] = {first(lists), rest(lists) ? first(rest(lists)) : kNil};
        NodeRef cells[2] = {kNil, kNil};
        // Tells an empty list, which stays built and emits nothing, from a list whose tree does
        // not exist yet, which becomes a TreeBranch.
        bool built[2] = {true, true};
        for (int i = 0; i < 2; ++i) {
            if (!branches[i]) continue;
            NodeRef list = first(branches[i]);
            if (!list) continue;
            if (!isCurrentTree(list)) { // its tree is built when the branch first runs
                built[i] = false;
                continue;
            }
            // Recorded in held_ right after counting, so that compile can give the reference back
            // if a later step refuses the body.
            addRef(third(list));
            held_.push_back(third(list));
            cells[i] = rest(third(list));
        }
        NodeRef condition = first(rest(e));
        IntegerOperation comparison;
        int jump;
        // If the comparison is refused part way, nested operations already pushed stay in the
        // vector. No instruction refers to them, and the condition falls back to CondJump.
        if (isIntegerPairCall(condition) && integerOperation(condition, comparison, 0)) {
            code_.operations.push_back(comparison);
            jump = emit({Op::IntegerJump, constant(e), constant(cell), 0,
                         int(code_.operations.size() - 1)});
        } else {
            jump = emit({Op::CondJump, constant(e), constant(cell)});
        }
        if (!branch(cells[0], built[0], e, cell, 1)) return false;
        if (!branches[1]) {
            code_.instructions[std::size_t(jump)].c = here();
            return true;
        }
        const int skip = emit({Op::Jump});
        code_.instructions[std::size_t(jump)].c = here();
        if (!branch(cells[1], built[1], e, cell, 0)) return false;
        code_.instructions[std::size_t(skip)].a = here();
        return true;
    }

    bool branch(NodeRef cells, bool built, NodeRef call, NodeRef cell, int which) {
        if (built) return sequence(cells, rest(cell), false);
        emit({Op::TreeBranch, constant(call), constant(cell), which});
        return true;
    }

  public:
    // The instructions of a loop body of simple calls.
    void passes(NodeRef expressions) {
        // Every expression must be a simple call, as anything that is not an integer `make` is
        // emitted as a Statement unchecked.
        for (NodeRef p = expressions; p; p = rest(p)) {
            NodeRef e = first(p);
            IntegerOperation op;
            // Taken anew for each call, so operations left by an earlier refused attempt lie
            // before it. For `make "x sum product :a 2 1` at the start of a body, product goes to
            // 0 and sum to 1, giving c = 1 and d = 0.
            const int start = int(code_.operations.size());
            if (NodeRef name = integerMakeName(e);
                name && integerOperation(first(rest(rest(e))), op, 0) &&
                int(code_.operations.size()) - start < kMaxPassOperations) {
                code_.operations.push_back(op);
                emit({Op::MakeInteger, constant(e), constant(name),
                      int(code_.operations.size() - 1), start});
            } else {
                emit({Op::Statement, constant(e)});
            }
        }
        emit({Op::Stop});
    }

  private:
    // The variable of `make "name <integer arithmetic>` whose value input the simple-call
    // path would compute as plain arithmetic; null for any other call.
    static NodeRef integerMakeName(NodeRef e) {
        if (!isSimpleCall(e) || primitiveIndex(third(e)) != indexMake) return kNil;
        NodeRef args = rest(e);
        if (!args || !rest(args) || rest(rest(args))) return kNil;
        NodeRef name = first(args), value = first(rest(args));
        if (nodeType(name) != QuotedWord || nodeType(first(name)) != CaseWord) return kNil;
        if (!isIntegerPairCall(value) || updateShortcut(primitiveIndex(third(value)))) return kNil;
        return first(name);
    }

    static bool isRepcountCall(NodeRef e) {
        return isSimpleCall(e) && !rest(e) && primitiveIndex(third(e)) == indexRepcount;
    }

    // Nested operations are pushed before the one that uses them, so an operand's index is always
    // lower than its parent's. A false answer does not refuse the body; callers choose a more
    // general instruction.
    bool integerOperand(NodeRef e, IntegerOperand& out, int depth) {
        if (isRepcountCall(e)) {
            out = {IntegerOperand::RepCount, 0, kNil};
            return true;
        }
        if (nodeType(e) == Integer) {
            out = {IntegerOperand::Constant, integerValue(e), kNil};
            return true;
        }
        if (nodeType(e) == ColonWord && nodeType(first(e)) == CaseWord) {
            out = {IntegerOperand::Variable, 0, first(e)};
            return true;
        }
        IntegerOperation inner;
        if (!isIntegerPairCall(e) || !integerOperation(e, inner, depth + 1)) return false;
        code_.operations.push_back(inner);
        out = {IntegerOperand::Operation, int(code_.operations.size() - 1), kNil};
        return true;
    }

    bool integerOperation(NodeRef e, IntegerOperation& out, int depth) {
        // The outermost operation has depth 0, so nine levels are accepted and a tenth is refused.
        if (depth > 8) return false;
        out.primitive = primitiveIndex(third(e));
        out.inlined = inlinedFor(out.primitive);
        return integerOperand(first(rest(e)), out.left, depth) &&
               integerOperand(first(rest(rest(e))), out.right, depth);
    }

    // Pushes the value of a simple expression; consumer -1: computed raw, as `output`'s.
    void simple(NodeRef e, int consumer) {
        // Goes from the most specific shape to the most general and so cannot fail: what is no
        // constant, variable or integer arithmetic is pushed as a simple expression. Consumer -1
        // cannot be mistaken for a constant, whose indices start at 0.
        const std::uint16_t t = nodeType(e);
        if (t & FlagNumber) {
            emit({Op::PushConst, constant(e)});
        } else if (t == QuotedWord) {
            emit({Op::PushConst, constant(first(e))});
        } else if (t == ColonWord && nodeType(first(e)) == CaseWord) {
            emit({Op::PushVar, constant(first(e)), constant(e), consumer});
        } else if (IntegerOperation op; isIntegerPairCall(e) && integerOperation(e, op, 0)) {
            code_.operations.push_back(op);
            emit({Op::Integer, int(code_.operations.size() - 1), constant(e), consumer});
        } else {
            emit({consumer < 0 ? Op::PushRaw : Op::PushSimple, constant(e), consumer});
        }
    }

    // Only inputs computed by a call get a CheckInput, placed right behind the call.
    bool input(NodeRef e, NodeRef consumer) {
        if (e == gMissingInputs) return false;
        if (isSimpleExpression(e)) {
            simple(e, constant(consumer));
            return true;
        }
        const bool user = isUserCall(e);
        if (!user && !isPrimitiveCall(e)) return false;
        if (!call(user ? Op::CallUser : Op::CallPrim, e, consumer)) return false;
        emit({Op::CheckInput, constant(e), constant(consumer)});
        return true;
    }

    bool outputValue(NodeRef e) {
        if (isSimpleExpression(e)) {
            simple(e, -1);
            return true;
        }
        // The callee's value is the body's own value, so the call is a tail call with no consumer
        // and no CheckInput.
        if (isUserCall(e)) return call(Op::TailUser, e, kNil);
        if (isPrimitiveCall(e)) return call(Op::CallPrim, e, kNil);
        return false;
    }

    // Inputs are compiled left to right before the site is recorded, so inner calls come first. In
    // `foo bar :x` bar gets site 0 and foo site 1.
    bool call(Op op, NodeRef e, NodeRef consumer) {
        // Calls nested deeper than this are left to the trees, which take any depth
        // without the host stack.
        if (nesting_ >= kMaxNesting) return false;
        // Lowers the depth again on every way out, including the early return when an input does
        // not compile.
        struct Nested {
            int& depth;
            explicit Nested(int& d) : depth(++d) {}
            ~Nested() { --depth; }
        } nested(nesting_);
        int count = 0;
        for (NodeRef p = rest(e); p; p = rest(p), ++count)
            if (!input(first(p), first(e))) return false;
        CallSite site;
        site.word = first(e);
        site.expression = e;
        site.consumer = consumer;
        site.count = count;
        // Only primitives are fixed at compile time; a user call leaves this null and has the
        // site's cache fields instead.
        if (op == Op::CallPrim) site.procedure = procedureOf(first(e));
        code_.sites.push_back(site);
        emit({op, int(code_.sites.size() - 1)});
        return true;
    }

    // Sixty-four calls may nest; a sixty-fifth refuses the whole body.
    static constexpr int kMaxNesting = 64;
    int nesting_ = 0;
    Code& code_;
    std::vector<NodeRef>& held_;
};

bool compile(Code& code, NodeRef record) {
    NodeRef formals = first(procedureText(record));
    const int arity = listLength(formals);
    // Has to precede the loop below, because it limits arity to the size of code.formals.
    if (!takesPlainInputs(record, arity)) return false;
    code.arity = arity;
    for (int i = 0; i < arity; ++i, formals = rest(formals))
        code.formals[i] = intern(first(formals));
    std::vector<NodeRef> held;
    Compiler compiler(code, held);
    const bool ok = compiler.body(rest(code.data));
    if (!ok) {
        for (NodeRef n : held)
            dropRef(n);
        // The Code object stays in the table as the record of the refusal, so only its contents
        // are emptied.
        code.instructions.clear();
        code.constants.clear();
        code.operations.clear();
        code.sites.clear();
        return false;
    }
    // From here freeCode is responsible for these references, found by the address of the code.
    if (!held.empty()) heldTrees[&code] = std::move(held);
    return true;
}

} // namespace

bool Code::current() const {
    return first(data) == gTreeGeneration;
}

// Needs the primitive table and its integer functions in place.
void initCompiler() {
    auto table = primitiveTable();
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        const std::string_view name = table[i].name;
        if (name == "output") indexOutput = i;
        if (name == "op") indexOp = i;
        if (name == "stop") indexStop = i;
        if (name == "make") indexMake = i;
        if (name == "repcount") indexRepcount = i;
        for (InlinedShortcut& s : inlinedShortcuts)
            if (name == s.primitive) s.function = integerPairFunction(i);
    }
}

Code* codeOf(NodeRef record) {
    NodeRef body = rest(procedureText(record));
    if (nodeType(body) != ProcTree) return nullptr;
    NodeRef data = third(body);
    if (first(data) != gTreeGeneration) return nullptr;
    // The reference stays valid while the slot is filled: compile does not touch this table, and
    // unordered_map keeps references across a rehash anyway.
    Code*& slot = codeByData[data];
    // The old code may still be running or cached at a call site, so it is set aside for
    // sweepRetiredCode and not deleted here. It keeps its own reference to the tree data.
    if (slot && slot->recompile) {
        slot->replaced = true;
        replacedCode.push_back(slot);
        slot = nullptr;
    }
    // A body that did not compile also has an entry, which answers null without trying again in
    // this generation.
    if (slot) return slot->compiled ? slot : nullptr;
    slot = new Code;
    slot->data = data;
    // Besides keeping the trees alive, this stops the key's node from being reused for other data
    // while the entry exists.
    addRef(data);
    slot->generation = gTreeGeneration;
    slot->compiled = compile(*slot, record);
    return slot->compiled ? slot : nullptr;
}

// Expects a tree whose third field is tree data and, unlike codeOf, does not test the node type.
Code* passCodeOf(NodeRef tree) {
    NodeRef data = third(tree);
    if (first(data) != gTreeGeneration) return nullptr;
    Code*& slot = passCodeByData[data];
    if (slot) return slot->compiled ? slot : nullptr;
    slot = new Code;
    slot->data = data;
    addRef(data);
    slot->generation = gTreeGeneration;
    // Stays empty, as passes compiles no branch lists.
    std::vector<NodeRef> held;
    Compiler(*slot, held).passes(rest(data));
    // A body of nothing but other calls runs as fast from its trees.
    for (const Instruction& in : slot->instructions)
        slot->compiled = slot->compiled || in.op == Op::MakeInteger;
    return slot->compiled ? slot : nullptr;
}

PassCodeInUse::PassCodeInUse() {
    ++passCodeRuns;
}

PassCodeInUse::~PassCodeInUse() {
    --passCodeRuns;
}

void sweepRetiredCode() {
    // A call site may still cache replaced code of the current generation; its
    // generation check keeps it from code of an earlier one.
    std::size_t kept = 0;
    // Compacts in place: entries to keep move down to the front, the others are freed, and the
    // tail is cut off afterwards.
    for (Code* code : replacedCode) {
        if (code->generation == gTreeGeneration)
            replacedCode[kept++] = code;
        else
            freeCode(code);
    }
    replacedCode.resize(kept);
    for (auto it = codeByData.begin(); it != codeByData.end();) {
        if (it->second->current()) {
            ++it;
            continue;
        }
        // Freed before the entry is erased, since the iterator supplies the pointer. Replaced code
        // of the same body has its own reference, so the order of the two loops does not matter.
        freeCode(it->second);
        it = codeByData.erase(it);
    }
    sweepPassCode(PassSweep::Now);
}

void sweepPassCode(PassSweep when) {
    // Between runs, swept when the table has doubled since the last sweep, so that the
    // cost per run stays constant however many loop bodies live.
    static std::size_t sizeAfterSweep = 0;
    if (passCodeRuns > 0) return;
    // With 10 entries left by the last sweep, 20 are still let through and the 21st brings on a
    // sweep.
    if (when == PassSweep::WhenGrown && passCodeByData.size() <= 2 * sizeAfterSweep) return;
    for (auto it = passCodeByData.begin(); it != passCodeByData.end();) {
        // Only the code holds the tree data: the list it was built for is gone.
        if (it->second->current() && node(it->first).refCount > 1) {
            ++it;
            continue;
        }
        freeCode(it->second);
        it = passCodeByData.erase(it);
    }
    sizeAfterSweep = passCodeByData.size();
}

// Deletes the objects without dropRef, so the counts they held are not given back. It fits only
// where the nodes themselves are being abandoned; elsewhere the sweeps have to be used.
void forgetAllCode() {
    for (auto& [data, code] : codeByData)
        delete code;
    codeByData.clear();
    for (auto& [data, code] : passCodeByData)
        delete code;
    passCodeByData.clear();
    heldTrees.clear();
    for (Code* code : replacedCode)
        delete code;
    replacedCode.clear();
}

} // namespace kestrel::compiled
