// Variables and the marks on names: `make` and `thing`, the predicates, `erase`, the
// bury, trace and step marks, and the lists of what the workspace holds (`contents` and
// its relatives).
#include "core/errors.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/readers.h"
#include "prims/workspace.h"

#include <algorithm>
#include <vector>

namespace kestrel {

namespace {

// A variable name: any word (lists and arrays are refused with error kind 7).
NodeRef readVariableName(NodeRef value) {
    // A refused value leaves readWord with an error raised, and gUnbound stands for that here.
    // Callers test for gUnbound and return at once, so no name is looked up or changed after a
    // refusal.
    NodeRef word = readWord(value);
    if (throwingNow()) return gUnbound;
    // The count on the word must last through intern, since readWord may hand over a word that
    // nothing else holds.
    const HeldNode held(word);
    return intern(word);
}

// Both texts are made while the read-back mode is on, and the old mode is back before anything is
// written. Inside a procedure the report gains the procedure's name and, on the next line, the
// source line being run; at top level it is one line.
void reportTracedMake(NodeRef name, NodeRef value) {
    const bool savedReadable = gReadableMode;
    gReadableMode = true;
    const HeldNode quotedName(makeQuoted(name));
    const HeldNode shown(quoteIfNeeded(value));
    std::string text = formatText(localise("Make %s %s"), {quotedName.get(), shown.get()});
    if (NodeRef procedure = currentProcedureName())
        text += formatText(localise(" in %s\n%s"), {procedure, evaluatorCurrentLine()});
    text += '\n';
    gReadableMode = savedReadable;
    currentWriter().write(text);
}

NodeRef primMake(NodeRef inputs) {
    NodeRef name = readVariableName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    NodeRef value = inputAt(inputs, 1);
    // The value is stored before the trace report, so the variable already has its new value when
    // the report is written.
    setValue(name, value);
    if (hasFlag(name, VariableTraced)) reportTracedMake(name, value);
    return gUnbound;
}

// `make` of a name written as a word, untraced: no input list needed.
bool makePair(NodeRef name, NodeRef value, NodeRef& result) {
    // Returning false changes nothing and leaves the work to primMake. A traced name must go that
    // way because only primMake writes the trace report; a name of another node type needs the
    // reading and interning done there.
    if (nodeType(name) != CaseWord || hasFlag(name, VariableTraced)) return false;
    setValue(name, value);
    result = gUnbound;
    return true;
}

// `thing` of a name that has a value: no input list needed.
bool thingOfName(NodeRef name, NodeRef& result) {
    // The types are compared whole, not by flag, so a string with additional type bits, such as
    // escaped characters, takes the slower way through readVariableName.
    const std::uint16_t type = nodeType(name);
    if (type != CaseWord && type != PlainString) return false;
    NodeRef value = valueOf(intern(name));
    if (value == gUnbound) return false; // the full primitive reports it
    result = value;
    return true;
}

// raiseError may give back a replacement value, which then serves as the value of the name. If it
// gives back gUnbound and nothing is being thrown, the error is raised again, so the loop ends
// only with a value or a throw.
NodeRef primThing(NodeRef inputs) {
    NodeRef name = readVariableName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    NodeRef value = valueOf(name);
    addRef(value);
    while (value == gUnbound && !throwingNow())
        value = assignRef(value, raiseError(ErrorKind::NoValue, name));
    // Gives up the count taken above without freeing the node, so the caller receives a value that
    // is still alive.
    unrefKeep(value);
    return throwingNow() ? gUnbound : value;
}

// ---- predicates ---------------------------------------------------------------------

NodeRef primNamep(NodeRef inputs) {
    NodeRef name = readVariableName(inputAt(inputs, 0));
    // A refused name gives gUnbound, not the false word, so the error is not mistaken for an
    // answer.
    return name == gUnbound ? gUnbound : truthWord(valueOf(name) != gUnbound);
}

NodeRef primProplistp(NodeRef inputs) {
    NodeRef name = readVariableName(inputAt(inputs, 0));
    return name == gUnbound ? gUnbound : truthWord(plistOf(name) != kNil);
}

// Looks only at the present binding. Unlike the three predicates below, it does not try to
// autoload, so asking never runs a file.
NodeRef primPrimitivep(NodeRef inputs) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    return name == gUnbound ? gUnbound : truthWord(nodeType(procedureOf(name)) & FlagPrim);
}

// The procedure of a name after the autoload step.
NodeRef procedureAfterAutoload(NodeRef name) {
    // Loading runs the file's lines, so a predicate that comes through here can define other names
    // or print. The procedure is looked up afresh afterwards because the file may be missing or
    // may not define the name.
    if (procedureOf(name) == gUnbound) loadProcedureFile(name);
    return procedureOf(name);
}

NodeRef primProcedurep(NodeRef inputs) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    return truthWord(procedureAfterAutoload(name) != gUnbound);
}

