// Procedure definition: `to` and `.macro`, whose body lines follow the title line,
// `define` and `.defmacro`, `copydef`, and reading definitions back with `text` and
// `fulltext`.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "core/line_reader.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/procedure_record.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/readers.h"
#include "prims/workspace.h"

#include <utility>
#include <vector>

namespace kestrel {

namespace {

bool isEndWord(NodeRef word) {
    return (nodeType(word) & FlagWord) && gWords.end.matches(word);
}

// The lines of one definition typed at the commander: the body the host collects at
// once (the desktop's small editor), handed out a line at a time, or else each line read
// from the console as it is needed.
class ConsoleBody {
  public:
    explicit ConsoleBody(NodeRef titleLine) : titleLine_(titleLine) {}
    // False when the user cancelled or the input ended.
    bool nextLine(std::string& line) {
        if (!asked_) ask();
        if (how_ == BodyRead::LineByLine)
            return host().readConsoleLine(ConsoleMode::Procedure, "> ", line);
        if (how_ == BodyRead::Cancelled || position_ >= body_.size()) return false;
        std::size_t end = body_.find('\n', position_);
        if (end == std::string::npos) end = body_.size();
        line.assign(body_, position_, end - position_);
        position_ = end + 1;
        return true;
    }

    // Tells the host how the body it collected ended.
    void finish(bool defined) {
        if (asked_ && how_ != BodyRead::LineByLine) host().definitionBodyDone(defined);
    }

  private:
    void ask() {
        asked_ = true;
        how_ = host().readDefinitionBody(wordText(titleLine_), body_);
    }

    NodeRef titleLine_;
    bool asked_ = false;
    BodyRead how_ = BodyRead::LineByLine;
    std::string body_;
    std::size_t position_ = 0;
};

// The console's lines of a definition, pulled one at a time as the line reader needs
// them, so that a bracket left open carries an instruction on to the next line. A line
// that is only `end` inside such an instruction is an error (kind 33) rather than
// swallowed, and the end of input cancels the definition (kind 16).
class ConsoleLines final : public CharSource {
  public:
    ConsoleLines(ConsoleBody& body, NodeRef procedureName)
        : body_(body), procedureName_(procedureName) {}
    int readChar() override {
        if (position_ >= text_.size() && !fetch()) return -1;
        return (unsigned char)text_[position_++];
    }
    void startLogicalLine() { linesInLogicalLine_ = 0; }

  private:
    bool fetch() {
        if (stopState() == StopState::Throwing) return false;
        std::string line;
        if (!body_.nextLine(line)) {
            // A cancel that asked for a halt lands as the halt (the call queue cleared).
            if (gFlags.haltRequested)
                checkStop(false);
            else
                raiseError(ErrorKind::Stopping, kNil);
            return false;
        }
        if (OutputSink* echo = dribbleSink()) echo->write(line + "\n");
        if (linesInLogicalLine_++ > 0 && lineIsEnd(line)) {
            raiseError(ErrorKind::EndInsideInstruction, procedureName_);
            return false;
        }
        text_ = line + "\n";
        position_ = 0;
        return true;
    }
    static bool lineIsEnd(const std::string& line) {
        NodeRef word = makeString(line);
        addRef(word);
        bool end = isEndWord(word);
        dropRef(word);
        return end;
    }

