// Messages: real X input becomes WM_* messages for the right window, posted messages keep their order,
// the quit message ends GetMessageA, foreground changes, timers, painting, and the exclusive-input capture.
#include "UserTestSupport.h"

#include <cstdio>
#include <fstream>
#include "internal/window_seam.h"

// After gtest: Xlib defines None, True and False as macros.
#include <X11/Xlib.h>

using namespace usertest;

// The filter built from this runs from 0x100 to 0x108, and WM_QUIT, 0x12, lies outside it.
constexpr UINT kKeyRangeFirst = WM_KEYDOWN;

namespace {

// Every test starts with one visible popup in the foreground and an empty log, so what it finds in
// the log was caused by its own steps. The popup has no frame, and its client area begins at
// screen position (100, 60); the coordinate checks rely on that.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        window = CreateWindowExA(WS_EX_TOPMOST, RecordingClass(), "Messages", WS_POPUP | WS_VISIBLE, 100, 60, 320,
                                 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetForegroundWindow(window);
        // The window is mapped and focused once X says so.
        ASSERT_TRUE(PumpUntil([&] { return plat::WindowHasForeground(window); }));
        // Messages from creation and activation may still arrive after the focus does; they are
        // pumped out here and then cleared from the log.
        PumpFor(0.1);
        Log().clear();
    }
    void TearDown() override {
        // An ASSERT that fails inside a test returns early and skips that test's own release. The
        // sink was a local of the test and is gone by now, so both captures must end before
        // PumpFor delivers more input.
        plat::CaptureKeyboard(nullptr, nullptr);
        plat::CaptureMouse(nullptr, nullptr);
        // Some tests destroy the window themselves, so the handle may already be dead here.
        if (IsWindow(window)) DestroyWindow(window);
        PumpFor(0.05);
    }
    HWND window = nullptr;
};

TEST_F(Messages, KeyPressGivesVirtualKeyAndScanCode) {
    // The `extended` flag separates keys that share a scan code: Home and keypad 7 are both 0x47,
    // and only Home sets the flag. KP_Up is the keypad's own key, so it has 0x48 without the flag.
    struct Case {
        const char* key;
        WPARAM vk;
        unsigned scan;
        bool extended;
    };
    const Case cases[] = {{"space", VK_SPACE, 0x39, false}, {"F1", VK_F1, 0x3B, false},
                          {"Home", VK_HOME, 0x47, true},    {"a", 'A', 0x1E, false},
                          {"KP_Up", VK_NUMPAD8, 0x48, false}, {"Escape", VK_ESCAPE, 0x01, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Log().clear();
        ASSERT_EQ(Shell(std::string("xdotool key ") + c.key), 0);
        // The release comes after the press, so once WM_KEYUP is logged the WM_KEYDOWN must be
        // there as well.
        ASSERT_TRUE(PumpUntil([&] { return Find(WM_KEYUP, window) != nullptr; }));
        const Seen* down = Find(WM_KEYDOWN, window);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->wParam, c.vk);
        // The lParam of a key message holds the repeat count in bits 0 to 15, the scan code in
        // bits 16 to 23, the extended flag in bit 24 and the release flag in bit 31. Home pressed
        // once is 0x01470001: shifted by 16 and masked it gives 0x47, bit 24 is 1 and the low word
        // is 1.
        EXPECT_EQ((down->lParam >> 16) & 0xFF, static_cast<LPARAM>(c.scan));
        EXPECT_EQ(((down->lParam >> 24) & 1) != 0, c.extended);
        EXPECT_EQ(down->lParam & 0xFFFF, 1);
        EXPECT_EQ((Find(WM_KEYUP, window)->lParam >> 31) & 1, 1);
    }
}

TEST_F(Messages, MouseMoveArrivesInClientCoordinatesAfterSetCursor) {
    ASSERT_EQ(Shell("xdotool mousemove 150 100"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_MOUSEMOVE, window) != nullptr; }));
    const Seen* move = Find(WM_MOUSEMOVE, window);
    // The window starts at (100, 60), so screen point (150, 100) becomes (50, 40). The cast to
    // short matters for points left of or above the client area, which would otherwise read as
    // large positive numbers.
    EXPECT_EQ(static_cast<short>(LOWORD(move->lParam)), 50);
    EXPECT_EQ(static_cast<short>(HIWORD(move->lParam)), 40);
    const Seen* cursor = Find(WM_SETCURSOR, window);
    ASSERT_NE(cursor, nullptr);
    // Both pointers lead into the log, so comparing them compares the order of arrival:
    // WM_SETCURSOR has to come before the move it belongs to.
    EXPECT_LT(cursor, move);
    EXPECT_EQ(LOWORD(cursor->lParam), HTCLIENT);
}

