/*
 * Turns Logo text into lists, lists into token lists, and token lists into expression trees that
 * stay attached to the line they came from. TextParser handles brackets, braces and bars;
 * runparseList then splits words such as a+b into tokens; parseExpression, parseInfix and
 * gatherArgs call one another over one shared TokenCursor to build calls. The result hangs in the
 * line's third slot, stamped with gTreeGeneration, so a changed generation makes buildTreeAgain
 * and treeifyBodyAgain build afresh. initParser must run first, because the stamp and the
 * missing-input marker are nodes compared by identity. Parse functions return floating nodes, with
 * gUnbound meaning that no expression was made.
 */
#include "core/parser.h"

#include "core/reader_chars.h"

#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"

#include <string>
#include <vector>

namespace kestrel {

// The stamp put in each finished tree. It is compared by handle, so its contents do not matter.
NodeRef gTreeGeneration = kNil;
// Stands in a call for inputs that were not there. Code recognises it by handle, so an equal list
// written by a user is not mistaken for it.
NodeRef gMissingInputs = kNil;
AutoloadHook gAutoloadHook = nullptr;

void initParser() {
    gTreeGeneration = makeList(kNil);
    addRef(gTreeGeneration);
    gMissingInputs = makeList(kNil);
    addRef(gMissingInputs);
}

// Puts every existing tree out of date at once without visiting any. A tree counts the stamp it
// holds, so an old stamp's handle cannot be reused for a new one while a tree still bears it.
void newTreeGeneration() {
    gTreeGeneration = assignRef(gTreeGeneration, makeList(kNil));
}

// A backslash is removed and the character after it protected; \n becomes a protected newline. The
// four characters a\[b therefore give three, the middle one protected, in an EscapedString. A lone
// backslash at the very end is dropped, yet still makes the result an EscapedString.
NodeRef commanderText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        escaped = true;
        if (++i >= text.size()) break;
        c = text[i];
        if (c == 'n') c = '\n';
        out += protectChar(c);
    }
    return makeString(out.data(), out.size(), escaped ? EscapedString : PlainString);
}

// ---- parsing ------------------------------------------------------------------------

namespace {

// Parses a line's text into a list. Nesting is kept on an explicit stack, so no text,
// however deeply bracketed, can exhaust the host stack.
class TextParser {
  public:
    TextParser(const char* text, std::size_t length, bool comments)
        : text_(text), length_(length), comments_(comments) {}

    // Reads one character per turn and returns the outermost list floating. A zero character,
    // which peek also gives past the end, finishes the text. Brackets and braces push and pop
    // levels_, whose bottom entry has terminator 0 and so is never closed by a character.
    NodeRef parse() {
        levels_.push_back(Level{});
        for (;;) {
            char c = skipContinuationsAndComments();
            if (c == 0) break;
            // A bar switches bar mode without ending the word, so a|b c|d is the single word "ab
            // cd" with its inner blank protected. Setting inWord_ here lets || produce an empty
            // word.
            if (c == '|') {
                ++pos_;
                inBars_ = !inBars_;
                wordType_ = BarString;
                inWord_ = true;
                continue;
            }
            if (inBars_) {
                ++pos_;
                appendToWord(protectChar(c));
                continue;
            }
            if (!endsWord(c)) {
                ++pos_;
                appendToWord(c);
                continue;
            }
            flushWord();
            ++pos_;
            if (c == ' ' || c == '\t' || c == '\n') continue;
            if (c == '[' || c == '{') {
                levels_.push_back(Level{c == '[' ? ']' : '}', kNil, kNil});
            } else if (c == levels_.back().terminator) {
                closeLevel();
            } else if (c == ']') {
                raiseError(ErrorKind::UnexpectedCloseBracket, kNil);
            } else if (c == '}') {
                raiseError(ErrorKind::UnexpectedCloseBrace, kNil);
            }
            if (stopState() == StopState::Throwing) break;
        }
        flushWord();
        // Lists still open at the end of the text end there.
        while (levels_.size() > 1)
            closeLevel();
        NodeRef result = levels_.back().head;
        // The level's count is given up before clear(), so the result floats and the destructor
        // finds nothing left to drop.
        unrefKeep(result);
        levels_.clear();
        return result;
    }

    // Frees the partly built lists if parse() is left early by an exception; after a normal return
    // levels_ is already empty.
    ~TextParser() {
        for (Level& level : levels_)
            dropRef(level.head);
    }

