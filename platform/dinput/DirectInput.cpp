// DirectInput 8 over the SDL2 input events of the user layer: the system keyboard (256 key bytes by DIK
// scan code, bit 7 while held) and the system mouse (relative X, Y and wheel since the last read, eight
// buttons), read in their immediate state. A device acquired exclusively in the foreground installs the
// layer's capture (internal/window_seam.h), so its input stops reaching the windows as messages and the
// mouse cursor is hidden and held; losing the foreground unacquires it, the next read answers
// DIERR_INPUTLOST and later reads DIERR_NOTACQUIRED until it is acquired again. The state follows the events
// that the message functions pump. Since those arrive in bursts rather than as they happen, a key or button
// that went down since the last read reads as held in that read even when it is already up again, so a
// short tap is not lost between two frames.
//
// Left out: other devices, buffered data, properties, effects, action maps, and the non-exclusive and
// background levels (DIERR_UNSUPPORTED).
#include <SDL.h>
#include <dinput.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "dinput/TestHooks.h"
#include "internal/com_object.h"
#include "internal/window_seam.h"

namespace plat::dinput {
namespace {

// Turns captured input events into device state that a program polls. The layer calls the single
// Hub, which passes each event to the acquired devices of its kind; a Device gathers them until
// GetDeviceState copies them out and clears what counts per read. A device needs SetDataFormat and
// SetCooperativeLevel before Acquire, which attaches it to the hub; Unacquire, a lost foreground
// or destruction detaches it. The hub holds raw pointers, so a device must leave its lists before
// it dies. DirectInput8Create makes the root object, whose CreateDevice makes the devices.
class Device;

// The one capture the layer installs while any device is acquired; it hands every event to the acquired
// devices of its kind.
class Hub final : public InputSink {
public:
    void Attach(Device* device, bool keyboard, HWND window);
    void Detach(Device* device);

    void OnKey(int sdlScancode, bool down) override;
    void OnMouseMotion(int dx, int dy) override;
    void OnMouseButton(int button, bool down) override;
    void OnMouseWheel(int notches) override;

private:
    static void OnForeground(void* context, HWND window);
    void Recapture(HWND window);

