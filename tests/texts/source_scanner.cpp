/*
 * Turns source text into a flat token list and answers questions about calls and tables by walking
 * that list, with no syntax tree. Tokenizer makes one pass, driven by step(), and joins
 * neighbouring strings at the end. callsOf cuts what follows a matching name into arguments and
 * classifies each, while tableRows counts braces. Both take a finished list, so one tokenize()
 * result can serve many searches. Malformed input raises no error: a token cut short keeps what
 * was read, and an unclosed group runs to the end of the list.
 */
#include "tests/texts/source_scanner.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace kestrel::texts {

namespace {

bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

char escapedCharacter(char c) {
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    default: return c; // \\ \" \' \? stand for themselves
    }
}

// Holds only a view, so the source text must outlive run(). The tokens own their text and may be
// kept after it.
class Tokenizer {
  public:
    explicit Tokenizer(std::string_view source) : source_(source) {}

    std::vector<Token> run() {
        while (!atEnd())
            step();
        return joinAdjacentStrings();
    }

  private:
    // Past the end this reads as '\0', which is no identifier character, quote or operator, so the
    // lookahead and the loops in step() end there without bounds checks of their own.
    char at(std::size_t offset = 0) const {
        return position_ + offset < source_.size() ? source_[position_ + offset] : '\0';
    }

    bool atEnd() const { return position_ >= source_.size(); }

    // Moves one character on; a text cut short simply ends the token it is in.
    void advance() {
        if (atEnd()) return;
        if (source_[position_] == '\n') {
            // Newlines are counted only here, so code that changes position_ directly must not
            // jump over one uncounted.
            ++line_;
            atLineStart_ = true;
        }
        ++position_;
    }

    void skipToLineEnd() {
        while (!atEnd() && at() != '\n') {
            // A backslash before the newline carries the directive or comment on to the next line,
            // so both characters are passed and the loop goes on. The final newline is left for
            // step().
            if (at() == '\\' && at(1) == '\n') advance();
            advance();
        }
    }

    void skipBlockComment() {
        position_ += 2;
        while (!atEnd() && !(at() == '*' && at(1) == '/'))
            advance();
        position_ = std::min(source_.size(), position_ + 2);
    }

    std::string quoted(char quote) {
        std::string value;
        advance();
        while (!atEnd() && at() != quote) {
            if (at() == '\\') {
                // The character after the backslash is decoded here and passed by the advance()
                // below, so an escaped quote never reaches the loop's test for the closing one.
                advance();
                if (atEnd()) break;
                value += escapedCharacter(at());
            } else {
                value += at();
            }
            advance();
        }
        advance();
        return value;
    }

    // R"delimiter( ... )delimiter"
    std::string rawString() {
        advance(); // the quote
        std::string delimiter;
        while (!atEnd() && at() != '(') {
            delimiter += at();
            advance();
        }
        advance();
        const std::string closing = ")" + delimiter + "\"";
        std::size_t end = source_.find(closing, position_);
        if (end == std::string_view::npos) end = source_.size();
        std::string value(source_.substr(position_, end - position_));
        // Goes character by character, not in one jump, so that newlines inside the raw string are
        // counted.
        while (position_ < end)
            advance();
        position_ = std::min(source_.size(), end + closing.size());
        return value;
    }

    void add(Token::Kind kind, std::string text, int line) {
        tokens_.push_back({kind, std::move(text), line});
    }