  private:
    struct Level {
        char terminator = 0;
        NodeRef head = kNil; // counted while the level is open
        NodeRef tail = kNil;
    };

    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < length_ ? text_[pos_ + ahead] : '\0';
    }

    // Returns the next character that counts, or 0 at the end, without consuming it. Between bars
    // a tilde or semicolon is an ordinary character. The current word is not flushed, so ab, a
    // tilde, a line end and cd read as abcd.
    char skipContinuationsAndComments() {
        char c = peek();
        if (inBars_) return c;
        for (;;) {
            if (c == '~' && peek(1) == '\n') {
                pos_ += 2;
            } else if (comments_ && c == ';') {
                // A comment stops before its line end, which then acts as a blank, or before a
                // tilde that ends the line, which the next turn skips. A continued comment line
                // thus joins straight on to the line below.
                while (peek() && peek() != '\n' && !(peek() == '~' && peek(1) == '\n'))
                    ++pos_;
            } else {
                return c;
            }
            c = peek();
        }
    }

    void appendToWord(char c) {
        // Only a plain word is promoted; one that had bars stays a BarString, which splitWordInto
        // treats differently when it unprotects quoted words.
        if (isProtected((unsigned char)c) && wordType_ == PlainString) wordType_ = EscapedString;
        word_ += c;
        inWord_ = true;
    }

    void append(NodeRef value) {
        Level& level = levels_.back();
        NodeRef cell = cons(value, kNil);
        if (level.tail) {
            setRest(level.tail, cell);
        } else {
            level.head = cell;
            addRef(cell);
        }
        level.tail = cell;
    }

    void flushWord() {
        // Tests inWord_ rather than the length, so that an empty word written as || is kept while
        // a run of blanks adds nothing.
        if (inWord_) append(makeString(word_.data(), word_.size(), wordType_));
        word_.clear();
        wordType_ = PlainString;
        inWord_ = false;
    }

    // Pops the level first, so that append() puts the finished value into the enclosing list. A
    // list gives up the level's count and is counted again by its new cell; for an array the list
    // is only a source of elements and is dropped once they have been copied.
    void closeLevel() {
        Level level = levels_.back();
        levels_.pop_back();
        NodeRef value = level.head;
        if (level.terminator == '}') {
            value = arrayOf(level.head);
            dropRef(level.head);
        } else {
            unrefKeep(value);
        }
        append(value);
    }

    // Called with pos_ just past the closing brace, so an origin written there can be read: {a
    // b}@0 gives a two-element array with origin 0, {a b}@-3 one with origin -3. Without the @ the
    // origin is 1.
    NodeRef arrayOf(NodeRef list) {
        std::int32_t origin = 1;
        if (peek() == '@') {
            ++pos_;
            bool negative = peek() == '-';
            if (negative) ++pos_;
            std::int64_t n = 0;
            while (peek() >= '0' && peek() <= '9') {
                if (n < 1000000000) n = n * 10 + (peek() - '0');
                ++pos_;
            }
            origin = std::int32_t(negative ? -n : n);
        }
        NodeRef array = makeArray(listLength(list));
        if (array == gUnbound) return array;
        node(array).rest = std::uint32_t(origin);
        NodeRef* elements = arrayElements(array);
        std::int32_t i = 0;
        for (NodeRef p = list; p; p = rest(p), ++i) {
            // Written straight into the vector, past the slot setters, so each element's reference
            // has to be added by hand.
            elements[i] = first(p);
            addRef(first(p));
        }
        return array;
    }

    // Not copied: the caller must keep the text in place for the whole parse.
    const char* text_;
    std::size_t length_;
    bool comments_;
    std::size_t pos_ = 0;
    std::vector<Level> levels_;
    std::string word_;
    std::uint16_t wordType_ = PlainString;
    bool inBars_ = false;
    bool inWord_ = false;
};

} // namespace

NodeRef parseText(const char* text, std::size_t length, bool comments, std::uint16_t) {
    TextParser parser(text, length, comments);
    return parser.parse();
}

// Returns a floating list, or the empty list when the value has no word form.
NodeRef parseWord(NodeRef word, bool comments) {
    NodeRef w = toWord(word);
    if (w == gUnbound) return kNil;
    addRef(w);
    std::string text(stringView(w)); // the parser may allocate nodes while reading
    NodeRef list = parseText(text.data(), text.size(), comments, nodeType(w));
    dropRef(w);
    return list;
}

// ---- runparse -----------------------------------------------------------------------

