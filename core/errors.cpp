/*
 * Keeps the single pending error and decides what a failure leads to: a printed warning, a
 * replacement value from the user's error action, a throw, or the end of the program. raiseError
 * looks the kind up in a table, builds the message arguments from the evaluator's registers and
 * fills the record before the action runs, so the action can already read it. Printing the error
 * or taking it as a list empties the record, while asking for its text leaves it in place. The
 * record owns counted node references, so its fields change through one helper, except at a
 * restart, when the nodes are already gone.
 */
#include "core/errors.h"

#include "core/evaluator.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"

#include <cstdlib>

namespace kestrel {

bool gErractGuard = false;

namespace {

// The message is kept untranslated and goes through localise when an error is raised. Its
// placeholders are filled in order from the list that argumentsFor returns.
struct ErrorInfo {
    ErrorKind kind;
    ErrorClass errorClass;
    const char* message;
};

constexpr ErrorClass T = ErrorClass::Throws, R = ErrorClass::Recoverable, W = ErrorClass::Warning,
                     F = ErrorClass::Fatal;

// Rows are found by kind, so their order is free. A kind without a row counts as Fatal and ends
// the program when raised, so a new ErrorKind needs a row here.
constexpr ErrorInfo kErrors[] = {
    {ErrorKind::OutOfMemory, T, "Out of memory"},
    {ErrorKind::StackOverflow, T, "stack overflow"},
    {ErrorKind::TurtleOutOfBounds, T, "turtle out of bounds"},
    {ErrorKind::BadInput, T, "%p doesn't like %s as input"},
    {ErrorKind::DidntOutput, R, "%p didn't output to %p"},
    {ErrorKind::NotEnoughInputs, T, "not enough inputs to %p"},
    {ErrorKind::BadInputRecoverable, R, "%p doesn't like %s as input"},
    {ErrorKind::TooMuchInParens, T, "too much inside ()'s"},
    {ErrorKind::DontSayWhatToDo, T, "You don't say what to do with %s"},
    {ErrorKind::TooManyOpenParens, T, "too many ('s"},
    {ErrorKind::NoValue, R, "%s has no value"},
    {ErrorKind::UnexpectedCloseParen, T, "unexpected ')'"},
    {ErrorKind::DontKnowHow, R, "I don't know how to %p"},
    {ErrorKind::NoCatchTag, T, "Can't find catch tag for %p"},
    {ErrorKind::AlreadyDefined, T, "%p is already defined"},
    {ErrorKind::Stopping, T, "Stopping..."},
    {ErrorKind::AlreadyDribbling, T, "Already dribbling"},
    {ErrorKind::FileSystemError, T, "File system error: %p"},
    {ErrorKind::AssumingIfelse, W, "Assuming you mean IFELSE, not IF"},
    {ErrorKind::ShadowedByLocal, W, "%p shadowed by local in procedure call"},
    {ErrorKind::ThrowError, T, "%p"},
    {ErrorKind::IsPrimitive, T, "%p is a primitive"},
    {ErrorKind::ToInsideProcedure, T, "Can't use TO inside a procedure"},
    {ErrorKind::DontKnowHowSpecial, T, "I don't know how to %p"},
    {ErrorKind::WithoutTest, T, "%p without TEST"},
    {ErrorKind::UnexpectedCloseBracket, T, "unexpected ']'"},
    {ErrorKind::UnexpectedCloseBrace, T, "unexpected '}'"},
    {ErrorKind::GraphicsInit, T, "couldn't initialize graphics"},
    {ErrorKind::MacroNotList, T, "Macro output %s instead of a list"},
    {ErrorKind::DontSayWhatToDoCaller, T, "You don't say what to do with %s"},
    {ErrorKind::OnlyInProcedure, T, "Can only use %p inside a procedure"},
    {ErrorKind::ApplyBadInput, R, "%p doesn't like %s as input"},
    {ErrorKind::EndInsideInstruction, T, "END inside multi-line instruction in %p"},
    {ErrorKind::OutOfMemoryFatal, F, "Out of memory"},
    {ErrorKind::AlreadyExists, T, "Already exists"},
    {ErrorKind::DoesNotExist, T, "Does not exist"},
    {ErrorKind::DllLoadFailed, T, "DLL load failed"},
    {ErrorKind::DllNotLoaded, T, "DLL is not loaded"},
    {ErrorKind::DllUnpaired, T, "Not all Type/Data inputs are paired"},
    {ErrorKind::DllBadType, T, "Invalid data type input"},
    {ErrorKind::DllBadOutputType, T, "Invalid output type"},
    {ErrorKind::DllNoFunction, T, "Function not found"},
    {ErrorKind::GifRead, T, "Problem Reading GIF, check memory and diskspace"},
    {ErrorKind::GifWrite, T, "Problem Generating GIF, check memory and diskspace"},
    {ErrorKind::BmpOpen, T, "Could not open .bmp"},
    {ErrorKind::BmpCreate, T, "Unable to create Windows 3.0 bitmap"},
    {ErrorKind::BmpWrite, T, "Could not write .bmp"},
    {ErrorKind::BmpNotBitmap, T, "Not a Windows 3.0 bitmap"},
    {ErrorKind::MidiError, T, "MIDI Error: %s"},
    {ErrorKind::MidiAlreadyOpen, T, "MIDI Error: Already open"},
    {ErrorKind::MidiInvalidDevice, T, "MIDI Error: Invalid MIDI device"},
    {ErrorKind::MidiNotOpen, T, "MIDI Error: Not open"},
    {ErrorKind::TimerNotFound, T, "Timer not found"},
    {ErrorKind::NotBuiltYet, T, "%p is not built yet"},
    {ErrorKind::FatalInternal, F, "Logo: Fatal Internal Error"},
};

const ErrorInfo* findError(ErrorKind kind) {
    for (const ErrorInfo& info : kErrors)
        if (info.kind == kind) return &info;
    return nullptr;
}

// The pending error: its format, arguments, kind, and where it happened.
struct PendingError {
    bool present = false;
    std::string format;
    NodeRef arguments = kNil;
    // An integer node with the ErrorKind's number, for example 11 for NoValue.
    NodeRef kind = kNil;
    // Nil when the error arose outside any procedure; printError then leaves out the procedure and
    // line.
    NodeRef procedure = kNil;
    NodeRef line = kNil;
};

PendingError pending;

void hold(NodeRef& slot, NodeRef value) {
    slot = assignRef(slot, value);
}

void writeFatal(const std::string& text) {
    host().writeCommander(text);
    host().writeCommander("\n");
    host().exitProgram(1);
}

// Builds the message format and its arguments for a kind.
NodeRef argumentsFor(ErrorKind kind, NodeRef datum, bool againstCaller, std::string& format,
                     NodeRef& chargeProcedure, NodeRef& chargeLine, bool& charged) {
    // Besides returning the arguments, a case may replace the format, or set `charged` with the
    // procedure and line the error is to be recorded under. Nil stands for a message without
    // arguments.
    switch (kind) {
    case ErrorKind::BadInput:
        // With againstCaller inside procedure foo and datum 3, the text is "foo doesn't like 3 as
        // input"; at top level there is no procedure to name, so the evaluator's current name is
        // used.
        return makeList(againstCaller && currentProcedureName() ? currentProcedureName()
                                                                : evaluatorCurrentName(),
                        datum);
    case ErrorKind::BadInputRecoverable: return makeList(evaluatorCurrentName(), datum);
    case ErrorKind::ApplyBadInput: return makeList(makeStaticString("APPLY"), datum);
    case ErrorKind::DidntOutput: {
        // The callee, when set, is preferred over the name of the input expression. If `print foo`
        // gets nothing from foo and no callee is set, the evaluator has stored foo as the name and
        // passes print as datum: "foo didn't output to print".
        NodeRef name = missingOutputCallee() ? missingOutputCallee() : missingOutputName();
        if (datum) return makeList(name, datum);
        // Without a datum the consumer is the one setContext noted before the input was evaluated.
        // The error is recorded under that consumer's procedure and line, because the registers
        // may by now describe the procedure that failed to output.
        MissingOutputContext context = missingOutputContext();
        if (!context.name) return makeList(name, kNil);
        charged = true;
        chargeProcedure = context.procedure;
        chargeLine = context.line;
        return makeList(name, context.name);
    }
    case ErrorKind::NotEnoughInputs: return makeList(datum ? datum : evaluatorCurrentName());
    case ErrorKind::WithoutTest: return makeList(evaluatorCurrentName());
    case ErrorKind::ThrowError:
        // A throw of error without a value has nothing to show, so a fixed text without
        // placeholders replaces "%p".
        if (datum == gUnbound || datum == kNil) {
            format = localise("Throw \"Error");
            return kNil;
        }
        format = "%p";
        return makeList(datum);
    case ErrorKind::EndInsideInstruction:
        if (!datum) {
            format = localise("END inside multi-line instruction");
            return kNil;
        }
        return makeList(datum);
    // Nil is also the empty list, so it is dropped only when the message has no placeholder; "You
    // don't say what to do with %s" still receives it as an argument.
    default: return datum == kNil && format.find('%') == std::string::npos ? kNil : makeList(datum);
    }
}

} // namespace

ErrorClass errorClassOf(ErrorKind kind) {
    const ErrorInfo* info = findError(kind);
    return info ? info->errorClass : ErrorClass::Fatal;
}

bool hasPendingError() {
    return pending.present;
}

void forgetErrorsOfEarlierStart() {
    pending = PendingError{}; // its nodes went with the node memory they lived in
    gErractGuard = false;
}

void clearError() {
    pending.present = false;
    pending.format.clear();
    hold(pending.arguments, kNil);
    hold(pending.kind, kNil);
    hold(pending.procedure, kNil);
    hold(pending.line, kNil);
}

NodeRef raiseError(ErrorKind kind, NodeRef datum, bool againstCaller) {
    // 1. A new error replaces the previous one.
    clearError();
    // The datum may have no other owner, so it is held until the arguments and the record are
    // complete.
    addRef(datum);
    // 2. Choose the message; some kinds act at once.
    const ErrorInfo* info = findError(kind);
    // This comes first because the steps below allocate strings and nodes themselves.
    if (kind == ErrorKind::OutOfMemory) freeMemoryReserve();
    // checkStopNow pumps host messages only while this flag is set.
    if (kind == ErrorKind::Stopping) gFlags.yieldEnabled = true;
    if (!info) writeFatal(localise("Unknown error condition - internal error."));
    // Fatal kinds end here, before any arguments are built, so their messages must not contain
    // placeholders.
    if (info->errorClass == ErrorClass::Fatal) writeFatal(localise(info->message));
    std::string format = localise(info->message);
    NodeRef chargeProcedure = kNil, chargeLine = kNil;
    bool charged = false;
    NodeRef arguments =
        argumentsFor(kind, datum, againstCaller, format, chargeProcedure, chargeLine, charged);
    // The arguments have now been read from the registers, so the missing callee can be dropped
    // and the procedure and line moved to the caller without changing the message.
    addRef(arguments);
    // 3. The error may be charged to the caller of the running procedure.
    dropMissingOutputCallee();
    // Charging overwrites the current procedure and line with the previous ones. If bar called
    // foo, the message may still name foo while the record below says bar.
    if ((againstCaller || kind == ErrorKind::ThrowError ||
         kind == ErrorKind::DontSayWhatToDoCaller) &&
        currentProcedureName())
        chargeErrorToCaller();
    // 4. Record it.
    pending.present = true;
    pending.format = format;
    hold(pending.arguments, arguments);
    hold(pending.kind, makeInteger(int(kind)));
    hold(pending.procedure, charged ? chargeProcedure : currentProcedureName());
    hold(pending.line,
         charged ? chargeLine : (currentProcedureName() ? evaluatorCurrentLine() : kNil));
    dropRef(arguments);
    dropRef(datum);
    // 5. A warning prints and goes on.
    if (info->errorClass == ErrorClass::Warning) {
        // Printing also clears the record and leaves the stop state alone, so Unbound returned
        // from a warning does not mean that a throw is under way.
        printError();
        return gUnbound;
    }
    // 6. The error action.
    NodeRef action = gWords.erract.value();
    NodeRef result = gUnbound;
    // The action is skipped inside a catch of error, which is to receive the throw itself, and
    // while an action is already running, so an error inside the action goes on to the throw
    // below.
    if (action != gUnbound && errorCatchDepth() == 0 && !gErractGuard) {
        gErractGuard = true;
        // runForValue sets the value status to Accepting before the nested run saves its
        // registers, so that run cannot bring the old status back; it is kept here instead.
        ValueStatus status = valueStatus();
        // The action may assign a new value to its own variable, which could otherwise free the
        // list while it runs.
        addRef(action);
        result = runForValue(action);
        addRef(result);
        dropRef(action);
        setValueStatus(status);
        gErractGuard = false;
        // A throw made by the action itself stands: going on would overwrite its tag.
        if (stopState() == StopState::Throwing) {
            dropRef(result);
            return gUnbound;
        }
    }
    // 7. A replacement value, or a throw.
    if (result != gUnbound) {
        // Only a recoverable kind can use the value. For other kinds it is reported as unused, and
        // the throw goes to toplevel instead of error.
        if (info->errorClass == ErrorClass::Recoverable) {
            unrefKeep(result);
            return result;
        }
        writeFormatted(commanderSink(), localise("You don't say what to do with %s"), {result});
        commanderSink().write("\n");
        dropRef(result);
        setStopState(StopState::Throwing);
        setThrowTag(gWords.toplevel.preferred());
        setOutputValue(gUnbound);
        return gUnbound;
    }
    // 8. Throw the tag error.
    setStopState(StopState::Throwing);
    setThrowTag(gWords.error.preferred());
    // catchDone gives the output value as the result of the catch that ends this throw, so an
    // older value must not remain here.
    setOutputValue(gUnbound);
    return gUnbound;
}

NodeRef raiseBadInput(NodeRef datum) {
    return raiseError(ErrorKind::BadInputRecoverable, datum);
}

static std::string formatPending() {
    NodeRef a = pending.arguments;
    NodeRef first1 = isPairList(a) ? first(a) : kNil;
    NodeRef second = isPairList(a) && isPairList(rest(a)) ? first(rest(a)) : kNil;
    bool saved = gReadableMode;
    gReadableMode = true;
    std::string text;
    // No message in the table has more than two placeholders, so at most two arguments are passed
    // on.
    if (!isPairList(a))
        text = formatText(pending.format, {});
    else if (!isPairList(rest(a)))
        text = formatText(pending.format, {first1});
    else
        text = formatText(pending.format, {first1, second});
    gReadableMode = saved;
    return text;
}

void printError() {
    if (!pending.present) return;
    // The state is set to Running only while the text is made and written; putting it back lets a
    // throw in progress continue after the printing.
    StopState savedState = stopState();
    setStopState(StopState::Running);
    std::string text = formatPending();
    if (pending.procedure) {
        bool saved = gReadableMode;
        gReadableMode = true;
        text += formatText(localise(" in %s\n%s"), {pending.procedure, pending.line});
        gReadableMode = saved;
    }
    text += '\n';
    commanderSink().write(text);
    setStopState(savedState);
    // Cleared last, since the text above still reads the procedure and line from the record.
    clearError();
}

std::string pendingErrorText() {
    if (!pending.present) return {};
    StopState savedState = stopState();
    setStopState(StopState::Running);
    std::string text = formatPending();
    setStopState(savedState);
    // Longer texts are cut to 199 bytes; takePendingError builds its message from this text, so
    // the same limit holds there.
    if (text.size() > 199) text.resize(199);
    return text;
}

NodeRef takePendingError() {
    // With nothing pending the answer is Nil, the empty list.
    if (!pending.present) return kNil;
    std::string text = pendingErrorText();
    NodeRef message = makeString(text.data(), text.size(), PlainString);
    NodeRef result = makeList(pending.kind, message, pending.procedure, pending.line);
    // The list is held while the record lets go of the nodes they share, then returned without a
    // counted reference for the caller to take over.
    addRef(result);
    clearError();
    unrefKeep(result);
    return result;
}

void fatalExit(int status) {
    host().exitProgram(status);
    std::abort(); // the host never returns here
}

} // namespace kestrel
