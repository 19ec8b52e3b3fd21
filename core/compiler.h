// Compiled procedure bodies: a user procedure's body trees turned into an array of
// instructions that core/compiled_run.cpp executes without walking the trees again.
//
// Model. A body compiles when every instruction is of a shape whose behaviour the
// executor reproduces exactly: literal `if`/`ifelse` (as jumps), `output`, `stop`,
// ordinary primitive calls, calls of user procedures, constants, variables and integer
// arithmetic. Anything else (macros, templates, `run`, `catch`, loops, optional inputs)
// leaves the body to the tree evaluator. A body is of one of two kinds: one that outputs
// (its last instruction is `output`, it has no `stop`) and one of commands (no `output`),
// and it is run compiled only when the caller expects what its kind gives; the other
// cases run as trees. The body of a loop of simple calls has pass code of its own:
// `make` of integer arithmetic as one instruction, every other call as a simple call.
//
// Invariants. A code object holds a counted reference to the body's tree data (the pair
// of generation and expressions), so the trees, lines and expressions it names live as
// long as it does; it is current exactly while that pair is the body's and of the current
// tree generation. Code is found from the tree data through one table; retired code is
// freed only when no compiled frame is live. Pass code is freed once only it holds its
// tree data, never while pass code runs.
#pragma once

#include "core/node.h"

#include <cstdint>
#include <vector>

namespace kestrel::compiled {

enum class Op : std::uint8_t {
    Line,          // a line starts: a = SourceLine cell, b = line node
    PushConst,     // a = constant
    PushVar,       // a = variable's case word, b = the expression, c = consumer word
    PushSimple,    // a = simple expression, b = consumer word: its held value
    PushRaw,       // a = simple expression, computed as the tail of `output` computes it
    Integer,       // a = integer operation; its answer, else as PushSimple (b, c)
    CheckInput,    // a = the input expression, b = consumer: an input that output nothing
    CondJump,      // a = the `if` call, b = its body cell, c = target when false
    TreeBranch,    // a = the `if` call, b = its body cell, c = 1 for the first list: a
                   // list without a tree yet, run as trees (and the body compiled again)
    IntegerJump,   // the same with the integer comparison d
    Jump,          // a = target
    CallUser,      // a = call site: a user procedure's value
    TailUser,      // a = call site: a user procedure in tail position
    CallPrim,      // a = call site: a primitive of inputs computed before
    Statement,     // a = simple call run as an instruction
    LastStatement, // a = simple call in tail position: its value ends the body
    Output,        // a = the `output` word: the value on top ends the body
    Stop,          // the body ends without a value
    MakeInteger,   // a = `make` call, b = the variable's case word, c = integer operation,
                   // d = its first nested operation (they are c's operands, in order, at
                   // d…c): the variable gets its answer, else the call runs as a simple call
};

struct Instruction {
    Op op;
    std::int32_t a = 0, b = 0, c = 0, d = 0;
};

// An operand of integer arithmetic: an integer, a variable, another operation, or the
// count of the innermost loop's passes (`repcount`).
struct IntegerOperand {
    enum Kind : std::uint8_t { Constant, Variable, Operation, RepCount } kind = Constant;
    std::int32_t value = 0; // the constant, or the operation's index
    NodeRef variable = kNil;
};

// A simple call of a primitive with an integer shortcut, computed without nodes while its
// operands are integers.
struct IntegerOperation {
    // The commonest shortcuts, computed in place; the answers are the shortcuts' own.
    enum Inline : std::uint8_t {
        Call,
        Add,
        Subtract,
        Multiply,
        Remainder,
        Less,
        Greater,
        Equal,
        LessEqual,
        GreaterEqual,
        NotEqual
    };
    std::uint32_t primitive = 0;
    Inline inlined = Call;
    IntegerOperand left, right;
};

struct Code;

// A call of a user procedure or of a primitive whose inputs the code computed.
struct CallSite {
    NodeRef word = kNil;       // the name as written
    NodeRef expression = kNil; // the call's tree
    NodeRef consumer = kNil;   // the call that takes its value; null for an instruction
    NodeRef procedure = kNil;  // for a primitive: the primitive the code was made for
    int count = 0;             // inputs computed onto the stack
    // Inline cache: the callee's record and code, and the generation they were found in.
    NodeRef cachedRecord = kNil;
    NodeRef cachedGeneration = kNil;
    Code* cachedCode = nullptr;
};

enum class Kind : std::uint8_t { Outputs, Commands };

struct Code {
    std::vector<Instruction> instructions;
    std::vector<NodeRef> constants; // not counted: they live in the tree data
    std::vector<IntegerOperation> operations;
    std::vector<CallSite> sites;
    NodeRef data = kNil;       // the body's tree data, counted
    NodeRef generation = kNil; // the generation it was compiled in
    Kind kind = Kind::Commands;
    int arity = 0;
    NodeRef formals[4] = {};
    bool compiled = false;  // false: the body runs as trees
    bool recompile = false; // a branch list has a tree now: compile again at the next entry
    bool replaced = false;  // newer code of the same body exists

    bool current() const;
};

constexpr int kMaxCompiledInputs = 4;
// The most operations in one `make` of pass code, computed in a buffer of that size.
constexpr int kMaxPassOperations = 32;

// The code of a user procedure record whose body trees are current, compiling it on first
// use (and again once a branch list it ran as trees has its tree); null when the body
// does not compile.
Code* codeOf(NodeRef record);
// The code of a loop body's passes, for a body tree of simple calls only: `make` of an
// integer expression runs without nodes, any other call as a simple call. Null when the
// tree is not current or the body has no such `make`. It stays valid while a pass runs (see
// PassCodeInUse).
Code* passCodeOf(NodeRef tree);
// Held while pass code runs, so that a sweep in a nested run leaves it alone.
struct PassCodeInUse {
    PassCodeInUse();
    ~PassCodeInUse();
};
// Frees code of earlier generations; called when no compiled frame is live.
void sweepRetiredCode();
// Frees pass code whose loop body is gone or not current, unless pass code is running.
enum class PassSweep : std::uint8_t { Now, WhenGrown };
void sweepPassCode(PassSweep when);
// Forgets all code without touching node memory (a new start of the interpreter).
void forgetAllCode();
void initCompiler();

} // namespace kestrel::compiled
