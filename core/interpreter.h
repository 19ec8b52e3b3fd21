// Setting up the interpreter and running a line at top level.
//
// initInterpreter builds everything in order: the text table (which fixes the code
// page), node memory, the protected-character table, the symbol table and the memory
// reserve, then the primitives and built-in words. Each layer binds its primitive
// functions (bindPrimitive) before the first line runs.
#pragma once

#include "core/node.h"

#include <cstdint>
#include <string_view>

namespace kestrel {

struct InterpreterOptions {
    int releaseStackSize = 8192;    // the setting GCStackSize
    std::uint32_t segmentLimit = 0; // 0: node memory may grow without a cap
};

void initInterpreter(const InterpreterOptions& options);
void shutdownInterpreter();

// Runs one line of Logo text as if typed in the commander, and settles what reaches
// the top level (errors, throws, a stray stop or output).
void runTopLevelLine(std::string_view text);
// The same for a line already read as a word (by the line reader of a loaded file).
void runTopLevelWord(NodeRef word);
// As runTopLevelWord; failed tells whether the line ended in an error.
void runTopLevelWordReporting(NodeRef word, bool& failed);
// A line of a file that `load` runs: as at top level (outside any procedure), except that
// an error or other throw is not settled but goes on out to whoever called `load`. False
// when one does.
bool runLoadedLine(NodeRef word);

// The line being run at top level as typed, beside its parsed list, so that `to` can
// keep its title line exactly as written (blanks and comment included). Scopes nest:
// a loaded file's lines run inside the `load` line that read them.
class TypedLineScope {
  public:
    TypedLineScope(NodeRef typed, NodeRef parsed);
    ~TypedLineScope();
    TypedLineScope(const TypedLineScope&) = delete;
    TypedLineScope& operator=(const TypedLineScope&) = delete;

  private:
    NodeRef savedTyped_;
    NodeRef savedParsed_;
};
// The typed word of a parsed line that runs at top level; Unbound for any other list.
NodeRef typedTextOf(NodeRef parsedLine);

void registerCorePrimitives();

} // namespace kestrel
