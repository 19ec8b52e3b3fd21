/*
 * Brings up the interpreter's tables and runs single lines outside any procedure. The text becomes
 * a word, runAsTopLevel parses and runs it between saving and restoring the evaluator's state, and
 * settleTopLevel deals with a leftover throw, stop or output. Lines nest when one loads others, so
 * each call saves its own state. initInterpreter has to run first, since even parsing needs node
 * memory.
 */
#include "core/interpreter.h"

#include "core/compiler.h"
#include "core/debug_checks.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"

namespace kestrel {

// Node memory has to exist before the steps that make nodes: buildMemoryReserve takes its pairs
// from it.
void initInterpreter(const InterpreterOptions& options) {
    initTexts();
    forgetErrorsOfEarlierStart();
    initNodeMemory(options.releaseStackSize);
    setSegmentLimit(options.segmentLimit);
    initProtectTable();
    initSymbolTable();
    buildMemoryReserve();
    registerCorePrimitives();
    installBuiltins();
    initParser();
    initEvaluator();
}

void shutdownInterpreter() {
    shutdownNodeMemory();
}

namespace {

// Both are held by whoever opened the innermost scope, for as long as it lasts.
NodeRef gTypedLine = kNil;
NodeRef gTypedLineParsed = kNil;

// Returns true after a throw of whatever tag, `toplevel` included; a stray stop or output prints
// its message but returns false.
bool settleTopLevel() {
    StopState state = stopState();
    bool failed = false;
    if (state == StopState::Throwing) {
        failed = true;
        const HeldNode held(throwTag());
        const NodeRef tag = held.get();
        setStopState(StopState::Running);
        if (gWords.error.matches(tag)) {
            printError();
        } else if (gWords.system.matches(tag)) {
            host().endRun(1);
        } else if (!gWords.toplevel.matches(tag)) {
            raiseError(ErrorKind::NoCatchTag, tag);
            printError();
        }
        setThrowTag(gUnbound);
    } else if (state == StopState::Stopping || state == StopState::Outputting) {
        commanderSink().write(localise("You must be in a procedure to use OUTPUT or STOP"));
        commanderSink().write("\n");
    }
    setStopState(StopState::Running);
    setOutputValue(gUnbound);
    return failed;
}

} // namespace

TypedLineScope::TypedLineScope(NodeRef typed, NodeRef parsed)
    : savedTyped_(gTypedLine), savedParsed_(gTypedLineParsed) {
    gTypedLine = typed;
    gTypedLineParsed = parsed;
}

TypedLineScope::~TypedLineScope() {
    gTypedLine = savedTyped_;
    gTypedLineParsed = savedParsed_;
}

// Matches by handle, so an equal list elsewhere gives gUnbound. The nil test matters outside a
// scope, where gTypedLineParsed is nil too and would match.
NodeRef typedTextOf(NodeRef parsedLine) {
    return parsedLine && parsedLine == gTypedLineParsed ? gTypedLine : gUnbound;
}

void runTopLevelLine(std::string_view text) {
    if (text.empty()) return;
    const HeldNode word(commanderText(text));
    runTopLevelWord(word.get());
}

void runTopLevelWord(NodeRef word) {
    bool failed = false;
    runTopLevelWordReporting(word, failed);
}

namespace {

// What becomes of a throw that reaches the end of the line.
enum class Throws { Settle, PassOut };

void runAsTopLevel(NodeRef word, Throws throws, bool& failed) {
    gFlags.logoBusyCount = gFlags.logoBusyCount < 0 ? 1 : gFlags.logoBusyCount + 1;
    gErractGuard = false;
    addRef(word);
    // An earlier out-of-memory error may have spent the reserve, which has to be there again for
    // the next one.
    if (memoryReserveMissing()) buildMemoryReserve();
    NodeRef savedLine = evaluatorCurrentLine();
    NodeRef savedProcedure = currentProcedureName();
    addRef(savedLine);
    addRef(savedProcedure);
    StopState savedState = stopState();
    ValueStatus savedStatus = valueStatus();
    setStopState(StopState::Running);
    setValueStatus(ValueStatus::Instructions);
    setCurrentProcedureName(kNil); // a line runs at top level, also when a procedure loads it
    setEvaluatorCurrentLine(word);
    NodeRef line = parseWord(word, true);
    addRef(line);
    // A line that fails to parse is not run; its error is settled or passed out below like one
    // from running.
    if (stopState() == StopState::Running) {
        TypedLineScope typed(word, line);
        runLine(line);
    }
    // Tested before settling, which would print the error and clear the tag. A stray stop or
    // output is settled in both modes.
    const bool passOut = throws == Throws::PassOut && stopState() == StopState::Throwing;
    failed = passOut || settleTopLevel();
    dropRef(line);
    compiled::sweepPassCode(compiled::PassSweep::Now); // the line's loop bodies may be gone
    setEvaluatorCurrentLine(savedLine);
    setCurrentProcedureName(savedProcedure);
    dropRef(savedLine);
    dropRef(savedProcedure);
    if (!passOut) setStopState(savedState == StopState::Throwing ? StopState::Running : savedState);
    setValueStatus(savedStatus);
    dropRef(word);
    checkNodeMemory();
    // For a loaded line inside a `load` line the count goes from 2 to 1 and a halt request stays
    // for the outer line; going from 1 to 0 clears it.
    if (--gFlags.logoBusyCount <= 0) {
        gFlags.logoBusyCount = 0;
        gFlags.haltRequested = 0; // a halt asked for by the line's last instruction is spent
    }
}

} // namespace

void runTopLevelWordReporting(NodeRef word, bool& failed) {
    runAsTopLevel(word, Throws::Settle, failed);
}

bool runLoadedLine(NodeRef word) {
    bool failed = false;
    runAsTopLevel(word, Throws::PassOut, failed);
    return !failed;
}

} // namespace kestrel