    // Not owned. A device is in the list for its kind while it is acquired, and Detach takes it
    // out.
    std::vector<Device*> keyboards;
    std::vector<Device*> mice;
    // 0 means that no foreground listener is registered; one registration serves all devices.
    int listenerToken = 0;
};

// Allocated once and never destroyed, so a device released during program shutdown can still
// detach from it.
Hub& TheHub() {
    static Hub* hub = new Hub();
    return *hub;
}

// Adds in 64 bits and clamps to the LONG range, so a long gap between reads cannot wrap an axis to
// the opposite sign: 2147483600 + 120 gives 2147483647.
LONG SaturatedAdd(LONG a, long long b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<LONG>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

// Matches the predefined format by address, or another copy of it by its 256 bytes and 256
// objects.
bool IsKeyboardFormat(const DIDATAFORMAT& f) {
    return &f == &c_dfDIKeyboard || (f.dwDataSize == 256 && f.dwNumObjs == 256);
}

// Besides the two predefined formats, a copy passes when size and count agree as a pair: 16 bytes
// with 7 objects or 20 bytes with 11.
bool IsMouseFormat(const DIDATAFORMAT& f) {
    return &f == &c_dfDIMouse || &f == &c_dfDIMouse2 || (f.dwDataSize == sizeof(DIMOUSESTATE) && f.dwNumObjs == 7) ||
           (f.dwDataSize == sizeof(DIMOUSESTATE2) && f.dwNumObjs == 11);
}

class Device final : public plat::ComObject<IDirectInputDevice8A> {
public:
    // The key and button arrays have no initializers of their own, so they have to be cleared
    // here.
    explicit Device(bool keyboard) : keyboard(keyboard) { ClearState(); }

    // ---- The calls the layer implements ----
    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS caps) override {
        // The caller must fill in dwSize first. The memset below wipes it, which is why it is
        // written again.
        if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
        std::memset(caps, 0, sizeof(*caps));
        caps->dwSize = sizeof(DIDEVCAPS);
        caps->dwFlags = DIDC_ATTACHED;
        caps->dwDevType = DeviceType();
        caps->dwAxes = keyboard ? 0 : 3;
        caps->dwButtons = keyboard ? 128 : 8;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA info) override {
        if (!info || info->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
        std::memset(info, 0, sizeof(*info));
        info->dwSize = sizeof(DIDEVICEINSTANCEA);
        info->guidInstance = keyboard ? GUID_SysKeyboard : GUID_SysMouse;
        info->guidProduct = info->guidInstance;
        info->dwDevType = DeviceType();
        lstrcpynA(info->tszInstanceName, keyboard ? "Keyboard" : "Mouse", MAX_PATH);
        lstrcpynA(info->tszProductName, keyboard ? "Keyboard" : "Mouse", MAX_PATH);
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
        if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT)) {
            return DIERR_INVALIDPARAM;
        }
        // The format is fixed while acquired, so the size that reads are checked against cannot
        // change under a running reader.
        if (acquired) return DIERR_ACQUIRED;
        if (keyboard ? !IsKeyboardFormat(*format) : !IsMouseFormat(*format)) return DIERR_INVALIDPARAM;
        // The size is all that is kept of the format; GetDeviceState picks the layout from it and
        // from the kind of device.
        dataSize = format->dwDataSize;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
        // Each pair of flags must have exactly one member set; none or both is an invalid
        // parameter. Bits outside the two pairs are not looked at.
        const DWORD share = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        if (share == 0 || share == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || focus == 0 ||
            focus == (DISCL_FOREGROUND | DISCL_BACKGROUND)) {
            return DIERR_INVALIDPARAM;
        }
        // Answered before the window is checked, so this keyboard request gets DIERR_UNSUPPORTED
        // even with a bad window handle. The other unsupported levels are refused further down,
        // after the window and acquired checks.
        if (keyboard && share == DISCL_EXCLUSIVE && focus == DISCL_BACKGROUND) return DIERR_UNSUPPORTED;
        if (!IsWindow(window) || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) return E_HANDLE;
        if (acquired) return DIERR_ACQUIRED;
        if (share != DISCL_EXCLUSIVE || focus != DISCL_FOREGROUND) return DIERR_UNSUPPORTED;
        cooperativeWindow = window;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE Acquire() override {
        if (dataSize == 0) return DIERR_INVALIDPARAM;
        if (!cooperativeWindow) return DIERR_UNSUPPORTED;  // the default level is non-exclusive background
        if (acquired) return DI_NOEFFECT;
        // Checked before any state changes, so a refused Acquire leaves the device as it was and
        // can be tried again once the window is in front.
        if (!plat::WindowHasForeground(cooperativeWindow)) return DIERR_OTHERAPPHASPRIO;
        // Old state goes first, then what is held now is seeded, and only then does the hub start
        // sending events, which build on that seed.
        ClearState();
        SeedFromSdl();
        // Set before Attach because Lose ignores a device that is not acquired.
        acquired = true;
        lost = false;
        TheHub().Attach(this, keyboard, cooperativeWindow);
        return DI_OK;
    }

    // Giving the device up on purpose leaves lost false, so the next read answers
    // DIERR_NOTACQUIRED and not DIERR_INPUTLOST.
    HRESULT STDMETHODCALLTYPE Unacquire() override {
        if (!acquired) return DI_NOEFFECT;
        acquired = false;
        lost = false;
        TheHub().Detach(this);
        ClearState();
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override {
        // The foreground is tested on each read as well as through the listener, so a read never
        // returns state for a window that is no longer in front.
        if (acquired && !plat::WindowHasForeground(cooperativeWindow)) Lose();
        if (!acquired) {
            if (lost) {
                // Cleared as it is reported, so one loss gives DIERR_INPUTLOST once.
                lost = false;
                return DIERR_INPUTLOST;
            }
            return DIERR_NOTACQUIRED;
        }
        if (!data || size != dataSize) return DIERR_INVALIDPARAM;
        if (keyboard) {
            BYTE* out = static_cast<BYTE*>(data);
            // A key pressed and released between two reads has keys 0 and keysDown 0x80, so it
            // reads 0x80 now and 0 next time. A key still held keeps its 0x80 in keys after
            // keysDown is cleared.
            for (int i = 0; i < 256; ++i) out[i] = keys[i] | keysDown[i];
            std::memset(keysDown, 0, sizeof(keysDown));
            return DI_OK;
        }
        // DIMOUSESTATE is the front part of DIMOUSESTATE2, so one structure serves both formats:
        // 16 bytes take the axes and four buttons, 20 bytes take all eight. The size was checked
        // above, so the copy cannot run past the structure.
        DIMOUSESTATE2 state{};
        state.lX = dx;
        state.lY = dy;
        state.lZ = dz;
        for (int i = 0; i < 8; ++i) state.rgbButtons[i] = buttons[i] | buttonsDown[i];
        std::memcpy(data, &state, size);
        // The axes are relative: each read takes the movement gathered so far and the next starts
        // from zero. Held buttons stay in buttons.
        dx = dy = dz = 0;
        std::memset(buttonsDown, 0, sizeof(buttonsDown));
        return DI_OK;
    }

    // There is nothing to fetch, since the hub's events keep the state current.
    HRESULT STDMETHODCALLTYPE Poll() override { return acquired ? DI_NOEFFECT : DIERR_NOTACQUIRED; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return DIERR_ALREADYINITIALIZED; }

    // ---- Left out ----
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID, LPCDIPROPHEADER) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return DIERR_NOTBUFFERED;
    }
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out, LPUNKNOWN) override {
        if (out) *out = nullptr;
        return DIERR_UNSUPPORTED;
    }
    // Succeeds without calling back, which a caller sees as a device with no effects.
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return DI_OK; }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOA, REFGUID) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) override { return DIERR_UNSUPPORTED; }

    // ---- From the hub ----
    void SetKey(unsigned dik, bool down) {
        // The mask keeps the index inside the 256 bytes. A release clears keys but leaves
        // keysDown, so the press survives until the next read.
        keys[dik & 0xFF] = down ? 0x80 : 0;
        if (down) keysDown[dik & 0xFF] = 0x80;
    }
    void AddMotion(int x, int y) {
        dx = SaturatedAdd(dx, x);
        dy = SaturatedAdd(dy, y);
    }
    // One notch is WHEEL_DELTA, as the wheel axis of the system mouse counts it.
    void AddWheel(int notches) { dz = SaturatedAdd(dz, static_cast<long long>(notches) * WHEEL_DELTA); }
    void SetButton(int button, bool down) {
        // Buttons past the eight that the state can hold are dropped.
        if (button < 0 || button >= 8) return;
        buttons[button] = down ? 0x80 : 0;
        if (down) buttonsDown[button] = 0x80;
    }
    // The window left the foreground: the device is no longer acquired and the next read says so.
    void Lose() {
        // Both a read and the hub's listener can notice the same loss; whichever comes second
        // finds the device unacquired and does nothing.
        if (!acquired) return;
        acquired = false;
        lost = true;
        TheHub().Detach(this);
        ClearState();
    }
    HWND Window() const { return cooperativeWindow; }