    ConsoleBody& body_;
    NodeRef procedureName_;
    std::string text_;
    std::size_t position_ = 0;
    int linesInLogicalLine_ = 0;
};

DefinitionSource* currentSource = nullptr;

bool isEndLine(NodeRef line) {
    NodeRef words = parseWord(line, true);
    addRef(words);
    bool isEnd = isPairList(words) && !rest(words) && isEndWord(first(words));
    dropRef(words);
    return isEnd;
}

std::string withoutColon(NodeRef word) {
    std::string name = wordText(word);
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    return name;
}

bool isColonToken(NodeRef token) {
    if (nodeType(token) == ColonWord) return true;
    if (!(nodeType(token) & FlagWord) || (nodeType(token) & FlagNumber)) return false;
    std::string text = wordText(token);
    return text.size() > 1 && text[0] == ':';
}

// A formal of a title line in define form: :name → name, [:name default...] → [name
// default...], [:name] → [name], a number stays; anything else is Unbound.
NodeRef formalOf(NodeRef token) {
    std::uint16_t type = nodeType(token);
    if (type == ColonWord) return first(token);
    if (type & FlagNumber) return token;
    if (isColonToken(token)) return internText(withoutColon(token));
    if (isPairList(token) && isColonToken(first(token)))
        return cons(internText(withoutColon(first(token))), rest(token));
    return gUnbound;
}

// The title's formals in define form, or Unbound with error kind 4 raised.
NodeRef titleFormals(NodeRef tokens) {
    ListBuilder formals;
    for (NodeRef p = tokens; p; p = rest(p)) {
        NodeRef formal = formalOf(first(p));
        if (formal == gUnbound) {
            raiseError(ErrorKind::BadInput, first(p));
            return gUnbound;
        }
        formals.append(formal);
    }
    if (!checkFormals(formals.head())) return gUnbound;
    return formals.take();
}

// Reads the body lines of a definition into the text and the source lines; false when
// the reading ended without a definition (an error, a halt, a pause request).
bool readBody(DefinitionSource& source, NodeRef name, NodeRef textTail, NodeRef sourceTail) {
    while (stopState() != StopState::Throwing) {
        if (gFlags.haltRequested) {
            checkStop(false);
            return false;
        }
        if (gFlags.pauseRequested) return false;
        std::optional<NodeRef> line = source.nextLine(name);
        if (!line) break;
        NodeRef lineWord = *line;
        addRef(lineWord);
        NodeRef cell = cons(lineWord, kNil);
        setRest(sourceTail, cell);
        sourceTail = cell;
        if (isEndLine(lineWord)) {
            dropRef(lineWord);
            break;
        }
        NodeRef body = runparseWord(lineWord);
        if (body && body != gUnbound) {
            NodeRef bodyCell = cons(body, kNil);
            setRest(textTail, bodyCell);
            textTail = bodyCell;
        }
        dropRef(lineWord);
    }
    return stopState() == StopState::Running;
}

// Reads definition lines from the console, one logical line each.
class ConsoleDefinitionSource final : public DefinitionSource {
  public:
    explicit ConsoleDefinitionSource(NodeRef titleLine) : body_(titleLine) {}
    std::optional<NodeRef> nextLine(NodeRef procedureName) override {
        ConsoleLines lines(body_, procedureName);
        lines.startLogicalLine();
        LogicalLine line = readLogicalLine(lines);
        if (stopState() == StopState::Throwing) return std::nullopt;
        return makeString(line.text.data(), line.text.size(), line.type);
    }
    void finish(bool defined) { body_.finish(defined); }

