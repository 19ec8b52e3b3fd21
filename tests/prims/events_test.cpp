// The callback queue and the mouse and keyboard hooks, driven through the entry points
// the screen window and the other event sources use.
#include "prims/events.h"

#include "core/errors.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "core/node.h"
#include "core/procedure_record.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/primitives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// Records what the interpreter writes and lets a test act when messages would run.
class RecordingHost final : public Host {
  public:
    std::string output;
    std::vector<bool> yieldAtPump;
    std::function<void()> onPump;

    void writeCommander(std::string_view text) override { output += text; }
    bool readConsoleLine(ConsoleMode, std::string_view, std::string&) override { return false; }
    // The flag is noted before the hook runs, so the hook cannot change what is recorded for this
    // call.
    void pumpMessages() override {
        yieldAtPump.push_back(gFlags.yieldEnabled);
        if (onPump) onPump();
    }
    void showMessageBox(std::string_view, std::string_view) override {}
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    // Ignored while nothing runs: a request left set would stop the next line that starts.
    void requestHalt() override {
        if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
    }
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    // The function must not return, so a test that gets here ends the whole test program.
    [[noreturn]] void exitProgram(int) override { std::abort(); }
};

// One instance, made on first use and kept until the program ends, so the pointer given to setHost
// stays valid in every test.
RecordingHost& testHost() {
    static RecordingHost recording;
    return recording;
}

// The interpreter is started once for all tests, with the host and the primitives in place before
// it. Variables, procedures and flags therefore outlive a single test, which is why the fixture
// below resets what the tests touch.
class InterpreterEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        setHost(&testHost());
        registerPrimitiveLibraries();
        initInterpreter(InterpreterOptions{});
    }
    void TearDown() override { shutdownInterpreter(); }
};
// Registered while statics are initialised, before the tests run. GoogleTest owns the object and
// deletes it; the variable exists only to make the call happen.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new InterpreterEnvironment);

class EventsTest : public ::testing::Test {
  protected:
    // Clears what an earlier test may have left in the shared interpreter and host, such as queued
    // entries, mouse and keyboard texts or a pending halt.
    void SetUp() override {
        clearCallQueue();
        freeEventHooks();
        setScreenViewSource(nullptr);
        gFlags.yieldEnabled = true;
        gFlags.haltRequested = 0;
        testHost().output.clear();
        testHost().yieldAtPump.clear();
        testHost().onPump = nullptr;
    }
    void TearDown() override {
        testHost().onPump = nullptr;
        // A bye leaves a close request behind that would otherwise be seen by the next test.
        cancelCloseRequest();
    }

    // Static so that hooks without a capture can call it.
    static void queue(CallKind kind, std::string_view text) { enqueueCallback(kind, text); }
    static std::string& output() { return testHost().output; }
};

// A connection that notes each value it takes in the commander output.
class NotingConnection final : public ReceivingConnection {
  public:
    // Writes to the same string as print, so that the order of data and callback can be read from
    // the output.
    void takeReceivedValue(std::string data) override { output_ += "received " + data + "\n"; }
    explicit NotingConnection(std::string& output) : output_(output) {}

  private:
    // Only a reference: the string must outlive the connection. The tests pass the host's output,
    // which lives until the program ends.
    std::string& output_;
};

// ---- the queue --------------------------------------------------------------------------

TEST_F(EventsTest, DrainRunsEveryEntryFirstInFirstOut) {
    queue(CallKind::Callback, "print 1");
    queue(CallKind::NoYieldCallback, "print 2");
    queue(CallKind::Callback, "print 3");
    EXPECT_EQ(pendingCallbackCount(), 3u);
    drainCallQueue();
    EXPECT_EQ(output(), "1\n2\n3\n");
    EXPECT_EQ(pendingCallbackCount(), 0u);
}

TEST_F(EventsTest, EntryLeavesTheQueueBeforeItRuns) {
    // eventcheck inside the first callback drains the queue again, nested: the second
    // entry runs there, the first is not run again, and the outer drain finds nothing.
    testHost().onPump = [] { drainCallQueue(); };
    queue(CallKind::Callback, "print \"a eventcheck print \"b");
    queue(CallKind::Callback, "print \"c");
    drainCallQueue();
    EXPECT_EQ(output(), "a\nc\nb\n");
}

