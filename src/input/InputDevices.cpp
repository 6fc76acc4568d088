#include "input/InputDevices.h"

#include <cstring>
#include <initializer_list>

#include "base/Ownership.h"

namespace {

constexpr DWORD kCooperativeLevel = DISCL_EXCLUSIVE | DISCL_FOREGROUND;

// Makes one DirectInput object and one device on it, in the data format given, and tries to acquire it.
HRESULT OpenDevice(HWND window, REFGUID guid, const DIDATAFORMAT& format, IDirectInput8A** input,
                   IDirectInputDevice8A** device) {
    HRESULT hr = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                    reinterpret_cast<void**>(input), nullptr);
    if (FAILED(hr)) {
        *input = nullptr;
        return hr;
    }
    hr = (*input)->CreateDevice(guid, device, nullptr);
    if (FAILED(hr)) {
        *device = nullptr;
        return hr;
    }
    hr = (*device)->SetDataFormat(&format);
    if (FAILED(hr)) {
        return hr;
    }
    // Neither result matters here: a device that could not be acquired now is acquired again by the reads.
    (*device)->SetCooperativeLevel(window, kCooperativeLevel);
    (*device)->Acquire();
    return DI_OK;
}

}  // namespace

InputDevices::InputDevices(HWND window) { CreateDevices(window); }

InputDevices::~InputDevices() { ReleaseDevices(); }

HRESULT InputDevices::CreateDevices(HWND window) {
    ReleaseDevices();
    HRESULT hr = OpenDevice(window, GUID_SysKeyboard, c_dfDIKeyboard, &keyboardInput, &keyboard);
    if (FAILED(hr)) {
        return hr;
    }
    return OpenDevice(window, GUID_SysMouse, c_dfDIMouse2, &mouseInput, &mouse);
}

HRESULT InputDevices::ReleaseDevices() {
    for (IDirectInputDevice8A** device : {&keyboard, &mouse}) {
        if (*device) (*device)->Unacquire();
        SafeRelease(*device);
    }
    SafeRelease(keyboardInput);
    SafeRelease(mouseInput);
    return DI_OK;
}

void InputDevices::Reacquire(IDirectInputDevice8A* device) {
    HRESULT hr = device->Acquire();
    for (int attempt = 1; hr == DIERR_INPUTLOST && attempt < kAcquireAttempts; ++attempt) {
        hr = device->Acquire();
    }
}

bool InputDevices::Update(HWND window, int frozen, bool interruptOnAnyInput) {
    bool stop = false;
    if (mouse) {
        if (FAILED(mouse->GetDeviceState(sizeof(mouseState), &mouseState))) {
            // A failed read leaves the mouse at rest: the last movement must not be applied again.
            std::memset(&mouseState, 0, sizeof(mouseState));
            Reacquire(mouse);
        }
    }
    std::memset(keyState, 0, sizeof(keyState));
    if (keyboard) {
        if (FAILED(keyboard->GetDeviceState(sizeof(keyState), keyState))) {
            std::memset(keyState, 0, sizeof(keyState));
            Reacquire(keyboard);
        } else if (keyState[DIK_HOME] & 0x80) {
            stop = true;
        }
    }

    if (!frozen) {
        PollBindings(keyState);
        UpdateMouseControls(mouseState);
    }
    rotating = IsRotating();
    translating = IsTranslating();
    anyKey = AnyKeyDown() ? 1 : 0;

    // Only fresh input counts: during a warp the kept states would otherwise end the saver for input that
    // is no longer there.
    const bool input = frozen ? FreshInput() : (anyKey || rotating || translating);
    if (interruptOnAnyInput && input) {
        if (++interruptRun >= kInterruptPolls) {
            stop = true;
        }
    } else {
        interruptRun = 0;
    }
    return stop;
}

int InputDevices::HeldKeys(const BYTE* keys) {
    int held = 0;
    for (int i = 0; i < 256; ++i) held += (keys[i] & 0x80) ? 1 : 0;
    return held;
}

bool InputDevices::AnyKeyDown() const {
    const int held = HeldKeys(keyState);
    const bool shift = ActionDown(ActionLeftShift) || ActionDown(ActionRightShift);
    return shift ? held > 1 : held > 0;
}

bool InputDevices::FreshInput() const {
    const int held = HeldKeys(keyState);
    const bool shift = (keyState[DIK_LSHIFT] & 0x80) || (keyState[DIK_RSHIFT] & 0x80);
    if (shift ? held > 1 : held > 0) return true;
    if (mouseState.lX != 0 || mouseState.lY != 0) return true;
    for (int button = 0; button < 3; ++button) {
        if (mouseState.rgbButtons[button] & 0x80) return true;
    }
    return false;
}