  private:
    ConsoleBody body_;
};

// The title line as typed when `to` begins a line run at top level. Otherwise (`to`
// reached through `run`, say) only the parsed words are left, which are written back in
// read-back form, so that the reader turns them into the same title.
NodeRef titleLineWord(NodeRef line, NodeRef tokens) {
    NodeRef toWord = evaluatorCurrentName();
    NodeRef typed = typedTextOf(line);
    if (typed != gUnbound && (nodeType(first(line)) & FlagWord) &&
        compareWords(first(line), toWord, true) == 0)
        return typed;
    NodeRef title = cons(toWord, tokens);
    addRef(title);
    const bool savedReadable = gReadableMode;
    gReadableMode = true;
    std::string text;
    appendPrintForm(text, title);
    gReadableMode = savedReadable;
    dropRef(title);
    return makeString(text);
}

NodeRef primTo(NodeRef tokens, bool macro) {
    NodeRef titleLine = evaluatorCurrentLine();
    if (currentProcedureName()) return raiseError(ErrorKind::ToInsideProcedure, kNil);
    // A stop noticed while the line was being split leaves its tokens cut short: the
    // stop, not a missing input, is what the user must see.
    if (stopState() != StopState::Running) return gUnbound;
    if (!tokens) return raiseError(ErrorKind::NotEnoughInputs, evaluatorCurrentName());
    NodeRef name = first(tokens);
    if (nodeType(name) != CaseWord) return raiseError(ErrorKind::BadInput, name);
    const bool fromConsole = currentSource == nullptr;
    NodeRef existing = procedureOf(name);
    if (((nodeType(existing) & FlagPrim) && !primitivesMayChange()) ||
        (fromConsole && isUserProcedure(existing)))
        return raiseError(ErrorKind::AlreadyDefined, name);
    NodeRef formals = titleFormals(rest(tokens));
    if (formals == gUnbound) return gUnbound;
    NodeRef text = cons(formals, kNil);
    addRef(text);
    NodeRef sources = cons(titleLineWord(titleLine, tokens), kNil);
    addRef(sources);
    ConsoleDefinitionSource console(first(sources));
    DefinitionSource* source = currentSource ? currentSource : &console;
    const bool defined =
        readBody(*source, name, text, sources) && defineProcedure(name, text, sources, macro);
    if (source == &console) console.finish(defined);
    if (defined && fromConsole)
        writeFormatted(commanderSink(), localise("%s defined") + "\n", {name});
    dropRef(text);
    dropRef(sources);
    return gUnbound;
}

NodeRef primToPlain(NodeRef tokens) {
    return primTo(tokens, false);
}
NodeRef primToMacro(NodeRef tokens) {
    return primTo(tokens, true);
}

bool isListOfLists(NodeRef value) {
    if (!isPairList(value)) return false;
    for (NodeRef p = value; isPairList(p); p = rest(p))
        if (!isList(first(p))) return false;
    return true;
}

// The formals with a default count written as a word (as a list read from text holds
// it) turned into the number the evaluator expects.
NodeRef numbersAsNumbers(NodeRef formals) {
    ListBuilder result;
    for (NodeRef p = formals; isPairList(p); p = rest(p)) {
        NodeRef f = first(p);
        result.append(isString(f) && numberSyntax(f) ? toNumber(f) : f);
    }
    return result.take();
}

NodeRef defineFrom(NodeRef inputs, bool macro) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    if ((nodeType(procedureOf(name)) & FlagPrim) && !primitivesMayChange())
        return raiseError(ErrorKind::IsPrimitive, name);
    NodeRef text = readAccepting(inputAt(inputs, 1), isListOfLists);
    if (text == gUnbound) return gUnbound;
    addRef(text);
    if (checkFormals(first(text))) {
        NodeRef normalised = cons(numbersAsNumbers(first(text)), rest(text));
        addRef(normalised);
        defineProcedure(name, normalised, kNil, macro);
        dropRef(normalised);
    }
    dropRef(text);
    return gUnbound;
}

NodeRef primDefine(NodeRef inputs) {
    return defineFrom(inputs, false);
}
NodeRef primDefmacro(NodeRef inputs) {
    return defineFrom(inputs, true);
}

// The user procedure of a name for `text` and `fulltext`, or Unbound with the error.
NodeRef userProcedureOf(NodeRef name) {
    NodeRef procedure = procedureOf(name);
    if (procedure == gUnbound) return raiseError(ErrorKind::DontKnowHowSpecial, name);
    if (!isUserProcedure(procedure)) return raiseError(ErrorKind::IsPrimitive, name);
    return procedure;
}

NodeRef primText(NodeRef inputs) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    NodeRef record = userProcedureOf(name);
    return record == gUnbound ? gUnbound : procedureText(record);
}

NodeRef primFulltext(NodeRef inputs) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    NodeRef record = userProcedureOf(name);
    return record == gUnbound ? gUnbound : fullTextOf(name, record);
}

NodeRef sourceLinesOf(NodeRef record) {
    return first(rest(record));
}

// Where the old name written at `from` in a title ends: after the name itself when the
// title spells it (in any case), else at the next blank, tab or comment.
std::size_t oldNameEnd(std::string_view text, std::size_t from, NodeRef oldName) {
    std::string name = wordText(oldName);
    bool spelt = text.size() - from >= name.size();
    for (std::size_t k = 0; spelt && k < name.size(); ++k)
        spelt = lowerChar((unsigned char)text[from + k]) == lowerChar((unsigned char)name[k]);
    if (spelt) return from + name.size();
    std::size_t end = from;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ';')
        ++end;
    return end;
}