NodeRef primDefinedp(NodeRef inputs) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    // A primitive gives false here but true for `procedurep`, which asks only whether the name is
    // bound.
    return truthWord(isUserProcedure(procedureAfterAutoload(name)));
}

NodeRef primMacrop(NodeRef inputs) {
    NodeRef name = readProcedureName(inputAt(inputs, 0));
    if (name == gUnbound) return gUnbound;
    NodeRef procedure = procedureAfterAutoload(name);
    // The macro mark sits on the name, not on the procedure record, so it is read after the
    // autoload step that may set it.
    return truthWord(procedure != gUnbound && hasFlag(name, ProcedureMacro));
}

// ---- erasing and marking --------------------------------------------------------------

// The members of one part of a contents list as names; error kind 4 for a list member.
bool namesOf(NodeRef list, std::vector<NodeRef>& names) {
    for (NodeRef p = list; isPairList(p); p = rest(p)) {
        if (!(nodeType(first(p)) & FlagWord)) {
            raiseError(ErrorKind::BadInput, first(p));
            return false;
        }
        names.push_back(intern(first(p)));
    }
    return true;
}

// Interned names, gathered in full before erasing or marking begins, so a bad member in any of the
// parts leaves the workspace as it was.
struct NamedContents {
    std::vector<NodeRef> procedures, variables, propertyLists;
};

bool readContents(NodeRef value, NamedContents& named) {
    NodeRef procedures, variables, propertyLists;
    if (!splitContentsList(value, procedures, variables, propertyLists)) return false;
    // splitContentsList hands back uncounted nodes, and for a single word the list is newly made,
    // so each part is held while its names are read.
    const HeldNode heldProcedures(procedures), heldVariables(variables),
        heldPropertyLists(propertyLists);
    return namesOf(procedures, named.procedures) && namesOf(variables, named.variables) &&
           namesOf(propertyLists, named.propertyLists);
}

// A primitive that may not change stops the work where it stands. With [a first b], a is already
// erased when the error for first is raised, and b, like any variables and property lists, is not
// reached.
bool eraseNamed(NodeRef contents) {
    NamedContents named;
    if (!readContents(contents, named)) return false;
    if (!named.procedures.empty()) newTreeGeneration();
    for (NodeRef name : named.procedures) {
        NodeRef procedure = procedureOf(name);
        if ((nodeType(procedure) & FlagPrim) && !primitivesMayChange()) {
            raiseError(ErrorKind::IsPrimitive, name);
            return false;
        }
        // This needs the procedure record, so it comes before setProcedure takes the record away
        // from the name.
        if (isUserProcedure(procedure)) discardParsedBody(procedure);
        setProcedure(name, gUnbound);
        // Without this, an ordinary procedure defined later under the same name would still count
        // as a macro. The bury, trace and step marks are left as they are.
        setFlags(name, flagsOf(name) & ~ProcedureMacro);
    }
    for (NodeRef name : named.variables)
        setValue(name, gUnbound);
    for (NodeRef name : named.propertyLists)
        setPlist(name, kNil);
    return true;
}

NodeRef primErase(NodeRef inputs) {
    eraseNamed(inputAt(inputs, 0));
    return gUnbound;
}

