/*
 * Gathers characters from a CharSource into one logical line and works out the string type that
 * suits its text. A character read too far is held and goes through the same rules as a fresh one.
 * Nothing is kept between calls, so the source's position alone decides where the next line
 * starts.
 */
#include "core/line_reader.h"

#include "core/strings.h"

namespace kestrel {

LogicalLine readLogicalLine(CharSource& source, bool raw) {
    LogicalLine line;
    int parens = 0, brackets = 0, braces = 0;
    bool inBars = false, inComment = false, readAny = false;
    // The first delimiter or escape settles the type: only PlainString turns into BarString here,
    // and an escape later leaves BarString alone.
    auto append = [&](char c) {
        if (line.type == PlainString && isDelimiter(c) && c != 0) line.type = BarString;
        line.text += c;
    };
    // Differs from -1, so that an end of source read ahead can be held too.
    constexpr int kNothingHeld = -2;
    int held = kNothingHeld; // a character read ahead and given back
    auto readNext = [&] {
        const int c = held != kNothingHeld ? held : source.readChar();
        held = kNothingHeld;
        return c;
    };
    for (;;) {
        int c = readNext();
        if (c < 0) break;
        readAny = true;
        char ch = char(c);
        if (ch == '\r') { // files written elsewhere end lines with CR LF; a lone CR is text
            const int next = readNext();
            if (next == '\n')
                ch = '\n';
            else
                held = next;
        }
        // Comes before the bar, bracket and newline rules, so a protected `[` is not counted and a
        // protected newline does not end the line, even in a comment.
        if (ch == '\\' && !raw) {
            int next = readNext();
            if (next < 0) break;
            char n = next == 'n' ? '\n' : char(next);
            if (n == '\r') {
                next = readNext();
                if (next < 0) break;
                n = char(next);
            }
            line.text += protectChar(n);
            if (line.type != BarString) line.type = EscapedString;
            continue;
        }
        if (ch == '\n') {
            if (inComment) inComment = false;
            if (raw || (!inBars && parens == 0 && brackets == 0 && braces == 0)) break;
            append(ch);
            continue;
        }
        if (!inComment && !raw) {
            if (ch == '|') {
                inBars = !inBars;
            } else if (!inBars) {
                switch (ch) {
                case '(': ++parens; break;
                case '[': ++brackets; break;
                case '{': ++braces; break;
                // Stops at 0: after a stray `)` a count of -1 would keep the newline from ending
                // the line.
                case ')': parens = parens > 0 ? parens - 1 : 0; break;
                case ']': brackets = brackets > 0 ? brackets - 1 : 0; break;
                case '}': braces = braces > 0 ? braces - 1 : 0; break;
                case ';': inComment = true; break;
                default: break;
                }
            }
        }
        // `fd ~`, two blanks, a newline and `100` give `fd ~`, a newline and `100`: the blanks go,
        // the mark stays.
        if (ch == '~' && !inBars && !raw) {
            // A ~ before the end of a physical line continues the logical line.
            std::string spaces;
            int next = readNext();
            while (next == ' ' || next == '\t') {
                spaces += char(next);
                next = readNext();
            }
            if (next == '\r') next = readNext();
            if (next == '\n') {
                line.text += "~\n";
                continue;
            }
            append(ch);
            line.text += spaces;
            held = next; // read again through all the rules (a backslash, a bracket, ...)
            continue;
        }
        append(ch);
    }
    // An empty line has read its newline, so it does not count as the end.
    line.atEnd = !readAny;
    return line;
}

NodeRef readLine(CharSource& source, std::string_view prompt) {
    LogicalLine line = readLogicalLine(source, prompt == "RW");
    return makeString(line.text.data(), line.text.size(), line.type);
}

} // namespace kestrel
