// The evaluator: one routine driven by an explicit control stack.
//
// Logo procedure calls never recurse in the host language. The routine keeps its state
// in registers (globals whose nodes are reference counted); a call that must come back
// saves registers on the control stack (a list of cells) and pushes a resume point; a
// call in tail position runs in place, so tail recursion runs in constant space. A Logo
// error sets stopState to Throwing and every resume point, seeing it, skips its work, so
// the stack unwinds through the ordinary restore steps.
//
// The routine is re-entered only from a few places (top-level lines, the error action,
// pause, loading files); each entry saves and restores the registers it uses. What
// primitives see of its state is declared in core/run_state.h.
#pragma once

#include "core/node.h"
#include "core/run_state.h"

namespace kestrel {

void initEvaluator();

// Runs a list from point 1 (a line: a value left over is an error) or point 3 (a sequence:
// the value is returned, floating).
NodeRef evaluate(NodeRef list, ResumePoint start);
void runLine(NodeRef list);
NodeRef runForValue(NodeRef list);

} // namespace kestrel