namespace {

using TokenList = ListBuilder;

// Makes a string and interns it. The string is freed afterwards only if nothing took a reference
// to it.
NodeRef internChars(const char* chars, std::size_t length, std::uint16_t type) {
    NodeRef s = makeString(chars, length, type);
    NodeRef w = intern(s);
    freeIfUnreferenced(s);
    return w;
}

// What the characters of a token have looked like so far. Word is final: once a token is in that
// state no later character changes it.
enum class TokenState { Empty, Slot, Digits, Exponent, Word };

// Splits one word into tokens; answers false when a ';' ends the rest of the list.
bool splitWordInto(NodeRef word, TokenList& out) {
    NodeRef w = toWord(word);
    addRef(w);
    std::uint16_t type = nodeType(w);
    std::string text(stringView(w));
    dropRef(w);
    // A word that is exactly -- is taken whole here; otherwise the rules below would split it into
    // separate minus signs.
    if (text == "--") {
        out.append(gWords.unaryMinus);
        return true;
    }
    std::size_t i = 0, n = text.size();
    auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
    bool escaped = type & FlagEscaped;
    while (i < n) {
        char c = text[i];
        if (c == ';') return false;
        // A quote starts a quoted word only where a token begins; inside an ordinary token it is
        // just another character. A quote with nothing after it gives a quoted empty word.
        if (c == '"') {
            std::size_t start = ++i;
            while (i < n && !endsQuoted(text[i]))
                ++i;
            bool holdsProtected = false;
            for (std::size_t k = start; k < i; ++k)
                if (isProtected((unsigned char)text[k])) holdsProtected = true;
            std::uint16_t quotedType = (escaped && holdsProtected)
                                           ? std::uint16_t(EscapedString)
                                           : (escaped ? std::uint16_t(PlainString) : type);
            if (quotedType == BarString && !holdsProtected) quotedType = PlainString;
            // Backslashes typed in a quoted word protect its characters only while the
            // line is split; the word itself holds them as they are.
            if (type == EscapedString && holdsProtected)
                for (std::size_t k = start; k < i; ++k)
                    text[k] = unprotectChar(text[k]);
            NodeRef quoted = internChars(text.data() + start, i - start, quotedType);
            out.append(makeQuoted(quoted));
            continue;
        }
        if (c == ':') {
            std::size_t start = ++i;
            while (i < n && !endsColon(text[i]))
                ++i;
            out.append(makeColon(internChars(text.data() + start, i - start,
                                             escaped ? EscapedString : PlainString)));
            continue;
        }
        // Only a minus that opens the word and touches what follows is turned into a negation: -x
        // becomes the tokens 0 -- x, while in a-x the minus is an ordinary operator token.
        // Starting with 0 also lets it begin an input, which canStartArgument refuses to an infix
        // operator.
        if (c == '-' && i == 0 && n > 1 && at(1) != ' ' && at(1) != '\t' && at(1) != '\n') {
            out.append(makeInteger(0));
            out.append(gWords.unaryMinus);
            ++i;
            continue;
        }
        if (c == '(' || c == ')' || isOperatorChar(c)) {
            std::size_t length = 1;
            // The two-character operators <=, <> and >= are matched first, so that they do not
            // fall apart into single signs.
            if ((c == '<' && (at(i + 1) == '=' || at(i + 1) == '>')) ||
                (c == '>' && at(i + 1) == '='))
                length = 2;
            out.append(internChars(text.data() + i, length, PlainString));
            i += length;
            continue;
        }
        // An ordinary token: classify it while finding its end.
        std::size_t start = i;
        TokenState state = TokenState::Empty;
        bool seenDot = false;
        while (i < n) {
            char d = text[i];
            bool isDigit = d >= '0' && d <= '9';
            if (d == '(' || d == ')' || d == ';') break;
            if (isOperatorChar(d)) {
                // A sign directly after the e belongs to the number, so 1e-5 is one token; in
                // 1e5-2 the character before the sign is 5, so the token ends there and three
                // result.
                bool exponentSign = state == TokenState::Exponent && (d == '+' || d == '-') &&
                                    (text[i - 1] == 'e' || text[i - 1] == 'E');
                if (!exponentSign) break;
            }
            switch (state) {
            case TokenState::Empty:
                if (d == '?' && i == start)
                    state = TokenState::Slot;
                else if (isDigit)
                    state = TokenState::Digits;
                else if (d == '.' && !seenDot)
                    seenDot = true, state = TokenState::Digits;
                else
                    state = TokenState::Word;
                break;
            case TokenState::Slot:
                if (!isDigit) state = TokenState::Word;
                break;
            case TokenState::Digits:
                if (d == 'e' || d == 'E')
                    state = TokenState::Exponent;
                else if (d == '.' && !seenDot)
                    seenDot = true;
                else if (!isDigit)
                    state = TokenState::Word;
                break;
            case TokenState::Exponent:
                if (!isDigit && d != '+' && d != '-') state = TokenState::Word;
                break;
            case TokenState::Word: break;
            }
            ++i;
        }
        std::size_t length = i - start;
        // A token of 50 or more characters stays a word even if it is all digits.
        if (length >= 50) state = TokenState::Word;
        // ?2 becomes the four tokens ( ? 2 ), a parenthesised call of ? with a number. A bare ?
        // has length 1 and goes on to be interned as a word.
        if (state == TokenState::Slot && length > 1) {
            out.append(gWords.openParen);
            out.append(gWords.question);
            NodeRef number = makeString(text.data() + start + 1, length - 1, PlainString);
            NodeRef value = toNumber(number);
            // Appended before the string is freed: if the conversion failed, the string itself is
            // the token and the list now holds it.
            out.append(value == gUnbound ? number : value);
            freeIfUnreferenced(number);
            out.append(gWords.closeParen);
            continue;
        }
        if (state == TokenState::Digits || state == TokenState::Exponent) {
            NodeRef s = makeString(text.data() + start, length, PlainString);
            NodeRef value = toNumber(s);
            // A token that only looked numeric, so that toNumber gives gUnbound, falls through and
            // is interned as a word.
            if (value != gUnbound) {
                out.append(value);
                freeIfUnreferenced(s);
                continue;
            }
            freeIfUnreferenced(s);
        }
        out.append(
            internChars(text.data() + start, length, escaped ? type : std::uint16_t(PlainString)));
    }
    return true;
}

// Such a list yields no tokens at all, so a line opening with #! acts as a comment.
bool startsWithHashBang(NodeRef list) {
    if (!isPairList(list)) return false;
    NodeRef w = first(list);
    if (!(nodeType(w) & FlagWord) || (nodeType(w) & FlagNumber)) return false;
    NodeRef text = toWord(w);
    bool result =
        stringLength(text) > 1 && stringChars(text)[0] == '#' && stringChars(text)[1] == '!';
    releaseWordForm(text, w);
    return result;
}

} // namespace

