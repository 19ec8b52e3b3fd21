// Reads C++ sources just far enough to find the text keys the program looks up.
//
// The tokeniser skips comments, preprocessor lines and character literals, decodes string
// literals (adjacent literals joined, as the compiler joins them) and keeps every other
// token as its spelling. On that stream the scanner finds the calls of a named function
// with their arguments, and the rows of a braced table. A call argument is a key when it
// is a string literal or a choice "condition ? literal : literal"; any other argument is
// an expression whose keys must come from elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::texts {

struct Token {
    enum class Kind { Identifier, String, Punctuation, Other };
    Kind kind;
    std::string text; // a string literal's decoded value, else the spelling
    int line;
};

std::vector<Token> tokenize(std::string_view source);

// One argument of a call: the literal keys it names, or the expression that computes it.
struct Argument {
    std::vector<std::string> keys;
    std::string expression; // empty when the argument is made of literals only
};

struct Call {
    int line;
    std::vector<Argument> arguments;
};

// The calls of `function` in the token stream; declarations and definitions of a function
// of that name are not calls and are left out.
std::vector<Call> callsOf(const std::vector<Token>& tokens, std::string_view function);

// The string literals of each row ({...}) of the table initialised as `name[] = {...}`,
// or nothing when the file has no such table.
std::optional<std::vector<std::vector<std::string>>> tableRows(const std::vector<Token>& tokens,
                                                               std::string_view name);

} // namespace kestrel::texts
