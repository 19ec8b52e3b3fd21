// The serial port primitives against a pseudo-terminal this test holds: the line
// settings that `portopen` keeps and `portmode` changes are read back from the terminal.
#include "core/host.h"
#include "core/interpreter.h"
#include "core/run_state.h"
#include "devices/device_primitives.h"
#include "graphics/graphics_primitives.h"
#include "prims/primitives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/io.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kestrel {
namespace {

// Stands in for the desktop: printed text and message boxes are gathered in two strings for the
// tests to compare, and the other calls give a fixed answer so that nothing waits for a user.
class RecordingHost final : public Host {
  public:
    std::string output;
    std::string boxes;
    void writeCommander(std::string_view text) override { output += text; }
    bool readConsoleLine(ConsoleMode, std::string_view, std::string&) override { return false; }
    // Each box becomes one line, caption and text joined by a colon, so a test can check both the
    // wording and the number of boxes with a single comparison.
    void showMessageBox(std::string_view caption, std::string_view text) override {
        boxes += std::string(caption) + ": " + std::string(text) + "\n";
    }
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    // The function may not return, so an unexpected exit ends the test program at once.
    [[noreturn]] void exitProgram(int) override { std::abort(); }
};

// One host for the whole program: the interpreter is given its address once, and the tests read
// the same object. It keeps its strings from test to test, so they are cleared before use.
RecordingHost& testHost() {
    static RecordingHost recording;
    return recording;
}

// Starts the interpreter once, before the first test, and stops it after the last. The host is set
// first, so it is in place for whatever the later steps report.
class InterpreterEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        setHost(&testHost());
        registerPrimitiveLibraries();
        registerDevicePrimitives();
        initInterpreter(InterpreterOptions{});
    }
    void TearDown() override {
        finishDevices();
        shutdownInterpreter();
    }
};
// The variable exists so that the call runs during static initialisation, before the tests start.
// GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new InterpreterEnvironment);

// Holds both ends of a pseudo-terminal. The program opens the terminal end by its path, while the
// test plays the device at the master end and reads the line settings through its own descriptor
// of the terminal end.
class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[128];
        ASSERT_EQ(openpty(&master_, &terminal_, name, nullptr, nullptr), 0);
        path_ = name;
        testHost().output.clear();
        testHost().boxes.clear();
    }
    void TearDown() override {
        // The interpreter outlives the test, so the port is closed here; otherwise the next test
        // would start with a port still open on a terminal that is gone.
        runTopLevelLine("portclose");
        ::close(terminal_);
        ::close(master_);
    }
    termios settings() const {
        termios t{};
        tcgetattr(terminal_, &t);
        return t;
    }
    speed_t speed() const {
        const termios t = settings();
        return cfgetospeed(&t);
    }
    // Changes the speeds in a copy of the present settings, so the other flags stay as they were.
    // TCSANOW makes the change take effect at once.
    void setSpeed(speed_t speed) {
        termios t = settings();
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(terminal_, TCSANOW, &t);
    }
    void run(const std::string& line) { runTopLevelLine(line); }
    // Reads what the program wrote, as it arrives, until `wanted` bytes or a second.
    int readFromOtherEnd(unsigned char* bytes, int wanted) {
        int got = 0;
        // A hundred tries of at most 10 ms each make up the second. Fewer bytes than wanted may
        // come back, so the caller checks the count.
        for (int tries = 0; got < wanted && tries < 100; ++tries) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) continue;
            const ssize_t n = ::read(master_, bytes + got, std::size_t(wanted - got));
            if (n > 0) got += int(n);
        }
        return got;
    }

    int master_ = -1;
    int terminal_ = -1;
    std::string path_;
};

TEST_F(SerialPortTest, OpeningKeepsTheDevicesLineSettings) {
    setSpeed(B4800);
    run("portopen \"" + path_);
    EXPECT_EQ(testHost().boxes, "");
    EXPECT_EQ(speed(), speed_t(B4800));
}

