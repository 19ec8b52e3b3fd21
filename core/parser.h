// From text to runnable Logo: parsing, runparsing and tree building.
//
// 1. parseText splits a line's text into words, sublists and arrays ([...] and {...}).
// 2. runparse splits words holding operators, parentheses, quotes and colons into
//    separate tokens and turns number-like words into numbers; the result is cached on
//    the line (a ParsedList).
// 3. buildTree resolves, for every call, how many inputs it takes and the precedence of
//    infix operators. A tree (ProcTree) records the generation it was built under;
//    redefining any procedure makes a new generation, so every older tree is rebuilt on
//    its next run.
//
// Tree shapes: an expression is a number, a QuotedWord, a ColonWord, or a call: a list
// whose first element is the procedure's CaseWord and whose others are the input
// expressions (or one list holding the missing-inputs marker, reported when run).
#pragma once

#include "core/node.h"

#include <string_view>

namespace kestrel {

// The generation every tree records, and the marker of a call that lacks inputs.
extern NodeRef gTreeGeneration;
extern NodeRef gMissingInputs;
void initParser();
void newTreeGeneration();

// The commander's rule: backslashes protect the next character ("\n" is a newline).
NodeRef commanderText(std::string_view text);
NodeRef parseText(const char* text, std::size_t length, bool comments, std::uint16_t lineType);
NodeRef parseWord(NodeRef word, bool comments);

NodeRef runparseList(NodeRef list);
NodeRef runparseWord(NodeRef word);

NodeRef buildTreeAgain(NodeRef line);
void treeifyBodyAgain(NodeRef record);
// A list's tree, built when it has none of the current generation; a list that holds
// nothing to run is returned as it is.
inline NodeRef buildTree(NodeRef line) {
    if (line && node(line).type == ProcTree && first(third(line)) == gTreeGeneration) return line;
    return buildTreeAgain(line);
}
// Builds the trees of a user procedure's body, unless it has those of the current
// generation.
inline void treeifyBody(NodeRef procedureName, NodeRef record) {
    (void)procedureName;
    NodeRef body = rest(first(record));
    if (body && node(body).type == ProcTree && first(third(body)) == gTreeGeneration) return;
    treeifyBodyAgain(record);
}
void untreeify(NodeRef list);

// Called when tree building meets a word without a procedure, so that the workspace can
// load it from the library; may be null.
using AutoloadHook = void (*)(NodeRef caseWord);

// A call of an ordinary primitive whose inputs are all simple: tree building leaves the
// primitive in the call's third slot, so that the evaluator need not look the word up.
inline bool isSimpleCall(NodeRef e) {
    if (!isPairList(e)) return false;
    const std::uint16_t t = nodeType(third(e));
    return t == PrimPrefix || t == PrimInfix;
}

// A constant, a variable, an array literal, or a simple call: what the evaluator may
// compute without its control stack.
inline bool isSimpleExpression(NodeRef e) {
    std::uint16_t t = nodeType(e);
    if ((t & FlagWord) || t == Array) return true;
    return isSimpleCall(e);
}
extern AutoloadHook gAutoloadHook;

// User procedure records: (text sourceLines min default max); the body tree lives on the
// text's rest.
inline bool isUserProcedure(NodeRef p) {
    return isPairList(p);
}
inline NodeRef procedureText(NodeRef record) {
    return first(record);
}
inline std::int32_t procedureMin(NodeRef r) {
    return integerValue(first(rest(rest(r))));
}
inline std::int32_t procedureDefault(NodeRef r) {
    return integerValue(first(rest(rest(rest(r)))));
}
inline std::int32_t procedureMax(NodeRef r) {
    return integerValue(first(rest(rest(rest(rest(r))))));
}

} // namespace kestrel
