/*
 * Answers what an SDK header contributes to an .rc file without reading any header from disk.
 * Three constant tables hold names with a number or a string, and BuiltinHeaderSymbols picks one
 * of them by the header's file name. The result is a pointer into static storage plus an element
 * count, so nothing is allocated and the caller has nothing to free. A header that builds on
 * another one does not repeat its symbols: it hands back that header's name through alsoIncludes,
 * and a caller gets the rest by asking again with that name.
 */
#include "rc/RcSymbols.h"

#include <strings.h>

namespace rc {
namespace {

// Each row is a name, a number and a text; a null text marks a numeric constant, while the class
// names at the end carry 0 and a string, so text has to be tested before value is used. Combined
// styles are stored already combined: WS_POPUPWINDOW is 0x80000000 | 0x00800000 | 0x00080000 =
// 0x80880000, and a change to a part does not reach them. Numbers are not unique: WS_GROUP and
// WS_MINIMIZEBOX are both 0x00020000, so a value cannot be turned back into one name. WS_POPUP
// stays positive because the field is 64 bits wide.
const BuiltinSymbol kWindows[] = {
    // Window styles
    {"WS_OVERLAPPED", 0x00000000, nullptr}, {"WS_POPUP", 0x80000000, nullptr}, {"WS_CHILD", 0x40000000, nullptr},
    {"WS_MINIMIZE", 0x20000000, nullptr}, {"WS_VISIBLE", 0x10000000, nullptr}, {"WS_DISABLED", 0x08000000, nullptr},
    {"WS_CLIPSIBLINGS", 0x04000000, nullptr}, {"WS_CLIPCHILDREN", 0x02000000, nullptr},
    {"WS_MAXIMIZE", 0x01000000, nullptr}, {"WS_CAPTION", 0x00C00000, nullptr}, {"WS_BORDER", 0x00800000, nullptr},
    {"WS_DLGFRAME", 0x00400000, nullptr}, {"WS_VSCROLL", 0x00200000, nullptr}, {"WS_HSCROLL", 0x00100000, nullptr},
    {"WS_SYSMENU", 0x00080000, nullptr}, {"WS_THICKFRAME", 0x00040000, nullptr}, {"WS_GROUP", 0x00020000, nullptr},
    {"WS_TABSTOP", 0x00010000, nullptr}, {"WS_MINIMIZEBOX", 0x00020000, nullptr},
    {"WS_MAXIMIZEBOX", 0x00010000, nullptr}, {"WS_TILED", 0x00000000, nullptr}, {"WS_ICONIC", 0x20000000, nullptr},
    {"WS_SIZEBOX", 0x00040000, nullptr}, {"WS_CHILDWINDOW", 0x40000000, nullptr},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000, nullptr}, {"WS_TILEDWINDOW", 0x00CF0000, nullptr},
    {"WS_POPUPWINDOW", 0x80880000, nullptr},
    // Extended window styles
    {"WS_EX_DLGMODALFRAME", 0x00000001, nullptr}, {"WS_EX_NOPARENTNOTIFY", 0x00000004, nullptr},
    {"WS_EX_TOPMOST", 0x00000008, nullptr}, {"WS_EX_ACCEPTFILES", 0x00000010, nullptr},
    {"WS_EX_TRANSPARENT", 0x00000020, nullptr}, {"WS_EX_MDICHILD", 0x00000040, nullptr},
    {"WS_EX_TOOLWINDOW", 0x00000080, nullptr}, {"WS_EX_WINDOWEDGE", 0x00000100, nullptr},
    {"WS_EX_CLIENTEDGE", 0x00000200, nullptr}, {"WS_EX_CONTEXTHELP", 0x00000400, nullptr},
    {"WS_EX_RIGHT", 0x00001000, nullptr}, {"WS_EX_LEFT", 0x00000000, nullptr},
    {"WS_EX_RTLREADING", 0x00002000, nullptr}, {"WS_EX_LTRREADING", 0x00000000, nullptr},
    {"WS_EX_LEFTSCROLLBAR", 0x00004000, nullptr}, {"WS_EX_RIGHTSCROLLBAR", 0x00000000, nullptr},
    {"WS_EX_CONTROLPARENT", 0x00010000, nullptr}, {"WS_EX_STATICEDGE", 0x00020000, nullptr},
    {"WS_EX_APPWINDOW", 0x00040000, nullptr}, {"WS_EX_OVERLAPPEDWINDOW", 0x00000300, nullptr},
    {"WS_EX_PALETTEWINDOW", 0x00000188, nullptr}, {"WS_EX_LAYERED", 0x00080000, nullptr},
    {"WS_EX_NOACTIVATE", 0x08000000, nullptr},
    // Dialog styles
    {"DS_ABSALIGN", 0x01, nullptr}, {"DS_SYSMODAL", 0x02, nullptr}, {"DS_3DLOOK", 0x04, nullptr},
    {"DS_FIXEDSYS", 0x08, nullptr}, {"DS_NOFAILCREATE", 0x10, nullptr}, {"DS_LOCALEDIT", 0x20, nullptr},
    {"DS_SETFONT", 0x40, nullptr}, {"DS_MODALFRAME", 0x80, nullptr}, {"DS_NOIDLEMSG", 0x100, nullptr},
    {"DS_SETFOREGROUND", 0x200, nullptr}, {"DS_CONTROL", 0x400, nullptr}, {"DS_CENTER", 0x800, nullptr},
    {"DS_CENTERMOUSE", 0x1000, nullptr}, {"DS_CONTEXTHELP", 0x2000, nullptr}, {"DS_SHELLFONT", 0x48, nullptr},
    // Static control styles
    {"SS_LEFT", 0x00, nullptr}, {"SS_CENTER", 0x01, nullptr}, {"SS_RIGHT", 0x02, nullptr}, {"SS_ICON", 0x03, nullptr},
    {"SS_BLACKRECT", 0x04, nullptr}, {"SS_GRAYRECT", 0x05, nullptr}, {"SS_WHITERECT", 0x06, nullptr},
    {"SS_BLACKFRAME", 0x07, nullptr}, {"SS_GRAYFRAME", 0x08, nullptr}, {"SS_WHITEFRAME", 0x09, nullptr},
    {"SS_USERITEM", 0x0A, nullptr}, {"SS_SIMPLE", 0x0B, nullptr}, {"SS_LEFTNOWORDWRAP", 0x0C, nullptr},
    {"SS_OWNERDRAW", 0x0D, nullptr}, {"SS_BITMAP", 0x0E, nullptr}, {"SS_ENHMETAFILE", 0x0F, nullptr},
    {"SS_ETCHEDHORZ", 0x10, nullptr}, {"SS_ETCHEDVERT", 0x11, nullptr}, {"SS_ETCHEDFRAME", 0x12, nullptr},
    {"SS_TYPEMASK", 0x1F, nullptr}, {"SS_REALSIZECONTROL", 0x40, nullptr}, {"SS_NOPREFIX", 0x80, nullptr},
    {"SS_NOTIFY", 0x100, nullptr}, {"SS_CENTERIMAGE", 0x200, nullptr}, {"SS_RIGHTJUST", 0x400, nullptr},
    {"SS_REALSIZEIMAGE", 0x800, nullptr}, {"SS_SUNKEN", 0x1000, nullptr}, {"SS_EDITCONTROL", 0x2000, nullptr},
    {"SS_ENDELLIPSIS", 0x4000, nullptr}, {"SS_PATHELLIPSIS", 0x8000, nullptr},
    {"SS_WORDELLIPSIS", 0xC000, nullptr},
    // Button styles
    {"BS_PUSHBUTTON", 0x00, nullptr}, {"BS_DEFPUSHBUTTON", 0x01, nullptr}, {"BS_CHECKBOX", 0x02, nullptr},
    {"BS_AUTOCHECKBOX", 0x03, nullptr}, {"BS_RADIOBUTTON", 0x04, nullptr}, {"BS_3STATE", 0x05, nullptr},
    {"BS_AUTO3STATE", 0x06, nullptr}, {"BS_GROUPBOX", 0x07, nullptr}, {"BS_USERBUTTON", 0x08, nullptr},
    {"BS_AUTORADIOBUTTON", 0x09, nullptr}, {"BS_PUSHBOX", 0x0A, nullptr}, {"BS_OWNERDRAW", 0x0B, nullptr},
    {"BS_TYPEMASK", 0x0F, nullptr}, {"BS_LEFTTEXT", 0x20, nullptr}, {"BS_RIGHTBUTTON", 0x20, nullptr},
    {"BS_TEXT", 0x00, nullptr}, {"BS_ICON", 0x40, nullptr}, {"BS_BITMAP", 0x80, nullptr},
    {"BS_LEFT", 0x100, nullptr}, {"BS_RIGHT", 0x200, nullptr}, {"BS_CENTER", 0x300, nullptr},
    {"BS_TOP", 0x400, nullptr}, {"BS_BOTTOM", 0x800, nullptr}, {"BS_VCENTER", 0xC00, nullptr},
    {"BS_PUSHLIKE", 0x1000, nullptr}, {"BS_MULTILINE", 0x2000, nullptr}, {"BS_NOTIFY", 0x4000, nullptr},
    {"BS_FLAT", 0x8000, nullptr},
    // Edit styles
    {"ES_LEFT", 0x0000, nullptr}, {"ES_CENTER", 0x0001, nullptr}, {"ES_RIGHT", 0x0002, nullptr},
    {"ES_MULTILINE", 0x0004, nullptr}, {"ES_UPPERCASE", 0x0008, nullptr}, {"ES_LOWERCASE", 0x0010, nullptr},
    {"ES_PASSWORD", 0x0020, nullptr}, {"ES_AUTOVSCROLL", 0x0040, nullptr}, {"ES_AUTOHSCROLL", 0x0080, nullptr},
    {"ES_NOHIDESEL", 0x0100, nullptr}, {"ES_OEMCONVERT", 0x0400, nullptr}, {"ES_READONLY", 0x0800, nullptr},
    {"ES_WANTRETURN", 0x1000, nullptr}, {"ES_NUMBER", 0x2000, nullptr},
    // Combo box styles
    {"CBS_SIMPLE", 0x0001, nullptr}, {"CBS_DROPDOWN", 0x0002, nullptr}, {"CBS_DROPDOWNLIST", 0x0003, nullptr},
    {"CBS_OWNERDRAWFIXED", 0x0010, nullptr}, {"CBS_OWNERDRAWVARIABLE", 0x0020, nullptr},
    {"CBS_AUTOHSCROLL", 0x0040, nullptr}, {"CBS_OEMCONVERT", 0x0080, nullptr}, {"CBS_SORT", 0x0100, nullptr},
    {"CBS_HASSTRINGS", 0x0200, nullptr}, {"CBS_NOINTEGRALHEIGHT", 0x0400, nullptr},
    {"CBS_DISABLENOSCROLL", 0x0800, nullptr}, {"CBS_UPPERCASE", 0x2000, nullptr},
    {"CBS_LOWERCASE", 0x4000, nullptr},
    // List box styles
    {"LBS_NOTIFY", 0x0001, nullptr}, {"LBS_SORT", 0x0002, nullptr}, {"LBS_NOREDRAW", 0x0004, nullptr},
    {"LBS_MULTIPLESEL", 0x0008, nullptr}, {"LBS_OWNERDRAWFIXED", 0x0010, nullptr},
    {"LBS_OWNERDRAWVARIABLE", 0x0020, nullptr}, {"LBS_HASSTRINGS", 0x0040, nullptr},
    {"LBS_USETABSTOPS", 0x0080, nullptr}, {"LBS_NOINTEGRALHEIGHT", 0x0100, nullptr},
    {"LBS_MULTICOLUMN", 0x0200, nullptr}, {"LBS_WANTKEYBOARDINPUT", 0x0400, nullptr},
    {"LBS_EXTENDEDSEL", 0x0800, nullptr}, {"LBS_DISABLENOSCROLL", 0x1000, nullptr},
    {"LBS_NODATA", 0x2000, nullptr}, {"LBS_NOSEL", 0x4000, nullptr}, {"LBS_STANDARD", 0x00A00003, nullptr},
    // Scroll bar styles
    {"SBS_HORZ", 0x0000, nullptr}, {"SBS_VERT", 0x0001, nullptr},
    // Dialog box command ids
    {"IDOK", 1, nullptr}, {"IDCANCEL", 2, nullptr}, {"IDABORT", 3, nullptr}, {"IDRETRY", 4, nullptr},
    {"IDIGNORE", 5, nullptr}, {"IDYES", 6, nullptr}, {"IDNO", 7, nullptr}, {"IDCLOSE", 8, nullptr},
    {"IDHELP", 9, nullptr},
    // Languages
    {"LANG_NEUTRAL", 0x00, nullptr}, {"LANG_ENGLISH", 0x09, nullptr}, {"LANG_GERMAN", 0x07, nullptr},
    {"LANG_FRENCH", 0x0C, nullptr}, {"SUBLANG_NEUTRAL", 0x00, nullptr}, {"SUBLANG_DEFAULT", 0x01, nullptr},
    {"SUBLANG_SYS_DEFAULT", 0x02, nullptr}, {"SUBLANG_ENGLISH_US", 0x01, nullptr},
    {"SUBLANG_ENGLISH_UK", 0x02, nullptr},
    // Fonts
    {"FW_DONTCARE", 0, nullptr}, {"FW_THIN", 100, nullptr}, {"FW_LIGHT", 300, nullptr}, {"FW_NORMAL", 400, nullptr},
    {"FW_MEDIUM", 500, nullptr}, {"FW_SEMIBOLD", 600, nullptr}, {"FW_BOLD", 700, nullptr},
    {"FW_HEAVY", 900, nullptr}, {"ANSI_CHARSET", 0, nullptr}, {"DEFAULT_CHARSET", 1, nullptr},
    {"SYMBOL_CHARSET", 2, nullptr},
    // Predefined class names (string constants)
    {"WC_BUTTON", 0, "Button"}, {"WC_STATIC", 0, "Static"}, {"WC_EDIT", 0, "Edit"},
    {"WC_LISTBOX", 0, "ListBox"}, {"WC_COMBOBOX", 0, "ComboBox"}, {"WC_SCROLLBAR", 0, "ScrollBar"},
};

// Style bits here mean something only for their own control class: 0x0002 is TBS_VERT on a
// trackbar, UDS_SETBUDDYINT on an up-down and TCS_BOTTOM on a tab control. Some names share a bit
// within one class too, such as TBS_TOP and TBS_LEFT at 0x0004, where the control's orientation
// decides which is meant. Names with value 0, such as TBS_HORZ, are still listed so that a script
// using them resolves, although they add no bit. The class macros appear plain and with the A
// suffix, and both spellings give the same string.
const BuiltinSymbol kCommonControls[] = {
    {"TBS_AUTOTICKS", 0x0001, nullptr}, {"TBS_VERT", 0x0002, nullptr}, {"TBS_HORZ", 0x0000, nullptr},
    {"TBS_TOP", 0x0004, nullptr}, {"TBS_BOTTOM", 0x0000, nullptr}, {"TBS_LEFT", 0x0004, nullptr},
    {"TBS_RIGHT", 0x0000, nullptr}, {"TBS_BOTH", 0x0008, nullptr}, {"TBS_NOTICKS", 0x0010, nullptr},
    {"TBS_ENABLESELRANGE", 0x0020, nullptr}, {"TBS_FIXEDLENGTH", 0x0040, nullptr},
    {"TBS_NOTHUMB", 0x0080, nullptr}, {"TBS_TOOLTIPS", 0x0100, nullptr},
    {"UDS_WRAP", 0x0001, nullptr}, {"UDS_SETBUDDYINT", 0x0002, nullptr}, {"UDS_ALIGNRIGHT", 0x0004, nullptr},
    {"UDS_ALIGNLEFT", 0x0008, nullptr}, {"UDS_AUTOBUDDY", 0x0010, nullptr}, {"UDS_ARROWKEYS", 0x0020, nullptr},
    {"UDS_HORZ", 0x0040, nullptr}, {"UDS_NOTHOUSANDS", 0x0080, nullptr}, {"UDS_HOTTRACK", 0x0100, nullptr},
    {"TCS_SCROLLOPPOSITE", 0x0001, nullptr}, {"TCS_BOTTOM", 0x0002, nullptr}, {"TCS_RIGHT", 0x0002, nullptr},
    {"TCS_MULTISELECT", 0x0004, nullptr}, {"TCS_FLATBUTTONS", 0x0008, nullptr},
    {"TCS_FORCEICONLEFT", 0x0010, nullptr}, {"TCS_FORCELABELLEFT", 0x0020, nullptr},
    {"TCS_HOTTRACK", 0x0040, nullptr}, {"TCS_VERTICAL", 0x0080, nullptr}, {"TCS_TABS", 0x0000, nullptr},
    {"TCS_BUTTONS", 0x0100, nullptr}, {"TCS_SINGLELINE", 0x0000, nullptr}, {"TCS_MULTILINE", 0x0200, nullptr},
    {"TCS_RIGHTJUSTIFY", 0x0000, nullptr}, {"TCS_FIXEDWIDTH", 0x0400, nullptr},
    {"TCS_RAGGEDRIGHT", 0x0800, nullptr}, {"TCS_FOCUSONBUTTONDOWN", 0x1000, nullptr},
    {"TCS_OWNERDRAWFIXED", 0x2000, nullptr}, {"TCS_TOOLTIPS", 0x4000, nullptr},
    {"TCS_FOCUSNEVER", 0x8000, nullptr},
    {"PBS_SMOOTH", 0x01, nullptr}, {"PBS_VERTICAL", 0x04, nullptr},
    {"TRACKBAR_CLASS", 0, "msctls_trackbar32"}, {"TRACKBAR_CLASSA", 0, "msctls_trackbar32"},
    {"UPDOWN_CLASS", 0, "msctls_updown32"}, {"UPDOWN_CLASSA", 0, "msctls_updown32"},
    {"PROGRESS_CLASS", 0, "msctls_progress32"}, {"PROGRESS_CLASSA", 0, "msctls_progress32"},
    {"WC_TABCONTROL", 0, "SysTabControl32"}, {"WC_TABCONTROLA", 0, "SysTabControl32"},
    {"WC_LISTVIEW", 0, "SysListView32"}, {"WC_LISTVIEWA", 0, "SysListView32"},
    {"WC_TREEVIEW", 0, "SysTreeView32"}, {"WC_TREEVIEWA", 0, "SysTreeView32"},
};

// Holds just what these headers add to windows.h. The value is kept as a signed -1 in the 64-bit
// field, not as 65535 or 0xFFFFFFFF, so code that stores it in a narrower id field has to do the
// truncation itself: cut to 16 bits it becomes 0xFFFF.
const BuiltinSymbol kWinres[] = {
    {"IDC_STATIC", -1, nullptr},
};

// Compares whole names without regard to case, since scripts written for Windows may spell the
// same header as Windows.h or WINDOWS.H. There is no path handling: "sdk/windows.h" does not match
// "windows.h", so the caller has to strip folders first.
bool Is(const std::string& header, const char* name) { return strcasecmp(header.c_str(), name) == 0; }

}  // namespace