private:
    // An acquired device still sits in the hub's lists, and Unacquire removes it so that no later
    // event reaches a dead object.
    ~Device() override { Unacquire(); }
    void* Interface(REFIID iid) override {
        return iid == IID_IDirectInputDevice8A ? static_cast<IDirectInputDevice8A*>(this) : nullptr;
    }

    // The main type is in the low byte and the subtype in the next one. EnumDevices builds the
    // same values in its table, so the two must agree.
    DWORD DeviceType() const {
        return keyboard ? DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8)
                        : DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_TRADITIONAL << 8);
    }

    // Clears input only; the format, the window and the acquired and lost flags stay.
    void ClearState() {
        std::memset(keys, 0, sizeof(keys));
        std::memset(keysDown, 0, sizeof(keysDown));
        std::memset(buttons, 0, sizeof(buttons));
        std::memset(buttonsDown, 0, sizeof(buttonsDown));
        dx = dy = dz = 0;
    }

    // What is held at the moment of acquiring is held for the device too, as the hardware state would say.
    void SeedFromSdl() {
        // Without SDL's video subsystem there is no state to ask for, and the device starts with
        // nothing held.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (keyboard) {
            int count = 0;
            const Uint8* state = SDL_GetKeyboardState(&count);
            for (int s = 0; state && s < count; ++s) {
                if (!state[s]) continue;
                // Scan codes without a DIK code give 0 and are skipped. SetKey also marks the key
                // as just pressed, so it reads as held once even if it is released before the
                // first read.
                if (unsigned dik = DikOfSdlScancode(s)) SetKey(dik, true);
            }
        } else {
            // The cursor position is not asked for, as the axes report movement only. DirectInput
            // counts left, right, middle where SDL counts left, middle, right, so the masks are
            // mapped one by one; buttons 5 to 7 start as released.
            Uint32 held = SDL_GetMouseState(nullptr, nullptr);
            SetButton(0, held & SDL_BUTTON_LMASK);
            SetButton(1, held & SDL_BUTTON_RMASK);
            SetButton(2, held & SDL_BUTTON_MMASK);
            SetButton(3, held & SDL_BUTTON_X1MASK);
            SetButton(4, held & SDL_BUTTON_X2MASK);
        }
    }

    const bool keyboard;
    // 0 until a format is set, which makes Acquire refuse.
    DWORD dataSize = 0;
    HWND cooperativeWindow = nullptr;
    bool acquired = false;
    // Set by Lose and cleared by the read that reports it, by Acquire, or by Unacquire of an
    // acquired device.
    bool lost = false;
    BYTE keys[256];
    BYTE keysDown[256];  // went down since the last read
    // Movement and wheel since the last read, the wheel in units of WHEEL_DELTA.
    LONG dx = 0, dy = 0, dz = 0;
    BYTE buttons[8];
    BYTE buttonsDown[8];
};

