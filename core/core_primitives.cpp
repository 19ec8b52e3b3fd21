// The primitives that belong to the interpreter core: the evaluator's own (`output`,
// `stop`, `.maybeoutput`, `local`), errors and pausing (`throw`, `error`, `pause`,
// `continue`, `halt`, `yield`, `noyield`), the printer's (`print`, `type`, `show`), the
// reader's (`parse`, `runparse`) and `nodes`.
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"

namespace kestrel {

// Declared ahead because primPause, inside the unnamed namespace, calls it, while its definition
// stands after that namespace.
NodeRef runPause();

namespace {

// An input that was not given reads as gUnbound, so callers need not count: `throw "done` sees
// gUnbound for both its value and its third input.
NodeRef argument(NodeRef inputs, int index) {
    for (int i = 0; i < index && inputs; ++i)
        inputs = rest(inputs);
    return inputs ? first(inputs) : gUnbound;
}

// ---- the evaluator's own ------------------------------------------------------------

NodeRef primOutput(NodeRef inputs) {
    // A throw under way wins: changing the state here would lose it and its value. The output
    // travels through setOutputValue, while the primitive's own answer is gUnbound.
    if (stopState() != StopState::Throwing) {
        setStopState(StopState::Outputting);
        setOutputValue(argument(inputs, 0));
    }
    return gUnbound;
}

NodeRef primStop(NodeRef) {
    if (stopState() != StopState::Throwing) setStopState(StopState::Stopping);
    return gUnbound;
}

NodeRef primLocal(NodeRef inputs) {
    if (tailFlag() != 0) return gUnbound;
    NodeRef names = inputs;
    // A single list input stands for its members, so `local [a b]` binds the same names as `(local
    // "a "b)`.
    if (inputs && !rest(inputs) && isList(first(inputs))) names = first(inputs);
    // Taken once before the first binding, so that all names of this call are bound against the
    // same mark.
    const BindingMark mark = bindingsTop();
    for (NodeRef p = names; isPairList(p); p = rest(p)) {
        NodeRef name = first(p);
        addRef(name);
        // raiseError may supply a replacement, which is tested in turn; the loop ends with a word
        // or with a throw.
        while (!(nodeType(name) & FlagWord) && stopState() != StopState::Throwing)
            name = assignRef(name, raiseError(ErrorKind::BadInputRecoverable, name));
        if (stopState() == StopState::Throwing) {
            dropRef(name);
            break;
        }
        NodeRef word = intern(name);
        bindVariable(word, mark);
        // The new local starts without a value and does not show the one from outside.
        setValue(word, gUnbound);
        dropRef(name);
        if (checkStop(false)) break;
    }
    // Also reached after a break, so names bound before an error still belong to the frame.
    setFrameMark(bindingsTop());
    return gUnbound;
}

// ---- errors, throw and pause ---------------------------------------------------------

bool convertsToFour(NodeRef n) {
    NodeRef number = toNumber(n);
    bool four = (nodeType(number) == Integer && integerValue(number) == 4) ||
                (nodeType(number) == Float && floatValue(number) == 4.0);
    freeIfUnreferenced(number);
    return four;
}

NodeRef primThrow(NodeRef inputs) {
    if (stopState() == StopState::Throwing) return gUnbound;
    NodeRef tag = argument(inputs, 0);
    NodeRef value = argument(inputs, 1);
    NodeRef third = argument(inputs, 2);
    // The tag `error` goes through raiseError, so that it becomes a proper error. With 4 as second
    // input and a third one present, as in `(throw "error 4 :x)`, it is reported as a bad input
    // naming :x; otherwise the second input goes with a ThrowError.
    if (gWords.error.matches(tag)) {
        if (value != gUnbound && third != gUnbound && convertsToFour(value))
            raiseError(ErrorKind::BadInput, third, true);
        else
            raiseError(ErrorKind::ThrowError, value);
        return gUnbound;
    }
    setStopState(StopState::Throwing);
    setThrowTag(tag);
    setOutputValue(value);
    return gUnbound;
}

NodeRef primError(NodeRef) {
    return takePendingError();
}

NodeRef primPause(NodeRef) {
    return runPause();
}

// Throws the tag that runPause waits for; the input, or gUnbound without one, becomes the value of
// `pause`.
NodeRef primContinue(NodeRef inputs) {
    setStopState(StopState::Throwing);
    setThrowTag(gWords.pause);
    setOutputValue(argument(inputs, 0));
    return gUnbound;
}

NodeRef primHalt(NodeRef) {
    host().requestHalt();
    return gUnbound;
}

// Only sets the flag; runPause reads it before pumping messages for each typed line.
NodeRef primYield(NodeRef) {
    gFlags.yieldEnabled = true;
    return gUnbound;
}

NodeRef primNoyield(NodeRef) {
    gFlags.yieldEnabled = false;
    return gUnbound;
}

// ---- the printer's -------------------------------------------------------------------

NodeRef printInputs(NodeRef inputs, bool showForm, const char* separator, bool newline) {
    // The whole text is built first and written in one call. The separator goes between inputs
    // only: a and b print as "a b" and a newline, and no inputs at all give just the newline.
    std::string text;
    for (NodeRef p = inputs; p; p = rest(p)) {
        if (showForm)
            appendShowForm(text, first(p));
        else
            appendPrintForm(text, first(p));
        if (rest(p)) text += separator;
    }
    if (newline) text += '\n';
    currentWriter().write(text);
    return gUnbound;
}

NodeRef primPrint(NodeRef inputs) {
    return printInputs(inputs, false, " ", true);
}
NodeRef primType(NodeRef inputs) {
    return printInputs(inputs, false, "", false);
}
NodeRef primShow(NodeRef inputs) {
    return printInputs(inputs, true, " ", true);
}

// ---- the reader's --------------------------------------------------------------------

NodeRef wordInput(NodeRef value) {
    // The count keeps the value alive while errors replace it. It is given back without freeing
    // the node, so a caller that goes on using the word takes its own count. After a throw the
    // answer may be no word, hence the state test in primParse.
    addRef(value);
    while (!(nodeType(value) & FlagWord) && stopState() != StopState::Throwing)
        value = assignRef(value, raiseError(ErrorKind::BadInputRecoverable, value));
    unrefKeep(value);
    return value;
}

NodeRef primParse(NodeRef inputs) {
    NodeRef word = wordInput(argument(inputs, 0));
    if (stopState() == StopState::Throwing) return gUnbound;
    addRef(word);
    NodeRef result = parseWord(word, false);
    // Counted before the word is dropped, because the result may share nodes with it.
    addRef(result);
    dropRef(word);
    unrefKeep(result);
    return result;
}

NodeRef primRunparse(NodeRef inputs) {
    NodeRef value = argument(inputs, 0);
    addRef(value);
    // Only arrays are refused here; words and lists each have their own parser below.
    while (nodeType(value) == Array && stopState() != StopState::Throwing)
        value = assignRef(value, raiseError(ErrorKind::BadInputRecoverable, value));
    NodeRef result = gUnbound;
    if (stopState() != StopState::Throwing)
        result = (nodeType(value) & FlagWord) ? runparseWord(value) : runparseList(value);
    addRef(result);
    dropRef(value);
    unrefKeep(result);
    return result;
}

NodeRef primNodes(NodeRef) {
    return nodesReport();
}

} // namespace

// pause: lines typed while paused run as at top level, until `continue` throws the tag
// pause or another throw ends it.
NodeRef runPause() {
    if (hasPendingError()) printError();
    // The name is cleared while paused and put back at the end, so it needs a reference of its own
    // in between.
    NodeRef paused = currentProcedureName();
    addRef(paused);
    setCurrentProcedureName(kNil);
    commanderSink().write(localise("Pausing..."));
    commanderSink().write("\n");
    const ValueStatus savedStatus = valueStatus();
    NodeRef result = gUnbound;
    while (stopState() == StopState::Running) {
        if (paused) writeFormatted(commanderSink(), "%p", {paused});
        commanderSink().write("\n");
        std::string text;
        bool ok = host().readConsoleLine(ConsoleMode::Pause, "? ", text);
        // End of input would make every further read fail, so the program exits instead of
        // looping.
        if (!ok && host().consoleAtEnd()) host().exitProgram(0);
        // A failed read that is not the end of input leaves the pause. The leading space separates
        // the word from text already read: "print 1" becomes "print 1 continue".
        if (!ok) text += " continue";
        gErractGuard = false;
        NodeRef word = commanderText(text);
        addRef(word);
        NodeRef line = parseWord(word, stopState() != StopState::Throwing);
        addRef(line);
        if (gFlags.yieldEnabled) host().pumpMessages();
        setValueStatus(ValueStatus::Accepting);
        // Parsing or the message pump may have changed the state, so it is tested again before the
        // line runs.
        if (stopState() == StopState::Running) {
            TypedLineScope typed(word, line);
            runLine(line);
        }
        dropRef(line);
        dropRef(word);
        if (stopState() == StopState::Throwing) {
            if (compareWords(throwTag(), gWords.pause, true) == 0) {
                setStopState(StopState::Running);
                setThrowTag(gUnbound);
                result = outputValue();
                // Counted before the output value is reset, which could otherwise release the last
                // reference.
                addRef(result);
                setOutputValue(gUnbound);
                break;
            }
            // An error in a typed line is printed and the pause goes on. Another tag stays as it
            // is, the state remains Throwing, and the throw passes on to the caller.
            if (gWords.error.matches(throwTag())) {
                printError();
                setStopState(StopState::Running);
                setThrowTag(gUnbound);
            }
        }
        checkStop(false);
    }
    setCurrentProcedureName(paused);
    dropRef(paused);
    setValueStatus(savedStatus);
    // Handed back without a count; it is gUnbound unless `continue` brought a value.
    unrefKeep(result);
    return result;
}

// Several names share one function, such as `print` and `pr`. Each still has its own table index,
// which is why the compiler looks up both `output` and `op`.
void registerCorePrimitives() {
    bindPrimitive("output", primOutput);
    bindPrimitive("op", primOutput);
    bindPrimitive(".maybeoutput", primOutput);
    bindPrimitive("stop", primStop);
    bindPrimitive("local", primLocal);
    bindPrimitive("throw", primThrow);
    bindPrimitive("error", primError);
    bindPrimitive("pause", primPause);
    bindPrimitive("continue", primContinue);
    bindPrimitive("co", primContinue);
    bindPrimitive("halt", primHalt);
    bindPrimitive("yield", primYield);
    bindPrimitive("noyield", primNoyield);
    bindPrimitive("print", primPrint);
    bindPrimitive("pr", primPrint);
    bindPrimitive("type", primType);
    bindPrimitive("show", primShow);
    bindPrimitive("parse", primParse);
    bindPrimitive("runparse", primRunparse);
    bindPrimitive("nodes", primNodes);
}

} // namespace kestrel
