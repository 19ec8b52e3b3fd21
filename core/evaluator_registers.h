// The evaluator's registers and the few helpers its two files share: the dispatcher
// (core/evaluator.cpp) and its fast paths (core/fast_paths.cpp).
//
// A register holds a counted reference to its node; `set` assigns through the count, so a
// register never keeps a node alive by accident nor lets one go while it is in use.
// Primitives never see this header: what they may read and change of the run is declared
// in core/run_state.h.
#pragma once

#include "core/node.h"
#include "core/run_state.h"

#include <cstdint>

namespace kestrel::eval {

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

extern Registers r;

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

inline bool throwing() {
    return r.stopState == StopState::Throwing;
}

// A new array of the same size and origin holding the same elements.
NodeRef copyArray(NodeRef a);
// The elements of `front` followed by the list `back` (sharing it).
NodeRef concatenate(NodeRef front, NodeRef back);

} // namespace kestrel::eval
