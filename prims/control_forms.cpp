// The primitives that hand control back to the evaluator: conditionals whose list runs
// in the caller's place (`if`, `ifelse`, `run`, `iftrue`, `iffalse`), and those that
// output a continuation mark naming a resume point (`apply`, `runresult`, `repeat`,
// `forever`, `catch`). Also `test`, `repcount` and the template slot `?`.
#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/primitives.h"
#include "prims/readers.h"

namespace kestrel {

namespace {

// Reads a boolean; a throw counts as true so that the caller gives up.
bool conditionOf(NodeRef value) {
    return readBoolean(value).value_or(true);
}

NodeRef primIf(NodeRef inputs);

NodeRef primIfelse(NodeRef inputs) {
    bool condition = conditionOf(inputAt(inputs, 0));
    NodeRef whenTrue = readInstructionList(inputAt(inputs, 1));
    addRef(whenTrue);
    NodeRef whenFalse = readInstructionList(inputAt(inputs, 2));
    addRef(whenFalse);
    NodeRef chosen = throwingNow() ? gUnbound : (condition ? whenTrue : whenFalse);
    addRef(chosen);
    dropRef(whenTrue);
    dropRef(whenFalse);
    unrefKeep(chosen);
    return chosen;
}

NodeRef primIf(NodeRef inputs) {
    if (inputAt(inputs, 2) != gUnbound) return primIfelse(inputs);
    bool condition = conditionOf(inputAt(inputs, 0));
    NodeRef list = readInstructionList(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    if (condition) return list;
    freeIfUnreferenced(list);
    return kNil;
}

NodeRef primRun(NodeRef inputs) {
    return readInstructionList(inputAt(inputs, 0));
}

NodeRef primTest(NodeRef inputs) {
    bool condition = conditionOf(inputAt(inputs, 0));
    if (throwingNow() || tailFlag() == 1) return gUnbound;
    testValue() = condition ? 1 : 0;
    testSetHere() = true;
    return gUnbound;
}

NodeRef runIfTested(NodeRef inputs, int wanted) {
    if (testValue() == -1) return raiseError(ErrorKind::WithoutTest, kNil);
    if (testValue() != wanted) return kNil;
    return readInstructionList(inputAt(inputs, 0));
}

NodeRef primIftrue(NodeRef inputs) {
    return runIfTested(inputs, 1);
}
NodeRef primIffalse(NodeRef inputs) {
    return runIfTested(inputs, 0);
}

NodeRef primApply(NodeRef inputs) {
    return makeContinuationMark(PointApply, makeList(inputAt(inputs, 0), inputAt(inputs, 1)));
}

NodeRef primRunresult(NodeRef inputs) {
    NodeRef list = readInstructionList(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    return makeContinuationMark(PointRunResult, list);
}

NodeRef loopMark(std::int32_t count, NodeRef list) {
    return makeContinuationMark(PointLoopStart, cons(makeInteger(count), list));
}

NodeRef primRepeat(NodeRef inputs) {
    std::optional<std::int32_t> count = readNonNegativeInteger(inputAt(inputs, 0));
    if (!count) return gUnbound;
    NodeRef list = readInstructionList(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    return loopMark(*count, list);
}

NodeRef primForever(NodeRef inputs) {
    NodeRef list = readInstructionList(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    return loopMark(-1, list);
}

NodeRef primRepcount(NodeRef) {
    return makeInteger(repeatCount());
}

NodeRef primCatch(NodeRef inputs) {
    NodeRef tag = readWord(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    addRef(tag);
    NodeRef list = readInstructionList(inputAt(inputs, 1));
    NodeRef mark = throwingNow() ? gUnbound : makeContinuationMark(PointCatch, cons(tag, list));
    dropRef(tag);
    return mark;
}

NodeRef primSlot(NodeRef inputs) {
    std::int32_t n = 1;
    NodeRef given = inputAt(inputs, 0);
    if (given != gUnbound) {
        std::optional<std::int32_t> read = readNonNegativeInteger(given);
        if (!read) return gUnbound;
        n = *read == 0 ? 1 : *read;
    }
    NodeRef p = slotValues();
    for (std::int32_t i = 1; i < n && isPairList(p); ++i)
        p = rest(p);
    if (!isPairList(p)) return raiseError(ErrorKind::BadInput, makeInteger(n));
    return first(p);
}

} // namespace

void registerControlForms() {
    bindPrimitive("if", primIf);
    bindPrimitive("ifelse", primIfelse);
    bindPrimitive("run", primRun);
    bindPrimitive("test", primTest);
    bindPrimitive("iftrue", primIftrue);
    bindPrimitive("ift", primIftrue);
    bindPrimitive("iffalse", primIffalse);
    bindPrimitive("iff", primIffalse);
    bindPrimitive("apply", primApply);
    bindPrimitive("runresult", primRunresult);
    bindPrimitive("repeat", primRepeat);
    bindPrimitive("forever", primForever);
    bindPrimitive("repcount", primRepcount);
    bindNullaryShortcut("repcount", [](NodeRef& result) {
        result = primRepcount(kNil);
        return true;
    });
    bindPrimitive("catch", primCatch);
    bindPrimitive("?", primSlot);
}

} // namespace kestrel