// The title text up to the blanks after `to`, the new name, then the rest after the
// old name: blanks and a comment on the title stay as typed.
NodeRef renamedTitleWord(NodeRef title, NodeRef oldName, NodeRef newName) {
    std::string_view text = stringView(title);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t')
        ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string renamed(text.substr(0, i));
    renamed += stringView(writtenFormOf(newName));
    renamed += text.substr(oldNameEnd(text, i, oldName));
    return makeString(renamed.data(), renamed.size(), nodeType(title));
}

// The lines of a copied definition: the old lines with the title naming the new name.
NodeRef renamedLines(NodeRef lines, NodeRef oldName, NodeRef newName) {
    if (!isPairList(lines)) return lines;
    NodeRef title = first(lines);
    NodeRef renamed;
    if (isString(title)) {
        renamed = renamedTitleWord(title, oldName, newName);
    } else if (isPairList(title) && isPairList(rest(title))) {
        renamed = cons(first(title), cons(newName, rest(rest(title))));
    } else {
        renamed = title;
    }
    return cons(renamed, rest(lines));
}

NodeRef primCopydef(NodeRef inputs) {
    NodeRef newName = readProcedureName(inputAt(inputs, 0));
    if (newName == gUnbound) return gUnbound;
    NodeRef oldName = readProcedureName(inputAt(inputs, 1));
    if (oldName == gUnbound) return gUnbound;
    if (procedureOf(oldName) == gUnbound) loadProcedureFile(oldName);
    NodeRef old = procedureOf(oldName);
    if (old == gUnbound) return raiseError(ErrorKind::DontKnowHow, oldName);
    NodeRef replaced = procedureOf(newName);
    if ((nodeType(replaced) & FlagPrim) && !primitivesMayChange())
        return raiseError(ErrorKind::IsPrimitive, newName);
    addRef(old);
    if (isUserProcedure(replaced)) discardParsedBody(replaced);
    if (isUserProcedure(old)) {
        NodeRef lines = sourceLinesOf(old);
        if (!lines) lines = fullTextOf(oldName, old);
        NodeRef record = makeList(procedureText(old), renamedLines(lines, oldName, newName),
                                  first(rest(rest(old))), first(rest(rest(rest(old)))),
                                  first(rest(rest(rest(rest(old))))));
        setProcedure(newName, record);
    } else {
        setProcedure(newName, old);
    }
    std::int32_t flags = (flagsOf(newName) | ProcedureBuried) & ~ProcedureMacro;
    setFlags(newName, flags | (flagsOf(oldName) & ProcedureMacro));
    dropRef(old);
    newTreeGeneration();
    return gUnbound;
}

// A copy of a list's spine whose cells hold the list's elements for now; each cell whose
// element is a list is noted with that list, to be copied in turn.
NodeRef copySpine(NodeRef list, std::vector<std::pair<NodeRef, NodeRef>>& sublists) {
    ListBuilder copy;
    for (NodeRef p = list; isPairList(p); p = rest(p)) {
        copy.append(first(p));
        if (isPairList(first(p))) sublists.emplace_back(first(p), copy.tail());
    }
    return copy.take();
}

// A copy of a line as plain lists of words, free of any parse or tree cache. Sublists are
// copied from a list of those still to do, so nesting depth costs no host stack.
NodeRef plainCopy(NodeRef value) {
    if (!isPairList(value)) return value;
    std::vector<std::pair<NodeRef, NodeRef>> sublists; // (original, cell of the copy)
    NodeRef copy = copySpine(value, sublists);
    addRef(copy);
    while (!sublists.empty()) {
        const auto [original, cell] = sublists.back();
        sublists.pop_back();
        setFirst(cell, copySpine(original, sublists));
    }
    unrefKeep(copy);
    return copy;
}

NodeRef colonForm(NodeRef name) {
    std::string text(1, ':');
    text += wordText(name);
    return makeString(text);
}

// A formal in title form: name → :name, [name default...] → [:name default...].
NodeRef titleFormOf(NodeRef formal) {
    if (nodeType(formal) & FlagNumber) return formal;
    if (nodeType(formal) & FlagWord) return colonForm(formal);
    if (isPairList(formal)) return cons(colonForm(first(formal)), plainCopy(rest(formal)));
    return formal;
}

