// Values as the workspace file writes them: whole, however deep or long, and each word
// written so that the reader, loading the line back, makes an equal word of the same
// characters.
//
// What the reader would change, and how it is written instead:
// - space, tab, newline, brackets, braces, `;`, `|` and `\` separate or start something:
//   each gets a backslash (a newline is written as `\n`);
// - a `~` that ends a word would join the next line: it gets a backslash;
// - a carriage return before a line's end is taken as part of it: it goes between bars;
// - at the top of a line a word with number syntax would become a number: it is quoted
//   unless the number reads back as the same text, and a quoted word ends at `(` or `)`,
//   which then get a backslash;
// - a float whose 15 printed digits would read back as another number gets the digits
//   that read back as itself;
// - the empty word inside a list is written `||`;
// - a word read with backslashes or bars goes between bars where they can carry it.
// Lists and arrays are walked with a stack of open levels on the heap, not on the host
// stack. A list that holds itself, and a character the reader cannot restore (NUL, or a
// control code the reader takes for an escaped delimiter), make the value unwritable.
#include "core/evaluator.h"
#include "core/strings.h"
#include "prims/readers.h"
#include "prims/workspace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestrel {

namespace {

enum class Place { TopLevel, Element };

bool needsBackslash(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '[':
    case ']':
    case '{':
    case '}':
    case ';':
    case '|':
    case '\\': return true;
    default: return false;
    }
}

// A word read with backslashes or bars is written between bars, as the printer's
// read-back form has it, when bars can carry all of its text.
bool fitsBetweenBars(std::string_view chars, bool escaped) {
    if (!escaped) return false;
    bool anyProtected = false;
    for (char raw : chars) {
        if (raw == 0) return false;
        anyProtected = anyProtected || isProtected((unsigned char)raw);
        const char c = unprotectChar(raw);
        if (c == '|' || c == '\\' || c == '\r') return false;
    }
    return anyProtected;
}

// Appends the characters of word text; false when one cannot be written.
bool appendWordChars(std::string& out, std::string_view chars, bool escaped, Place place) {
    if (chars.empty()) {
        if (place == Place::Element) out += "||";
        return true;
    }
    if (fitsBetweenBars(chars, escaped)) {
        out += '|';
        for (char raw : chars)
            out += unprotectChar(raw);
        out += '|';
        return true;
    }
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char raw = chars[i];
        if (raw == 0 || (!escaped && isProtected((unsigned char)raw))) return false;
        const char c = escaped ? unprotectChar(raw) : raw;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "|\r|";
        } else if (needsBackslash(c) || (c == '~' && i + 1 == chars.size()) ||
                   (place == Place::TopLevel && (c == '(' || c == ')'))) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return true;
}

// True when the word at the top of a line may be written bare: it reads back as a number
// whose text is the word's own.
bool readsBackAsItself(NodeRef word, std::string_view text) {
    if (!numberSyntax(word)) return false;
    NodeRef number = toNumber(word);
    if (number == gUnbound) return false;
    addRef(number);
    const std::string shown = nodeType(number) == Integer ? formatInteger(integerValue(number))
                                                          : formatFloat(floatValue(number));
    dropRef(number);
    return shown == text;
}

