/*
 * Builds the Logo text of a value by recursive descent and hands it to a sink only once it is
 * complete. The append functions read the user's two limits, then run the recursion under a bound
 * that drops an oversized text and raises an error; the print functions wrap them with a local
 * string and one write. Readable mode, the nesting count and the past-bound flag are global state
 * that the recursion consults.
 */
#include "core/printer.h"

#include "core/errors.h"
#include "core/host.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"

#include <new>

namespace kestrel {

bool gReadableMode = false;

namespace {

class CommanderSink final : public OutputSink {
  public:
    void write(std::string_view text) override {
        host().writeCommander(text);
        if (OutputSink* dribble = dribbleSink()) dribble->write(text);
    }
};

CommanderSink commander;
OutputSink* writer = nullptr;
OutputSink* dribble = nullptr;

struct Limits {
    int depth;
    int width;
};

// An unset variable or a value that is not an integer gives -1, which means no limit. A word such
// as "5" is turned into a new Integer node here, so that node is dropped again once read.
int limitOf(const BuiltinWord& word) {
    NodeRef v = word.value();
    if (v == gUnbound) return -1;
    NodeRef n = toNumber(v);
    int limit = nodeType(n) == Integer ? integerValue(n) : -1;
    freeIfUnreferenced(n);
    return limit;
}

Limits currentLimits() {
    return {limitOf(gWords.printdepthlimit), limitOf(gWords.printwidthlimit)};
}

bool stopPrinting() {
    return stopState() == StopState::Throwing || checkStop(false);
}

// A printed text is bounded like a word: a list whose shared parts print many times over
// (or a halt that never comes) reports "Out of memory" instead of exhausting the host.
// The text printed so far is then dropped rather than shown in part.
bool printedPastBound = false;

// Asked before each list or array element. A halt leaves the text printed so far in out, while
// passing the bound sets the flag that makes printBounded drop it.
bool stopPrintingAt(const std::string& out) {
    if (stopPrinting()) return true;
    if (textLengthAllowed(out.size())) return false;
    printedPastBound = true;
    raiseError(ErrorKind::OutOfMemory, kNil);
    return true;
}

// Runs one print into out, keeping its bound: past it, or when the host runs out first,
// the error is "Out of memory" and out is left as it was.
template <typename Print> void printBounded(std::string& out, Print print) {
    // Text before this point came from the caller, as when formatText appends several values to
    // one string, and must survive a failed print.
    const std::size_t start = out.size();
    printedPastBound = false;
    try {
        print();
    } catch (const std::bad_alloc&) {
        printedPastBound = true;
        raiseError(ErrorKind::OutOfMemory, kNil);
    }
    if (printedPastBound) out.resize(start);
    printedPastBound = false;
}

void appendValue(std::string& out, NodeRef value, int depth, int width);

// Depth is passed on unchanged because the caller has already taken off the level for the
// brackets. With width 2, [a b c] prints a and b, then finds remaining at 1 with c still to come
// and ends as "a b ...", while [a b] prints whole.
void appendContents(std::string& out, NodeRef list, int depth, int width) {
    int remaining = width;
    for (NodeRef p = list; isPairList(p); p = rest(p)) {
        if (stopPrintingAt(out)) return;
        appendValue(out, first(p), depth, width);
        if (isPairList(rest(p))) {
            out += ' ';
            if (remaining == 1) {
                out += "...";
                return;
            }
            --remaining;
        }
    }
}

void appendString(std::string& out, NodeRef s, int width) {
    std::size_t length = stringLength(s);
    std::size_t count = length;
    if (width >= 0) {
        // A word is never cut below 10 characters: with width 3, a 12-character word prints its
        // first 10 and "...", and a 10-character word prints whole.
        std::size_t floor = width < 10 ? 10 : std::size_t(width);
        if (floor < count) count = floor;
    }
    const char* chars = stringChars(s);
    bool escaped = nodeType(s) & FlagEscaped;
    if (!escaped) {
        out.append(chars, count);
    } else if (!gReadableMode) {
        for (std::size_t i = 0; i < count; ++i)
            out += unprotectChar(chars[i]);
    } else {
        bool anyProtected = false;
        for (std::size_t i = 0; i < count; ++i)
            if (isProtected((unsigned char)chars[i])) anyProtected = true;
        if (anyProtected) {
            std::size_t i = 0;
            // A leading quote or colon stays outside the bars, where the reader still takes it as
            // the word's prefix.
            if (count > 0 && (chars[0] == '"' || chars[0] == ':')) out += chars[i++];
            out += '|';
            for (; i < count; ++i)
                out += unprotectChar(chars[i]);
            out += '|';
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                if (isDelimiter(chars[i])) out += '\\';
                out += chars[i];
            }
        }
    }
    if (count < length) out += "...";
}

// Printing recurses once per level of nesting; deeper than this prints as "...".
constexpr int kMaxPrintNesting = 10000;
int printNesting = 0;

void appendValue(std::string& out, NodeRef value, int depth, int width) {
    // Counting down in a destructor keeps the count right on each return and when bad_alloc
    // unwinds the recursion.
    struct Nesting {
        Nesting() { ++printNesting; }
        ~Nesting() { --printNesting; }
    } nesting;
    // Only exactly 0 stops the print, so a limit of -1 counts down to -2, -3 and so on without
    // cutting. With limit 1, show form gives [a [b]] as "[... ...]".
    if (depth == 0 || printNesting > kMaxPrintNesting) {
        out += "...";
        return;
    }
    std::uint16_t type = nodeType(value);
    switch (type) {
    case EmptyList: out += "[]"; return;
    case Unbound: out += "Unbound"; return;
    case CaseWord: appendValue(out, first(value), depth, width); return;
    case QuotedWord:
        out += '"';
        appendValue(out, first(value), depth - 1, width);
        return;
    case ColonWord:
        out += ':';
        appendValue(out, first(value), depth - 1, width);
        return;
    case Integer: out += formatInteger(integerValue(value)); return;
    case Float: out += formatFloat(floatValue(value)); return;
    case Array: {
        out += '{';
        std::int32_t size = arraySize(value);
        // With width 2, {a b c} prints "{a b ...}": the space after b is written because b is not
        // the last element of the array.
        std::int32_t n = (width >= 0 && width < size) ? width : size;
        NodeRef* elements = arrayElements(value);
        for (std::int32_t i = 0; i < n; ++i) {
            if (stopPrintingAt(out)) break;
            appendValue(out, elements[i], depth - 1, width);
            if (i != size - 1) out += ' ';
        }
        if (n < size) out += "...";
        out += '}';
        if (gReadableMode && arrayOrigin(value) != 1) {
            out += '@';
            out += formatInteger(arrayOrigin(value));
        }
        return;
    }
    default: break;
    }
    if (type & FlagPrim) {
        out += "PRIM";
    } else if (type & FlagString) {
        appendString(out, value, width);
    } else if (type & FlagList) {
        out += '[';
        appendContents(out, value, depth - 1, width);
        out += ']';
    }
}

} // namespace