// Sets or clears a mark: the base flag on procedures, twice it on variables, four times
// it on property lists.
NodeRef markContents(NodeRef inputs, std::int32_t base, bool set) {
    // Names need not hold anything to be marked: the flag goes on the symbol and is there if the
    // name is defined later. The multipliers 1, 2 and 4 must agree with those in collectNames, or
    // marked names would not be found again.
    NamedContents named;
    if (!readContents(inputAt(inputs, 0), named)) return gUnbound;
    auto mark = [&](const std::vector<NodeRef>& names, std::int32_t flag) {
        for (NodeRef name : names)
            setFlags(name, set ? (flagsOf(name) | flag) : (flagsOf(name) & ~flag));
    };
    mark(named.procedures, base);
    mark(named.variables, base * 2);
    mark(named.propertyLists, base * 4);
    return gUnbound;
}

// A buried name keeps its contents but drops out of contentsMarked(0), and therefore out of the
// file that `save` writes.
NodeRef primBury(NodeRef inputs) {
    return markContents(inputs, ProcedureBuried, true);
}
NodeRef primUnbury(NodeRef inputs) {
    return markContents(inputs, ProcedureBuried, false);
}
// On a variable, the mark also makes makePair step aside, so that each `make` of it is reported.
NodeRef primTrace(NodeRef inputs) {
    return markContents(inputs, ProcedureTraced, true);
}
NodeRef primUntrace(NodeRef inputs) {
    return markContents(inputs, ProcedureTraced, false);
}
NodeRef primStep(NodeRef inputs) {
    return markContents(inputs, ProcedureStepped, true);
}
NodeRef primUnstep(NodeRef inputs) {
    return markContents(inputs, ProcedureStepped, false);
}

// ---- what the workspace holds -----------------------------------------------------------

enum class Part { Procedures, Variables, PropertyLists };

// Primitives do not count as held procedures, so `contents` lists only what the user has defined.
bool holds(NodeRef name, Part part) {
    switch (part) {
    case Part::Procedures: return isUserProcedure(procedureOf(name));
    case Part::Variables: return valueOf(name) != gUnbound;
    case Part::PropertyLists: return plistOf(name) != kNil;
    }
    return false;
}

// The names holding the part, sorted with case significant. With a mark base, only the
// names with that mark; without (0), only the names not buried.
NodeRef collectNames(Part part, std::int32_t markBase) {
    // Despite its name this is a multiplier, not a bit count. For variables with markBase 0, the
    // flag tested is ProcedureBuried * 2.
    const std::int32_t shift = part == Part::Procedures ? 1 : part == Part::Variables ? 2 : 4;
    const std::int32_t flag = (markBase ? markBase : ProcedureBuried) * shift;
    std::vector<NodeRef> names;
    forEachSymbol([&](NodeRef record) {
        NodeRef name = anyCaseWordOf(record);
        if (!name || !holds(name, part)) return;
        // One comparison serves both cases: with a mark base the flag must be set, without one it
        // must be clear. Burying is tested only in the second case, so `traced` still lists a
        // traced name that is buried.
        if (hasFlag(name, flag) == (markBase != 0)) names.push_back(name);
    });
    std::stable_sort(names.begin(), names.end(),
                     [](NodeRef a, NodeRef b) { return compareWords(a, b, false) < 0; });
    NodeRef list = kNil;
    // cons adds at the front, so the names are taken from the back: for a, b, c it adds c, then b,
    // then a, giving [a b c].
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        list = cons(*it, list);
    return list;
}

// Each finished list is counted while the next is built, since nothing else holds it yet. Once the
// result holds all three, the counts are dropped, and the result goes back uncounted for the
// caller to hold.
NodeRef contentsMarked(std::int32_t markBase) {
    NodeRef propertyLists = collectNames(Part::PropertyLists, markBase);
    addRef(propertyLists);
    NodeRef variables = collectNames(Part::Variables, markBase);
    addRef(variables);
    NodeRef procedures = collectNames(Part::Procedures, markBase);
    NodeRef result = makeList(procedures, variables, propertyLists);
    addRef(result);
    dropRef(variables);
    dropRef(propertyLists);
    unrefKeep(result);
    return result;
}

