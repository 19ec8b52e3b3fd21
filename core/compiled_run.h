// The executor of compiled bodies (core/compiler.h), run by the dispatcher in place of
// a body's trees.
//
// Model. The executor keeps its own frame records (code, resume pc, value-stack base,
// binding mark, procedure name, the caller's procedure and line, the current line, the
// call site) and a value stack of counted references. A call from compiled code to
// compiled code pushes a frame and never recurses on the host stack; a tail call reuses
// the frame. The registers the rest of the interpreter reads (current and previous
// procedure and line, the frame mark) are not kept up to date on each call: they are
// worked out from the frames just before anything else can run (a primitive, an error,
// a stop check), so every message is the one the tree evaluator gives.
//
// Whatever compiled code cannot do itself goes back to the dispatcher as a handover:
// a call of a procedure that is not compiled (or traced, a macro, of another kind), a
// tail call of one from the frame the dispatcher started, or the rest of a body whose
// line is stale or stepped. The dispatcher runs it with its own protocol and, where a
// compiled frame waits for the value, resumes the executor with it. An activation is
// what one entry from the dispatcher started; activations nest on the one frame stack.
#pragma once

#include "core/compiler.h"
#include "core/node.h"
#include "core/run_state.h"

namespace kestrel::compiled {

enum class Handover {
    Done,           // the body ended; its value (or Unbound) is in the value register
    Call,           // apply `word` to `inputs` for a waiting frame, then resume
    TailCall,       // apply `word` to `inputs` in place of the body that ended
    Continue,       // run `remaining` as the rest of the body the dispatcher started
    ContinueNested, // run `remaining` as the rest of a callee's body, then resume
};

struct Request {
    NodeRef word = kNil;
    NodeRef inputs = kNil;     // counted
    NodeRef consumer = kNil;   // the call that takes the value of a Call
    NodeRef remaining = kNil;  // counted
    NodeRef outputWord = kNil; // for a TailCall of `output`: the word as written
    Kind kind = Kind::Commands;
};

// The code to run the body of `record`, called by `name`, when the caller expects what
// it gives (`bodyStatus` as the body would run) and nothing asks for the tree path.
Code* codeToEnter(NodeRef name, NodeRef record, ValueStatus bodyStatus);
// Runs the body from its start; its formals are bound above the frame mark.
Handover enter(Code* code, Request& request);
// Goes on after a Call or ContinueNested with the value it gave (a counted reference
// passes to the executor).
Handover resume(NodeRef value, Request& request);

// Frees code of earlier generations when no compiled frame is live; called as a run of
// the dispatcher ends, so that a redefined or erased body's trees go with it.
void releaseCodeWhenIdle();
// Runs one pass of a loop body's pass code (passCodeOf); it ends early when the run
// stops being in the running state.
void runPass(const Code& code);

void initCompiledRun();

} // namespace kestrel::compiled
