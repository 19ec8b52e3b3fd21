// Errors: every failure inside Logo code goes through raiseError.
//
// An error never unwinds the host stack. raiseError records the pending error and,
// unless it is a warning or the error action supplied a replacement value, sets the
// evaluator's stopState to throwing with the tag error; every caller tests that state
// after anything that can fail and returns Unbound at once. Fatal kinds write their text
// to the commander and end the program with status 1.
#pragma once

#include "core/node.h"

#include <string>

namespace kestrel {

enum class ErrorKind : int {
    OutOfMemory = 1,
    StackOverflow = 2,
    TurtleOutOfBounds = 3,
    BadInput = 4,
    DidntOutput = 5,
    NotEnoughInputs = 6,
    BadInputRecoverable = 7,
    TooMuchInParens = 8,
    DontSayWhatToDo = 9,
    TooManyOpenParens = 10,
    NoValue = 11,
    UnexpectedCloseParen = 12,
    DontKnowHow = 13,
    NoCatchTag = 14,
    AlreadyDefined = 15,
    Stopping = 16,
    AlreadyDribbling = 17,
    FileSystemError = 18,
    AssumingIfelse = 19,
    ShadowedByLocal = 20,
    ThrowError = 21,
    IsPrimitive = 22,
    ToInsideProcedure = 23,
    DontKnowHowSpecial = 24,
    WithoutTest = 25,
    UnexpectedCloseBracket = 26,
    UnexpectedCloseBrace = 27,
    GraphicsInit = 28,
    MacroNotList = 29,
    DontSayWhatToDoCaller = 30,
    OnlyInProcedure = 31,
    ApplyBadInput = 32,
    EndInsideInstruction = 33,
    OutOfMemoryFatal = 34,
    AlreadyExists = 1001,
    DoesNotExist = 1002,
    DllLoadFailed = 1101,
    DllNotLoaded = 1102,
    DllUnpaired = 1103,
    DllBadType = 1104,
    DllBadOutputType = 1105,
    DllNoFunction = 1106,
    GifRead = 1201,
    GifWrite = 1202,
    BmpOpen = 1211,
    BmpCreate = 1212,
    BmpWrite = 1213,
    BmpNotBitmap = 1214,
    MidiError = 1300,
    MidiAlreadyOpen = 1301,
    MidiInvalidDevice = 1302,
    MidiNotOpen = 1303,
    TimerNotFound = 1401,
    // A primitive of the table whose implementation is not in this build yet.
    NotBuiltYet = 1999,
    FatalInternal = 65535,
};

enum class ErrorClass { Throws, Recoverable, Warning, Fatal };

ErrorClass errorClassOf(ErrorKind kind);

// Reports an error; returns Unbound, or for a recoverable error the replacement value the
// error action output (floating: the caller takes it over).
NodeRef raiseError(ErrorKind kind, NodeRef datum, bool againstCaller = false);
// Raises kind 7 ("%p doesn't like %s as input") or kind 4 without the recoverable retry.
NodeRef raiseBadInput(NodeRef datum);

bool hasPendingError();
// For a new start of the interpreter: drops the pending error of the last one without
// touching its nodes, which are gone.
void forgetErrorsOfEarlierStart();
void clearError();
// Prints the pending error to the commander (with " in proc\nline") and clears it.
void printError();
// The pending error's message as text, without the procedure and line.
std::string pendingErrorText();
// Outputs [kind message procedure line] and clears the pending error (the `error` primitive).
NodeRef takePendingError();

// Set while the error action runs so that it never runs recursively.
extern bool gErractGuard;

// Ends the program after a fatal error; the host decides how (flushes output first).
[[noreturn]] void fatalExit(int status);

// The pause loop (the `pause` primitive and a Pause request).
NodeRef runPause();

} // namespace kestrel
