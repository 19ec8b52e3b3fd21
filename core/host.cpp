#include "core/host.h"

#include <cstdio>
#include <cstdlib>

namespace kestrel {

namespace {

// Used until a front end installs its own host (unit tests of the core): plain stdio.
class StdioHost final : public Host {
  public:
    void writeCommander(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    bool readConsoleLine(ConsoleMode, std::string_view, std::string&) override { return false; }
    bool consoleAtEnd() override { return true; }
    void showMessageBox(std::string_view caption, std::string_view text) override {
        std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                     text.data());
    }
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return clipboard_; }
    void setClipboardText(std::string_view text) override { clipboard_ = text; }
    [[noreturn]] void exitProgram(int status) override {
        std::fflush(stdout);
        std::exit(status);
    }

  private:
    std::string clipboard_;
};

StdioHost stdioHost;
Host* current = &stdioHost;

} // namespace

Host& host() {
    return *current;
}
void setHost(Host* h) {
    current = h ? h : &stdioHost;
}

} // namespace kestrel