NodeRef titleWordFor(NodeRef name) {
    if (!hasFlag(name, ProcedureMacro)) return gWords.to.preferred();
    const std::string* alias = localisedAlias(".macro");
    return alias ? internText(*alias) : gWords.macro;
}

} // namespace

ScopedDefinitionSource::ScopedDefinitionSource(DefinitionSource* source)
    : previous_(currentSource) {
    currentSource = source;
}
ScopedDefinitionSource::~ScopedDefinitionSource() {
    currentSource = previous_;
}

NodeRef readProcedureName(NodeRef value) {
    auto acceptable = [](NodeRef v) {
        return v != gUnbound && (nodeType(v) & FlagWord) && !(nodeType(v) & FlagNumber) &&
               numberSyntax(v) == 0;
    };
    NodeRef word = readAccepting(value, acceptable);
    if (word == gUnbound) return gUnbound;
    addRef(word);
    NodeRef name = intern(word);
    dropRef(word);
    return name;
}

bool primitivesMayChange() {
    NodeRef v = gWords.redefp.value();
    return v != gUnbound && gWords.trueWord.matches(v);
}

bool checkFormals(NodeRef formals) {
    int required = 0, optional = 0;
    bool hasRest = false, hasDefault = false;
    for (NodeRef p = formals; isPairList(p); p = rest(p)) {
        NodeRef f = first(p);
        std::uint16_t type = nodeType(f);
        bool ok;
        if (hasDefault) {
            ok = false; // the default count ends the formals
        } else if (numberSyntax(f)) {
            NodeRef n = toNumber(f);
            ok = nodeType(n) == Integer && integerValue(n) >= required &&
                 integerValue(n) <= required + optional;
            freeIfUnreferenced(n);
            hasDefault = true;
        } else if (type & FlagWord) {
            ok = optional == 0 && !hasRest;
            ++required;
        } else if (isPairList(f) && (nodeType(first(f)) & FlagWord)) {
            ok = !hasRest;
            if (rest(f))
                ++optional;
            else
                hasRest = true;
        } else {
            ok = false;
        }
        if (!ok) {
            raiseError(ErrorKind::BadInput, f);
            return false;
        }
    }
    return true;
}

void discardParsedBody(NodeRef record) {
    NodeRef body = rest(procedureText(record));
    for (NodeRef p = body; isPairList(p); p = rest(p))
        untreeify(first(p));
    untreeify(body);
}

bool defineProcedure(NodeRef name, NodeRef text, NodeRef sourceLines, bool macro) {
    NodeRef old = procedureOf(name);
    if ((nodeType(old) & FlagPrim) && !primitivesMayChange()) {
        raiseError(ErrorKind::IsPrimitive, name);
        return false;
    }
    NodeRef record = procedureFromText(text, sourceLines);
    if (record == gUnbound) return false;
    if (isUserProcedure(old)) discardParsedBody(old);
    setProcedure(name, record);
    std::int32_t flags = flagsOf(name);
    setFlags(name, macro ? (flags | ProcedureMacro) : (flags & ~ProcedureMacro));
    // Any line built before may call this name with another number of inputs now.
    newTreeGeneration();
    gFlags.workspaceModified = true;
    return true;
}

NodeRef fullTextOf(NodeRef name, NodeRef record) {
    NodeRef cached = sourceLinesOf(record);
    if (cached) return cached;
    NodeRef text = procedureText(record);
    ListBuilder title;
    title.append(titleWordFor(name));
    title.append(name);
    for (NodeRef p = first(text); isPairList(p); p = rest(p))
        title.append(titleFormOf(first(p)));
    ListBuilder lines;
    lines.append(title.take());
    for (NodeRef p = rest(text); isPairList(p); p = rest(p))
        lines.append(plainCopy(first(p)));
    lines.append(gWords.end.preferred());
    setFirst(rest(record), lines.head());
    return sourceLinesOf(record);
}

void registerWorkspaceDefinition() {
    bindPrimitive("to", primToPlain);
    bindPrimitive(".macro", primToMacro);
    bindPrimitive("define", primDefine);
    bindPrimitive(".defmacro", primDefmacro);
    bindPrimitive("text", primText);
    bindPrimitive("fulltext", primFulltext);
    bindPrimitive("copydef", primCopydef);
}

} // namespace kestrel