    void step() {
        const char c = at();
        const int line = line_;
        if (c == '\n' || std::isspace(static_cast<unsigned char>(c))) {
            advance();
            return;
        }
        // Blanks return above without clearing the flag, so an indented "#" still opens a
        // directive, while one after other code on the line does not.
        const bool lineStart = atLineStart_;
        atLineStart_ = false;
        if (c == '#' && lineStart) return skipToLineEnd();
        if (c == '/' && at(1) == '/') return skipToLineEnd();
        if (c == '/' && at(1) == '*') return skipBlockComment();
        if (c == '"') return add(Token::Kind::String, quoted('"'), line);
        if (c == '\'') return add(Token::Kind::Other, quoted('\''), line);
        if (isIdentifierStart(c)) {
            std::string name;
            while (isIdentifierPart(at())) {
                name += at();
                advance();
            }
            // The R has already been read as a name; only a quote directly behind it makes a raw
            // string, whose backslashes must stay undecoded.
            if (name == "R" && at() == '"') return add(Token::Kind::String, rawString(), line);
            return add(Token::Kind::Identifier, name, line);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::string number;
            // The apostrophe belongs to the number: in 1'000 it would otherwise open a character
            // literal and swallow the code behind it.
            while (isIdentifierPart(at()) || at() == '.' || at() == '\'') {
                number += at();
                advance();
            }
            return add(Token::Kind::Other, number, line);
        }
        std::string punctuation(1, c);
        // Only "->" and "::" become two-character tokens; "<=" comes out as "<" and "=". A lone
        // ":" is therefore never half of a "::".
        if ((c == '-' && at(1) == '>') || (c == ':' && at(1) == ':')) punctuation += at(1);
        position_ += punctuation.size();
        add(Token::Kind::Punctuation, punctuation, line);
    }

    std::vector<Token> joinAdjacentStrings() const {
        std::vector<Token> joined;
        for (const Token& token : tokens_) {
            // The joined token keeps the line of its first literal. Joining here lets classify()
            // see "Four" "Five" as the single token FourFive, and so as one key.
            if (token.kind == Token::Kind::String && !joined.empty() &&
                joined.back().kind == Token::Kind::String)
                joined.back().text += token.text;
            else
                joined.push_back(token);
        }
        return joined;
    }

    std::string_view source_;
    std::size_t position_ = 0;
    int line_ = 1;
    bool atLineStart_ = true;
    std::vector<Token> tokens_;
};

bool isPunctuation(const Token& token, std::string_view text) {
    return token.kind == Token::Kind::Punctuation && token.text == text;
}

bool opensGroup(const Token& token) {
    return isPunctuation(token, "(") || isPunctuation(token, "[") || isPunctuation(token, "{");
}

bool closesGroup(const Token& token) {
    return isPunctuation(token, ")") || isPunctuation(token, "]") || isPunctuation(token, "}");
}

// Words that may stand right before a call; any other identifier there is a return type.
bool mayPrecedeCall(const Token& token) {
    static const std::set<std::string> words = {"return", "case", "else", "throw", "co_return"};
    // A declaration returning a reference, as in "std::string& localise(", has punctuation before
    // the name and passes here; looksLikeParameters() has to rule it out.
    return token.kind != Token::Kind::Identifier || words.count(token.text) > 0;
}

// A parameter list names a type and then a parameter: two identifiers in a row.
bool looksLikeParameters(const std::vector<std::vector<Token>>& arguments) {
    for (const auto& argument : arguments)
        for (std::size_t i = 1; i < argument.size(); ++i)
            if (argument[i - 1].kind == Token::Kind::Identifier &&
                argument[i].kind == Token::Kind::Identifier)
                return true;
    return false;
}

// The tokens of each argument of the call whose "(" is at `open`.
std::vector<std::vector<Token>> argumentTokens(const std::vector<Token>& tokens, std::size_t open) {
    std::vector<std::vector<Token>> arguments(1);
    int depth = 0;
    for (std::size_t i = open + 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // Tested before the depth changes: at depth 0 this ")" closes the call itself, while one
        // inside a nested group only lowers the depth.
        if (depth == 0 && isPunctuation(token, ")")) break;
        if (depth == 0 && isPunctuation(token, ",")) {
            arguments.emplace_back();
            continue;
        }
        if (opensGroup(token)) ++depth;
        if (closesGroup(token)) --depth;
        arguments.back().push_back(token);
    }
    // An empty pair of parentheses means no arguments, not one empty argument.
    if (arguments.size() == 1 && arguments.front().empty()) arguments.clear();
    return arguments;
}

