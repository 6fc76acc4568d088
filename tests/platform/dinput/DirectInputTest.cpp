// DirectInput 8 layer: the predefined formats, the documented errors, real X input arriving in the device
// states by key position and not as window messages while acquired, relative mouse motion, and the loss of
// the foreground giving DIERR_INPUTLOST once and DIERR_NOTACQUIRED after it.
#include <dinput.h>

#include <string>

#include "dinput/TestHooks.h"
#include "internal/window_seam.h"
#include "platform/user/UserTestSupport.h"

using namespace usertest;

namespace {

// Entry i of the format describes byte i of the 256-byte state, so a scan code works directly as
// an index into the array that GetDeviceState fills. The other tests rely on this when they read
// keys[DIK_A].
TEST(DataFormats, KeyboardIs256KeyBytesByScanCode) {
    const DIDATAFORMAT& f = c_dfDIKeyboard;
    EXPECT_EQ(f.dwSize, sizeof(DIDATAFORMAT));
    EXPECT_EQ(f.dwObjSize, sizeof(DIOBJECTDATAFORMAT));
    EXPECT_EQ(f.dwFlags, static_cast<DWORD>(DIDF_RELAXIS));
    EXPECT_EQ(f.dwDataSize, 256u);
    // Fatal on purpose: the loop below reads rgodf[0] to rgodf[255], and a shorter table would be
    // read past its end.
    ASSERT_EQ(f.dwNumObjs, 256u);
    for (DWORD i = 0; i < 256; ++i) {
        // Compares addresses, not GUID contents, so the table must point at the GUID_Key object
        // itself; an equal copy would fail.
        EXPECT_EQ(f.rgodf[i].pguid, &GUID_Key);
        EXPECT_EQ(f.rgodf[i].dwOfs, i);
        // The scan code sits in bits 8 to 15 of the type. For i = 0x1E the expected value is
        // 0x80001E0C.
        EXPECT_EQ(f.rgodf[i].dwType, 0x8000000Cu | (i << 8));
    }
}

// Both mouse states start with three 4-byte axes, which puts the first button at byte 12. Four
// buttons then give 16 bytes and eight give 20, and the object counts follow as 3 + 4 = 7 and 3 +
// 8 = 11.
TEST(DataFormats, MouseFormatsMatchTheirStates) {
    EXPECT_EQ(sizeof(DIMOUSESTATE), 16u);
    EXPECT_EQ(sizeof(DIMOUSESTATE2), 20u);
    EXPECT_EQ(offsetof(DIMOUSESTATE2, rgbButtons), 12u);
    const struct {
        const DIDATAFORMAT* format;
        DWORD size;
        DWORD objects;
    } cases[] = {{&c_dfDIMouse, 16, 7}, {&c_dfDIMouse2, 20, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.format->dwDataSize, c.size);
        ASSERT_EQ(c.format->dwNumObjs, c.objects);
        EXPECT_EQ(c.format->rgodf[0].pguid, &GUID_XAxis);
        EXPECT_EQ(c.format->rgodf[1].pguid, &GUID_YAxis);
        EXPECT_EQ(c.format->rgodf[2].pguid, &GUID_ZAxis);
        EXPECT_EQ(c.format->rgodf[0].dwType, 0x00FFFF03u);
        // The wheel entry differs from the X entry only in the top bit, DIDFT_OPTIONAL, which lets
        // a mouse without a wheel still accept the format.
        EXPECT_EQ(c.format->rgodf[2].dwType, 0x80FFFF03u);
        for (DWORD i = 3; i < c.objects; ++i) {
            // Buttons follow the axes one byte apart: entry 3 is at byte 12, and entry 10 of the
            // larger format is at byte 19, the last of its 20.
            EXPECT_EQ(c.format->rgodf[i].dwOfs, 12 + (i - 3));
            // Entries 3 and 4, the first two buttons, lack the optional bit; from entry 5 on it is
            // set.
            EXPECT_EQ(c.format->rgodf[i].dwType, (i < 5 ? 0x00FFFF0Cu : 0x80FFFF0Cu));
        }
    }
}

// Each refusal has its own error code, and the result pointer must be null after it. The last row
// is the one that succeeds, which shows that the shared arguments are not what the other rows fail
// on.
TEST(DirectInput8Create, RefusesWhatItCannotMake) {
    const struct {
        DWORD version;
        const IID* iid;
        HRESULT want;
    } cases[] = {{0x0700, &IID_IDirectInput8A, DIERR_OLDDIRECTINPUTVERSION},
                 {0x0900, &IID_IDirectInput8A, DIERR_BETADIRECTINPUTVERSION},
                 {0x0800, &IID_IDirectInputDevice8A, DIERR_NOINTERFACE},
                 {0x0800, &IID_IDirectInput8A, DI_OK}};
    for (const auto& c : cases) {
        // Starts non-null so that the check for null below proves the call wrote to it, rather
        // than left it alone.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), c.version, *c.iid, &out, nullptr), c.want);
        if (c.want == DI_OK) {
            ASSERT_NE(out, nullptr);
            static_cast<IDirectInput8A*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    // Version and interface are valid here, so the missing result pointer is the only thing left
    // to refuse.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
}

// Fixture with a foreground window, the DirectInput object and both system devices, none of them
// acquired. A test calls Ready for a device it wants to read, or makes the calls itself when their
// order is the subject. Keyboard and mouse stay independent: each has its own format, cooperative
// level and lost state.
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        window = MakeWindow("Devices", 80);
        ASSERT_NE(window, nullptr);
        Focus(window);
        ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&input), nullptr),
                  DI_OK);
        ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
        ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    }
    // Also runs when SetUp stopped at a failed assertion, hence the null checks. Devices may still
    // be acquired here, so their last Release has to drop the captures, and the check for that
    // must come after the releases and before the windows go.
    void TearDown() override {
        if (keyboard) keyboard->Release();
        if (mouse) mouse->Release();
        if (input) input->Release();
        EXPECT_EQ(plat::KeyboardCapture(), nullptr);  // a released device leaves no capture behind
        EXPECT_EQ(plat::MouseCapture(), nullptr);
        for (HWND w : {window, other}) {
            if (w && IsWindow(w)) DestroyWindow(w);
        }
        PumpFor(0.05);
    }

    // The tests pass x = 80 and x = 500 with a width of 320, so the two windows cover 80 to 399
    // and 500 to 819 and never overlap.
    static HWND MakeWindow(const char* title, int x) {
        return CreateWindowExA(WS_EX_TOPMOST, RecordingClass(), title, WS_POPUP | WS_VISIBLE, x, 60, 320, 240,
                               nullptr, nullptr, nullptr, nullptr);
    }
    // Waits for the foreground to arrive, pumps a little longer so that messages caused by the
    // change land too, and only then clears the log. Whatever Find reports afterwards was caused
    // by the test's own input.
    static void Focus(HWND w) {
        SetForegroundWindow(w);
        ASSERT_TRUE(PumpUntil([&] { return plat::WindowHasForeground(w); }));
        PumpFor(0.1);
        Log().clear();
    }
    // The data format has to come before Acquire, which otherwise fails with DIERR_INVALIDPARAM,
    // and it cannot be changed once the device is acquired. A failed assertion leaves this helper
    // only, not the test that called it.
    void Ready(IDirectInputDevice8A* device, const DIDATAFORMAT& format) {
        ASSERT_EQ(device->SetDataFormat(&format), DI_OK);
        ASSERT_EQ(device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        ASSERT_EQ(device->Acquire(), DI_OK);
    }
    // A failed read counts as not held, and the array is looked at only after a successful one.
    // Each call is a real device read, so it also uses up a tap that was waiting to be reported.
    bool KeyHeld(unsigned dik) {
        BYTE keys[256];
        return keyboard->GetDeviceState(sizeof(keys), keys) == DI_OK && (keys[dik] & 0x80);
    }

    HWND window = nullptr;
    HWND other = nullptr;
    IDirectInput8A* input = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
};

