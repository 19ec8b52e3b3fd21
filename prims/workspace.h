// The workspace: defining procedures and loading Logo source files.
//
// `to` takes the lines of a definition from the current definition source: the file
// being loaded, or else the console (the commander's small editor, or standard input in
// console mode).
#pragma once

#include "core/node.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class DefinitionSource {
  public:
    virtual ~DefinitionSource() = default;
    // The next line of a definition as typed, or nothing at the end of the source.
    virtual std::optional<NodeRef> nextLine(NodeRef procedureName) = 0;
};

// Makes the source `to` reads from while it lives (sources nest).
class ScopedDefinitionSource {
  public:
    explicit ScopedDefinitionSource(DefinitionSource* source);
    ~ScopedDefinitionSource();

  private:
    DefinitionSource* previous_;
};

// Defines a procedure from its text ([formals] line ...) and, for `to`, the lines as typed.
bool defineProcedure(NodeRef name, NodeRef text, NodeRef sourceLines, bool macro);

// Runs a Logo source file line by line; false (with the error raised) when it cannot be
// read. The path is UTF-8 as the system names it.
bool loadFileByPath(const std::string& path);
// The text of a file in the build's code page, or nothing when it cannot be read.
std::optional<std::string> readSourceFile(const std::string& path);

void registerWorkspacePrimitives();

} // namespace kestrel
