/*
 * Turns raw keyboard and mouse snapshots into per-action and per-button states that callers query
 * between polls. The constructor binds the default scan codes and creates the mouse controls;
 * after that PollBindings and UpdateMouseControls each take a snapshot and pass it through Step,
 * which compares it with the state left by the previous one. The query methods only read those
 * results, so they stay unchanged until the next poll.
 */
#include "input/InputBindings.h"

#include <new>

#include "base/Ownership.h"

namespace {

bool Held(BYTE b) { return (b & 0x80) != 0; }

// The states of a poll: pressed marks the poll in which the input went down; a release keeps it, so a press
// that lasted one poll is still seen in the poll of its release.
void Step(uint8_t& down, uint8_t& pressed, bool now) {
    // The old value of down is needed for the comparison, so it is overwritten last. Snapshots
    // held, up, up give pressed 1, 1, 0; held, held, up give 1, 0, 0.
    const uint8_t d = now ? 1 : 0;
    if (d == down) {
        pressed = 0;
    } else if (d) {
        pressed = 1;
    }
    down = d;
}

}  // namespace

// AddKey appends at codes[codeCount], so codeCount has to start at 1 for this first code to
// survive.
KeyBinding::KeyBinding(int action, int scanCode) : action(action) { codes[0] = scanCode; }

void KeyBinding::Poll(const BYTE* keyState) {
    bool held = false;
    // One held code is enough, so changing from one key of an action to another without a gap is
    // no new press. A null keyState counts as nothing held and releases the action.
    for (int i = 0; keyState && i < codeCount && i < kMaxCodes; ++i) {
        if (codes[i] >= 0 && codes[i] < 256 && Held(keyState[codes[i]])) {
            held = true;
            break;
        }
    }
    Step(down, pressed, held);
}

InputBindings::InputBindings() {
    SetDefaultKeys();
    SetMoreDefaultKeys();
    CreateMouseControls();
}

InputBindings::~InputBindings() {
    for (KeyBinding*& b : bindings) DeleteAndNull(b);
    for (MouseControl*& m : mouse) DeleteAndNull(m);
}

void InputBindings::SetDefaultKeys() {
    // Clearing drops the bindings of SetMoreDefaultKeys too, so that method has to run after this
    // one.
    ClearBindings();
    const struct {
        int action;
        int first;
        int second;
    } keys[] = {
        {0, DIK_NUMPAD5, DIK_S},        {1, DIK_NUMPAD0, DIK_CAPITAL},  {2, DIK_NUMPAD6, DIK_RIGHT},
        {3, DIK_NUMPAD4, DIK_LEFT},     {4, DIK_NUMPAD8, DIK_UP},       {5, DIK_NUMPAD2, DIK_DOWN},
        {6, DIK_NUMPAD9, DIK_E},        {7, DIK_NUMPAD7, DIK_Q},        {8, DIK_NUMPAD3, DIK_C},
        {9, DIK_NUMPAD1, DIK_Z},        {10, DIK_ADD, DIK_R},           {11, DIK_NUMPADENTER, DIK_V},
        {12, DIK_PRIOR, DIK_EQUALS},    {13, DIK_NEXT, DIK_MINUS},      {14, DIK_MULTIPLY, DIK_0},
        {15, DIK_DIVIDE, DIK_9},
    };
    for (const auto& k : keys) {
        AddKey(k.action, k.first);
        AddKey(k.action, k.second);
    }
}