TEST_F(Messages, ButtonsGiveButtonDownMessages) {
    ASSERT_EQ(Shell("xdotool mousemove 200 150"), 0);
    // X numbers the buttons left 1, middle 2 and right 3, which is why 3 is paired with the right
    // button and 2 with the middle one.
    const struct {
        int button;
        UINT message;
    } cases[] = {{1, WM_LBUTTONDOWN}, {3, WM_RBUTTONDOWN}, {2, WM_MBUTTONDOWN}};
    for (const auto& c : cases) {
        Log().clear();
        ASSERT_EQ(Shell("xdotool click " + std::to_string(c.button)), 0);
        ASSERT_TRUE(PumpUntil([&] { return Find(c.message, window) != nullptr; })) << c.button;
        EXPECT_EQ(static_cast<short>(LOWORD(Find(c.message, window)->lParam)), 100);
    }
}

TEST_F(Messages, ActivateAppFalseWhenTheFocusLeavesAllOurWindows) {
    // A separate X connection creates a window that the layer did not make, so giving it the focus
    // looks like switching to another application.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 600, 500, 50, 50, 0, 0, 0);
    XMapWindow(d, other);
    // XSync waits until the server has handled the mapping. Setting the focus to a window that is
    // not viewable is an X error, BadMatch.
    XSync(d, False);
    PumpFor(0.1);
    XSetInputFocus(d, other, RevertToNone, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_ACTIVATEAPP, window) != nullptr; }));
    EXPECT_EQ(Find(WM_ACTIVATEAPP, window)->wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(plat::WindowHasForeground(window));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    XDestroyWindow(d, other);
    XCloseDisplay(d);
}

TEST_F(Messages, FocusMovingBetweenOurWindowsKeepsTheApplicationActive) {
    // `window` is passed as the owner, which puts both windows in one owner tree.
    HWND second = CreateWindowExA(WS_EX_TOPMOST, RecordingClass(), "Second", WS_POPUP | WS_VISIBLE, 500, 60, 100, 100,
                                  window, nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    SetForegroundWindow(second);
    PumpFor(0.3);
    SetForegroundWindow(window);
    PumpFor(0.3);
    for (const Seen& s : Log()) {
        // X reports a move between two windows as one losing the focus and the other gaining it.
        // The loss alone must not be announced as the application going inactive.
        EXPECT_FALSE(s.message == WM_ACTIVATEAPP && s.wParam == FALSE);
    }
    EXPECT_TRUE(plat::WindowHasForeground(second));  // same owner tree
    DestroyWindow(second);
}

TEST_F(Messages, DestroyingTheForegroundWindowActivatesAnotherOfOurs) {
    // This window has no owner. Were it owned by `window`, it would be destroyed along with it and
    // could not take over the foreground.
    HWND other = CreateWindowExA(0, RecordingClass(), "Other", WS_POPUP | WS_VISIBLE, 500, 300, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // Creating the second window may have moved the foreground, so it is set back before the log
    // is cleared and the destruction is measured.
    SetForegroundWindow(window);
    PumpFor(0.2);
    Log().clear();
    DestroyWindow(window);
    PumpFor(0.2);
    EXPECT_EQ(GetForegroundWindow(), other);
    for (const Seen& s : Log()) {
        EXPECT_FALSE(s.message == WM_ACTIVATEAPP && s.wParam == FALSE);
    }
    DestroyWindow(other);
}

TEST_F(Messages, PostedMessagesKeepTheirOrderAndQuitEndsGetMessage) {
    for (UINT i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(window, WM_APP + i, i, 0));
    // A null window posts to the calling thread's own queue. The message keeps its place after the
    // three window messages, which is why 9 comes last in the expected order.
    ASSERT_TRUE(PostMessageA(nullptr, WM_APP + 9, 0, 0));
    // The quit request must not overtake messages already posted: the loop below has to collect
    // all four before it sees WM_QUIT.
    PostQuitMessage(7);
    std::vector<UINT> order;
    MSG msg;
    BOOL result;
    while ((result = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        // GetMessageA returns 0 for WM_QUIT and -1 for an error. Since -1 is also nonzero, the
        // loop condition alone would keep going on errors.
        ASSERT_NE(result, -1);
        if (msg.message >= WM_APP) order.push_back(msg.message - WM_APP);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(order, (std::vector<UINT>{0, 1, 2, 9}));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x40FFFFF0), WM_APP, 0, 0));

    // The loop above consumed the first quit request, so a new one is needed to show that a
    // message filter does not hold WM_QUIT back.
    PostQuitMessage(0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, kKeyRangeFirst, kKeyRangeFirst + 8), FALSE);  // any range
}

