// The printer: values back into Logo text.
//
// Show form writes lists with their brackets; print form (the "%p" directive, `print`)
// leaves off the outer brackets of a list. The user's limits `printdepthlimit` and
// `printwidthlimit` apply. In readable mode (error messages, procedure listings, saved
// workspaces) words are written so that the reader reads them back unchanged: protected
// characters go between bars, real delimiters get a backslash.
#pragma once

#include "core/node.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrel {

// Where printed text goes: the commander, a file stream, a text buffer.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view text) = 0;
};

// A bounded text buffer: keeps at most limit - 1 characters.
class TextBufferSink final : public OutputSink {
  public:
    explicit TextBufferSink(std::size_t limit) : limit_(limit) {}
    void write(std::string_view text) override;
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    std::size_t limit_;
};

OutputSink& commanderSink();
// The stream `print`, `type`, `show` and trace output go to (the commander by default).
OutputSink& currentWriter();
void setCurrentWriter(OutputSink* sink);
// Also receives everything written to the commander while dribbling (null: none).
void setDribbleSink(OutputSink* sink);
OutputSink* dribbleSink();

extern bool gReadableMode;

void printValue(OutputSink& out, NodeRef value);
void printContents(OutputSink& out, NodeRef list);
void printForm(OutputSink& out, NodeRef value);
void appendShowForm(std::string& out, NodeRef value);
void appendPrintForm(std::string& out, NodeRef value);

// Copies the format, replacing "%s" by the next value in show form, "%p" by the next in
// print form and "%t" by the next text.
void writeFormatted(OutputSink& out, std::string_view format, std::initializer_list<NodeRef> values,
                    std::initializer_list<std::string_view> texts = {});
std::string formatText(std::string_view format, std::initializer_list<NodeRef> values,
                       std::initializer_list<std::string_view> texts = {});
// The print form of a value, at most 255 characters: the text of a name, title, file
// name or command.
std::string formatToText(NodeRef value);

} // namespace kestrel
