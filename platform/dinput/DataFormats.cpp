// The predefined data formats, laid out as DirectInput documents them: the keyboard as 256 optional key
// buttons at offsets 0..255, the mouse as X, Y and an optional wheel axis (relative) then 4 or 8 buttons
// (the first two required).
#include <dinput.h>

#include <array>

namespace {

// Builds the tables that map keys, buttons and axes to byte offsets in a device's state buffer,
// and wraps each in a DIDATAFORMAT with its entry count and total size. The keyboard table is
// generated by a loop and the two mouse tables are written out. A program hands one of the three
// formats to SetDataFormat before it acquires the device.
constexpr DWORD kAnyAxis = DIDFT_AXIS | DIDFT_ANYINSTANCE;
constexpr DWORD kAnyButton = DIDFT_BUTTON | DIDFT_ANYINSTANCE;

// Entry i gets both instance i and offset i, so scan code 0x1E lands in byte 30 of the state.
constexpr std::array<DIOBJECTDATAFORMAT, 256> KeyboardObjects() {
    std::array<DIOBJECTDATAFORMAT, 256> keys{};
    for (DWORD i = 0; i < 256; ++i) {
        keys[i] = {&GUID_Key, i, DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i), 0};
    }
    return keys;
}

// Not const, because DIDATAFORMAT holds a plain pointer to its entries.
std::array<DIOBJECTDATAFORMAT, 256> keyboardObjects = KeyboardObjects();

DIOBJECTDATAFORMAT mouseObjects[] = {
    {&GUID_XAxis, 0, kAnyAxis, 0},
    {&GUID_YAxis, 4, kAnyAxis, 0},
    {&GUID_ZAxis, 8, DIDFT_OPTIONAL | kAnyAxis, 0},
    {nullptr, 12, kAnyButton, 0},
    {nullptr, 13, kAnyButton, 0},
    {nullptr, 14, DIDFT_OPTIONAL | kAnyButton, 0},
    {nullptr, 15, DIDFT_OPTIONAL | kAnyButton, 0},
};

DIOBJECTDATAFORMAT mouse2Objects[] = {
    {&GUID_XAxis, 0, kAnyAxis, 0},
    {&GUID_YAxis, 4, kAnyAxis, 0},
    {&GUID_ZAxis, 8, DIDFT_OPTIONAL | kAnyAxis, 0},
    {nullptr, 12, kAnyButton, 0},
    {nullptr, 13, kAnyButton, 0},
    {nullptr, 14, DIDFT_OPTIONAL | kAnyButton, 0},
    {nullptr, 15, DIDFT_OPTIONAL | kAnyButton, 0},
    {nullptr, 16, DIDFT_OPTIONAL | kAnyButton, 0},
    {nullptr, 17, DIDFT_OPTIONAL | kAnyButton, 0},
    {nullptr, 18, DIDFT_OPTIONAL | kAnyButton, 0},
    {nullptr, 19, DIDFT_OPTIONAL | kAnyButton, 0},
};

}  // namespace

extern "C" const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256,
                                                256, keyboardObjects.data()};
// Three 4-byte axes and four button bytes give 7 entries and 12 + 4 = 16 bytes; entries, count and
// size must change together.
extern "C" const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS,
                                             sizeof(DIMOUSESTATE), 7, mouseObjects};
extern "C" const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS,
                                              sizeof(DIMOUSESTATE2), 11, mouse2Objects};
