// Named file streams, the reader and writer selection, the dribble file and the clipboard
// pseudo-file.
//
// A Logo program opens a file under a name (the word it gave, compared with case
// significant), selects it as the reader or the writer, and closes it by name. The
// open-file list holds the streams newest first; the reader and the writer each hold the
// stream selected (or none, meaning the console) and the name it was selected under.
// Invariant: a selected stream is always in the open-file list; closing a stream first
// returns any selection on it to the console.
//
// Encoding: inside, text is in the build's code page; outside, files in text mode are
// UTF-8, so a text-mode stream converts every character it reads or writes. A
// binary-mode stream passes bytes unchanged. The clipboard pseudo-file ("clipboard" in
// any letter case) reads the host's clipboard text and hands what was written back to
// the clipboard when it is closed.
#pragma once

#include "core/line_reader.h"
#include "core/node.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

enum class OpenMode { Read, Write, Append, Update };

class FileStream;

// The reader's characters one at a time, -1 at the end: a file stream's characters
// (decoded from UTF-8 in text mode), or the console's lines followed by a newline. A
// console read that the user cancels raises error kind 16 and ends the read.
class ReaderSource final : public CharSource {
  public:
    int readChar() override;
};

// Whether a primitive's input can name a file: any word, numbers included. A list or an
// array names none, so opening it fails as opening a missing file does.
bool namesFile(NodeRef value);
bool isClipboardName(std::string_view name);
// The clipboard's text, or the notice that it holds none (what reading "clipboard" gives).
std::string clipboardTextForReading();

// The open-file list.
enum class OpenResult { Opened, AlreadyOpen, Failed };
// systemError: the system's error number when the open failed (0 when it gave none).
OpenResult openStream(NodeRef name, OpenMode mode, bool binary, int& systemError);
// False when no stream is open under the name; the reader and writer selected under it
// return to the console either way. systemError: non-zero when closing lost data.
bool closeStream(NodeRef name, int& systemError);
// The first close that lost data gives its error number, else 0.
int closeAllStreams();
// The names of the open files, newest first (floating).
NodeRef openStreamNames();

// Selection: the empty list selects the console; false when the name is not open.
bool selectReader(NodeRef name);
bool selectWriter(NodeRef name);
NodeRef readerName(); // the name, or the empty list for the console
NodeRef writerName();
bool readerIsConsole();
// The reader's stream when it is a file, else null.
FileStream* readerStream();
FileStream* writerStream();

// Writing: every write is flushed at once, and a write the system refuses raises the file
// error at that write (so a full disk never loses printed text silently).

// Per-stream operations, in the stream's own terms (bytes in binary mode).
bool streamIsBinary(const FileStream& stream);
int readStreamChar(FileStream& stream);
int peekStreamChar(FileStream& stream);
// Up to count characters (bytes in binary mode); fewer at the end of the file.
std::string readStreamChars(FileStream& stream, std::int32_t count);
std::int64_t streamPosition(FileStream& stream);
void setStreamPosition(FileStream& stream, std::int64_t position);
bool streamAtEnd(FileStream& stream);

// The console's part of the reader, used when no file is selected.
void setConsoleReadMode(int mode); // the ConsoleMode of the next console fetch
bool consoleReaderAtEnd();

// The dribble file: false when it cannot be opened (with the system's error number).
// A write to it that fails ends the dribbling and raises the file error.
bool dribbleIsOpen();
bool openDribble(NodeRef name, int& systemError);
// Non-zero (the error number) when closing lost data.
int closeDribble();

// Closes every stream and the dribble file and returns the selection to the console.
void resetStreams();

// Raises error kind 18 with the (localised) message and, when the system gave a reason
// (an error number), the system's text for it: "Could not open file: Permission denied".
NodeRef raiseFileError(std::string_view message, int systemError = 0);

// Text read from outside that the code page cannot hold is replaced by '?'; the first
// time that happens in a run the user is warned, once.
void warnAboutLostCharacters();

} // namespace kestrel
