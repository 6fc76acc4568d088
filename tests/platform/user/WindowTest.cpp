// Window kinds and their rectangles, a child inside a foreign X11 window, destruction.
#include "UserTestSupport.h"
#include "internal/window_seam.h"

// After gtest: Xlib defines None, True and False as macros.
#include <X11/Xlib.h>

using namespace usertest;

namespace {

// Each test starts with an empty log, and windows made through Make are destroyed at its end even
// when an ASSERT leaves the test early.
class Windows : public ::testing::Test {
protected:
    void SetUp() override { Log().clear(); }
    void TearDown() override {
        for (HWND w : made) {
            // A test, an owner or the window's own procedure may have destroyed it already.
            if (IsWindow(w)) DestroyWindow(w);
        }
        PumpFor(0.05);
    }
    // Takes the outer rectangle in edges and turns it into position and size. A failed creation
    // returns null and is not remembered, so callers check the result.
    HWND Make(DWORD exStyle, DWORD style, RECT r, HWND parent = nullptr, const char* title = "Test") {
        HWND w = CreateWindowExA(exStyle, RecordingClass(), title, style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        if (w) made.push_back(w);
        return w;
    }
    std::vector<HWND> made;
};

TEST_F(Windows, KindsHaveTheRectanglesTheirStylesGive) {
    struct Case {
        const char* name;
        DWORD exStyle, style;
        RECT client;  // wanted client area, desktop coordinates
    };
    const Case cases[] = {
        {"top-most pop-up", WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, {0, 0, 640, 480}},
        {"captioned test window", 0, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, {50, 50, 650, 450}},
        {"sizing frame", 0, WS_OVERLAPPEDWINDOW, {10, 20, 210, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wanted client area is grown to the outer rectangle, the window is made with that,
        // and the client area must come back. The sizing frame case wants {10, 20, 210, 120}, so
        // its client area is 200 by 100 whatever the frame measures.
        RECT outer = c.client;
        ASSERT_TRUE(AdjustWindowRect(&outer, c.style, FALSE));
        HWND w = Make(c.exStyle, c.style, outer);
        ASSERT_NE(w, nullptr);
        RECT client, window;
        ASSERT_TRUE(GetClientRect(w, &client));
        ASSERT_TRUE(GetWindowRect(w, &window));
        // A client rectangle starts at 0,0, so right and bottom are its width and height: 650 - 50
        // = 600 for the captioned window.
        EXPECT_EQ(client.right, c.client.right - c.client.left);
        EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
        EXPECT_TRUE(EqualRect(&window, &outer));
        // The client rectangle carries no position, so its corner is mapped to the desktop to
        // check where it lies.
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, c.client.left);
        EXPECT_EQ(origin.y, c.client.top);
        EXPECT_EQ(IsWindowVisible(w) != 0, (c.style & WS_VISIBLE) != 0);
    }
}

TEST_F(Windows, CaptionedWindowAddsAFrameAndKeepsItsTitle) {
    RECT r{50, 50, 650, 450};
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&r, style, FALSE);
    EXPECT_LT(r.left, 50);
    // Both edges started at 50, so a smaller top means that more was added above than at the side.
    EXPECT_LT(r.top, r.left);  // the caption sits on top of the frame
    HWND w = Make(0, style | WS_VISIBLE, r, nullptr, "Orvanel [QEL 3D]");
    ASSERT_NE(w, nullptr);
    char title[64] = {};
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(GetWindowTextA(w, title, sizeof(title)), 16);
    EXPECT_STREQ(title, "Orvanel [QEL 3D]");
    ASSERT_NE(plat::SdlWindowOf(w), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(plat::SdlWindowOf(w)), "Orvanel [QEL 3D]");
}

TEST_F(Windows, CreationSendsCreateAndDestroySendsDestroyFirst) {
    HWND w = Make(0, WS_POPUP, RECT{0, 0, 100, 100});
    ASSERT_NE(w, nullptr);
    EXPECT_NE(Find(WM_NCCREATE, w), nullptr);
    EXPECT_NE(Find(WM_CREATE, w), nullptr);
    // Drops the creation messages, so that index 0 is the first message of the destruction.
    Log().clear();
    EXPECT_TRUE(DestroyWindow(w));
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(Log().back().message, static_cast<UINT>(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(w));
    // The handle is dead by now, so a second destruction and a query must both report failure.
    EXPECT_FALSE(DestroyWindow(w));
    RECT r;
    EXPECT_FALSE(GetClientRect(w, &r));
}

TEST_F(Windows, UnknownClassOrParentFails) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Read straight after the failing call, before another call can change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child of a window that does not exist (the preview with a stale window number).
    EXPECT_EQ(Make(0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, reinterpret_cast<HWND>(0x1FFFFFF0)), nullptr);
    // A child style with no parent at all must fail as well.
    EXPECT_EQ(Make(0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr), nullptr);
}

TEST_F(Windows, ChildInsideAForeignXWindowEndsWithIt) {
    // The test opens its own X connection, so the window made on it belongs to a different client
    // than the one the window layer uses.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window foreign = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 80, 152, 112, 0, 0, 0);
    XMapWindow(d, foreign);
    // Xlib buffers requests. Without the sync the window might not exist on the server yet when
    // the calls below ask about it over another connection.
    XSync(d, False);
    // The X window id itself serves as the window handle.
    HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(foreign));

