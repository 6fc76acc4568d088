// The input object: the keyboard and the mouse through DirectInput 8, exclusive and in the foreground, read
// in their immediate state once per frame step into the bindings. It also asks for the end of the saver by
// itself: on the HOME key, and with "Interrupt on Any Input" after five polls in a row with input.
//
// The application makes it when a screen device is restored (never in the preview) and deletes it when the
// device is lost, so a new object starts with every state at rest.
#pragma once
#include <windows.h>
#include <dinput.h>

#include <cstdint>

#include "input/InputBindings.h"

class InputDevices : public InputBindings {
public:
    // Polls in a row with input after which "Interrupt on Any Input" ends the saver.
    static constexpr int kInterruptPolls = 5;
    // Acquire attempts per failed read; a device that keeps answering input-lost must not stall the frame.
    static constexpr int kAcquireAttempts = 4;

    explicit InputDevices(HWND window);
    ~InputDevices() override;

    HRESULT CreateDevices(HWND window);
    HRESULT ReleaseDevices();
    // The per-frame poll. While `frozen` (a constellation warp runs) the bindings and the mouse controls keep
    // the states of the last poll before it. True when this poll asks the saver to stop: HOME is held, or
    // with `interruptOnAnyInput` the poll is the fifth in a row with input.
    bool Update(HWND window, int frozen, bool interruptOnAnyInput);
    // A key is held; a shift key alone does not count.
    bool AnyKeyDown() const;

    // Activity of the last poll, read by the overlay.
    int32_t rotating = 0;
    int32_t translating = 0;
    int32_t anyKey = 0;
    IDirectInput8A* keyboardInput = nullptr;
    IDirectInput8A* mouseInput = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    BYTE keyState[256] = {};
    DIMOUSESTATE2 mouseState = {};
    // Polls in a row with fresh input.
    int32_t interruptRun = 0;

private:
    static void Reacquire(IDirectInputDevice8A* device);
    // Input in this poll's device states themselves, whatever the bindings kept.
    bool FreshInput() const;
    static int HeldKeys(const BYTE* keys);
};