// Adding is guarded against duplicates, since a device listed twice would count each movement
// twice. The listener is registered with the first device and kept until the last one leaves.
void Hub::Attach(Device* device, bool keyboard, HWND window) {
    std::vector<Device*>& list = keyboard ? keyboards : mice;
    if (std::find(list.begin(), list.end(), device) == list.end()) list.push_back(device);
    if (!listenerToken) listenerToken = plat::AddForegroundListener(&Hub::OnForeground, this);
    Recapture(window);
}

void Hub::Detach(Device* device) {
    HWND window = device->Window();
    // Erased from both lists, so the caller need not say which kind the device is.
    keyboards.erase(std::remove(keyboards.begin(), keyboards.end(), device), keyboards.end());
    mice.erase(std::remove(mice.begin(), mice.end(), device), mice.end());
    if (keyboards.empty() && mice.empty() && listenerToken) {
        plat::RemoveForegroundListener(listenerToken);
        listenerToken = 0;
    }
    Recapture(window);
}

// Brings the layer's two captures in line with the lists: this hub is the sink for a kind while at
// least one device of it is acquired, and null otherwise. The first device in a list supplies the
// window.
void Hub::Recapture(HWND window) {
    HWND keyboardWindow = keyboards.empty() ? nullptr : keyboards.front()->Window();
    HWND mouseWindow = mice.empty() ? nullptr : mice.front()->Window();
    if (!keyboardWindow) keyboardWindow = window;
    if (!mouseWindow) mouseWindow = window;
    InputSink* keyboardSink = keyboards.empty() ? nullptr : this;
    InputSink* mouseSink = mice.empty() ? nullptr : this;
    // Capture is changed only when the sink differs, so removing one of two acquired mice makes no
    // call, while removing the last one passes null to end the capture.
    if (plat::KeyboardCapture() != keyboardSink) plat::CaptureKeyboard(keyboardSink ? keyboardWindow : nullptr, keyboardSink);
    if (plat::MouseCapture() != mouseSink) plat::CaptureMouse(mouseSink ? mouseWindow : nullptr, mouseSink);
}

void Hub::OnForeground(void* context, HWND) {
    Hub* hub = static_cast<Hub*>(context);
    // Copies: losing a device takes it out of the lists.
    std::vector<Device*> all = hub->keyboards;
    all.insert(all.end(), hub->mice.begin(), hub->mice.end());
    for (Device* d : all) {
        // Each device is judged by its own window, so those whose window is still in front stay
        // acquired.
        if (!plat::WindowHasForeground(d->Window())) d->Lose();
    }
}

void Hub::OnKey(int sdlScancode, bool down) {
    unsigned dik = DikOfSdlScancode(sdlScancode);
    // 0 means the key has no DIK code, so no device hears of it.
    if (!dik) return;
    for (Device* d : keyboards) d->SetKey(dik, down);
}