TEST_F(EventsTest, CallbackQueuedDuringADrainRunsInTheSameDrain) {
    // The hook runs while eventcheck of the first entry pumps messages. It only queues, so "early"
    // is still printed first; the drain must go on until the queue is empty and not just for the
    // entries it found at the start.
    testHost().onPump = [] { queue(CallKind::Callback, "print \"late"); };
    queue(CallKind::Callback, "eventcheck print \"early");
    drainCallQueue();
    EXPECT_EQ(output(), "early\nlate\n");
}

TEST_F(EventsTest, EmptyCallbackDoesNothing) {
    queue(CallKind::Callback, "");
    queue(CallKind::Callback, "print \"next");
    drainCallQueue();
    EXPECT_EQ(output(), "next\n");
}

TEST_F(EventsTest, ErrorInACallbackIsReportedAndTheNextStillRuns) {
    // The error ends its own entry, so "unreached" is not printed, but it does not leave the
    // drain.
    queue(CallKind::Callback, "print :nosuch print \"unreached");
    queue(CallKind::Callback, "print \"next");
    drainCallQueue();
    EXPECT_EQ(output(), "pseudo.nosuch has no value\nnext\n");
}

TEST_F(EventsTest, YieldingIsOffExceptForPlainCallbacksAndRestoredAfter) {
    struct Case {
        CallKind kind;
        bool startYield;
        bool yieldInside;
    };
    // A plain callback keeps the yield setting it was started with, on or off. The other kinds run
    // with yielding off even if it was on.
    const Case cases[] = {
        {CallKind::Mouse, true, false},           {CallKind::Keyboard, true, false},
        {CallKind::Callback, true, true},         {CallKind::Callback, false, false},
        {CallKind::NoYieldCallback, true, false}, {CallKind::NetworkData, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        testHost().yieldAtPump.clear();
        gFlags.yieldEnabled = c.startYield;
        queue(c.kind, "eventcheck");
        drainCallQueue();
        // Asserted because the next line reads the first element; one eventcheck pumps exactly
        // once.
        ASSERT_EQ(testHost().yieldAtPump.size(), 1u);
        EXPECT_EQ(testHost().yieldAtPump[0], c.yieldInside);
        EXPECT_EQ(gFlags.yieldEnabled, c.startYield);
    }
}

TEST_F(EventsTest, YieldSwitchedOnInsideACallbackIsUndoneAfterIt) {
    queue(CallKind::NoYieldCallback, "yield");
    drainCallQueue();
    EXPECT_TRUE(gFlags.yieldEnabled);
    gFlags.yieldEnabled = false;
    // This half is the decisive one: yielding starts off, the text switches it on, and off must
    // come back. In the first half the restored value and the one set by the text are the same.
    queue(CallKind::Callback, "yield");
    drainCallQueue();
    EXPECT_FALSE(gFlags.yieldEnabled);
}

TEST_F(EventsTest, InterruptedProgramKeepsItsStoppingStateAndLine) {
    NodeRef pending = makeInteger(7);
    // The test holds its own references, so both nodes stay alive through the drain and the
    // pointers compared afterwards are still valid.
    addRef(pending);
    NodeRef line = makeList(makeInteger(1));
    addRef(line);
    setEvaluatorCurrentLine(line);
    setStopState(StopState::Outputting);
    setOutputValue(pending);
    // Both entries leave their text in an unusual way, one by a throw and one by an error, and
    // each would overwrite the state of the interrupted program if the drain did not put it back.
    queue(CallKind::Callback, "print 1 throw \"toplevel");
    queue(CallKind::Mouse, "stop");
    drainCallQueue();
    EXPECT_EQ(output(), "1\npseudo.Can only use stop inside a procedure\n");
    EXPECT_EQ(stopState(), StopState::Outputting);
    EXPECT_EQ(outputValue(), pending);
    EXPECT_EQ(evaluatorCurrentLine(), line);
    // The interpreter is shared, so the made-up state is undone before the references are dropped;
    // the next test would otherwise start in the Outputting state.
    setStopState(StopState::Running);
    setOutputValue(gUnbound);
    setEvaluatorCurrentLine(gUnbound);
    dropRef(pending);
    dropRef(line);
}

TEST_F(EventsTest, HaltThrowsAwayWhatIsQueued) {
    queue(CallKind::Callback, "print 1 halt repeat 2 [print 2]");
    queue(CallKind::Callback, "print 3");
    drainCallQueue();
    const std::string stopping = "pseudo.Stopping...\n";
    // Only the start and the end of the output are fixed. How much of the repeat runs before the
    // halt is noticed is left open.
    EXPECT_EQ(output().substr(0, 2), "1\n");
    // Without this the unsigned subtraction below could wrap round, and substr would throw.
    ASSERT_GE(output().size(), stopping.size());
    EXPECT_EQ(output().substr(output().size() - stopping.size()), stopping);
    EXPECT_EQ(output().find('3'), std::string::npos);
    EXPECT_EQ(pendingCallbackCount(), 0u);
}

TEST_F(EventsTest, HaltFoundByTheCheckClearsTheQueue) {
    queue(CallKind::Callback, "print 1");
    queue(CallKind::NoYieldCallback, "print 2");
    gFlags.haltRequested = 1;
    // No drain is involved: the check itself finds the request and empties the queue.
    EXPECT_TRUE(checkStop(false));
    EXPECT_EQ(pendingCallbackCount(), 0u);
    // Undoes the stop that the check left behind, so that the drain below could print if an entry
    // were still queued.
    setStopState(StopState::Running);
    clearError();
    drainCallQueue();
    EXPECT_EQ(output(), "");
}

TEST_F(EventsTest, NetworkDataGoesToItsConnectionBeforeTheCallback) {
    NotingConnection connection(output());
    // Filled in by hand because the short form of enqueueCallback has no place for a connection
    // and its data.
    CallThing entry;
    entry.kind = CallKind::NetworkData;
    entry.connection = &connection;
    entry.callback = "print \"callback";
    entry.data = "hello";
    enqueueCallback(entry);
    drainCallQueue();
    EXPECT_EQ(output(), "received hello\ncallback\n");
}

TEST_F(EventsTest, ForgottenConnectionLosesOnlyItsEntries) {
    NotingConnection going(output()), staying(output());
    for (NotingConnection* c : {&going, &staying}) {
        CallThing entry;
        entry.kind = CallKind::NetworkData;
        entry.connection = c;
        entry.callback = c == &going ? "print \"going" : "print \"staying";
        entry.data.assign(1, 'x'); // a one-character literal trips a false restrict warning
        enqueueCallback(entry);
    }
    queue(CallKind::Callback, "print \"other");
    // Entries hold a plain pointer to their connection, so they must go before the connection
    // does. Its data and its callback are both dropped, while the other connection's entry and the
    // plain callback keep their order.
    forgetConnection(&going);
    drainCallQueue();
    EXPECT_EQ(output(), "received x\nstaying\nother\n");
}

// ---- the mouse --------------------------------------------------------------------------

TEST_F(EventsTest, MouseEventsRunTheirOwnTextsOnlyWhileTheMouseIsOn) {
    onMouseEvent(MouseEvent::LeftDown, 1, 1);
    EXPECT_EQ(output(), "");
    // The texts belong, in order, to left down, left up, right down, right up and move. No drain
    // follows the events, so each text has run by the time onMouseEvent returns.
    runTopLevelLine("mouseon [print 1] [print 2] [print 3] [print 4] [print 5]");
    onMouseEvent(MouseEvent::LeftDown, 1, 1);
    onMouseEvent(MouseEvent::LeftUp, 1, 1);
    onMouseEvent(MouseEvent::RightDown, 1, 1);
    onMouseEvent(MouseEvent::RightUp, 1, 1);
    onMouseEvent(MouseEvent::Move, 1, 1);
    EXPECT_EQ(output(), "1\n2\n3\n4\n5\n");
    runTopLevelLine("mouseoff");
    onMouseEvent(MouseEvent::LeftDown, 1, 1);
    // With the mouse off an event is not even queued, so it cannot turn up in a later drain.
    EXPECT_EQ(pendingCallbackCount(), 0u);
    EXPECT_EQ(output(), "1\n2\n3\n4\n5\n");
}

TEST_F(EventsTest, MouseonKeepsTheTextsAcrossMouseoff) {
    runTopLevelLine("mouseon [print \"down] [] [] [] []");
    runTopLevelLine("mouseoff");
    // The second mouseon replaces the first set of texts: the press prints "again" and not "down",
    // and the move has an empty text and prints nothing.
    runTopLevelLine("mouseon [print \"again] [] [] [] []");
    onMouseEvent(MouseEvent::LeftDown, 0, 0);
    onMouseEvent(MouseEvent::Move, 0, 0);
    EXPECT_EQ(output(), "again\n");
}

// Stands outside the test because the source lambda captures nothing; it is read anew when the
// view is asked for.
ScreenView testView;

TEST_F(EventsTest, MouseposMapsClientPixelsToTurtleCoordinates) {
    struct Case {
        ScreenView view;
        int x, y;
        const char* shown;
    };
    // The first two view values are added to the client pixel, the third divides the sum, and the
    // last two are the origin's pixel. In the third case x is (100 + 300) / 2 - 500 = -300 and y
    // is 500 - (50 + 250) / 2 = 350. The cut comes last: 1 / 2 - 500 = -499.5 gives -499, while
    // cutting 0.5 first would give -500.
    const Case cases[] = {
        {ScreenView{}, 500, 500, "[0 0]\n"},
        {ScreenView{}, 0, 0, "[-500 500]\n"},
        {ScreenView{100, 50, 2, 500, 500}, 300, 250, "[-300 350]\n"},
        // halves are cut toward zero on both sides of the origin
        {ScreenView{0, 0, 2, 500, 500}, 1, 3, "[-499 498]\n"},
        {ScreenView{0, 0, 2, 0, 0}, 3, 3, "[1 -1]\n"},
        {ScreenView{0, 0, 0.5, 320, 240}, 200, 100, "[80 40]\n"},
    };
    runTopLevelLine("mouseon [show mousepos] [] [] [] []");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        output().clear();
        testView = c.view;
        setScreenViewSource([] { return testView; });
        onMouseEvent(MouseEvent::LeftDown, c.x, c.y);
        EXPECT_EQ(output(), c.shown);
    }
}

