// Symbols: interned names, ignoring letter case.
//
// A symbol record is a chain of pairs: canonical name (unprotected, lower-cased), then
// procedure, value, property list, flags (an Integer node changed in place), then every
// CaseWord made for the name, newest first. All written forms that differ only in case
// share one record; each distinct written form has exactly one CaseWord, whose first slot
// is the word as written and whose rest slot is the record. A form with protected
// characters is a different form from the same letters typed plainly.
//
// The table of records grows with the number of names; symbols are never removed.
#pragma once

#include "core/node.h"

#include <cstddef>
#include <string_view>

namespace kestrel {

enum SymbolFlag : std::int32_t {
    ProcedureBuried = 0x001,
    VariableBuried = 0x002,
    PlistBuried = 0x004,
    ProcedureTraced = 0x008,
    VariableTraced = 0x010,
    PlistTraced = 0x020,
    ProcedureStepped = 0x040,
    VariableStepped = 0x080,
    PlistStepped = 0x100,
    ProcedureMacro = 0x200,
};

void initSymbolTable();

NodeRef internWord(NodeRef word);
// The CaseWord of a word (a CaseWord is returned unchanged).
inline NodeRef intern(NodeRef word) {
    return nodeType(word) == CaseWord ? word : internWord(word);
}
NodeRef internText(std::string_view text);

inline NodeRef symbolOf(NodeRef caseWord) {
    return rest(caseWord);
}
inline NodeRef writtenFormOf(NodeRef caseWord) {
    return first(caseWord);
}
inline NodeRef canonicalOf(NodeRef caseWord) {
    return first(symbolOf(caseWord));
}

namespace detail {
inline NodeRef cell(NodeRef caseWord, int position) {
    NodeRef p = symbolOf(caseWord);
    for (int i = 1; i < position; ++i)
        p = rest(p);
    return p;
}
} // namespace detail

inline NodeRef procedureOf(NodeRef w) {
    return first(detail::cell(w, 2));
}
// A case word keeps its symbol's value cell in its third slot, so that reading and
// setting a variable, the commonest thing a program does, skip the walk to it.
inline NodeRef valueOf(NodeRef w) {
    return first(third(w));
}
inline NodeRef plistOf(NodeRef w) {
    return first(detail::cell(w, 4));
}
inline std::int32_t flagsOf(NodeRef w) {
    return integerValue(first(detail::cell(w, 5)));
}
inline void setProcedure(NodeRef w, NodeRef p) {
    setFirst(detail::cell(w, 2), p);
}
inline void setValue(NodeRef w, NodeRef v) {
    setFirst(third(w), v);
}
inline void setPlist(NodeRef w, NodeRef v) {
    setFirst(detail::cell(w, 4), v);
}
// How many symbols have each of the flags the evaluator asks about on every call; while
// a count is 0 the evaluator need not read any symbol's flags for it.
struct FlagCounts {
    std::int32_t traced = 0;
    std::int32_t stepped = 0;
    std::int32_t variablesStepped = 0;
    std::int32_t variablesTraced = 0;
    std::int32_t macros = 0;
};
extern FlagCounts gFlagCounts;
void setFlags(NodeRef w, std::int32_t flags);
inline bool hasFlag(NodeRef w, std::int32_t flag) {
    return flagsOf(w) & flag;
}
// All symbol records, in no particular order (workspace listings walk them).
template <typename F> void forEachSymbol(F&& visit);
std::size_t symbolSlotCount();
NodeRef symbolInSlot(std::size_t slot); // a record, or kNil for an empty slot

// 0 when equal; -9999 when either is not a word. Numbers compare numerically.
int compareWords(NodeRef a, NodeRef b, bool ignoreCase);
// compareWords(a, b, ignoreCase) == 0, with plain texts compared in place.
bool wordsEqual(NodeRef a, NodeRef b, bool ignoreCase);
int compareNumbers(NodeRef a, NodeRef b);

// A built-in word: its English form and, where the build's alias differs, the alias.
struct BuiltinWord {
    NodeRef english = kNil;
    NodeRef alias = kNil;
    NodeRef preferred() const { return alias ? alias : english; }
    bool matches(NodeRef word) const;
    NodeRef value() const;
};

struct BuiltinWords {
    BuiltinWord trueWord, falseWord, to, end, toplevel, system, error, redefp, caseignoredp, erract,
        printdepthlimit, printwidthlimit, startup;
    NodeRef openParen, closeParen, minus, unaryMinus, question, macro, ifWord, ifelse, pause,
        output, stop;
};
extern BuiltinWords gWords;

// Installs the 470 primitives under their English names and their localised aliases, then
// the built-in words.
void installBuiltins();

inline NodeRef truthWord(bool b) {
    return b ? gWords.trueWord.preferred() : gWords.falseWord.preferred();
}

template <typename F> void forEachSymbol(F&& visit) {
    for (std::size_t slot = 0, n = symbolSlotCount(); slot < n; ++slot)
        if (NodeRef record = symbolInSlot(slot)) visit(record);
}

// The CaseWord of a symbol record that was written first (oldest form).
NodeRef anyCaseWordOf(NodeRef symbol);

} // namespace kestrel
