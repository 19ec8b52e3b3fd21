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
// pause, loading files); each entry saves and restores the registers it uses.
#pragma once

#include "core/node.h"

#include <csignal>
#include <cstdint>

namespace kestrel {

enum class StopState : int {
    Running = 0,
    Stopping = 1,
    Outputting = 2,
    Throwing = 3,
    MacroReturn = 4
};

// What the context expects of the code being run.
enum class ValueStatus : int {
    Instructions = 0,
    Required = 1,
    BodyRequired = 2,
    BodyAccepting = 3,
    LoopBody = 4,
    Accepting = 5,
};

// Resume points of the dispatcher; primitives hand control to one by outputting a
// ContinuationMark whose first slot is the point and whose rest is its data.
enum ResumePoint : std::uint32_t {
    PointDone = 0,
    PointRunLine = 1,
    PointEndOfLine = 2,
    PointRunSequence = 3,
    PointApply = 4,
    PointAfterInstruction = 5,
    PointAfterInput = 6,
    PointTraceExit = 7,
    PointAfterDefault = 8,
    PointAfterMacro = 9,
    PointUnwindTemplate = 10,
    PointRunResult = 11,
    PointRunResultDone = 12,
    PointLoopStart = 13,
    PointLoopPass = 14,
    PointCatch = 15,
    PointCatchDone = 16,
};

StopState stopState();
void setStopState(StopState s);
NodeRef throwTag();
void setThrowTag(NodeRef tag);
NodeRef outputValue();
void setOutputValue(NodeRef v);
ValueStatus valueStatus();
void setValueStatus(ValueStatus v);
int tailFlag();

NodeRef evaluatorCurrentName();
void setEvaluatorCurrentName(NodeRef name);
NodeRef evaluatorCurrentLine();
void setEvaluatorCurrentLine(NodeRef line);
NodeRef currentProcedureName();
void setCurrentProcedureName(NodeRef name);
NodeRef previousProcedureName();
NodeRef previousLine();
void chargeErrorToCaller();
NodeRef slotValues();
std::int32_t repeatCount();
int& testValue();
bool& testSetHere();
int errorCatchDepth();
std::uint32_t& callCount();
bool& traceAll();
bool& stepAll();
NodeRef missingOutputName();
NodeRef missingOutputCallee();
struct MissingOutputContext {
    NodeRef name; // the caller that wanted a value (null when none)
    NodeRef procedure;
    NodeRef line;
};
MissingOutputContext missingOutputContext();
void dropMissingOutputCallee();

void initEvaluator();

// Runs a list from point 1 (a line: a value left over is an error) or point 3 (a sequence:
// the value is returned, floating).
NodeRef evaluate(NodeRef list, ResumePoint start);
void runLine(NodeRef list);
NodeRef runForValue(NodeRef list);

// Local variables: save the variable's value for a binding above the mark, a position in
// the stack of bindings.
using BindingMark = std::uint32_t;
BindingMark bindingsTop();
void bindVariable(NodeRef name, BindingMark mark);
void unwindBindings(BindingMark mark);
void setFrameMark(BindingMark mark);

// The run-time flags shared with the host.
struct RuntimeFlags {
    int logoBusyCount = 0;
    volatile std::sig_atomic_t haltRequested = 0; // also set from the interrupt signal
    bool pauseRequested = false;
    bool closeRequested = false;
    bool yieldEnabled = true;
    bool echoToHistory = false;
    bool workspaceModified = false;
    bool closing = false;
};
extern RuntimeFlags gFlags;

bool checkStopNow(bool pump);
// Polls for Halt and Pause; with pump set, lets waiting window messages run first.
// True when the running program must stop. Long primitives call it on every element,
// so the common case, nothing to do, is decided here without a call.
inline bool checkStop(bool pump) {
    if (!pump && !gFlags.haltRequested && !gFlags.pauseRequested) return false;
    return checkStopNow(pump);
}

// Hooks of higher layers: discard queued event callbacks on Halt.
using VoidHook = void (*)();
extern VoidHook gClearCallQueueHook;

// Makes a user procedure record from a procedure text ([formals] line ...), or Unbound
// when the formals are malformed (the error is raised).
NodeRef procedureFromText(NodeRef text, NodeRef sourceLines);

} // namespace kestrel