TEST_F(EventsTest, MouseposKeepsTheLastEventPosition) {
    runTopLevelLine("mouseon [] [] [] [] []");
    // The fixture has removed the view source, so the default view applies: 510 - 500 and 500 -
    // 490 both give 10. The position is noted although the move text is empty.
    onMouseEvent(MouseEvent::Move, 510, 490);
    runTopLevelLine("show mousepos");
    EXPECT_EQ(output(), "[10 10]\n");
}

// ---- the keyboard -----------------------------------------------------------------------

TEST_F(EventsTest, KeyboardonWithOneTextTakesCharactersOnly) {
    runTopLevelLine("keyboardon [print keyboardvalue]");
    // The result tells the window whether the key was taken; false leaves it to the window's own
    // handling.
    EXPECT_TRUE(onKeyEvent(KeyEvent::Character, 97));
    EXPECT_FALSE(onKeyEvent(KeyEvent::Down, 65));
    EXPECT_FALSE(onKeyEvent(KeyEvent::Up, 65));
    EXPECT_EQ(output(), "97\n");
}

TEST_F(EventsTest, KeyboardonWithTwoTextsTakesKeysDownAndUp) {
    // The parentheses let keyboardon take a second input. With two texts it is the characters that
    // are refused.
    runTopLevelLine(
        "(keyboardon [type \"down print keyboardvalue] [type \"up print keyboardvalue])");
    EXPECT_TRUE(onKeyEvent(KeyEvent::Down, 65));
    EXPECT_TRUE(onKeyEvent(KeyEvent::Up, 65));
    EXPECT_FALSE(onKeyEvent(KeyEvent::Character, 97));
    EXPECT_EQ(output(), "down65\nup65\n");
}

