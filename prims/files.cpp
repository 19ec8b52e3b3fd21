// The file-stream primitives: opening, selecting, reading, positioning and closing named
// streams, and the dribble file.
#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/primitives.h"
#include "prims/readers.h"
#include "prims/streams.h"

namespace kestrel {

// Lets Logo programs open named streams, choose the ones that reading and writing use, move within
// them and close them. openWithMode opens a stream and selectWith picks an open one as reader or
// writer; the reading and position primitives then work on that choice, where a null stream stands
// for the console. Failures are raised, not returned, so code that reads an input or a line tests
// throwingNow or an empty optional before it uses the result. The dribble file has its own open
// and close calls, apart from the named streams.
void registerDirectoryPrimitives();

namespace {

// For failures that have no system error code; where there is one, raiseFileError is called
// directly with it.
NodeRef fileError(std::string_view english) {
    return raiseFileError(localise(english));
}

NodeRef openWithMode(NodeRef inputs, OpenMode mode) {
    NodeRef name = inputAt(inputs, 0);
    // Holds the name while reading the second input and opening may raise errors. Every path has
    // to reach the dropRef at the end, so an early return in between would leak the reference.
    addRef(name);
    bool binary = false;
    // A missing second input means text mode. If no truth value could be read, false is only a
    // filler: the throwingNow tests below keep a raised error from being followed by an open.
    if (inputAt(inputs, 1) != gUnbound) binary = readBoolean(inputAt(inputs, 1)).value_or(false);
    if (!throwingNow() && !namesFile(name)) {
        fileError("Could not open file");
    } else if (!throwingNow()) {
        int systemError = 0;
        switch (openStream(name, mode, binary, systemError)) {
        case OpenResult::Opened: break;
        case OpenResult::AlreadyOpen: fileError("File already open"); break;
        case OpenResult::Failed:
            raiseFileError(localise("Could not open file"), systemError);
            break;
        }
    }
    dropRef(name);
    return gUnbound;
}

NodeRef primOpenread(NodeRef inputs) {
    return openWithMode(inputs, OpenMode::Read);
}
NodeRef primOpenwrite(NodeRef inputs) {
    return openWithMode(inputs, OpenMode::Write);
}
NodeRef primOpenappend(NodeRef inputs) {
    return openWithMode(inputs, OpenMode::Append);
}
NodeRef primOpenupdate(NodeRef inputs) {
    return openWithMode(inputs, OpenMode::Update);
}

NodeRef primClose(NodeRef inputs) {
    // This may raise an error, so the result is tested before a reference is taken on it.
    NodeRef name = readWord(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    addRef(name);
    int systemError = 0;
    // Two outcomes are told apart: false means that no open stream has this name, while true with
    // a nonzero systemError means that the stream was found but closing it reported a failure.
    if (!closeStream(name, systemError))
        fileError("File not open");
    else if (systemError)
        raiseFileError(localise("Could not close file"), systemError);
    dropRef(name);
    return gUnbound;
}

NodeRef primCloseall(NodeRef) {
    if (int systemError = closeAllStreams())
        raiseFileError(localise("Could not close file"), systemError);
    return gUnbound;
}

NodeRef primAllopen(NodeRef) {
    return openStreamNames();
}

// The input of setread and setwrite: the empty list for the console, else an open name.
NodeRef selectWith(NodeRef inputs, bool (*select)(NodeRef)) {
    NodeRef given = inputAt(inputs, 0);
    if (given == kNil) {
        // The console needs no open stream, so the result is not tested.
        select(kNil);
        return gUnbound;
    }
    NodeRef name = readWord(given);
    if (throwingNow()) return gUnbound;
    addRef(name);
    if (!select(name)) fileError("File not open");
    dropRef(name);
    return gUnbound;
}

NodeRef primSetread(NodeRef inputs) {
    return selectWith(inputs, selectReader);
}
NodeRef primSetwrite(NodeRef inputs) {
    return selectWith(inputs, selectWriter);
}
NodeRef primReader(NodeRef) {
    return readerName();
}
NodeRef primWriter(NodeRef) {
    return writerName();
}

// ---- reading ------------------------------------------------------------------------

// One logical line from the reader, or nothing at its end (or when the console read was
// cancelled, with the error raised). A last line that lacks its newline is still a line.
std::optional<LogicalLine> readReaderLine(ConsoleMode mode, bool raw) {
    // Set before the read, because readLogicalLine may go to the console.
    setConsoleReadMode(int(mode));
    ReaderSource source;
    LogicalLine line = readLogicalLine(source, raw);
    // An empty optional stands for two cases, so callers test throwingNow first and take what
    // remains as the end of the input.
    if (throwingNow() || line.atEnd) return std::nullopt;
    return line;
}

NodeRef primReadlist(NodeRef) {
    std::optional<LogicalLine> line = readReaderLine(ConsoleMode::List, false);
    if (throwingNow()) return gUnbound;
    // The end is reported as a word, which a program can tell from a line that was read, since
    // lines come back as lists.
    if (!line) return makeString("");
    NodeRef word = makeString(line->text.data(), line->text.size(), line->type);
    addRef(word);
    NodeRef list = parseWord(word, false);
    // The list is held before the word is released, since it may share the word's text. unrefKeep
    // then gives up this reference without freeing the list, which goes to the caller.
    addRef(list);
    dropRef(word);
    unrefKeep(list);
    return list;
}

NodeRef primReadword(NodeRef) {
    std::optional<LogicalLine> line = readReaderLine(ConsoleMode::Input, true);
    if (throwingNow()) return gUnbound;
    // Here a line is a word, even an empty one, so the empty list can mark the end.
    if (!line) return kNil;
    return makeString(line->text.data(), line->text.size(), line->type);
}

// A protected code read from a file is a real control character, so its word is plain
// (never mapped back to the delimiter the code stands for in typed text).
NodeRef characterWord(char c) {
    // The cast matters where char is signed: a code above 127 would otherwise reach isProtected as
    // a negative number.
    return makeString(&c, 1, isProtected((unsigned char)c) ? PlainString : EscapedString);
}

NodeRef primReadchar(NodeRef) {
    setConsoleReadMode(int(ConsoleMode::Input));
    ReaderSource source;
    // Kept as an int so that the negative end mark stays distinct from every character code, 255
    // included.
    int c = source.readChar();
    if (throwingNow()) return gUnbound;
    if (c < 0) return kNil;
    FileStream* stream = readerStream();
    // A binary stream gives the byte as a number, any other reader a one-character word: byte 65
    // is reported as 65 from a binary stream and as A from a text stream. The console has no
    // stream and so takes the word path.
    if (stream && streamIsBinary(*stream)) return makeInteger(c);
    return characterWord(char(c));
}

NodeRef primReadchars(NodeRef inputs) {
    // Read before the stream is looked at, so a bad count is an error for a console reader too.
    std::optional<std::int32_t> count = readNonNegativeInteger(inputAt(inputs, 0));
    if (!count) return gUnbound;
    FileStream* stream = readerStream();
    if (!stream) return kNil;
    std::string text = readStreamChars(*stream, *count);
    // Both tests are needed. A count of 0 in the middle of a file gives an empty text and must
    // report an empty word; only an empty text at the end reports the empty list. Characters read
    // just before the end are still returned as a word.
    if (text.empty() && streamAtEnd(*stream)) return kNil;
    return makeString(text.data(), text.size(), PlainString);
}

bool readerAtEnd() {
    FileStream* stream = readerStream();
    return stream ? streamAtEnd(*stream) : consoleReaderAtEnd();
}

NodeRef primEofp(NodeRef) {
    return truthWord(readerAtEnd());
}

NodeRef primKeyp(NodeRef) {
    return truthWord(readerIsConsole() || readerAtEnd());
}

// ---- positions ----------------------------------------------------------------------

// The console has no position: it reads as 0 and setting it does nothing.
NodeRef positionOf(FileStream* stream) {
    return makeInteger(stream ? std::int32_t(streamPosition(*stream)) : 0);
}

NodeRef setPositionOf(FileStream* stream, NodeRef inputs) {
    // The input is checked even when there is no stream, so a negative position is an error on the
    // console as well.
    std::optional<std::int32_t> position = readNonNegativeInteger(inputAt(inputs, 0));
    if (position && stream) setStreamPosition(*stream, *position);
    return gUnbound;
}

NodeRef primReadpos(NodeRef) {
    return positionOf(readerStream());
}
NodeRef primWritepos(NodeRef) {
    return positionOf(writerStream());
}
NodeRef primSetreadpos(NodeRef inputs) {
    return setPositionOf(readerStream(), inputs);
}
NodeRef primSetwritepos(NodeRef inputs) {
    return setPositionOf(writerStream(), inputs);
}

// ---- the dribble file -----------------------------------------------------------------

NodeRef primDribble(NodeRef inputs) {
    NodeRef name = inputAt(inputs, 0);
    // Only one dribble file can be open at a time. The test comes before addRef, so this early
    // return has no reference to release.
    if (dribbleIsOpen()) return raiseError(ErrorKind::AlreadyDribbling, kNil);
    addRef(name);
    int systemError = 0;
    // openDribble is called only for a name that can name a file; when namesFile refuses it,
    // systemError is still 0 and the error carries no system reason.
    if (!namesFile(name) || !openDribble(name, systemError))
        raiseFileError(localise("Could not open file"), systemError);
    dropRef(name);
    return gUnbound;
}

NodeRef primNodribble(NodeRef) {
    // Zero means that there is nothing to report; any other value is the system error passed on to
    // the user.
    if (int systemError = closeDribble())
        raiseFileError(localise("Could not close file"), systemError);
    return gUnbound;
}

} // namespace

// A long name and its short form, such as readlist and rl, are bound to the same function, so a
// change to one changes both.
void registerFilePrimitives() {
    bindPrimitive("openread", primOpenread);
    bindPrimitive("openwrite", primOpenwrite);
    bindPrimitive("openappend", primOpenappend);
    bindPrimitive("openupdate", primOpenupdate);
    bindPrimitive("close", primClose);
    bindPrimitive("closeall", primCloseall);
    bindPrimitive("allopen", primAllopen);
    bindPrimitive("setread", primSetread);
    bindPrimitive("setwrite", primSetwrite);
    bindPrimitive("reader", primReader);
    bindPrimitive("writer", primWriter);
    bindPrimitive("readlist", primReadlist);
    bindPrimitive("rl", primReadlist);
    bindPrimitive("readword", primReadword);
    bindPrimitive("rw", primReadword);
    bindPrimitive("readchar", primReadchar);
    bindPrimitive("rc", primReadchar);
    bindPrimitive("readchars", primReadchars);
    bindPrimitive("rcs", primReadchars);
    bindPrimitive("eofp", primEofp);
    bindPrimitive("eof?", primEofp);
    bindPrimitive("keyp", primKeyp);
    bindPrimitive("key?", primKeyp);
    bindPrimitive("readpos", primReadpos);
    bindPrimitive("writepos", primWritepos);
    bindPrimitive("setreadpos", primSetreadpos);
    bindPrimitive("setwritepos", primSetwritepos);
    bindPrimitive("dribble", primDribble);
    bindPrimitive("nodribble", primNodribble);
    // Chained here so that one call from outside registers the directory primitives too.
    registerDirectoryPrimitives();
}

} // namespace kestrel