void InputBindings::SetMoreDefaultKeys() {
    const struct {
        int action;
        int key;
    } keys[] = {
        {16, DIK_ESCAPE}, {16, DIK_F5},    {17, DIK_F4},    {18, DIK_GRAVE},       {19, DIK_F1},
        {20, DIK_F11},    {21, DIK_F2},    {22, DIK_F10},   {23, DIK_TAB},         {24, DIK_LEFT},
        {25, DIK_RIGHT},  {26, DIK_UP},    {27, DIK_DOWN},  {28, DIK_RETURN},      {28, DIK_NUMPADENTER},
        {29, DIK_BACK},   {30, DIK_DELETE}, {31, DIK_SPACE}, {32, DIK_LMENU},      {33, DIK_LSHIFT},
        {34, DIK_LCONTROL}, {35, DIK_T},   {36, DIK_T},     {37, DIK_T},           {38, DIK_F12},
        {39, DIK_RSHIFT}, {40, DIK_F6},    {41, DIK_SLASH}, {42, DIK_F},           {43, DIK_F10},
        {44, DIK_F11},
    };
    // An action listed twice gets both keys, as 16 does, and a key listed under several actions
    // drives them all, as T does for 35, 36 and 37.
    for (const auto& k : keys) AddKey(k.action, k.key);
}

void InputBindings::CreateMouseControls() {
    for (int i = 0; i < kMouseControlCount; ++i) {
        delete mouse[i];
        mouse[i] = new (std::nothrow) MouseControl(i);
    }
}

void InputBindings::AddKey(int action, int scanCode) {
    if (action < 0 || action >= kActionCount || scanCode < 0 || scanCode > 255) return;
    KeyBinding*& b = bindings[action];
    if (!b) {
        b = new (std::nothrow) KeyBinding(action, scanCode);
        if (b) ++count;
        return;
    }
    // Codes beyond kMaxCodes are dropped silently. count grows per bound action, not per key:
    // NUMPAD5 and S on action 0 add one.
    if (b->codeCount < KeyBinding::kMaxCodes) b->codes[b->codeCount++] = scanCode;
}

void InputBindings::ClearBindings() {
    for (KeyBinding*& b : bindings) DeleteAndNull(b);
    count = 0;
}

bool InputBindings::PollBindings(const BYTE* keyState) {
    // By slot: the bound actions need not be the first `count` ones.
    for (KeyBinding* b : bindings) {
        if (b) b->Poll(keyState);
    }
    return true;
}

bool InputBindings::UpdateMouseControls(const DIMOUSESTATE2& state) {
    // Deltas are replaced, not summed, so movement not read before the next call is lost.
    if (mouse[MouseX]) mouse[MouseX]->delta = state.lX;
    if (mouse[MouseY]) mouse[MouseY]->delta = state.lY;
    if (mouse[MouseWheel]) mouse[MouseWheel]->delta = state.lZ;
    for (int button = 0; button < 3; ++button) {
        if (MouseControl* m = mouse[MouseLeft + button]) Step(m->down, m->pressed, Held(state.rgbButtons[button]));
    }
    return true;
}

int InputBindings::IsTranslating() const {
    // The loop relies on the move actions having consecutive numbers.
    for (int a = ActionMoveForward; a <= ActionMoveDown; ++a) {
        if (ActionDown(a)) return 1;
    }
    return MouseDown(MouseMiddle) ? 1 : 0;
}

int InputBindings::IsRotating() const {
    for (int a = ActionRollOne; a <= ActionPitchOther; ++a) {
        if (ActionDown(a)) return 1;
    }
    if (MouseDown(MouseLeft) || MouseDown(MouseRight)) return 1;
    // Mouse movement counts even with no button held; the wheel does not.
    return MouseDelta(MouseX) != 0 || MouseDelta(MouseY) != 0 ? 1 : 0;
}

bool InputBindings::ActionDown(int action) const {
    return action >= 0 && action < kActionCount && bindings[action] && bindings[action]->down;
}

bool InputBindings::ActionPressed(int action) const {
    return action >= 0 && action < kActionCount && bindings[action] && bindings[action]->pressed;
}

bool InputBindings::MouseDown(int index) const {
    return index >= 0 && index < kMouseControlCount && mouse[index] && mouse[index]->down;
}

int InputBindings::MouseDelta(int index) const {
    return index >= 0 && index < kMouseControlCount && mouse[index] ? mouse[index]->delta : 0;
}