TEST_F(EventsTest, KeyboardoffHandsKeysBackToTheWindow) {
    runTopLevelLine("keyboardon [print 1]");
    runTopLevelLine("keyboardoff");
    EXPECT_FALSE(onKeyEvent(KeyEvent::Character, 97));
    EXPECT_EQ(output(), "");
    runTopLevelLine("print keyboardvalue");
    // The refused character left no trace: the value is 0 and not 97.
    EXPECT_EQ(output(), "0\n");
}

TEST_F(EventsTest, ButtonpIsAlwaysFalse) {
    // Asked while the left button is going down and again outside any callback; both answer false.
    runTopLevelLine("mouseon [print button?] [] [] [] []");
    onMouseEvent(MouseEvent::LeftDown, 0, 0);
    runTopLevelLine("print buttonp");
    EXPECT_EQ(output(), "pseudo.false\npseudo.false\n");
}

// ---- waiting ----------------------------------------------------------------------------

TEST_F(EventsTest, WaitLetsMessagesRunOnlyWhileYielding) {
    runTopLevelLine("wait 1");
    EXPECT_FALSE(testHost().yieldAtPump.empty());
    testHost().yieldAtPump.clear();
    // The closing yield switches yielding back on, as the line leaves the flag set in the shared
    // interpreter.
    runTopLevelLine("noyield wait 1 yield");
    EXPECT_TRUE(testHost().yieldAtPump.empty());
}

