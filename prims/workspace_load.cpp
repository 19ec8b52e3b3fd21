// Loading Logo source files: each logical line runs at top level, and `to` lines take
// their bodies from the same file.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/line_reader.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/texts.h"
#include "prims/readers.h"
#include "prims/workspace.h"

#include <fstream>
#include <sstream>

namespace kestrel {

void registerWorkspaceDefinition();

namespace {

class FileDefinitionSource final : public DefinitionSource {
  public:
    explicit FileDefinitionSource(TextSource& source) : source_(source) {}
    std::optional<NodeRef> nextLine(NodeRef) override {
        LogicalLine line = readLogicalLine(source_);
        if (line.atEnd) return std::nullopt;
        return makeString(line.text.data(), line.text.size(), line.type);
    }

  private:
    TextSource& source_;
};

bool runSourceText(std::string text) {
    TextSource source(std::move(text));
    FileDefinitionSource definitions(source);
    ScopedDefinitionSource scope(&definitions);
    while (!source.atEnd()) {
        LogicalLine line = readLogicalLine(source);
        if (line.atEnd) break;
        NodeRef word = makeString(line.text.data(), line.text.size(), line.type);
        addRef(word);
        bool failed = false;
        runTopLevelWordReporting(word, failed);
        dropRef(word);
        if (failed) return false;
    }
    return true;
}

NodeRef primLoad(NodeRef inputs) {
    NodeRef name = readWord(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    std::string path = toUtf8(formatToText(name));
    std::optional<std::string> text = readSourceFile(path);
    if (!text)
        return raiseError(ErrorKind::FileSystemError, makeString(localise("Could not open file")));
    bool modified = gFlags.workspaceModified;
    runSourceText(std::move(*text));
    gFlags.workspaceModified = modified;
    return gUnbound;
}

} // namespace

std::optional<std::string> readSourceFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return fromUtf8(contents.str());
}

bool loadFileByPath(const std::string& path) {
    std::optional<std::string> text = readSourceFile(path);
    if (!text) {
        writeFormatted(commanderSink(), localise("Unable to open file: %t"), {}, {fromUtf8(path)});
        commanderSink().write("\n");
        return false;
    }
    return runSourceText(std::move(*text));
}

void registerWorkspacePrimitives() {
    registerWorkspaceDefinition();
    bindPrimitive("load", primLoad);
}

} // namespace kestrel