TEST_F(Messages, OtherThreadsPostToTheWindowsThreadAndKeepTheirOwnQueue) {
    // It starts as true and the thread sets it to false, so the check after the join also proves
    // that the thread got that far.
    bool otherSawWindowMessage = true;
    std::thread other([&] {
        PostMessageA(window, WM_APP + 1, 11, 0);
        PostMessageA(nullptr, WM_APP + 2, 0, 0);  // to its own queue
        MSG msg;
        otherSawWindowMessage = false;
        // PeekMessageA reads only the queue of the calling thread. The message for `window`
        // belongs to the thread that created the window and must not turn up here.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == window) otherSawWindowMessage = true;
        }
    });
    other.join();
    EXPECT_FALSE(otherSawWindowMessage);
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_APP + 1, window) != nullptr; }));
    EXPECT_EQ(Find(WM_APP + 1, window)->wParam, 11u);
    // WM_APP + 2 went to the other thread's queue and must not have reached this thread while it
    // was pumping.
    EXPECT_EQ(Find(WM_APP + 2), nullptr);
}

TEST_F(Messages, CloseButtonClosesThroughSysCommandAndDestroys) {
    // What SDL reports when the window manager's close button is pressed.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(window));
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure.
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_DESTROY, window) != nullptr; }));
    // The steps follow from one another: the close event becomes WM_SYSCOMMAND with SC_CLOSE, that
    // leads to WM_CLOSE, and its default handling destroys the window.
    const Seen* command = Find(WM_SYSCOMMAND, window);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_LT(command, Find(WM_CLOSE, window));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Messages, SendMessageCallsTheProcedureAtOnce) {
    SendMessageA(window, WM_APP + 5, 1, 2);
    // Nothing is pumped between the send and this check, so the entry can only come from a direct
    // call of the window procedure.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().message, static_cast<UINT>(WM_APP + 5));
    EXPECT_EQ(Log().back().lParam, 2);
}

TEST_F(Messages, InvalidatedWindowGetsPaintUntilValidated) {
    RECT part{10, 10, 20, 20};
    InvalidateRect(window, &part, FALSE);
    MSG msg;
    // WM_PAINT is produced for as long as part of the window is invalid, so taking the message out
    // does not end it. BeginPaint validates the area, and only after that does the second peek
    // find nothing.
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    PAINTSTRUCT ps;
    ASSERT_NE(BeginPaint(window, &ps), nullptr);
    // Only `part` may be reported, so this relies on SetUp having pumped the window's first full
    // paint.
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
    EndPaint(window, &ps);
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE));

    Log().clear();
    InvalidateRect(window, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT straight to the procedure, so no pumping is needed before the
    // log is read. The TRUE above asks for the background to be erased as well.
    UpdateWindow(window);
    EXPECT_NE(Find(WM_PAINT, window), nullptr);
    EXPECT_NE(Find(WM_ERASEBKGND, window), nullptr);  // DefWindowProc's BeginPaint erases
}

TEST_F(Messages, TimersFireUntilKilled) {
    ASSERT_NE(SetTimer(window, 7, 20, nullptr), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_TIMER, window) != nullptr; }, 2.0));
    EXPECT_EQ(Find(WM_TIMER, window)->wParam, 7u);
    EXPECT_TRUE(KillTimer(window, 7));
    // A WM_TIMER already in the queue can outlive KillTimer. This drains it before the log is
    // cleared, and the 100 ms that follow cover five periods of 20 ms in which nothing may fire.
    PumpFor(0.05);
    Log().clear();
    PumpFor(0.1);
    EXPECT_EQ(Find(WM_TIMER, window), nullptr);
    EXPECT_FALSE(KillTimer(window, 7));
}