// A float as the printer writes it, or, when those 15 digits would read back as another
// number, in the fewest digits that read back as this one.
std::string savedFloatText(double v) {
    std::string text = formatFloat(v);
    if (std::strtod(text.c_str(), nullptr) == v || !std::isfinite(v)) return text;
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

bool appendNumber(std::string& out, NodeRef number, Place place) {
    const std::string text = nodeType(number) == Integer ? formatInteger(integerValue(number))
                                                         : savedFloatText(floatValue(number));
    // A float without number syntax (infinite or not a number) can only be a word.
    if (place == Place::TopLevel && !numberSyntaxOf(text.data(), text.size())) out += '"';
    out += text;
    return true;
}

bool appendWord(std::string& out, NodeRef value, Place place, bool bareNumbers) {
    if (isNumber(value)) return appendNumber(out, value, place);
    NodeRef word = toWord(value);
    if (word == gUnbound) return false;
    addRef(word);
    const std::string_view chars = stringView(word);
    const bool escaped = nodeType(word) & FlagEscaped;
    bool written = true;
    if (place == Place::TopLevel && bareNumbers && !escaped && readsBackAsItself(word, chars)) {
        out += chars;
    } else {
        if (place == Place::TopLevel) out += '"';
        written = appendWordChars(out, chars, escaped, place);
    }
    dropRef(word);
    return written;
}

// One open list or array: where the walk is in it, and (for lists) a mark that catches a
// list whose tail leads back into itself.
struct OpenLevel {
    NodeRef container;
    NodeRef cursor;      // lists: the cell of the next element
    std::int32_t index;  // arrays: the next element
    NodeRef lapMark;     // lists: a cell the cursor must not meet again
    std::uint32_t steps; // since the mark was set
    std::uint32_t lap;   // steps before the mark moves on
};

class SavedFormWriter {
  public:
    explicit SavedFormWriter(std::string& out) : out_(out) {}

    SavedForm write(NodeRef value) {
        if (!open(value)) return SavedForm::Unwritable;
        std::uint32_t sinceCheck = 0;
        while (!levels_.empty()) {
            NodeRef element;
            if (!nextElement(element)) {
                close();
                continue;
            }
            if (++sinceCheck == 1024) {
                sinceCheck = 0;
                if (checkStop(false) || throwingNow()) return SavedForm::Stopped;
                if (!textLengthAllowed(out_.size())) return SavedForm::OutOfMemory;
            }
            if (!open(element)) return SavedForm::Unwritable;
        }
        return textLengthAllowed(out_.size()) ? SavedForm::Written : SavedForm::OutOfMemory;
    }
    // True when a list's tail led back into itself (the walk then stopped there).
    bool cyclic() const { return cyclic_; }

  private:
    // Writes a word, or opens a list or array; false when the value cannot be written.
    bool open(NodeRef value) {
        const Place place = levels_.empty() ? Place::TopLevel : Place::Element;
        if (isWord(value)) return appendWord(out_, value, place, true);
        const bool array = isArray(value);
        if (!array && !isList(value)) return false; // no other kind of value reads back
        if (value && !onPath_.insert(value).second) return false; // it holds itself
        out_ += array ? '{' : '[';
        levels_.push_back({value, array ? kNil : value, 0, value, 0, 1});
        return true;
    }

    // The next element of the innermost level, after a separating space; false at its end.
    bool nextElement(NodeRef& element) {
        OpenLevel& level = levels_.back();
        if (isArray(level.container)) {
            if (level.index >= arraySize(level.container)) return false;
            if (level.index > 0) out_ += ' ';
            element = arrayElements(level.container)[level.index++];
            return true;
        }
        if (!isPairList(level.cursor)) return false;
        if (level.cursor != level.container) out_ += ' ';
        element = first(level.cursor);
        level.cursor = rest(level.cursor);
        advanceLapMark(level);
        return true;
    }

    // Brent's cycle check along the tail: the mark jumps to the cursor after laps of
    // doubling length, so a tail that returns into itself meets the mark.
    void advanceLapMark(OpenLevel& level) {
        if (level.cursor && level.cursor == level.lapMark) {
            cyclic_ = true;
            level.cursor = kNil;
            return;
        }
        if (++level.steps == level.lap) {
            level.lapMark = level.cursor;
            level.steps = 0;
            level.lap *= 2;
        }
    }

    void close() {
        const OpenLevel level = levels_.back();
        levels_.pop_back();
        if (level.container) onPath_.erase(level.container);
        if (isArray(level.container)) {
            out_ += '}';
            if (arrayOrigin(level.container) != 1) {
                out_ += '@';
                out_ += formatInteger(arrayOrigin(level.container));
            }
        } else {
            out_ += ']';
        }
    }

    std::string& out_;
    std::vector<OpenLevel> levels_;
    std::unordered_set<NodeRef> onPath_;
    bool cyclic_ = false;
};

} // namespace

SavedForm appendSavedValue(std::string& out, NodeRef value) {
    const std::size_t start = out.size();
    SavedFormWriter writer(out);
    SavedForm result = writer.write(value);
    if (result == SavedForm::Written && writer.cyclic()) result = SavedForm::Unwritable;
    if (result != SavedForm::Written) out.resize(start);
    return result;
}

SavedForm appendSavedContents(std::string& out, NodeRef list) {
    const std::size_t start = out.size();
    const SavedForm result = appendSavedValue(out, list);
    if (result != SavedForm::Written || !isList(list)) return result;
    out.pop_back();      // the closing bracket
    out.erase(start, 1); // the opening one
    return result;
}

SavedForm appendSavedName(std::string& out, NodeRef name) {
    const std::size_t start = out.size();
    if (!appendWord(out, name, Place::TopLevel, false)) {
        out.resize(start);
        return SavedForm::Unwritable;
    }
    return SavedForm::Written;
}

} // namespace kestrel
