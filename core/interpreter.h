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

void registerCorePrimitives();

} // namespace kestrel
