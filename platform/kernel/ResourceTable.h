// The program's resources as our resource compiler (tools/rc) emits them from resources/orvanel.rc:
// strings, dialog templates (parsed, for the dialog layer) and raw resources (bitmaps, icons, user types).
// The kernel serves them through FindResourceA, LoadResource, LockResource, SizeofResource and LoadStringA;
// the dialog layer reads templates with FindDialogTemplate.
#pragma once
#include <windows.h>

#include <cstdint>

namespace plat {

// A resource name or type: a string (upper case, as Windows compares them) or, when text is null, an id.
struct ResourceName {
    const char* text;
    uint16_t id;
};

// Bitmaps are stored as Windows stores them (the .bmp file without its 14-byte file header); an ICON is
// the whole .ico file under RT_GROUP_ICON; user types ("DDS", "WAV") hold their files unchanged.
struct RawResource {
    ResourceName type;
    ResourceName name;
    const unsigned char* data;
    uint32_t size;
};

struct StringResource {
    uint16_t id;
    const char* text;  // zero-terminated; length excludes the zero
    uint32_t length;
};

struct DialogControl {
    const char* className;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX", "msctls_trackbar32", ...
    const char* text;       // null when the text is a resource id (a static bitmap or icon)
    int32_t textId;         // that resource id, or -1
    int32_t id;             // the control id (IDC_STATIC is -1, kept as the rc gives it)
    int16_t x, y, cx, cy;   // dialog units
    uint32_t style;         // complete: WS_CHILD | WS_VISIBLE | the statement's defaults | the given style
    uint32_t exStyle;
    uint32_t helpId;
};

struct DialogTemplate {
    ResourceName name;
    bool extended;  // DIALOGEX
    const char* caption;  // "" when none
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    const char* fontName;  // null when no FONT statement
    uint16_t fontSize;
    uint16_t fontWeight;
    uint8_t fontItalic;
    uint8_t fontCharset;
    const char* menu;         // null when none
    const char* windowClass;  // null when none
    const DialogControl* controls;
    uint32_t controlCount;
};

struct ResourceTable {
    const RawResource* resources;
    uint32_t resourceCount;
    const StringResource* strings;  // sorted by id
    uint32_t stringCount;
    const DialogTemplate* dialogs;
    uint32_t dialogCount;
};

// The table in effect: the one linked into the program (orv_resource_table), a test's, or an empty one.
const ResourceTable& ProgramResourceTable();

// The dialog template `name` (MAKEINTRESOURCE id or a name) of the program's module; null when missing.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name);

// The string `id` of the program's module; null when missing.
const StringResource* FindStringResource(HINSTANCE module, UINT id);

}  // namespace plat

// Defined by the generated table (orv_resource_table); null when the program links none.
extern "C" const plat::ResourceTable* const orvResourceTable __attribute__((weak));