// Outputs the token list for a list, or gUnbound after an error if the value is not a list. A
// ParsedList already carries its tokens, and those are returned still owned by the list; otherwise
// the result is a new floating list. Nested lists and arrays pass through as single tokens, their
// contents unsplit.
NodeRef runparseList(NodeRef list) {
    std::uint16_t type = nodeType(list);
    if (type == ParsedList) return third(list);
    if (!(type & FlagList)) {
        raiseError(ErrorKind::BadInput, list);
        return gUnbound;
    }
    if (type & FlagTree) {
        // A tree built earlier keeps its tokens nowhere; runparse the plain elements again.
    }
    if (startsWithHashBang(list)) return kNil;
    TokenList out;
    for (NodeRef p = list; isPairList(p); p = rest(p)) {
        NodeRef e = first(p);
        std::uint16_t t = nodeType(e);
        if ((t & FlagWord) && numberSyntax(e)) {
            NodeRef number = toNumber(e);
            out.append(number == gUnbound ? e : number);
        } else if (t & FlagWord) {
            if (t == QuotedWord || t == ColonWord || (t & FlagNumber)) {
                out.append(e);
            } else if (!splitWordInto(e, out)) {
                // A semicolon inside a word drops the rest of that word and all later elements;
                // the tokens made before it are kept.
                break;
            }
        } else {
            out.append(e);
        }
        if (checkStop(false)) break;
    }
    return out.take();
}

NodeRef runparseWord(NodeRef word) {
    NodeRef list = parseWord(word, true);
    addRef(list);
    NodeRef tokens = runparseList(list);
    // Counted before the source list goes, then made floating again for the caller.
    addRef(tokens);
    dropRef(list);
    unrefKeep(tokens);
    return tokens;
}

// ---- tree building ------------------------------------------------------------------

