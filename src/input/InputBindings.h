// Input bindings: the 45 numbered actions, each bound to up to five DirectInput scan codes, and the six mouse
// controls (X, Y, wheel, three buttons). Every poll turns the keyboard and mouse states into "down" (held
// now) and "pressed" (went down) per action and control; the flight, the overlay, the run loop and the
// camera subsystems read these states and never the devices.
#pragma once
#include <windows.h>
#include <dinput.h>

#include <cstdint>

// Action numbers that other subsystems read.
enum InputAction {
    ActionMoveForward = 0,
    ActionMoveBackward = 1,
    ActionMoveRight = 2,
    ActionMoveLeft = 3,
    ActionMoveUp = 4,
    ActionMoveDown = 5,
    ActionRollOne = 6,
    ActionRollOther = 7,
    ActionYawOne = 8,
    ActionYawOther = 9,
    ActionPitchOne = 10,
    ActionPitchOther = 11,
    ActionSpeedUp = 12,
    ActionSpeedDown = 13,
    ActionTurnSpeedUp = 14,
    ActionTurnSpeedDown = 15,
    ActionHelp = 19,
    ActionExit = 31,
    ActionLeftShift = 33,
    ActionScreenshot = 38,
    ActionRightShift = 39,
    ActionViewSwitch = 40,
};

enum MouseIndex {
    MouseX = 0,
    MouseY = 1,
    MouseWheel = 2,
    MouseLeft = 3,
    MouseRight = 4,
    MouseMiddle = 5,
};

class KeyBinding {
public:
    static constexpr int kMaxCodes = 5;

    KeyBinding(int action, int scanCode);
    virtual ~KeyBinding() = default;
    // Reads the codes in a 256-byte keyboard state (bit 7 = held).
    virtual void Poll(const BYTE* keyState);

    int32_t codeCount = 1;
    int32_t action = 0;
    int32_t codes[kMaxCodes] = {};
    uint8_t down = 0;
    uint8_t pressed = 0;
};

class MouseControl {
public:
    explicit MouseControl(int index) : index(index) {}
    virtual ~MouseControl() = default;

    int32_t index = 0;
    uint8_t down = 0;
    uint8_t pressed = 0;
    int32_t delta = 0;
};

class InputBindings {
public:
    static constexpr int kActionCount = 45;
    static constexpr int kMouseControlCount = 6;

    InputBindings();
    virtual ~InputBindings();
    InputBindings(const InputBindings&) = delete;
    InputBindings& operator=(const InputBindings&) = delete;

    // Actions 0 to 15 (after clearing every binding), and 16 to 44.
    void SetDefaultKeys();
    void SetMoreDefaultKeys();
    void CreateMouseControls();
    // Binds one more code to the action; a sixth code, an action outside 0..44 or a code outside 0..255 is
    // not stored.
    void AddKey(int action, int scanCode);
    // Deletes every binding; the count starts again from 0.
    void ClearBindings();

    bool PollBindings(const BYTE* keyState);
    bool UpdateMouseControls(const DIMOUSESTATE2& state);
    int IsTranslating() const;
    int IsRotating() const;

    // The action's states; an action without a binding is never down.
    bool ActionDown(int action) const;
    bool ActionPressed(int action) const;
    bool MouseDown(int index) const;
    int MouseDelta(int index) const;

    int32_t count = 0;
    KeyBinding* bindings[kActionCount] = {};
    MouseControl* mouse[kMouseControlCount] = {};
};