// A pseudo-terminal holds its speed and stop bits but keeps eight data bits and no
// parity whatever it is asked; asking for others is the device refusing the mode.
TEST_F(SerialPortTest, ModeChangesSpeedAndStopBits) {
    run("portopen \"" + path_);
    run("portmode \"2400,n,8,2");
    EXPECT_EQ(testHost().boxes, "");
    termios t = settings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);

    run("portmode [baud=19200 parity=n data=8 stop=1]");
    t = settings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    // A mode text that names only the speed leaves the rest as it is.
    run("portmode \"9600,n,8,2");
    // The two stop bits set just before must survive this: CSTOPB is still expected below.
    run("portmode \"1200");
    t = settings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B1200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(testHost().boxes, "");

    run("portmode \"1200,o,7,1");
    EXPECT_EQ(testHost().boxes, "pseudo.Error: pseudo.Could not set port\n");
}

TEST_F(SerialPortTest, BadModeTextLeavesTheSettings) {
    run("portopen \"" + path_);
    run("portmode \"9600,n,8,1");
    run("portmode \"9600,x,8,1");
    EXPECT_EQ(testHost().boxes, "pseudo.Error: pseudo.Could not build dcb on port\n");
    EXPECT_EQ(speed(), speed_t(B9600));
}

TEST_F(SerialPortTest, BytesGoBothWays) {
    run("portopen \"" + path_);
    run("print portwritechar 200");
    run("make \"a {1 2 255 -3}");
    // The byte 200 and the four elements of the array make the five bytes awaited below. The
    // element -3 goes out as 256 - 3 = 253.
    run("print portwritearray 10 :a");
    unsigned char got[8] = {};
    ASSERT_EQ(readFromOtherEnd(got, 5), 5);
    EXPECT_EQ(got[0], 200);
    EXPECT_EQ(got[3], 255);
    EXPECT_EQ(got[4], 253);
    const unsigned char reply[] = {7, 130, 65};
    ASSERT_EQ(::write(master_, reply, sizeof reply), 3);
    // Gives the three bytes time to reach the terminal end before the program reads them.
    usleep(20000);
    run("print portreadchar");
    run("make \"b {0 0 0 0}");
    run("print portreadarray 4 :b");
    run("show :b");
    run("print portreadchar");
    // In order: the two writes answer 1, the first read gives 7, and the array read gets the 2
    // bytes left. There 130 shows as 130 - 256 = -126, the unfilled elements stay 0, and a read
    // with nothing waiting gives -1.
    EXPECT_EQ(testHost().output, "1\n1\n7\n2\n{-126 65 0 0}\n-1\n");
}

} // namespace
} // namespace kestrel

namespace kestrel {
namespace {

// Without access to the processor's ports (an ordinary process) and without a joystick,
// the port primitives answer as the substitutes do.
TEST(IoPorts, AnswerWithoutThePortsOrAJoystick) {
    // Port 0x201 is the 513 used below. The call succeeds only for a privileged process, where the
    // reads would reach real hardware and the answers could not be foretold.
    if (ioperm(0x201, 1, 1) == 0) GTEST_SKIP() << "this process may reach the I/O ports";
    if (::access("/dev/input/js0", F_OK) == 0) GTEST_SKIP() << "a joystick is attached";
    // This test has no fixture to clear the shared host for it.
    testHost().output.clear();
    runTopLevelLine("print inportb 513");
    runTopLevelLine("print inport 888");
    runTopLevelLine("outportb 888 1");
    runTopLevelLine("outport 888 65535");
    runTopLevelLine("print ingameport 1");
    runTopLevelLine("print (ingameport 2 513)");
    runTopLevelLine("print ingameport 3");
    runTopLevelLine("print inportb 70000");
    // The two reads give 0 and the three joystick calls -1, while the two writes print nothing.
    // 70000 is above 65535, the highest port number, and is refused with an error.
    EXPECT_EQ(testHost().output, "0\n0\n-1\n-1\n-1\npseudo.inportb doesn't like 70000 as input\n");
}

} // namespace
} // namespace kestrel
