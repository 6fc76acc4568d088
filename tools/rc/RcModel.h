// What the resource compiler reads out of an .rc file: strings, dialog templates and raw resources.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// A resource name or type: an integer id, or a string (kept in upper case, as Windows compares them).
struct Name {
    bool isId = true;
    uint16_t id = 0;
    std::string text;

    static Name Id(uint16_t value) { return Name{true, value, {}}; }
    static Name Text(std::string value);
    bool operator==(const Name& other) const;
};

struct StringEntry {
    uint16_t id = 0;
    std::string text;
};

struct Control {
    std::string className;  // predefined classes in upper case: BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX
    std::string text;
    bool textIsId = false;  // the text is a resource id (a static bitmap or icon)
    int32_t textId = -1;
    int32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;  // complete, defaults included
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
};

struct Dialog {
    Name name;
    bool extended = false;
    std::string caption;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t helpId = 0;
    bool hasFont = false;
    std::string fontName;
    uint16_t fontSize = 0;
    uint16_t fontWeight = 0;
    uint8_t fontItalic = 0;
    uint8_t fontCharset = 1;  // DEFAULT_CHARSET
    std::string menu;
    std::string windowClass;
    std::vector<Control> controls;
};

// Bitmaps, icons, cursors and user-defined types: a file, or data written inline between BEGIN and END.
struct RawResource {
    Name type;
    Name name;
    bool fromFile = false;
    std::string file;           // as written in the .rc
    std::vector<uint8_t> data;  // inline data
    std::string where;          // "file:line", for messages
};

struct Model {
    std::vector<StringEntry> strings;  // sorted by id
    std::vector<Dialog> dialogs;
    std::vector<RawResource> resources;
    std::vector<std::string> includedFiles;  // every file read, for the build's dependencies
};

// The integer resource types the compiler knows by keyword.
constexpr uint16_t kTypeCursor = 1;
constexpr uint16_t kTypeBitmap = 2;
constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeRcData = 10;
constexpr uint16_t kTypeGroupCursor = 12;
constexpr uint16_t kTypeGroupIcon = 14;
constexpr uint16_t kTypeHtml = 23;
constexpr uint16_t kTypeManifest = 24;

}  // namespace rc
