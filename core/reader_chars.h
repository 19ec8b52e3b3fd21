// The characters that split Logo text, shared by the reader (which makes words and
// lists of a line) and by anything that must split text exactly as the reader does,
// such as the editor's colouring.
//
// Reading a line: a word ends at a blank, a tab, a newline or a bracket; "|" opens and
// closes a stretch of literal characters; "\" makes the next character literal; ";"
// starts a comment to the end of the line; "~" before a newline joins two lines.
// Splitting a word for running: a quoted word ends at a parenthesis or ";", a variable
// name also at an operator character.
#pragma once

namespace kestrel {

inline bool isBracket(char c) {
    return c == '[' || c == ']' || c == '{' || c == '}';
}
inline bool endsWord(char c) {
    return c == 0 || c == ' ' || c == '\t' || c == '\n' || isBracket(c);
}
inline bool isOperatorChar(char c) {
    return c == '*' || c == '/' || c == '+' || c == '-' || c == '=' || c == '<' || c == '>';
}
inline bool endsQuoted(char c) {
    return c == '(' || c == ')' || c == ';';
}
inline bool endsColon(char c) {
    return endsQuoted(c) || isOperatorChar(c);
}

} // namespace kestrel