std::string spelling(const std::vector<Token>& tokens) {
    // Blanks between tokens are lost, so a ? b : "c" is spelled a?b:"c". Strings get their quotes
    // back but keep their decoded value.
    std::string text;
    for (const Token& token : tokens)
        text += token.kind == Token::Kind::String ? "\"" + token.text + "\"" : token.text;
    return text;
}

// The tokens after the "?" at `question` are exactly: literal ":" literal.
bool isLiteralChoice(const std::vector<Token>& tokens, std::size_t question) {
    // The size test comes first, as it also keeps the three indexes below within the list.
    return tokens.size() == question + 4 && tokens[question + 1].kind == Token::Kind::String &&
           isPunctuation(tokens[question + 2], ":") &&
           tokens[question + 3].kind == Token::Kind::String;
}

Argument classify(const std::vector<Token>& tokens) {
    Argument argument;
    if (tokens.size() == 1 && tokens[0].kind == Token::Kind::String) {
        argument.keys.push_back(tokens[0].text);
        return argument;
    }
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (opensGroup(tokens[i])) ++depth;
        if (closesGroup(tokens[i])) --depth;
        // For flag ? "Two" : "Three" the "?" is at 1 and there are 1 + 4 tokens, so both literals
        // become keys. With a ? b : "c" the token after "?" is a name, and the whole argument ends
        // up as an expression.
        if (depth == 0 && isPunctuation(tokens[i], "?") && isLiteralChoice(tokens, i)) {
            argument.keys = {tokens[i + 1].text, tokens[i + 3].text};
            return argument;
        }
    }
    argument.expression = spelling(tokens);
    return argument;
}

} // namespace

std::vector<Token> tokenize(std::string_view source) {
    return Tokenizer(source).run();
}

std::vector<Call> callsOf(const std::vector<Token>& tokens, std::string_view function) {
    std::vector<Call> calls;
    // Moves on by one token even after a match, so calls nested in the arguments of another call
    // are found as well.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Kind::Identifier || tokens[i].text != function ||
            !isPunctuation(tokens[i + 1], "("))
            continue;
        if (i > 0 && !mayPrecedeCall(tokens[i - 1])) continue;
        auto arguments = argumentTokens(tokens, i + 1);
        if (looksLikeParameters(arguments)) continue;
        Call call{tokens[i].line, {}};
        for (const auto& argument : arguments)
            call.arguments.push_back(classify(argument));
        calls.push_back(std::move(call));
    }
    return calls;
}

std::optional<std::vector<std::vector<std::string>>> tableRows(const std::vector<Token>& tokens,
                                                               std::string_view name) {
    for (std::size_t i = 0; i + 4 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Kind::Identifier || tokens[i].text != name ||
            !isPunctuation(tokens[i + 1], "["))
            continue;
        // Only the definition "name[...] = {" opens the table; "name[i]" is a use.
        std::size_t open = i + 2;
        while (open < tokens.size() && !isPunctuation(tokens[open], "]"))
            ++open;
        if (open + 2 >= tokens.size() || !isPunctuation(tokens[open + 1], "=") ||
            !isPunctuation(tokens[open + 2], "{"))
            continue;
        open += 2;
        std::vector<std::vector<std::string>> rows;
        int depth = 0;
        for (std::size_t j = open; j < tokens.size(); ++j) {
            // Depth 1 is the table and depth 2 a row. Deeper braces open no new row, and their
            // strings go to the row around them.
            if (isPunctuation(tokens[j], "{") && ++depth == 2) rows.emplace_back();
            if (isPunctuation(tokens[j], "}") && --depth == 0) break;
            // Only strings are stored, so an index into a row counts literals, not fields:
            // {Kind::A, "first", 1} has "first" at 0. Strings directly at depth 1 belong to no row
            // and are skipped.
            if (depth >= 2 && tokens[j].kind == Token::Kind::String)
                rows.back().push_back(tokens[j].text);
        }
        return rows;
    }
    return std::nullopt;
}

} // namespace kestrel::texts
