/*
 * Keeps the open files, the selected reader and writer, the dribble file and the console's line
 * buffer in file-level state shared by the functions here. Files are opened by name, then selected
 * by that name; ReaderSource reads from the selected stream or, with none, from buffered console
 * lines, and printed text reaches a file through its StreamSink. Text files hold UTF-8, converted
 * to and from the program's code page at this boundary, while binary files pass bytes unchanged.
 * Selections and sinks are plain pointers into streams owned here, so a stream must be deselected
 * or detached before it is destroyed.
 */
#include "prims/streams.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/readers.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace kestrel {

enum class LastAccess { None, Read, Write };

// Writes printed text into a stream: converted to UTF-8 in text mode, bytes as they are
// in binary mode. Every write is flushed, so that a file read back before it is closed
// (or a program that ends abruptly) sees everything printed so far.
class StreamSink final : public OutputSink {
  public:
    explicit StreamSink(FileStream& stream) : stream_(stream) {}
    void write(std::string_view text) override;

  private:
    FileStream& stream_;
};

class FileStream {
  public:
    FileStream(NodeRef name, std::FILE* file, bool binary, bool clipboardWrite)
        : name(name), file(file), binary(binary), clipboardWrite(clipboardWrite), sink(*this) {
        addRef(name);
    }
    ~FileStream() {
        close();
        dropRef(name);
    }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The system's error number when closing lost data, else 0.
    int close() {
        if (!file) return 0;
        const int result = std::fclose(file);
        // Clearing `file` makes a second call return 0 and makes StreamSink::write ignore later
        // text. The destructor discards the result, so a caller that wants the error calls close
        // itself first.
        file = nullptr;
        return result == 0 ? 0 : errno;
    }

    // C streams need a positioning call between reading and writing the same stream.
    void prepare(LastAccess access) {
        // A zero-distance seek leaves the position alone yet meets that rule; it is skipped for
        // the first access and for runs of the same kind.
        if (last != LastAccess::None && last != access) std::fseek(file, 0, SEEK_CUR);
        last = access;
    }

    NodeRef name;
    std::FILE* file;
    bool binary;
    bool clipboardWrite; // written text goes to the clipboard on close
    bool isDribble = false;
    StreamSink sink;
    LastAccess last = LastAccess::None;
};

namespace {

// Held by unique_ptr so that inserting at the front moves only pointers: `reader`, `writer` and
// the current writer keep addresses into these FileStreams.
std::vector<std::unique_ptr<FileStream>> openStreams; // newest first

struct Selection {
    FileStream* stream = nullptr;
    NodeRef name = kNil; // held while selected
};
Selection reader, writer;

std::unique_ptr<FileStream> dribble;
// A dribble file whose writing failed: no longer written, kept until it may be closed
// (never from inside its own write).
std::unique_ptr<FileStream> failedDribble;

struct ConsoleBuffer {
    std::string text;
    std::size_t position = 0;
    int mode = int(ConsoleMode::Input);
};
ConsoleBuffer console;

const char* modeText(OpenMode mode, bool binary) {
    switch (mode) {
    case OpenMode::Read: return binary ? "rb" : "r";
    case OpenMode::Write: return binary ? "wb" : "w";
    case OpenMode::Append: return binary ? "ab" : "a";
    case OpenMode::Update: return binary ? "r+b" : "r+";
    }
    return "r";
}

// A directory opens for reading but holds no text: refused as the system refuses to
// write one.
bool refusesDirectory(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // The file is closed here, so the caller must not touch it again; errno is set after fclose,
    // which could change it.
    std::fclose(file);
    errno = EISDIR;
    return true;
}

// Opens a file under the rules for names: "clipboard" is the clipboard pseudo-file,
// which opens only for plain reading or writing.
std::unique_ptr<FileStream> openNamedFile(NodeRef name, OpenMode mode, bool binary) {
    errno = 0;
    NodeRef word = toWord(name);
    if (word == gUnbound) return nullptr;
    releaseWordForm(word, name);
    std::string text = formatToText(name);
    if (isClipboardName(text)) {
        if (binary || (mode != OpenMode::Read && mode != OpenMode::Write)) {
            errno = 0; // the pseudo-file opens in no other mode: no system reason
            return nullptr;
        }
        // An unnamed temporary file stands in for the clipboard: prefilled for reading, or read
        // back by handOverToClipboard after writing.
        std::FILE* file = std::tmpfile();
        if (!file) return nullptr;
        if (mode == OpenMode::Read) {
            std::string utf8 = toUtf8(clipboardTextForReading());
            std::fwrite(utf8.data(), 1, utf8.size(), file);
            std::rewind(file);
        }
        return std::make_unique<FileStream>(name, file, false, mode == OpenMode::Write);
    }
    std::FILE* file = std::fopen(toUtf8(text).c_str(), modeText(mode, binary));
    if (!file) return nullptr;
    if (refusesDirectory(file)) return nullptr;
    // Update mode requires the file to exist and opens it at the start; moving to the end makes a
    // first write append instead of overwrite.
    if (mode == OpenMode::Update) std::fseek(file, 0, SEEK_END);
    return std::make_unique<FileStream>(name, file, binary, false);
}

// Hands what was written to the clipboard pseudo-file over to the host's clipboard.
void handOverToClipboard(FileStream& stream) {
    std::fflush(stream.file);
    std::rewind(stream.file);
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream.file)) > 0)
        bytes.append(buffer, n);
    bool lost = false;
    std::string text = fromUtf8(bytes, &lost);
    if (lost) warnAboutLostCharacters();
    host().setClipboardText(text);
}

