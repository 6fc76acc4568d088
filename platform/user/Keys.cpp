// Keys: SDL scancodes (key positions) to Windows virtual-key codes and PC set-1 scan codes. Letters and digits
// take their virtual key from the layout (SDL keycode), as Windows does; every other key from its position.
#include <SDL.h>

#include "user/UserState.h"

namespace plat::user {
namespace {

// Turns an SDL key into the two numbers a Windows key message carries: its virtual key and its
// set-1 scan code. One list of rows is expanded once into two arrays indexed by SDL scancode, so a
// lookup is a range check and a read. VirtualKeyOf tries the SDL keycode first and falls back to
// the array, while ScanCodeOf goes by position alone. In both, 0 means the key has no translation.
struct KeyRow {
    SDL_Scancode scancode;
    // The side-neutral code: both Shift rows hold VK_SHIFT, and only their scan codes (0x2A and
    // 0x36) tell left from right.
    int vk;
    unsigned scan;  // set 1; 0xE0xx marks an extended key
};

// Row order does not matter, since Tables indexes by scancode, but a second row for the same
// scancode would overwrite the first. The letter and digit rows are the fallback for layouts whose
// keycode is neither a to z nor 0 to 9. On a French layout the key at position 1 yields '&', so
// its virtual key '1' comes from here.
const KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01},
    {SDL_SCANCODE_1, '1', 0x02}, {SDL_SCANCODE_2, '2', 0x03}, {SDL_SCANCODE_3, '3', 0x04},
    {SDL_SCANCODE_4, '4', 0x05}, {SDL_SCANCODE_5, '5', 0x06}, {SDL_SCANCODE_6, '6', 0x07},
    {SDL_SCANCODE_7, '7', 0x08}, {SDL_SCANCODE_8, '8', 0x09}, {SDL_SCANCODE_9, '9', 0x0A},
    {SDL_SCANCODE_0, '0', 0x0B},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E}, {SDL_SCANCODE_TAB, VK_TAB, 0x0F},
    {SDL_SCANCODE_Q, 'Q', 0x10}, {SDL_SCANCODE_W, 'W', 0x11}, {SDL_SCANCODE_E, 'E', 0x12},
    {SDL_SCANCODE_R, 'R', 0x13}, {SDL_SCANCODE_T, 'T', 0x14}, {SDL_SCANCODE_Y, 'Y', 0x15},
    {SDL_SCANCODE_U, 'U', 0x16}, {SDL_SCANCODE_I, 'I', 0x17}, {SDL_SCANCODE_O, 'O', 0x18},
    {SDL_SCANCODE_P, 'P', 0x19},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D},
    {SDL_SCANCODE_A, 'A', 0x1E}, {SDL_SCANCODE_S, 'S', 0x1F}, {SDL_SCANCODE_D, 'D', 0x20},
    {SDL_SCANCODE_F, 'F', 0x21}, {SDL_SCANCODE_G, 'G', 0x22}, {SDL_SCANCODE_H, 'H', 0x23},
    {SDL_SCANCODE_J, 'J', 0x24}, {SDL_SCANCODE_K, 'K', 0x25}, {SDL_SCANCODE_L, 'L', 0x26},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29}, {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B},
    {SDL_SCANCODE_Z, 'Z', 0x2C}, {SDL_SCANCODE_X, 'X', 0x2D}, {SDL_SCANCODE_C, 'C', 0x2E},
    {SDL_SCANCODE_V, 'V', 0x2F}, {SDL_SCANCODE_B, 'B', 0x30}, {SDL_SCANCODE_N, 'N', 0x31},
    {SDL_SCANCODE_M, 'M', 0x32},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35}, {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, VK_MENU, 0x38},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A},
    {SDL_SCANCODE_F1, VK_F1, 0x3B}, {SDL_SCANCODE_F2, VK_F2, 0x3C}, {SDL_SCANCODE_F3, VK_F3, 0x3D},
    {SDL_SCANCODE_F4, VK_F4, 0x3E}, {SDL_SCANCODE_F5, VK_F5, 0x3F}, {SDL_SCANCODE_F6, VK_F6, 0x40},
    {SDL_SCANCODE_F7, VK_F7, 0x41}, {SDL_SCANCODE_F8, VK_F8, 0x42}, {SDL_SCANCODE_F9, VK_F9, 0x43},
    {SDL_SCANCODE_F10, VK_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0xE045}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46},
    // The keypad keeps its own codes whatever NumLock says, since the key's position decides.
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47}, {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B}, {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D}, {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F}, {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51}, {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56},
    {SDL_SCANCODE_F11, VK_F11, 0x57}, {SDL_SCANCODE_F12, VK_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0xE01C}, {SDL_SCANCODE_RCTRL, VK_CONTROL, 0xE01D},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0xE035}, {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0xE037},
    {SDL_SCANCODE_RALT, VK_MENU, 0xE038}, {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45},
    {SDL_SCANCODE_HOME, VK_HOME, 0xE047}, {SDL_SCANCODE_UP, VK_UP, 0xE048},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0xE049}, {SDL_SCANCODE_LEFT, VK_LEFT, 0xE04B},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0xE04D}, {SDL_SCANCODE_END, VK_END, 0xE04F},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0xE050}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0xE051},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0xE052}, {SDL_SCANCODE_DELETE, VK_DELETE, 0xE053},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0xE05B}, {SDL_SCANCODE_RGUI, VK_RWIN, 0xE05C},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0xE05D},
};

// The zero initialisers matter: a scancode without a row keeps 0 in both arrays, which callers
// read as "no such key".
struct Tables {
    int vk[SDL_NUM_SCANCODES] = {};
    unsigned scan[SDL_NUM_SCANCODES] = {};
    Tables() {
        for (const KeyRow& row : kKeys) {
            vk[row.scancode] = row.vk;
            scan[row.scancode] = row.scan;
        }
    }
};

// Built on the first call and only read afterwards. C++ guarantees that concurrent first calls
// build it once.
const Tables& T() {
    static const Tables tables;
    return tables;
}

}  // namespace

// The order of the tests is the rule: layout letter, layout digit, then position. On a French
// layout the key at position Q arrives with keycode 'a', so it returns 'A' and never reaches the
// 'Q' row.
int VirtualKeyOf(int sdlScancode, int sdlKeycode) {
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') {
        // SDL keycodes for letters are lower case whatever Shift does, while virtual keys are the
        // upper-case ASCII codes: 'q' (0x71) becomes 'Q' (0x51).
        return sdlKeycode - 'a' + 'A';
    }
    // SDL numbers the keypad digits in one run from KP_1 to KP_0. They are kept out here so that
    // they reach the table and stay VK_NUMPAD0 to VK_NUMPAD9 instead of turning into the top-row
    // digits.
    if (sdlKeycode >= '0' && sdlKeycode <= '9' && !(sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_0)) {
        return sdlKeycode;
    }
    // Keeps the index inside the arrays. Scancode 0 is SDL's unknown key.
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return T().vk[sdlScancode];
}

// Returns the table form, prefix included: the Up arrow gives 0xE048. A caller that needs the bare
// byte masks with 0xFF and tests the high byte for 0xE0.
unsigned ScanCodeOf(int sdlScancode) {
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return T().scan[sdlScancode];
}

}  // namespace plat::user

namespace plat {
unsigned ScanCodeOfSdlScancode(int sdlScancode) { return user::ScanCodeOf(sdlScancode); }
}  // namespace plat