// The steps build on each other: the keyboard has no format at first, gets one, is refused several
// cooperative levels, then is acquired and let go. Moving a check changes the state it runs in and
// so the error it sees.
TEST_F(Devices, DocumentedErrorsBeforeAcquiring) {
    IDirectInputDevice8A* none = reinterpret_cast<IDirectInputDevice8A*>(1);
    EXPECT_EQ(input->CreateDevice(GUID_Joystick, &none, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    // Each device refuses the other kind's format, and the keyboard is still without one after the
    // refusal.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);

    // A child window is a valid handle but not a top-level window, which is what the E_HANDLE row
    // needs. It is destroyed along with its parent in TearDown.
    HWND child = CreateWindowExA(0, RecordingClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window, nullptr,
                                 nullptr, nullptr);
    // The rows are: both sharing modes at once, neither foreground nor background, exclusive in
    // the background, a child window, and no window at all.
    const struct {
        HWND window;
        DWORD flags;
        HRESULT want;
    } levels[] = {{window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
                  {window, DISCL_EXCLUSIVE, DIERR_INVALIDPARAM},
                  {window, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
                  {child, DISCL_EXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
                  {nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND, E_HANDLE}};
    for (const auto& l : levels) EXPECT_EQ(keyboard->SetCooperativeLevel(l.window, l.flags), l.want) << l.flags;

    BYTE keys[256];
    // A device that was never acquired reports not acquired; input-lost is kept for one that had
    // the input and lost it.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // DI_NOEFFECT is a success code, so a caller that tests with FAILED may acquire twice without
    // harm.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    // Even the format already in use is refused while the device is acquired.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The size must match the 256 bytes of the chosen format; a shorter buffer is an error and not
    // a partial read.
    EXPECT_EQ(keyboard->GetDeviceState(100, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);  // let go, not lost
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

// Key names go in through xdotool and come out as positions. KP_Up and KP_8 are two meanings of
// one physical key and both give DIK_NUMPAD8, while the separate Up key gives DIK_UP.
TEST_F(Devices, KeysArriveByPositionAndNotAsMessages) {
    Ready(keyboard, c_dfDIKeyboard);
    const struct {
        const char* key;
        unsigned dik;
    } cases[] = {{"a", DIK_A},           {"KP_Up", DIK_NUMPAD8},     {"KP_8", DIK_NUMPAD8},
                 {"KP_Begin", DIK_NUMPAD5}, {"KP_Insert", DIK_NUMPAD0}, {"Up", DIK_UP},
                 {"Home", DIK_HOME},     {"F1", DIK_F1},             {"KP_Enter", DIK_NUMPADENTER},
                 {"KP_Add", DIK_ADD},    {"Prior", DIK_PRIOR},       {"space", DIK_SPACE},
                 {"Shift_R", DIK_RSHIFT}, {"Caps_Lock", DIK_CAPITAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(Shell(std::string("xdotool keydown ") + c.key), 0);
        EXPECT_TRUE(PumpUntil([&] { return KeyHeld(c.dik); }));
        ASSERT_EQ(Shell(std::string("xdotool keyup ") + c.key), 0);
        // Waiting for the release keeps one key from being still down when the next is pressed.
        EXPECT_TRUE(PumpUntil([&] { return !KeyHeld(c.dik); }));
    }
    // Gives a stray message time to arrive; without it the checks for absence could pass simply by
    // running too early.
    PumpFor(0.1);
    EXPECT_EQ(Find(WM_KEYDOWN), nullptr);
    EXPECT_EQ(Find(WM_SYSKEYDOWN), nullptr);
    EXPECT_EQ(Find(WM_KEYUP), nullptr);

    // Let go, the keys reach the window again.
    ASSERT_EQ(keyboard->Unacquire(), DI_OK);
    ASSERT_EQ(Shell("xdotool key space"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Find(WM_KEYDOWN, window) != nullptr; }));
}

// The keypad has to give the same codes with NumLock on and off. Both states are tried, starting
// from whichever one the X server happens to be in.
TEST_F(Devices, TheKeypadKeepsItsCodesWhateverNumLockSays) {
    Ready(keyboard, c_dfDIKeyboard);
    const bool numLockAtStart = (SDL_GetModState() & KMOD_NUM) != 0;
    // Each pass ends with a NumLock press: the first flips the state for the second pass, and the
    // second puts it back for later tests.
    for (int toggle = 0; toggle < 2; ++toggle) {
        SCOPED_TRACE(toggle ? "NumLock toggled" : "NumLock as it was");
        for (const auto& c : {std::make_pair("KP_Home", DIK_NUMPAD7), std::make_pair("KP_Next", DIK_NUMPAD3),
                              std::make_pair("KP_Delete", DIK_DECIMAL)}) {
            ASSERT_EQ(Shell(std::string("xdotool keydown ") + c.first), 0);
            EXPECT_TRUE(PumpUntil([&] { return KeyHeld(c.second); })) << c.first;
            ASSERT_EQ(Shell(std::string("xdotool keyup ") + c.first), 0);
            EXPECT_TRUE(PumpUntil([&] { return !KeyHeld(c.second); })) << c.first;
        }
        ASSERT_EQ(Shell("xdotool keydown Num_Lock"), 0);
        EXPECT_TRUE(PumpUntil([&] { return KeyHeld(DIK_NUMLOCK); }));
        ASSERT_EQ(Shell("xdotool keyup Num_Lock"), 0);
        EXPECT_TRUE(PumpUntil([&] { return !KeyHeld(DIK_NUMLOCK); }));
        // Proves the lock really flipped; otherwise the second pass would only repeat the first.
        if (toggle == 0) {
            EXPECT_NE((SDL_GetModState() & KMOD_NUM) != 0, numLockAtStart);
        }
    }
}

TEST_F(Devices, AKeyHeldWhileAcquiringReadsAsHeld) {
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(Shell("xdotool keydown s"), 0);
    // The window must have seen the press before Acquire, so that the key is already down and its
    // event spent when the device takes over.
    ASSERT_TRUE(PumpUntil([&] { return Find(WM_KEYDOWN, window) != nullptr; }));
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // Nothing is pumped between Acquire and this read, so Acquire itself has to pick up the keys
    // already down.
    EXPECT_TRUE(KeyHeld(DIK_S));
    ASSERT_EQ(Shell("xdotool keyup s"), 0);
    EXPECT_TRUE(PumpUntil([&] { return !KeyHeld(DIK_S); }));
    // The window got the press but not the release, because by then the keyboard belonged to the
    // device.
    EXPECT_EQ(Find(WM_KEYUP, window), nullptr);
}

// A press is remembered until a read reports it, even if the key is up again by then. The first
// read therefore gives 0x80 and the second 0, for keys and mouse buttons alike.
TEST_F(Devices, ATapBetweenTwoReadsIsSeenOnce) {
    Ready(keyboard, c_dfDIKeyboard);
    Ready(mouse, c_dfDIMouse2);
    BYTE keys[256];
    DIMOUSESTATE2 state{};
    ASSERT_EQ(Shell("xdotool key b click 1"), 0);
    PumpFor(0.5);  // down and up both arrive before the next read
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(keys[DIK_B], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(keys[DIK_B], 0);
    EXPECT_EQ(state.rgbButtons[0], 0);
}

TEST_F(Devices, MouseMotionIsRelativeAndButtonsHeld) {
    Ready(mouse, c_dfDIMouse2);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());  // hidden and held
    DIMOUSESTATE2 state{};
    // Takes away any motion counted so far, so that the sums below start from zero.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // The double dash ends xdotool's options; without it -20 could be taken for one.
    ASSERT_EQ(Shell("xdotool mousemove_relative -- 30 -20"), 0);
    // Each read returns only the motion since the previous one, and one move may arrive in pieces
    // such as 10 and then 20, so the reads are added up.
    long x = 0, y = 0;
    EXPECT_TRUE(PumpUntil([&] {
        if (mouse->GetDeviceState(sizeof(state), &state) != DI_OK) return false;
        x += state.lX;
        y += state.lY;
        return x >= 30 && y <= -20;
    }));
    // The wait ends at 30 or more, so the exact comparison is what catches motion counted twice.
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, -20);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);  // motion is counted once
    EXPECT_EQ(state.lY, 0);

    // X numbers the middle button 2 and the right one 3, while the state holds left, right,
    // middle. X button 3 therefore lands at index 1 and button 2 at index 2.
    const struct {
        int xButton;
        int index;
    } buttons[] = {{1, 0}, {3, 1}, {2, 2}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.xButton);
        ASSERT_EQ(Shell("xdotool mousedown " + std::to_string(b.xButton)), 0);
        EXPECT_TRUE(PumpUntil([&] {
            return mouse->GetDeviceState(sizeof(state), &state) == DI_OK && state.rgbButtons[b.index] == 0x80;
        }));
        ASSERT_EQ(Shell("xdotool mouseup " + std::to_string(b.xButton)), 0);
        EXPECT_TRUE(PumpUntil([&] {
            return mouse->GetDeviceState(sizeof(state), &state) == DI_OK && state.rgbButtons[b.index] == 0;
        }));
    }
    ASSERT_EQ(Shell("xdotool click 4"), 0);  // wheel away from the user
    long wheel = 0;
    EXPECT_TRUE(PumpUntil([&] {
        if (mouse->GetDeviceState(sizeof(state), &state) == DI_OK) wheel += state.lZ;
        return wheel != 0;
    }));
    // One wheel click in X is one full notch, a positive 120.
    EXPECT_EQ(wheel, WHEEL_DELTA);
    PumpFor(0.1);
    EXPECT_EQ(Find(WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(Find(WM_MOUSEMOVE), nullptr);
    EXPECT_EQ(Find(WM_MOUSEWHEEL), nullptr);

    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
}

TEST_F(Devices, ForegroundLossGivesInputLostThenNotAcquired) {
    Ready(keyboard, c_dfDIKeyboard);
    Ready(mouse, c_dfDIMouse2);
    other = MakeWindow("Other", 500);
    ASSERT_NE(other, nullptr);
    Focus(other);

    BYTE keys[256];
    DIMOUSESTATE2 state;
    // The loss is kept per device: the keyboard's two reads use up its own input-lost report and
    // leave the mouse's for the reads below.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
    // A re-acquire loop that retries while it hears input-lost ends here.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    // Both captures are gone although nothing called Unacquire; losing the foreground was enough.
    EXPECT_EQ(plat::KeyboardCapture(), nullptr);
    EXPECT_EQ(plat::MouseCapture(), nullptr);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    ASSERT_EQ(Shell("xdotool key space"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Find(WM_KEYDOWN, other) != nullptr; }));

    // Only Acquire is repeated: the data format and cooperative level set by Ready outlast the
    // loss.
    Focus(window);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
}

// Keys that are easy to miss in a mapping, the non-US hash key that shares DIK_BACKSLASH, and
// values with no key. Unknown, too large (9999) and negative (-1) all give 0, so a table lookup
// needs a bound at both ends.
TEST(KeyCodes, PositionsWithoutACharacterOfTheirOwn) {
    const struct {
        int key;
        unsigned dik;
    } cases[] = {{SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK}, {SDL_SCANCODE_PAUSE, DIK_PAUSE},
                 {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},      {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
                 {SDL_SCANCODE_RALT, DIK_RMENU},            {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
                 {SDL_SCANCODE_UNKNOWN, 0},                 {9999, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(plat::dinput::DikOfSdlScancode(c.key), c.dik) << c.key;
}

}  // namespace