// The last place of the limit is never stored: with limit 4, a, b and c are kept, d takes the
// count to 0 unstored, and later text is ignored.
void TextBufferSink::write(std::string_view text) {
    for (char c : text) {
        if (limit_ == 0) return;
        if (--limit_ > 0) text_ += c;
    }
}

OutputSink& commanderSink() {
    return commander;
}
OutputSink& currentWriter() {
    return writer ? *writer : commander;
}
void setCurrentWriter(OutputSink* sink) {
    writer = sink;
}
void setDribbleSink(OutputSink* sink) {
    dribble = sink;
}
OutputSink* dribbleSink() {
    return dribble;
}

void appendShowForm(std::string& out, NodeRef value) {
    Limits limits = currentLimits();
    printBounded(out, [&] { appendValue(out, value, limits.depth, limits.width); });
}

// A list's contents start at the full depth, so print form reaches one level further in than show
// form: with limit 1, [a [b]] gives "a [...]".
void appendPrintForm(std::string& out, NodeRef value) {
    Limits limits = currentLimits();
    printBounded(out, [&] {
        if (isList(value))
            appendContents(out, value, limits.depth, limits.width);
        else
            appendValue(out, value, limits.depth, limits.width);
    });
}

void printValue(OutputSink& out, NodeRef value) {
    std::string text;
    appendShowForm(text, value);
    out.write(text);
}

void printContents(OutputSink& out, NodeRef list) {
    std::string text;
    appendPrintForm(text, isList(list) ? list : kNil);
    out.write(text);
}

void printForm(OutputSink& out, NodeRef value) {
    std::string text;
    appendPrintForm(text, value);
    out.write(text);
}

std::string formatText(std::string_view format, std::initializer_list<NodeRef> values,
                       std::initializer_list<std::string_view> texts) {
    std::string out;
    auto value = values.begin();
    auto text = texts.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        char d = format[++i];
        // Both %s and %p draw on the same run of values. A directive with nothing left to draw is
        // dropped, and an unknown one such as %d is copied with its percent sign.
        if (d == 's' && value != values.end()) {
            appendShowForm(out, *value++);
        } else if (d == 'p' && value != values.end()) {
            appendPrintForm(out, *value++);
        } else if (d == 't' && text != texts.end()) {
            out += *text++;
        } else if (d != 's' && d != 'p' && d != 't') {
            out += c;
            out += d;
        }
    }
    return out;
}

void writeFormatted(OutputSink& out, std::string_view format, std::initializer_list<NodeRef> values,
                    std::initializer_list<std::string_view> texts) {
    out.write(formatText(format, values, texts));
}

std::string formatToText(NodeRef value) {
    std::string text;
    appendPrintForm(text, value);
    if (text.size() > 255) text.resize(255);
    return text;
}

} // namespace kestrel
