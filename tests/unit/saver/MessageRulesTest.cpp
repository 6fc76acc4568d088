// Which window messages stop the saver in which mode.
#include <gtest/gtest.h>

#include "ShellProbe.h"

namespace {

// Packs a position as WM_MOUSEMOVE carries it, x in the low word and y in the high word. The cast
// to WORD comes first so that a negative x such as -3 becomes 0xFFFD and does not spill its sign
// bits into y.
LPARAM Position(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

// Gives a shell a password check to hold; it would accept if it were asked.
BOOL WINAPI AcceptAnyPassword(HWND) {
    return TRUE;
}

class MessageRules : public testing::Test {
protected:
    // Stopping the saver can leave a quit message in the thread's queue, which the next test must
    // not find.
    void TearDown() override { DrainThreadQueue(); }

    // Sends one message to a fresh shell in `mode` and says whether it stopped.
    bool Stops(int mode, UINT message, WPARAM wParam, LPARAM lParam) {
        // A new shell for each message keeps earlier mouse counts and quits from affecting the
        // answer.
        ShellProbe shell;
        shell.mode = mode;
        shell.HandleMessage(nullptr, message, wParam, lParam);
        return shell.quits > 0;
    }
};

// Only the full-screen result varies by case; the test window and the preview must ignore every
// row.
struct StopCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool stopsFullScreen;
};

TEST_F(MessageRules, InputStopsFullScreenButNeverTheTestWindowOrPreview) {
    const StopCase cases[] = {
        {"key", WM_KEYDOWN, 'A', true},
        {"left click", WM_LBUTTONDOWN, 0, true},
        {"right click", WM_RBUTTONDOWN, 0, true},
        {"middle click", WM_MBUTTONDOWN, 0, true},
        {"deactivation", WM_ACTIVATEAPP, 0, true},
        {"activation", WM_ACTIVATEAPP, 1, false},
        {"key up", WM_KEYUP, 'A', false},
    };
    for (const StopCase& c : cases) {
        EXPECT_EQ(Stops(ModeFullScreen, c.message, c.wParam, 0), c.stopsFullScreen) << c.name;
        EXPECT_FALSE(Stops(ModeTest, c.message, c.wParam, 0)) << c.name;
        EXPECT_FALSE(Stops(ModePreview, c.message, c.wParam, 0)) << c.name;
    }
}

// Five positions are sent twice each, so ten messages give a count of 5 and no stop. The next new
// position is the sixth and stops the saver.
TEST_F(MessageRules, SixthMoveToANewPositionStops) {
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    // The first move already counts, since no position was seen before; repeats do not count.
    for (int i = 0; i < 5; ++i) {
        shell.HandleMessage(nullptr, WM_MOUSEMOVE, 0, Position(10 + i, 20));
        shell.HandleMessage(nullptr, WM_MOUSEMOVE, 0, Position(10 + i, 20));
    }
    EXPECT_EQ(shell.mouseMoveCount, 5);
    EXPECT_EQ(shell.quits, 0);
    // Negative coordinates occur on monitors left of or above the primary one. Read as unsigned
    // words, -3 and -4 would come out as 65533 and 65532, which the checks below would catch.
    shell.HandleMessage(nullptr, WM_MOUSEMOVE, 0, Position(-3, -4));
    EXPECT_EQ(shell.quits, 1);
    EXPECT_EQ(shell.lastMousePosition.x, -3);
    EXPECT_EQ(shell.lastMousePosition.y, -4);
}

// Unlike the first move to (10, 20) in the test above, a first move to (-1, -1) leaves the count
// at 0.
TEST_F(MessageRules, MovesToThePositionMinusOneDoNotCount) {
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    shell.HandleMessage(nullptr, WM_MOUSEMOVE, 0, Position(-1, -1));
    EXPECT_EQ(shell.mouseMoveCount, 0);
}

TEST_F(MessageRules, MovesNeverCountInTheTestWindow) {
    ShellProbe shell;
    shell.mode = ModeTest;
    // Ten different positions are more than the six that stop the full-screen mode.
    for (int i = 0; i < 10; ++i) {
        shell.HandleMessage(nullptr, WM_MOUSEMOVE, 0, Position(i, i));
    }
    EXPECT_EQ(shell.mouseMoveCount, 0);
    EXPECT_EQ(shell.quits, 0);
}

TEST_F(MessageRules, SuspendStopsOnlyWithoutAPasswordCheck) {
    {
        ShellProbe shell;
        shell.mode = ModeFullScreen;
        shell.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        EXPECT_EQ(shell.quits, 1);
    }
    {
        ShellProbe shell;
        shell.mode = ModeFullScreen;
        // With a check in place the suspend is ignored altogether, even though this check would
        // accept.
        shell.verifyPassword = AcceptAnyPassword;
        shell.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        EXPECT_EQ(shell.quits, 0);
    }
    // Another power event must not stop the saver, even with no password check set.
    EXPECT_FALSE(Stops(ModeFullScreen, WM_POWERBROADCAST, 7 /* PBT_APMRESUMESUSPEND */, 0));
}

TEST_F(MessageRules, NoStopWhileAPasswordCheckRuns) {
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    // The key would normally stop the full-screen mode. While a check is running it must not start
    // a second stop.
    shell.checkingPassword = 1;
    shell.HandleMessage(nullptr, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(shell.quits, 0);
}

TEST_F(MessageRules, DestroyQuitsInEveryModeOnce) {
    for (int mode : {ModePreview, ModeFullScreen, ModeTest}) {
        ShellProbe shell;
        shell.mode = mode;
        shell.HandleMessage(nullptr, WM_DESTROY, 0, 0);
        // In full-screen mode this key would ask for another stop, so the count of 1 shows that a
        // saver already quitting does not quit again.
        shell.HandleMessage(nullptr, WM_KEYDOWN, 'A', 0);
        EXPECT_EQ(shell.quits, 1) << mode;
        // Drained inside the loop, so the quit of one mode is not still queued when the next one
        // is tried.
        DrainThreadQueue();
    }
}

TEST_F(MessageRules, FullScreenSwallowsTheSystemCommandsThatWouldLeaveIt) {
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    // Windows uses the low four bits of a system command internally. The last entry sets one of
    // them, so the handler has to mask them off before comparing.
    for (WPARAM command : {SC_CLOSE, SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE, SC_SCREENSAVE | 2}) {
        EXPECT_EQ(shell.HandleMessage(nullptr, WM_SYSCOMMAND, command, 0), 0) << command;
    }
    EXPECT_EQ(shell.quits, 0);
}

TEST_F(MessageRules, FullScreenHidesTheCursor) {
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    // Returning 1 ends the processing of WM_SETCURSOR, so the default handler does not put the
    // window's class cursor back.
    EXPECT_EQ(shell.HandleMessage(nullptr, WM_SETCURSOR, 0, 0), 1);
}

TEST_F(MessageRules, ScreenDeviceWindowsAreNotErasedOutsideAPasswordCheck) {
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    // The handles are made-up values that only need to differ; no window exists behind them.
    HWND deviceWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5151));
    HWND otherWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5252));
    shell.adapters[0] = new AdapterRecord();
    shell.adapters[0]->window = deviceWindow;
    shell.adapterCount = 1;
    // The shell finds a screen's window through its adapter record, so the index, the record and
    // both counts must be set before the message is sent.
    shell.screens[0].adapterIndex = 0;
    shell.screenCount = 1;
    // Returning 1 tells Windows that the background is already erased. During a password check the
    // answer changes, so the same window can be erased again.
    EXPECT_EQ(shell.HandleMessage(deviceWindow, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_NE(shell.HandleMessage(otherWindow, WM_ERASEBKGND, 0, 0), 1);
    shell.checkingPassword = 1;
    EXPECT_NE(shell.HandleMessage(deviceWindow, WM_ERASEBKGND, 0, 0), 1);
    shell.screenCount = 0;
}

}  // namespace