    EXPECT_TRUE(IsWindow(parent));
    RECT parentClient;
    ASSERT_TRUE(GetClientRect(parent, &parentClient));
    EXPECT_EQ(parentClient.right, 152);
    EXPECT_EQ(parentClient.bottom, 112);
    RECT parentWindow;
    ASSERT_TRUE(GetWindowRect(parent, &parentWindow));
    EXPECT_EQ(parentWindow.left, 100);
    EXPECT_EQ(parentWindow.top, 80);

    // These styles have no frame, so the rectangle stays 152 by 112 and the child fills its
    // parent.
    RECT r = parentClient;
    AdjustWindowRect(&r, WS_VISIBLE | WS_CHILD, FALSE);
    HWND child = Make(0, WS_VISIBLE | WS_CHILD, r, parent, "Preview");
    ASSERT_NE(child, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(child, &client));
    EXPECT_TRUE(EqualRect(&client, &parentClient));
    EXPECT_EQ(GetParent(child), parent);

    // The X window behind the child really lives inside the foreign one.
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(d, foreign, &root, &up, &children, &count));
    EXPECT_EQ(count, 1u);
    // Xlib allocates the list of children, and the caller frees it.
    if (children) XFree(children);

    Log().clear();
    // The X server destroys subwindows along with their parent. The child learns of it through an
    // event, so the test has to pump before it can see WM_DESTROY.
    XDestroyWindow(d, foreign);
    XSync(d, False);
    EXPECT_TRUE(PumpUntil([&] { return Find(WM_DESTROY, child) != nullptr; }));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(parent));
    XCloseDisplay(d);
}

// Destroys the window while the call that sent the message is still running, so that call returns
// to a sender whose handle is dead.
LRESULT CALLBACK SelfDestroying(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SHOWWINDOW || m == WM_ACTIVATEAPP) DestroyWindow(w);
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(Windows, AProcedureMayDestroyItsWindowWhileItIsShownOrActivated) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SelfDestroying;
    wc.lpszClassName = "SelfDestroying";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // Stays up through both rounds, so a window remains when the self-destroying one goes.
    HWND keeper = Make(0, WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    ASSERT_NE(keeper, nullptr);
    // The first style shows the window during creation, the second leaves it hidden until
    // ShowWindow, so the destruction strikes inside different calls.
    for (DWORD style : {WS_POPUP | WS_VISIBLE, WS_POPUP}) {
        HWND w = CreateWindowExA(0, "SelfDestroying", "", style, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        // Creation may give null or a handle that is already dead. The two calls below must cope
        // with the latter, so their results are not checked.
        if (w) {
            ShowWindow(w, SW_SHOW);
            SetWindowPos(w, HWND_TOPMOST, 0, 0, 60, 60, SWP_SHOWWINDOW);
        }
        PumpFor(0.05);
        EXPECT_FALSE(IsWindow(w));
    }
    // The class name must be free again, or registering it would fail if the test ran twice in one
    // process.
    UnregisterClassA("SelfDestroying", nullptr);
}

TEST_F(Windows, OwnedWindowsGoWithTheirOwner) {
    HWND main = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    HWND second = Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, RECT{200, 0, 400, 100}, main);
    ASSERT_NE(second, nullptr);
    // For a pop-up, which is not a child, GetParent gives the owner.
    EXPECT_EQ(GetParent(second), main);
    DestroyWindow(main);
    EXPECT_FALSE(IsWindow(second));
    // The owned window gets its own WM_DESTROY rather than just vanishing with its owner.
    EXPECT_NE(Find(WM_DESTROY, second), nullptr);
}

TEST_F(Windows, SetWindowPosMovesAndResizes) {
    HWND w = Make(0, WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    // The numbers are x, y, width and height, so the right edge is 30 + 300 = 330 and the bottom
    // 40 + 200 = 240.
    ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 30, 40, 300, 200, SWP_NOACTIVATE));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 330);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_NE(Find(WM_SIZE, w), nullptr);
    // The window was made without the top-most style, so the bit can only come from HWND_TOPMOST
    // above.
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The SDL window is the client area and follows.
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowSize(plat::SdlWindowOf(w), &cw, &ch);
    SDL_GetWindowPosition(plat::SdlWindowOf(w), &x, &y);
    // A plain pop-up has no frame, so its client area and outer rectangle coincide.
    EXPECT_EQ(cw, 300);
    EXPECT_EQ(ch, 200);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

}  // namespace
