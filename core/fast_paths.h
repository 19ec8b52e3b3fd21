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

#include "core/errors.h"
#include "core/evaluator_registers.h"

namespace kestrel::eval {

// Looks up the primitives that the fast paths treat themselves.
void initFastPaths();

// Computes a simple expression without the control stack. Returns the value floating or
// held elsewhere; Unbound when a throw began or the call output nothing.
NodeRef evaluateSimple(NodeRef e);
// The answer of the primitive's shortcuts for an input list of one or two inputs, when
// one of them can answer.
bool shortcutAnswer(NodeRef procedure, NodeRef inputs, NodeRef& result);
// True when every input expression is simple and present, so that collecting them can
// neither transfer control nor change a register.
bool inputsAreSimple(NodeRef expressions);
// The values of simple input expressions, in order, as the call's input list (floating);
// when a throw begins, the inputs computed before it.
NodeRef collectSimpleInputs(NodeRef expressions, NodeRef word);
// Runs the remaining passes of the innermost loop when its body holds only simple calls;
// false when it does not (nothing has run then).
bool runSimplePasses();
// Runs a literal `if` or `ifelse` by splicing the chosen list in front of the rest of the
// sequence.
void runLiteralConditional(NodeRef call);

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