void Hub::OnMouseMotion(int x, int y) {
    for (Device* d : mice) d->AddMotion(x, y);
}

// The number goes to SetButton unchanged, so it has to follow the order SeedFromSdl uses: 0 left,
// 1 right, 2 middle. Otherwise a button held while acquiring would be released under another
// index.
void Hub::OnMouseButton(int button, bool down) {
    for (Device* d : mice) d->SetButton(button, down);
}

void Hub::OnMouseWheel(int notches) {
    for (Device* d : mice) d->AddWheel(notches);
}

// Holds no state, and its devices keep no link to it, so a device can outlive the object that
// created it.
class DirectInput final : public plat::ComObject<IDirectInput8A> {
public:
    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override {
        // With a valid out pointer the result is nulled before the other checks, so a failed call
        // leaves null behind.
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (outer) return DIERR_NOAGGREGATION;
        if (guid != GUID_SysKeyboard && guid != GUID_SysMouse) return DIERR_DEVICENOTREG;
        Device* device = new (std::nothrow) Device(guid == GUID_SysKeyboard);
        if (!device) return DIERR_OUTOFMEMORY;
        *out = device;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                                          DWORD) override {
        if (!callback) return DIERR_INVALIDPARAM;
        const struct {
            DWORD deviceClass;
            GUID guid;
            DWORD deviceType;
            const char* name;
        } devices[] = {{DI8DEVCLASS_KEYBOARD, GUID_SysKeyboard,
                        DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8), "Keyboard"},
                       {DI8DEVCLASS_POINTER, GUID_SysMouse, DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_TRADITIONAL << 8),
                        "Mouse"}};
        for (const auto& d : devices) {
            // The type may be a device class or a main device type. For the mouse, 0x212 & 0xFF is
            // 0x12, so DI8DEVTYPE_MOUSE matches whatever the subtype.
            if (type != DI8DEVCLASS_ALL && type != d.deviceClass && type != (d.deviceType & 0xFF)) continue;
            // Lives for one callback only; a program that wants to keep it has to copy it.
            DIDEVICEINSTANCEA info{};
            info.dwSize = sizeof(info);
            info.guidInstance = info.guidProduct = d.guid;
            info.dwDevType = d.deviceType;
            lstrcpynA(info.tszInstanceName, d.name, MAX_PATH);
            lstrcpynA(info.tszProductName, d.name, MAX_PATH);
            // Stopping early is a normal end, so the result is still DI_OK.
            if (callback(&info, context) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID guid) override {
        return guid == GUID_SysKeyboard || guid == GUID_SysMouse ? DI_OK : DIERR_DEVICENOTREG;
    }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return DIERR_ALREADYINITIALIZED; }
    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCSTR, LPGUID) override { return DIERR_DEVICENOTREG; }
    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                                     DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD,
                                               LPVOID) override {
        return DIERR_UNSUPPORTED;
    }

private:
    ~DirectInput() override = default;
    void* Interface(REFIID iid) override {
        return iid == IID_IDirectInput8A ? static_cast<IDirectInput8A*>(this) : nullptr;
    }
};

// Null selects the implementation above.
DirectInputFactory factoryHook = nullptr;

}  // namespace

// Passing null brings the built-in objects back. Objects already created are not affected.
void SetDirectInputFactory(DirectInputFactory factory) { factoryHook = factory; }

}  // namespace plat::dinput

extern "C" HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out,
                                             LPUNKNOWN outer) {
    using namespace plat::dinput;
    // The hook comes before all checks and gets the arguments as they were passed, so it has to
    // validate them and set out itself.
    if (factoryHook) return factoryHook(instance, version, iid, out, outer);
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    // Exactly 0x0800 is accepted: 0x0700 counts as too old and 0x0801 as too new.
    if (version < 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > 0x0800) return DIERR_BETADIRECTINPUTVERSION;
    // The ANSI interface is the one offered; asking for the wide one gives DIERR_NOINTERFACE with
    // out already null.
    if (iid != IID_IDirectInput8A) return DIERR_NOINTERFACE;
    DirectInput* object = new (std::nothrow) DirectInput();
    if (!object) return DIERR_OUTOFMEMORY;
    *out = static_cast<IDirectInput8A*>(object);
    return DI_OK;
}
