// Network messages as a peer may send them: arbitrary bytes, cut into pieces at places
// the input chooses, split into messages and each parsed as the receiving side parses
// its last value. Checks that the unfinished message never holds more than the limit.
// Built by the fuzz preset only (KESTREL_FUZZ, clang with libFuzzer); run it with
// ASAN_OPTIONS=detect_leaks=0, as the other targets, since freed text blocks are kept in
// node memory, which the leak checker does not see.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "core/node.h"
#include "core/parser.h"
#include "core/run_state.h"
#include "devices/message_splitter.h"
#include "prims/primitives.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kLimit = 4096;

class QuietHost final : public kestrel::Host {
  public:
    void writeCommander(std::string_view) override {}
    bool readConsoleLine(kestrel::ConsoleMode, std::string_view, std::string&) override {
        return false;
    }
    void showMessageBox(std::string_view, std::string_view) override {}
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    [[noreturn]] void exitProgram(int status) override { std::_Exit(status); }
};

void parseMessage(std::string_view bytes) {
    const std::string text = kestrel::fromUtf8(bytes);
    kestrel::NodeRef list =
        kestrel::parseText(text.data(), text.size(), false, kestrel::PlainString);
    kestrel::freeIfUnreferenced(list);
    // A message that does not parse raises an error, as it would in the receiving
    // program; each message starts afresh.
    kestrel::clearError();
    kestrel::setStopState(kestrel::StopState::Running);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QuietHost host;
    kestrel::setHost(&host);
    kestrel::registerPrimitiveLibraries();
    kestrel::initInterpreter(kestrel::InterpreterOptions{});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the piece length; the rest is the stream.
    const std::size_t piece = 1 + data[0] % 64;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    kestrel::devices::MessageSplitter splitter(kLimit);
    while (!stream.empty()) {
        const std::string_view next = stream.substr(0, piece);
        splitter.feed(next, parseMessage);
        if (splitter.heldBytes() > kLimit) std::abort();
        stream.remove_prefix(next.size());
    }
    splitter.finish(parseMessage);
    return 0;
}