bool sameName(NodeRef a, NodeRef b) {
    return compareWords(a, b, false) == 0;
}

void deselect(Selection& selection) {
    // The current writer is cleared while the selection still tells whether a stream was set;
    // otherwise printing would keep a sink whose stream may be about to go.
    if (&selection == &writer && selection.stream) setCurrentWriter(nullptr);
    selection.stream = nullptr;
    selection.name = assignRef(selection.name, kNil);
}

void deselectStream(const FileStream* stream) {
    if (reader.stream == stream) deselect(reader);
    if (writer.stream == stream) deselect(writer);
}

FileStream* findStream(NodeRef name) {
    for (auto& stream : openStreams)
        if (sameName(stream->name, name)) return stream.get();
    return nullptr;
}

bool select(Selection& selection, NodeRef name) {
    if (name == kNil) {
        deselect(selection);
        return true;
    }
    FileStream* stream = findStream(name);
    if (!stream) return false;
    selection.stream = stream;
    selection.name = assignRef(selection.name, name);
    if (&selection == &writer) setCurrentWriter(&stream->sink);
    return true;
}

// Decodes the rest of a UTF-8 sequence whose first byte was read; a malformed sequence
// or a character the code page lacks becomes '?'.
int decodeUtf8Tail(std::FILE* file, int lead) {
    // The lead byte's high bits give the sequence length: 0xC3 masked with 0xE0 is 0xC0, so 2
    // bytes. A stray continuation byte or invalid lead gives 0 and the loop reads nothing more.
    int length = (lead & 0xE0) == 0xC0   ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    std::string sequence(1, char(lead));
    for (int i = 1; i < length; ++i) {
        int next = std::fgetc(file);
        if (next == EOF) break;
        if ((next & 0xC0) != 0x80) {
            // This byte starts the next character and goes back: 0xC3 followed by 'A' yields '?'
            // and then 'A'.
            std::ungetc(next, file);
            break;
        }
        sequence += char(next);
    }
    bool lost = false;
    std::string converted = fromUtf8(sequence, &lost);
    if (lost || converted.size() != 1) {
        warnAboutLostCharacters();
        return '?';
    }
    // Unsigned, so that a byte such as 0xE9 returns 233 and not a negative number that a caller
    // would take for the end.
    return (unsigned char)converted[0];
}

// Dribbling ends at the first write that fails, and the failure is reported: as the
// running line's error, or at once when no line runs (the echo of a typed line).
void stopFailedDribble(int reason) {
    // Detached first, so that an error printed below is not sent to the failing file.
    setDribbleSink(nullptr);
    failedDribble = std::move(dribble);
    if (throwingNow()) return;
    raiseFileError(localise("Could not write file"), reason);
    if (gFlags.logoBusyCount == 0) printError();
}