TEST_F(EventsTest, WaitEndsAtAHaltRequestAndTheHaltLandsThere) {
    testHost().onPump = [] { gFlags.haltRequested = 1; };
    runTopLevelLine("wait 600 print \"after");
    // One pump shows that the wait ended at the first request and did not run its full time.
    EXPECT_EQ(testHost().yieldAtPump.size(), 1u);
    EXPECT_EQ(output(), "pseudo.Stopping...\n");
}

TEST_F(EventsTest, ShellWaitsForTheProcessLettingMessagesRun) {
    runTopLevelLine("print (shell [sleep 0.05] \"true)");
    EXPECT_FALSE(testHost().yieldAtPump.empty());
    EXPECT_EQ(output(), "pseudo.true\n");
}

TEST_F(EventsTest, ShellStopsWaitingAtAHaltRequest) {
    testHost().onPump = [] { gFlags.haltRequested = 1; };
    runTopLevelLine("print (shell [sleep 0.5] \"true)");
    EXPECT_EQ(testHost().yieldAtPump.size(), 1u);
    // The halt ends only the waiting: shell still gives its result and print shows it, without the
    // stopping message. The request left in the flags is cleared by the next SetUp.
    EXPECT_EQ(output(), "pseudo.true\n");
}

// ---- ending the program -----------------------------------------------------------------

TEST_F(EventsTest, ByeRequestsTheCloseOnceAndStopsFurtherPrimitives) {
    EXPECT_FALSE(takeCloseRequest());
    runTopLevelLine("print 1 bye print 2");
    EXPECT_EQ(output(), "1\n");
    EXPECT_TRUE(takeCloseRequest());
    // Taking the request also clears it, so a window that asks twice closes once.
    EXPECT_FALSE(takeCloseRequest());
    // Cancelling also withdraws the halt that bye raised, so the interpreter can run lines again.
    cancelCloseRequest();
    EXPECT_FALSE(gFlags.haltRequested);
    runTopLevelLine("print 3");
    EXPECT_EQ(output(), "1\n3\n");
}

TEST_F(EventsTest, ByeInsideAProcedureStopsIt) {
    runTopLevelLine("repeat 3 [print repcount bye]");
    // Within repeat the stop is reported; in the test above, at top level, bye ends the line
    // without a message.
    EXPECT_EQ(output(), "1\npseudo.Stopping...\n");
    EXPECT_TRUE(takeCloseRequest());
}

TEST_F(EventsTest, ByeInACallbackAlsoStopsTheProgramItInterrupted) {
    testHost().onPump = [] { drainCallQueue(); };
    // The callback's own check (entering a procedure) uses up the halt request.
    NodeRef name = internText("nothing");
    // Gives the name a procedure without instructions; calling it does nothing but enter a
    // procedure.
    setProcedure(name, procedureFromText(makeList(kNil), kNil));
    queue(CallKind::Callback, "bye nothing");
    runTopLevelLine("repeat 3 [print repcount eventcheck]");
    // One message comes from the callback and one from the repeat it interrupted, which ends in
    // its first round.
    EXPECT_EQ(output(), "1\npseudo.Stopping...\npseudo.Stopping...\n");
    EXPECT_TRUE(takeCloseRequest());
}

} // namespace
} // namespace kestrel