namespace {

// Set when a call names a procedure that has no definition yet. buildTreeAgain clears it before
// building and reads it afterwards, to decide whether the tree may be reused.
bool undefinedProcedureSeen = false;

// Passed by reference through the recursive functions, so whatever one of them consumes is gone
// for its callers too.
struct TokenCursor {
    NodeRef list; // current position (not counted: the token list is held by the caller)
    bool empty() const { return list == kNil; }
    NodeRef head() const { return first(list); }
    void advance() { list = rest(list); }
};

NodeRef parseExpression(TokenCursor& tokens, bool inParens);
NodeRef parseInfix(NodeRef left, TokenCursor& tokens, int priority, bool inParens);

// Outputs 0 for a token that is not an infix operator, which ends the loop in parseInfix. Unary
// minus has the fixed priority 8, whatever its procedure says.
int infixPriority(NodeRef token) {
    if (nodeType(token) != CaseWord) return 0;
    if (symbolOf(token) == symbolOf(gWords.unaryMinus)) return 8;
    NodeRef p = procedureOf(token);
    if (nodeType(p) == PrimInfix) return primitivePriority(p);
    return 0;
}

// Decides whether gatherArgs may read another input. The end of the tokens, a closing parenthesis
// and an infix operator each end the inputs.
bool canStartArgument(const TokenCursor& tokens) {
    if (tokens.empty()) return false;
    NodeRef t = tokens.head();
    if (nodeType(t) != CaseWord) return true;
    if (symbolOf(t) == symbolOf(gWords.closeParen)) return false;
    return nodeType(procedureOf(t)) != PrimInfix;
}

// An unknown word gets one chance to be defined by the hook, so the lookup must be repeated after
// it.
NodeRef lookupProcedure(NodeRef word) {
    NodeRef p = procedureOf(word);
    if (p == gUnbound && gAutoloadHook) {
        gAutoloadHook(word);
        p = procedureOf(word);
    }
    return p;
}

// parseExpression wraps literal lists with makeQuoted, which is what tells them from calls, since
// those are lists too.
bool isLiteralList(NodeRef input) {
    return nodeType(input) == QuotedWord && isList(first(input));
}

// `if` or `ifelse` with a simple condition and literal instruction lists, which the evaluator
// runs without calling the macro.
bool isLiteralConditional(NodeRef call, NodeRef procedure) {
    const bool isIf = procedure == procedureOf(gWords.ifWord);
    if (!isIf && procedure != procedureOf(gWords.ifelse)) return false;
    NodeRef inputs = rest(call);
    // The counts include the condition: if needs a condition and one list, ifelse a condition and
    // two.
    if (listLength(inputs) != (isIf ? 2 : 3) || !isSimpleExpression(first(inputs))) return false;
    for (NodeRef p = rest(inputs); p; p = rest(p))
        if (!isLiteralList(first(p))) return false;
    return true;
}

// Leaves the primitive in the call's third slot where the evaluator treats the call
// itself: a tail primitive, a literal conditional, or an ordinary primitive whose inputs
// are all simple, which runs without saving registers around each input. The mark lives
// as long as the tree; a redefinition makes a new generation and so new trees.
void markIfSimple(NodeRef call) {
    NodeRef procedure = procedureOf(first(call));
    std::uint16_t kind = nodeType(procedure);
    if (kind == PrimTail) { // output, stop, .maybeoutput: the evaluator treats them itself
        setThird(call, procedure);
        return;
    }
    if (kind == PrimMacro && isLiteralConditional(call, procedure)) {
        setThird(call, procedure);
        return;
    }
    if ((kind != PrimPrefix && kind != PrimInfix) ||
        !primitiveRunsWithoutFrame(primitiveIndex(procedure)))
        return;
    for (NodeRef p = rest(call); p; p = rest(p))
        if (first(p) == gMissingInputs || !isSimpleExpression(first(p))) return;
    setThird(call, procedure);
}

// Reads a call's inputs and outputs the call as a floating list with the word first. Outside
// parentheses the default number is both needed and the limit; inside, the minimum is needed and
// the maximum is the limit, a negative one meaning none. With minimum 0, default 2 and maximum -1,
// a bare call takes exactly two inputs and a parenthesised one as many as are there.
NodeRef gatherArgs(NodeRef word, NodeRef procedure, TokenCursor& tokens, bool inParens) {
    int required, toTake;
    if (nodeType(procedure) & FlagPrim) {
        int minimum = primitiveMin(procedure), deflt = primitiveDefault(procedure),
            maximum = primitiveMax(procedure);
        required = inParens ? minimum : deflt;
        if (minimum == 512) required = 0;
        toTake = inParens ? maximum : deflt;
        if (minimum < 0) {
            // A special form: it consumes the rest of the line at once.
            NodeRef restTokens = tokens.list;
            tokens.list = kNil;
            setEvaluatorCurrentName(word);
            // Runs during tree building, not evaluation. The cursor is emptied first, and the
            // gUnbound returned makes the builders above give up, so no tree is made for this
            // line.
            primitiveFunction(primitiveIndex(procedure))(restTokens);
            return gUnbound;
        }
    } else {
        int minimum = procedureMin(procedure), deflt = procedureDefault(procedure),
            maximum = procedureMax(procedure);
        required = inParens ? minimum : deflt;
        toTake = inParens ? maximum : deflt;
    }
    ListBuilder call;
    call.append(word);
    int taken = 0;
    bool isIf = nodeType(word) == CaseWord && symbolOf(word) == symbolOf(gWords.ifWord);
    while (canStartArgument(tokens)) {
        if (toTake >= 0 && taken >= toTake) {
            // An if that already has its condition and one list and is followed by another list is
            // turned into ifelse in place, and its limit raised to 3 so that the loop reads the
            // second list.
            if (isIf && isList(tokens.head()) && !inParens && taken == 2) {
                raiseError(ErrorKind::AssumingIfelse, kNil);
                setFirst(call.head(), gWords.ifelse);
                isIf = false;
                toTake = 3;
            } else {
                break;
            }
        }
        // Inputs are read with inParens false, because the parentheses belong to this call alone:
        // in (f g x), g still takes its default number. The parseInfix call below then lets the
        // input absorb following operators, so f x + 1 passes x + 1 to f.
        NodeRef input = parseExpression(tokens, false);
        if (input == gUnbound || stopState() == StopState::Throwing) return gUnbound;
        addRef(input);
        NodeRef full = parseInfix(input, tokens, -1, false);
        // full may be input itself or a call that contains it, so it is counted before input is
        // let go.
        addRef(full);
        dropRef(input);
        call.append(full);
        dropRef(full);
        if (stopState() == StopState::Throwing) return gUnbound;
        ++taken;
    }
    // No error is raised here. The inputs already read are dropped with call, and the tree records
    // only the word and the marker.
    if (taken < required) {
        ListBuilder marked;
        marked.append(word);
        marked.append(gMissingInputs);
        return marked.take();
    }
    markIfSimple(call.head());
    return call.take();
}

// Deeply nested parentheses or long chains of unary minus recurse here; beyond this depth
// the line is refused as a stack overflow rather than risking the host stack.
constexpr int kMaxExpressionDepth = 4000;
// Shared by all active parseExpression calls; DepthGuard restores it on every way out.
int expressionDepth = 0;

struct DepthGuard {
    DepthGuard() { ++expressionDepth; }
    ~DepthGuard() { --expressionDepth; }
};

// Reads one operand or call and leaves any infix operator after it to the caller, which passes the
// result to parseInfix. At the end of the tokens it reports an unclosed parenthesis if inside one;
// otherwise it returns gUnbound quietly and the caller reports what was missing.
NodeRef parseExpression(TokenCursor& tokens, bool inParens) {
    DepthGuard guard;
    if (expressionDepth > kMaxExpressionDepth) {
        // Raised once: while the error is unwinding the stack, the outer levels see Throwing and
        // add nothing.
        if (stopState() != StopState::Throwing) raiseError(ErrorKind::StackOverflow, kNil);
        return gUnbound;
    }
    if (tokens.empty()) {
        if (inParens) raiseError(ErrorKind::TooManyOpenParens, kNil);
        return gUnbound;
    }
    NodeRef token = tokens.head();
    std::uint16_t type = nodeType(token);
    if (type != CaseWord || numberSyntax(token)) {
        tokens.advance();
        if (type & FlagList) return makeQuoted(token);
        return token;
    }
    NodeRef symbol = symbolOf(token);
    if (symbol == symbolOf(gWords.openParen)) {
        tokens.advance();
        NodeRef inner = parseExpression(tokens, true);
        if (inner == gUnbound) return gUnbound;
        addRef(inner);
        NodeRef full = parseInfix(inner, tokens, -1, true);
        addRef(full);
        dropRef(inner);
        if (tokens.empty()) {
            raiseError(ErrorKind::TooManyOpenParens, kNil);
            dropRef(full);
            return gUnbound;
        }
        if (nodeType(tokens.head()) != CaseWord ||
            symbolOf(tokens.head()) != symbolOf(gWords.closeParen)) {
            raiseError(ErrorKind::TooMuchInParens, kNil);
            // Skips to the parenthesis matching the one opened here. With 2 (3) 4 ) left over, the
            // inner pair takes depth to 1 and back to 0, so the loop stops at the last
            // parenthesis, which is then consumed below.
            int depth = 0;
            while (!tokens.empty()) {
                NodeRef t = tokens.head();
                if (nodeType(t) == CaseWord && symbolOf(t) == symbolOf(gWords.openParen)) ++depth;
                if (nodeType(t) == CaseWord && symbolOf(t) == symbolOf(gWords.closeParen) &&
                    depth-- == 0)
                    break;
                tokens.advance();
            }
        }
        if (!tokens.empty()) tokens.advance();
        unrefKeep(full);
        return full;
    }
    if (symbol == symbolOf(gWords.closeParen)) {
        raiseError(ErrorKind::UnexpectedCloseParen, kNil);
        if (!inParens) tokens.advance();
        return gUnbound;
    }
    if (symbol == symbolOf(gWords.minus)) {
        // A leading minus negates what follows: 0 -- x.
        tokens.advance();
        NodeRef zero = makeInteger(0);
        addRef(zero);
        NodeRef rightSide = parseExpression(tokens, inParens);
        if (rightSide == gUnbound) {
            dropRef(zero);
            if (stopState() != StopState::Throwing)
                raiseError(ErrorKind::NotEnoughInputs, gWords.minus);
            return gUnbound;
        }
        addRef(rightSide);
        // With priority 8 only operators that bind tighter than unary minus join the operand; the
        // others are left for the call as a whole.
        NodeRef right = parseInfix(rightSide, tokens, 8, inParens);
        addRef(right);
        dropRef(rightSide);
        NodeRef call = makeList(gWords.unaryMinus, zero, right);
        markIfSimple(call);
        dropRef(zero);
        dropRef(right);
        return parseInfix(call, tokens, -1, inParens);
    }
    tokens.advance();
    NodeRef procedure = lookupProcedure(token);
    if (procedure == gUnbound) {
        // How many inputs the word takes is unknown, so it gets none: foo 1 2 becomes the three
        // expressions [foo], 1 and 2. The flag makes the tree stale, so it is rebuilt once foo may
        // have been defined.
        undefinedProcedureSeen = true;
        return makeList(token);
    }
    if (nodeType(procedure) == PrimInfix) {
        raiseError(ErrorKind::NotEnoughInputs, token);
        return makeList(token);
    }
    return gatherArgs(token, procedure, tokens, inParens);
}

// Extends left with the infix operators whose priority is above the given one; -1 accepts them
// all. Left is counted while the loop works and returned uncounted, so the caller must add a
// reference before dropping what it passed in. After an error the expression built so far is
// returned.
NodeRef parseInfix(NodeRef left, TokenCursor& tokens, int priority, bool inParens) {
    addRef(left);
    while (!tokens.empty()) {
        NodeRef op = tokens.head();
        int q = infixPriority(op);
        // Stopping at equal priority groups to the left. For a - b - c the inner call, reading b,
        // meets the second minus at its own priority and stops, so the result is (a - b) - c.
        if (q == 0 || q <= priority) break; // only infix operators continue an expression
        tokens.advance();
        if (tokens.empty()) {
            raiseError(ErrorKind::NotEnoughInputs, op);
            break;
        }
        NodeRef operand = parseExpression(tokens, inParens);
        if (operand == gUnbound) {
            if (stopState() != StopState::Throwing) raiseError(ErrorKind::NotEnoughInputs, op);
            break;
        }
        addRef(operand);
        NodeRef right = parseInfix(operand, tokens, q, inParens);
        addRef(right);
        dropRef(operand);
        NodeRef call = makeList(op, left, right);
        markIfSimple(call);
        dropRef(right);
        left = assignRef(left, call);
    }
    unrefKeep(left);
    return left;
}

// Turns a token list into its expressions; Unbound when tree building failed.
NodeRef treeifyTokens(NodeRef tokens) {
    TokenCursor cursor{tokens};
    ListBuilder expressions;
    while (!cursor.empty()) {
        NodeRef e = parseExpression(cursor, false);
        if (e == gUnbound || stopState() == StopState::Throwing) {
            freeIfUnreferenced(e);
            return gUnbound;
        }
        addRef(e);
        NodeRef full = parseInfix(e, cursor, -1, false);
        addRef(full);
        dropRef(e);
        expressions.append(full);
        dropRef(full);
        if (stopState() == StopState::Throwing) return gUnbound;
    }
    return expressions.take();
}

} // namespace