NodeRef primContents(NodeRef) {
    return contentsMarked(0);
}
NodeRef primBuried(NodeRef) {
    return contentsMarked(ProcedureBuried);
}
NodeRef primTraced(NodeRef) {
    return contentsMarked(ProcedureTraced);
}
NodeRef primStepped(NodeRef) {
    return contentsMarked(ProcedureStepped);
}
NodeRef primProcedures(NodeRef) {
    return collectNames(Part::Procedures, 0);
}
// The empty first list puts the names in second place, where splitContentsList looks for
// variables, so the output can go straight to `erase` or `po`. `plists` pads with two for the same
// reason.
NodeRef primNames(NodeRef) {
    return makeList(kNil, collectNames(Part::Variables, 0));
}
NodeRef primPlists(NodeRef) {
    return makeList(kNil, kNil, collectNames(Part::PropertyLists, 0));
}

} // namespace

// Accepts a word, a flat list of words (all procedures), or up to three lists in the order
// procedures, variables, property lists. The parts come back uncounted, so callers must hold them.
// On failure the error is raised and all three are empty.
bool splitContentsList(NodeRef contents, NodeRef& procedures, NodeRef& variables,
                       NodeRef& propertyLists) {
    procedures = variables = propertyLists = kNil;
    if (nodeType(contents) & FlagWord) {
        procedures = makeList(contents);
        return true;
    }
    if (!isList(contents)) {
        raiseError(ErrorKind::BadInput, contents);
        return false;
    }
    // A word rules out the list form and a list rules out the flat form. A mixture such as [a
    // [b]], or a member that is neither, rules out both and ends in the error below.
    bool allWords = true, allLists = true;
    for (NodeRef p = contents; isPairList(p); p = rest(p)) {
        if (nodeType(first(p)) & FlagWord)
            allLists = false;
        else if (isList(first(p)))
            allWords = false;
        else
            allWords = allLists = false;
    }
    // An empty list also ends here, because the loop never ran: it names nothing and is not an
    // error.
    if (allWords) {
        procedures = contents;
        return true;
    }
    if (!allLists || listLength(contents) > 3) {
        raiseError(ErrorKind::BadInput, contents);
        return false;
    }
    // At least one member exists here, as the empty list has already returned, so the first part
    // can be taken without a test.
    NodeRef p = contents;
    procedures = first(p);
    p = rest(p);
    // The comma makes both assignments depend on the test. With [[p] [x]], p becomes empty after
    // this line and the property lists stay empty.
    if (p) variables = first(p), p = rest(p);
    if (p) propertyLists = first(p);
    return true;
}

// The list is newly made and uncounted; writeWorkspaceFile takes a count on it before listing.
NodeRef workspaceContents() {
    return contentsMarked(0);
}

bool eraseContents(NodeRef contents) {
    return eraseNamed(contents);
}

// Names ending in p and in ? share one function. `make` and `thing` also get a shortcut, which
// must agree with the full primitive whenever it returns true.
void registerWorkspaceNames() {
    bindPrimitive("make", primMake);
    bindPairShortcut("make", makePair, /*hasEffects=*/true);
    bindPrimitive("thing", primThing);
    bindSingleShortcut("thing", thingOfName);
    bindPrimitive("namep", primNamep);
    bindPrimitive("name?", primNamep);
    bindPrimitive("proplistp", primProplistp);
    bindPrimitive("proplist?", primProplistp);
    bindPrimitive("primitivep", primPrimitivep);
    bindPrimitive("primitive?", primPrimitivep);
    bindPrimitive("procedurep", primProcedurep);
    bindPrimitive("procedure?", primProcedurep);
    bindPrimitive("definedp", primDefinedp);
    bindPrimitive("defined?", primDefinedp);
    bindPrimitive("macrop", primMacrop);
    bindPrimitive("macro?", primMacrop);
    bindPrimitive("erase", primErase);
    bindPrimitive("er", primErase);
    bindPrimitive("bury", primBury);
    bindPrimitive("unbury", primUnbury);
    bindPrimitive("trace", primTrace);
    bindPrimitive("untrace", primUntrace);
    bindPrimitive("step", primStep);
    bindPrimitive("unstep", primUnstep);
    bindPrimitive("contents", primContents);
    bindPrimitive("buried", primBuried);
    bindPrimitive("traced", primTraced);
    bindPrimitive("stepped", primStepped);
    bindPrimitive("procedures", primProcedures);
    bindPrimitive("names", primNames);
    bindPrimitive("plists", primPlists);
}

} // namespace kestrel