// Keeps each key and button event in order as a pair of code and pressed state, and sums motion,
// since captured motion comes as steps and not as positions.
struct RecordingSink : plat::InputSink {
    std::vector<std::pair<int, bool>> keys;
    int dx = 0, dy = 0;
    std::vector<std::pair<int, bool>> buttons;
    void OnKey(int scancode, bool down) override { keys.emplace_back(scancode, down); }
    void OnMouseMotion(int x, int y) override {
        dx += x;
        dy += y;
    }
    void OnMouseButton(int button, bool down) override { buttons.emplace_back(button, down); }
};

TEST_F(Messages, CapturedInputGoesToTheSinkAndNotToTheWindow) {
    RecordingSink sink;
    plat::CaptureKeyboard(window, &sink);
    plat::CaptureMouse(window, &sink);
    EXPECT_EQ(plat::KeyboardCapture(), &sink);
    ASSERT_EQ(Shell("xdotool key space"), 0);
    ASSERT_EQ(Shell("xdotool click 1"), 0);
    // Each xdotool call makes a press and a release, so two entries in each list mean that both
    // pairs have arrived.
    ASSERT_TRUE(PumpUntil([&] { return sink.keys.size() >= 2 && sink.buttons.size() >= 2; }));
    EXPECT_EQ(sink.keys[0], std::make_pair(static_cast<int>(SDL_SCANCODE_SPACE), true));
    EXPECT_EQ(sink.keys[1], std::make_pair(static_cast<int>(SDL_SCANCODE_SPACE), false));
    // The sink counts buttons from 0, so X button 1 arrives as 0.
    EXPECT_EQ(sink.buttons[0], std::make_pair(0, true));
    // Without a window argument the search covers the whole log: no recorded window may have
    // received the input.
    EXPECT_EQ(Find(WM_KEYDOWN), nullptr);
    EXPECT_EQ(Find(WM_LBUTTONDOWN), nullptr);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());  // the exclusive mouse hides and holds the cursor

    plat::CaptureKeyboard(nullptr, nullptr);
    plat::CaptureMouse(nullptr, nullptr);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    // A second key press proves that input reaches the window again, not merely that the relative
    // mode was switched off.
    ASSERT_EQ(Shell("xdotool key space"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_KEYDOWN, window) != nullptr; }));
}

TEST_F(Messages, SetCursorNullHidesTheCursorAndTheArrowShowsIt) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    SetCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(GetCursor(), nullptr);
    // SetCursor returns the cursor that was set before, here null from the call that hid it.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // ShowCursor changes a counter and returns its new value; the cursor shows while the counter
    // is 0 or more. From 0, FALSE gives -1 and hides it, and TRUE brings it back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(Messages, ForegroundListenersHearTheChange) {
    struct Heard {
        int calls = 0;
        // This start value is neither null nor a real window, so the null found at the end must
        // have come from the listener.
        HWND last = reinterpret_cast<HWND>(1);
    } heard;
    int token = plat::AddForegroundListener(
        [](void* context, HWND w) {
            auto* h = static_cast<Heard*>(context);
            ++h->calls;
            h->last = w;
        },
        &heard);
    DestroyWindow(window);
    EXPECT_GE(heard.calls, 1);
    EXPECT_EQ(heard.last, nullptr);
    // `heard` lives on this function's stack, and TearDown still pumps messages, so the listener
    // has to be removed before the test returns.
    plat::RemoveForegroundListener(token);
}

TEST(ScanCodes, DirectInputCodesFollowFromSet1) {
    // Extended keys carry the prefix 0xE0 in the high byte and the set 1 code in the low one. Up
    // is therefore 0xE048 while keypad 8 is plain 0x48. A key without a code gives 0.
    const struct {
        SDL_Scancode key;
        unsigned code;
    } cases[] = {{SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_UP, 0xE048}, {SDL_SCANCODE_KP_8, 0x48},
                 {SDL_SCANCODE_RCTRL, 0xE01D}, {SDL_SCANCODE_PAUSE, 0x45}, {SDL_SCANCODE_UNKNOWN, 0}};
    for (const auto& c : cases) EXPECT_EQ(plat::ScanCodeOfSdlScancode(c.key), c.code) << c.key;
}

}  // namespace