// Makes the cells of a line plain pairs again and drops the tokens, trees or source lines in their
// third slots. The elements themselves are not touched.
void untreeify(NodeRef list) {
    for (NodeRef p = list; isPairList(p); p = rest(p)) {
        std::uint16_t t = node(p).type;
        if (t == Pair) continue;
        node(p).type = Pair;
        setThird(p, kNil);
    }
}

// Attaches a tree to the line in place and returns the same line. The third slot first holds the
// tokens, then a pair of stamp and expressions. Callers tell success by the type: a line that
// failed or had nothing to run comes back as something other than a ProcTree.
NodeRef buildTreeAgain(NodeRef line) {
    std::uint16_t type = nodeType(line);
    if (type == ProcTree && first(third(line)) == gTreeGeneration) return line;
    if (!(type & FlagList) || line == kNil) return line;
    if (type == ProcTree) untreeify(line);
    NodeRef tokens;
    if (nodeType(line) == ParsedList) {
        tokens = third(line);
    } else {
        tokens = runparseList(line);
        if (tokens == gUnbound) return line;
        makeParsedListNode(line, tokens);
    }
    addRef(tokens); // the line may be untreeified while its tokens are being built on
    undefinedProcedureSeen = false;
    NodeRef expressions = treeifyTokens(tokens);
    if (expressions == gUnbound || expressions == kNil) {
        freeIfUnreferenced(expressions);
        dropRef(tokens);
        untreeify(line);
        return line;
    }
    bool stale = undefinedProcedureSeen || stopState() == StopState::Throwing;
    // A stale tree is stamped gUnbound, which never equals the current generation, so it can be
    // run now but will be rebuilt next time.
    NodeRef data = cons(stale ? gUnbound : gTreeGeneration, expressions);
    node(line).type = ProcTree;
    setThird(line, data);
    dropRef(tokens);
    return line;
}

