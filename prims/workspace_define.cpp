// Procedure definition: `to` and `.macro`, whose body lines follow the title line.
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/host.h"
#include "core/line_reader.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/readers.h"
#include "prims/workspace.h"

namespace kestrel {

namespace {

// Reads definition lines from the console: standard input in console mode, the small
// editor in the desktop program.
class ConsoleDefinitionSource final : public DefinitionSource {
  public:
    std::optional<NodeRef> nextLine(NodeRef) override {
        std::string text;
        if (!host().readConsoleLine(ConsoleMode::Procedure, "", text)) return std::nullopt;
        TextSource source(text);
        LogicalLine line = readLogicalLine(source);
        return makeString(line.text.data(), line.text.size(), line.type);
    }
};

ConsoleDefinitionSource consoleSource;
DefinitionSource* currentSource = nullptr;

bool isEndLine(NodeRef line) {
    NodeRef words = parseWord(line, true);
    addRef(words);
    bool isEnd = isPairList(words) && !rest(words) && (nodeType(first(words)) & FlagWord) &&
                 gWords.end.matches(first(words));
    dropRef(words);
    return isEnd;
}

// A formal of the title line: :name, [:name default...], [:name], or a default count.
NodeRef formalOf(NodeRef token) {
    std::uint16_t type = nodeType(token);
    if (type == ColonWord) return first(token);
    if (type & FlagNumber) return token;
    if (isPairList(token)) {
        NodeRef head = first(token);
        if (!(nodeType(head) & FlagWord)) return gUnbound;
        std::string name = wordText(head);
        if (!name.empty() && name[0] == ':') name.erase(0, 1);
        return cons(internText(name), rest(token));
    }
    return gUnbound;
}

NodeRef primTo(NodeRef tokens, bool macro) {
    NodeRef titleWord = evaluatorCurrentLine();
    if (currentProcedureName()) return raiseError(ErrorKind::ToInsideProcedure, kNil);
    if (!tokens) return raiseError(ErrorKind::NotEnoughInputs, evaluatorCurrentName());
    NodeRef name = first(tokens);
    if (nodeType(name) != CaseWord) return raiseError(ErrorKind::BadInput, name);
    const bool fromConsole = currentSource == nullptr;
    NodeRef existing = procedureOf(name);
    bool mayRedefine =
        gWords.redefp.value() != gUnbound && gWords.trueWord.matches(gWords.redefp.value());
    if (((nodeType(existing) & FlagPrim) && !mayRedefine) ||
        (fromConsole && isUserProcedure(existing)))
        return raiseError(ErrorKind::AlreadyDefined, name);
    // The formals.
    NodeRef formalsHead = kNil, formalsTail = kNil;
    for (NodeRef p = rest(tokens); p; p = rest(p)) {
        NodeRef formal = formalOf(first(p));
        if (formal == gUnbound) {
            freeIfUnreferenced(formalsHead);
            return raiseError(ErrorKind::BadInput, first(p));
        }
        NodeRef cell = cons(formal, kNil);
        if (formalsTail)
            setRest(formalsTail, cell);
        else
            formalsHead = cell;
        formalsTail = cell;
    }
    NodeRef text = cons(formalsHead, kNil);
    addRef(text);
    NodeRef sources = cons(nodeType(titleWord) & FlagWord ? titleWord : name, kNil);
    addRef(sources);
    NodeRef textTail = text, sourceTail = sources;
    DefinitionSource* source = currentSource ? currentSource : &consoleSource;
    bool ended = false;
    while (stopState() != StopState::Throwing) {
        std::optional<NodeRef> line = source->nextLine(name);
        if (!line) break;
        NodeRef lineWord = *line;
        addRef(lineWord);
        NodeRef cell = cons(lineWord, kNil);
        setRest(sourceTail, cell);
        sourceTail = cell;
        if (isEndLine(lineWord)) {
            dropRef(lineWord);
            ended = true;
            break;
        }
        NodeRef body = runparseWord(lineWord);
        if (body) {
            NodeRef bodyCell = cons(body, kNil);
            setRest(textTail, bodyCell);
            textTail = bodyCell;
        }
        dropRef(lineWord);
    }
    (void)ended;
    if (stopState() == StopState::Running && defineProcedure(name, text, sources, macro) &&
        fromConsole)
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

} // namespace

ScopedDefinitionSource::ScopedDefinitionSource(DefinitionSource* source)
    : previous_(currentSource) {
    currentSource = source;
}
ScopedDefinitionSource::~ScopedDefinitionSource() {
    currentSource = previous_;
}

bool defineProcedure(NodeRef name, NodeRef text, NodeRef sourceLines, bool macro) {
    NodeRef old = procedureOf(name);
    if ((nodeType(old) & FlagPrim) &&
        !(gWords.redefp.value() != gUnbound && gWords.trueWord.matches(gWords.redefp.value()))) {
        raiseError(ErrorKind::IsPrimitive, name);
        return false;
    }
    NodeRef record = procedureFromText(text, sourceLines);
    if (record == gUnbound) return false;
    if (isUserProcedure(old)) {
        NodeRef body = rest(procedureText(old));
        for (NodeRef p = body; isPairList(p); p = rest(p))
            untreeify(first(p));
        untreeify(body);
    }
    setProcedure(name, record);
    std::int32_t flags = flagsOf(name);
    setFlags(name, macro ? (flags | ProcedureMacro) : (flags & ~ProcedureMacro));
    newTreeGeneration();
    gFlags.workspaceModified = true;
    return true;
}

void registerWorkspaceDefinition() {
    bindPrimitive("to", primToPlain);
    bindPrimitive(".macro", primToMacro);
}

} // namespace kestrel