// The header name is tested against three groups in turn, and the first match fills the outputs.
// alsoIncludes must point to valid storage on each call, as it is cleared before any test; this
// keeps a name left from an earlier call from being taken for this header's. symbols and count are
// written only on a match, so after a false result they still hold whatever the caller put there
// and must not be read. The returned array lives as long as the program.
bool BuiltinHeaderSymbols(const std::string& header, const BuiltinSymbol** symbols, size_t* count,
                          const char** alsoIncludes) {
    *alsoIncludes = nullptr;
    // The whole table goes to each of these names, with no split by the header that really
    // declares a constant: asking for windef.h also yields the dialog styles and command ids. A
    // script that includes both windows.h and winuser.h therefore gets the same array twice, with
    // identical values. The count comes from the array's size, so a new row needs no other change.
    if (Is(header, "windows.h") || Is(header, "winuser.h") || Is(header, "winuser.rh") || Is(header, "windef.h") ||
        Is(header, "winnt.h") || Is(header, "wingdi.h") || Is(header, "winnls.h") || Is(header, "dlgs.h")) {
        *symbols = kWindows;
        *count = sizeof kWindows / sizeof kWindows[0];
        return true;
    }
    // These names give the control styles and classes alone. alsoIncludes stays null, so WS_CHILD,
    // for example, is not reached through commctrl.h and has to come from a header of the first
    // group.
    if (Is(header, "commctrl.h") || Is(header, "prsht.h")) {
        *symbols = kCommonControls;
        *count = sizeof kCommonControls / sizeof kCommonControls[0];
        return true;
    }
    // The table has one entry, and the remaining symbols are reached through alsoIncludes. Passing
    // "windows.h" back in returns kWindows with a null alsoIncludes, so the chain ends after one
    // further step. A name put here must be one this function knows, or that second lookup returns
    // false.
    if (Is(header, "winres.h") || Is(header, "winresrc.h") || Is(header, "afxres.h")) {
        *symbols = kWinres;
        *count = sizeof kWinres / sizeof kWinres[0];
        *alsoIncludes = "windows.h";
        return true;
    }
    // An unknown name is reported to the caller rather than treated as an empty header, which
    // leaves the caller to choose between looking for a real file and giving an error.
    return false;
}

}  // namespace rc
