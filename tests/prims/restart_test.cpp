// The interpreter started again in the same process (as the fuzz harness does for each
// input): nothing of the first start may be used by the second, whose node memory is new.
// Its own program, since the other tests keep one interpreter for their whole run.
#include "core/errors.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "prims/primitives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestrel {
namespace {

class CapturingHost final : public Host {
  public:
    std::string output;
    void writeCommander(std::string_view text) override { output += text; }
    bool readConsoleLine(ConsoleMode, std::string_view, std::string&) override { return false; }
    void showMessageBox(std::string_view, std::string_view) override {}
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    [[noreturn]] void exitProgram(int) override { std::abort(); }
};

TEST(Restart, AStartAfterAnotherSharesNothingWithIt) {
    CapturingHost capturing;
    setHost(&capturing);
    registerPrimitiveLibraries();
    // The first start ends with a caught error still pending (for `error` to output),
    // and with the empty word made.
    initInterpreter({});
    runTopLevelLine("catch \"error [print item 5 [a b]] make \"e \"|| print count :e");
    shutdownInterpreter();
    initInterpreter({});
    runTopLevelLine("catch \"error [print item 9 [a]] show error print count \"");
    runTopLevelLine("print sentence \" [restarted]");
    shutdownInterpreter();
    setHost(nullptr);
    EXPECT_EQ(capturing.output, "0\n"
                                "[7 pseudo.item doesn't like 9 as input [] []]\n"
                                "0\n"
                                " restarted\n");
}

} // namespace
} // namespace kestrel