namespace {

// Presses `keys` in the box titled "Box title" once it is mapped; writes the box's WM_TRANSIENT_FOR line to
// `transientFile` first when one is given.
void AnswerBox(const std::string& keys, const std::string& transientFile = "") {
    // Looks for the box up to 100 times, 0.1 seconds apart, so about 10 seconds at most. The
    // script has to wait because it is started before the box is open.
    std::string script =
        "for i in $(seq 100); do w=$(xwininfo -root -children | awk '/\"Box title\"/ {print $1}'); "
        "[ -n \"$w\" ] && break; sleep 0.1; done; ";
    // The property must be read before any key is sent, since the answer closes the box and its
    // window goes away.
    if (!transientFile.empty()) script += "xprop -id $w WM_TRANSIENT_FOR >'" + transientFile + "' 2>&1; ";
    // --sync holds the keys back until the box has the focus. `keys` may name several keys
    // separated by spaces, and they are typed one after another.
    script += "xdotool windowfocus --sync $w key --delay 100 " + keys + " >/dev/null 2>&1";
    usertest::Shell(script);
}

TEST(MessageBoxes, KeysAnswerWithTheDocumentedIds) {
    // In the "Escape Return" cases the Return shows that the box was still open after Escape: the
    // answer is the default button, Yes in one and Retry in the other. In the Retry/Cancel box,
    // Tab moves from the first button to Cancel before Return presses it.
    const struct {
        UINT type;
        const char* keys;
        int want;
    } cases[] = {{MB_OK | MB_ICONERROR, "Return", IDOK},
                 {MB_OK, "Escape", IDOK},
                 {MB_OKCANCEL | MB_ICONINFORMATION, "Escape", IDCANCEL},
                 {MB_YESNO | MB_DEFBUTTON2, "Return", IDNO},
                 // No Cancel button: Escape does nothing, as on Windows.
                 {MB_YESNO | MB_ICONQUESTION, "Escape Return", IDYES},
                 {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, "Escape Return", IDRETRY},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONEXCLAMATION, "Return", IDCANCEL},
                 {MB_YESNOCANCEL, "Escape", IDCANCEL},
                 {MB_RETRYCANCEL, "Tab Return", IDCANCEL},
                 // A default button the box does not have: the first one.
                 {MB_OKCANCEL | MB_DEFBUTTON3, "Return", IDOK}};
    for (const auto& c : cases) {
        // MessageBoxA blocks until it is answered, so the keys must come from another thread that
        // is already running.
        std::thread press([&] { AnswerBox(c.keys); });
        int answer = MessageBoxA(nullptr, "Some text", "Box title", c.type);
        // The script finds boxes by title and each case uses the same one, so it must be finished
        // before the next box opens. The join also keeps the captured `c` valid for the thread.
        press.join();
        EXPECT_EQ(answer, c.want) << "type " << std::hex << c.type << ", keys " << c.keys;
    }
}

TEST(MessageBoxes, ABoxIsOwnedByItsOwnerWindow) {
    HWND owner = CreateWindowExA(0, RecordingClass(), "Owner", WS_POPUP | WS_VISIBLE, 100, 60, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    PumpFor(0.2);
    const unsigned long xid = plat::XWindowOf(owner);
    ASSERT_NE(xid, 0u);
    const std::string file = testing::TempDir() + "orvanel-box-transient";
    std::thread press([&] { AnswerBox("Return", file); });
    EXPECT_EQ(MessageBoxA(owner, "Owned", "Box title", MB_OKCANCEL), IDOK);
    // The file is written by the script, so it is complete only after the join.
    press.join();
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    char expected[32];
    // xprop prints window ids in lower-case hexadecimal with a 0x prefix, and this builds the same
    // form to search for in its line.
    std::snprintf(expected, sizeof(expected), "0x%lx", xid);
    EXPECT_NE(line.find(expected), std::string::npos) << line << " (owner " << expected << ")";
    std::remove(file.c_str());
    DestroyWindow(owner);
}

}  // namespace