bool fetchConsoleLine() {
    if (stopState() == StopState::Throwing) return false;
    const ConsoleMode mode = ConsoleMode(console.mode);
    const std::string& prompt = localise(mode == ConsoleMode::List ? "List Mode (Cancel to Halt)"
                                                                   : "Input Mode (Cancel to Halt)");
    std::string line;
    if (!host().readConsoleLine(mode, prompt, line)) {
        // A halt that ended the read lands as the halt; otherwise the read was cancelled.
        if (!checkStop(false)) raiseError(ErrorKind::Stopping, kNil);
        return false;
    }
    if (OutputSink* echo = dribbleSink()) echo->write(line + "\n");
    // The newline is always added, so even an empty line leaves one character for readChar to
    // return.
    console.text = line + "\n";
    console.position = 0;
    return true;
}

} // namespace

void StreamSink::write(std::string_view text) {
    if (!stream_.file) return;
    stream_.prepare(LastAccess::Write);
    std::string utf8;
    if (!stream_.binary) {
        utf8 = toUtf8(text);
        text = utf8;
    }
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), stream_.file) == text.size();
    // fflush comes first in the condition so that it runs even when fwrite fell short.
    written = std::fflush(stream_.file) == 0 && written;
    if (written) return;
    // Saved before later calls can change errno; the value stays 0 when the system gave no reason.
    const int reason = errno;
    std::clearerr(stream_.file);
    if (stream_.isDribble)
        stopFailedDribble(reason);
    else if (!throwingNow())
        raiseFileError(localise("Could not write file"), reason);
}

int ReaderSource::readChar() {
    if (reader.stream) return readStreamChar(*reader.stream);
    // Here -1 means the read was cancelled, halted or refused during a throw, whereas from a
    // stream it means end of file.
    if (console.position >= console.text.size() && !fetchConsoleLine()) return -1;
    return (unsigned char)console.text[console.position++];
}

bool namesFile(NodeRef value) {
    return (nodeType(value) & FlagWord) && value != gUnbound;
}

bool isClipboardName(std::string_view name) {
    return name.size() == 9 && compareIgnoringCase(name.data(), "clipboard", 9) == 0;
}

std::string clipboardTextForReading() {
    std::string text = host().clipboardText();
    return text.empty() ? localise("No Text in Clipboard") : text;
}

OpenResult openStream(NodeRef name, OpenMode mode, bool binary, int& systemError) {
    if (findStream(name)) return OpenResult::AlreadyOpen;
    std::unique_ptr<FileStream> stream = openNamedFile(name, mode, binary);
    systemError = errno;
    if (!stream) return OpenResult::Failed;
    openStreams.insert(openStreams.begin(), std::move(stream));
    return OpenResult::Opened;
}

bool closeStream(NodeRef name, int& systemError) {
    bool found = false;
    systemError = 0;
    for (auto it = openStreams.begin(); it != openStreams.end(); ++it) {
        if (!sameName((*it)->name, name)) continue;
        // The stream leaves the list but stays alive to the end of this block, since deselecting,
        // the clipboard hand-over and closing still use it. The hand-over must precede close,
        // which ends access to the temporary file. Erasing invalidates `it`, hence the break.
        std::unique_ptr<FileStream> stream = std::move(*it);
        openStreams.erase(it);
        deselectStream(stream.get());
        if (stream->clipboardWrite) handOverToClipboard(*stream);
        systemError = stream->close();
        found = true;
        break;
    }
    if (reader.name != kNil && sameName(reader.name, name)) deselect(reader);
    if (writer.name != kNil && sameName(writer.name, name)) deselect(writer);
    return found;
}

int closeAllStreams() {
    deselect(reader);
    deselect(writer);
    // Closing goes on past a failure, and the first non-zero error is the one returned; the newest
    // files are closed first.
    int firstError = 0;
    for (auto& stream : openStreams)
        if (int error = stream->close(); error && !firstError) firstError = error;
    openStreams.clear();
    return firstError;
}