// Joins the trees of a procedure's lines into one list of expressions and hangs it on the first
// cell of the body. Lines of two and one expressions give three cells, of which the first and
// third are marked with their source line.
void treeifyBodyAgain(NodeRef record) {
    NodeRef text = procedureText(record);
    NodeRef body = rest(text);
    if (!body) return;
    if (nodeType(body) == ProcTree && first(third(body)) == gTreeGeneration) return;
    if (nodeType(body) == ProcTree) {
        // The lines are reset as well as the body cell, since each of them carries a tree of its
        // own.
        for (NodeRef p = body; isPairList(p); p = rest(p))
            untreeify(first(p));
        node(body).type = Pair;
        setThird(body, kNil);
    }
    // Held while the lines take its place as current line; both ways out below put it back and
    // drop this reference.
    NodeRef savedLine = evaluatorCurrentLine();
    addRef(savedLine);
    ListBuilder all;
    bool stale = false;
    for (NodeRef p = body; isPairList(p); p = rest(p)) {
        NodeRef line = first(p);
        if (!isPairList(line)) continue;
        setEvaluatorCurrentLine(line);
        NodeRef tree = buildTree(line);
        if (nodeType(tree) != ProcTree) {
            if (stopState() == StopState::Throwing) {
                // After a throw all lines go back to plain lists and the body is left unmarked, so
                // the next call starts from the beginning.
                for (NodeRef q = body; isPairList(q); q = rest(q))
                    untreeify(first(q));
                setEvaluatorCurrentLine(savedLine);
                dropRef(savedLine);
                return;
            }
            continue; // a line with nothing to run
        }
        NodeRef data = third(tree);
        // One line with an undefined procedure makes the whole body stale, because the body is
        // reused or rebuilt as a unit.
        if (first(data) == gUnbound) stale = true;
        bool firstOfLine = true;
        for (NodeRef e = rest(data); e; e = rest(e)) {
            // Only the cells are new; the expressions are shared with the line's own tree.
            all.append(first(e));
            if (firstOfLine) {
                makeSourceLine(all.tail(), line);
                firstOfLine = false;
            }
        }
    }
    setEvaluatorCurrentLine(savedLine);
    dropRef(savedLine);
    NodeRef expressions = all.take();
    NodeRef data = cons(stale ? gUnbound : gTreeGeneration, expressions);
    node(body).type = ProcTree;
    setThird(body, data);
}

} // namespace kestrel
