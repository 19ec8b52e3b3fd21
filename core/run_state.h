// The run state every primitive may read and change: the stop state of the running code
// (running, stopping, outputting, throwing, macro return), what the context expects of
// it, the registers that primitives consult (the current procedure and line, the
// caller's, template slots, the loop count, the last test), the binding stack that
// `local` and templates use, and the run-time flags with the stop check.
//
// The evaluator owns all of it; this header lets primitives and the parser reach it
// without depending on the evaluator's dispatcher.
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
    // Stop checks that may let messages run before they next do (see checkStop).
    int pumpCountdown = 1;
};
extern RuntimeFlags gFlags;

// Letting messages run costs far more than a procedure call, so the checks at calls and
// loop passes do it once in this many; a Halt or Pause flag is seen at the very next one.
constexpr int kPumpInterval = 256;

bool checkStopNow(bool pump);
// Polls for Halt and Pause; with pump set, lets waiting window messages run first, once
// every kPumpInterval such checks. True when the running program must stop. Long
// primitives call it on every element, and the evaluator at every call and loop pass, so
// the common case, nothing to do, is decided here without a call.
inline bool checkStop(bool pump) {
    if (gFlags.haltRequested || gFlags.pauseRequested) return checkStopNow(pump);
    if (!pump || --gFlags.pumpCountdown > 0) return false;
    gFlags.pumpCountdown = kPumpInterval;
    return checkStopNow(true);
}

// Hooks of higher layers: discard queued event callbacks on Halt.
using VoidHook = void (*)();
extern VoidHook gClearCallQueueHook;

} // namespace kestrel