NodeRef openStreamNames() {
    NodeRef list = kNil;
    // Walking oldest to newest while cons adds at the front gives newest first: files opened as a,
    // then b, come out as [b a].
    for (auto it = openStreams.rbegin(); it != openStreams.rend(); ++it)
        list = cons((*it)->name, list);
    return list;
}

bool selectReader(NodeRef name) {
    return select(reader, name);
}
bool selectWriter(NodeRef name) {
    return select(writer, name);
}
NodeRef readerName() {
    return reader.stream ? reader.name : kNil;
}
NodeRef writerName() {
    return writer.stream ? writer.name : kNil;
}
bool readerIsConsole() {
    return reader.stream == nullptr;
}
FileStream* readerStream() {
    return reader.stream;
}
FileStream* writerStream() {
    return writer.stream;
}

bool streamIsBinary(const FileStream& stream) {
    return stream.binary;
}

int readStreamChar(FileStream& stream) {
    stream.prepare(LastAccess::Read);
    int c = std::fgetc(stream.file);
    if (c == EOF) return -1;
    if (stream.binary || c < 0x80) return c;
    return decodeUtf8Tail(stream.file, c);
}

// Returns the raw byte, not the decoded character: in a text stream U+00E9 peeks as 195, the first
// of its two UTF-8 bytes. A caller that wants the character must read it.
int peekStreamChar(FileStream& stream) {
    stream.prepare(LastAccess::Read);
    int c = std::fgetc(stream.file);
    if (c == EOF) return -1;
    std::ungetc(c, stream.file);
    return c;
}

std::string readStreamChars(FileStream& stream, std::int32_t count) {
    std::string text;
    // Counts characters, so in text mode more bytes than `count` may be consumed; a count of 0 or
    // less gives an empty string.
    for (std::int32_t i = 0; i < count; ++i) {
        int c = readStreamChar(stream);
        if (c < 0) break;
        text += char(c);
    }
    return text;
}

// A byte offset, not a count of characters, even in text mode; 0 also stands for a position the
// system cannot tell.
std::int64_t streamPosition(FileStream& stream) {
    long position = std::ftell(stream.file);
    return position < 0 ? 0 : position;
}

void setStreamPosition(FileStream& stream, std::int64_t position) {
    std::fseek(stream.file, long(position), SEEK_SET);
    // The seek itself allows either reading or writing next, so prepare need not seek again.
    stream.last = LastAccess::None;
}

bool streamAtEnd(FileStream& stream) {
    return peekStreamChar(stream) < 0;
}

void setConsoleReadMode(int mode) {
    console.mode = mode;
}

bool consoleReaderAtEnd() {
    return console.position >= console.text.size() && host().consoleAtEnd();
}

bool dribbleIsOpen() {
    return dribble != nullptr;
}

// Replacing `dribble` destroys the stream it held, so an open dribble must go through closeDribble
// first.
bool openDribble(NodeRef name, int& systemError) {
    failedDribble.reset();
    dribble = openNamedFile(name, OpenMode::Write, false);
    systemError = errno;
    if (!dribble) return false;
    dribble->isDribble = true;
    setDribbleSink(&dribble->sink);
    return true;
}

int closeDribble() {
    failedDribble.reset();
    if (!dribble) return 0;
    setDribbleSink(nullptr);
    if (dribble->clipboardWrite) handOverToClipboard(*dribble);
    const int error = dribble->close();
    dribble.reset();
    return error;
}

void resetStreams() {
    closeAllStreams();
    closeDribble();
}

NodeRef raiseFileError(std::string_view message, int systemError) {
    std::string text(message);
    // An error number of 0 leaves the message alone; otherwise the system's text follows, as in
    // "Could not write file: No space left on device".
    if (systemError) text += ": " + fromUtf8(std::generic_category().message(systemError));
    return raiseError(ErrorKind::FileSystemError, makeString(text));
}

void warnAboutLostCharacters() {
    static bool warned = false;
    if (warned) return;
    // Set before the box is shown and shared by all streams, so the program warns once per run.
    warned = true;
    host().showMessageBox(localise("Warning"),
                          localise("Some characters cannot be shown in this program's "
                                   "character set and were replaced by ?"));
}

} // namespace kestrel
