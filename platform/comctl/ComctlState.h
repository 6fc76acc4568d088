// Private state of the dialog layer: one Dialog per running modal dialog and one Control per control of its
// template, each with the GTK widgets that show it. The Control holds what the program can ask back (text,
// check state, positions, ranges, list items, tabs); the widgets follow it. Everything runs on the thread
// that called DialogBoxParamA (the program's main thread), so there are no locks.
#pragma once
#include <gtk/gtk.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace plat::comctl {

enum class Kind { PushButton, CheckBox, Radio, GroupBox, Text, Bitmap, Icon, Edit, Trackbar, UpDown, Combo, Tab, Other };

struct Dialog;

struct Control {
    HWND handle = nullptr;
    Dialog* dialog = nullptr;
    int id = 0;
    Kind kind = Kind::Other;
    DWORD style = 0;
    std::string text;  // ANSI
    bool enabled = true;
    bool visible = true;
    int quiet = 0;  // >0 while the layer itself changes a widget: no notifications

    GtkWidget* outer = nullptr;  // the widget placed in the dialog
    GtkWidget* widget = nullptr; // the widget that carries the state
    GtkWidget* radioNone = nullptr;  // the hidden member of a radio group that is "checked" when none is
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the dialog's client area

    // Buttons.
    bool autoCheck = true;
    // Edit.
    unsigned limit = 32767;
    int selStart = 0, selEnd = 0;
    // Trackbar.
    int minimum = 0, maximum = 100, position = 0, pageSize = 20, lineSize = 1;
    // Up-down (Windows' default range runs from 100 down to 0).
    int lower = 100, upper = 0, value = 0;
    Control* buddy = nullptr;
    // Combo box.
    struct Item {
        std::string text;
        LPARAM data;
    };
    std::vector<Item> items;
    int selection = -1;
    // Tab control.
    struct Tab {
        std::string text;
        LPARAM param;
    };
    std::vector<Tab> tabs;
    int currentTab = -1;
    // Static images.
    HANDLE image = nullptr;
};

struct Dialog {
    HWND handle = nullptr;
    DLGPROC proc = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    std::string title;
    std::vector<std::unique_ptr<Control>> controls;
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    GMainLoop* loop = nullptr;
    bool ended = false;
    bool closing = false;  // widgets are being torn down: signals are ignored
    INT_PTR result = 0;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    LONG_PTR user = 0;
    int baseX = 6, baseY = 13;  // dialog base units in pixels
    int clientWidth = 0, clientHeight = 0;
};

// Live handles of the layer; null for a handle that is not one of ours.
Dialog* FindDialog(HWND handle);
Control* FindControl(HWND handle);
bool AnyDialogLive();

// Messages.
LRESULT SendToDialog(Dialog* dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendToControl(Control* control, UINT message, WPARAM wParam, LPARAM lParam);
void Notify(Control* control, WORD code);  // WM_COMMAND to the control's dialog

// Controls: widgets for a template entry, and state changes that keep the widget in step.
void CreateControlWidget(Control* control);
void SetControlEnabled(Control* control, bool enabled);
void SetControlVisible(Control* control, bool visible);
void ConnectRadioGroups(Dialog* dialog);

// Text between the program's ANSI strings (taken as Latin-1) and GTK's UTF-8.
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const char* text);
// "&Help" as GTK writes it ("_Help"): the mnemonic marker, "&&" as "&", "_" doubled.
std::string MnemonicToGtk(const std::string& text);

// A BITMAP resource of the module as a pixbuf (a new reference), or null when missing or unreadable.
GdkPixbuf* LoadBitmapResource(HINSTANCE module, int id);

// GTK up and running on this thread; false without a display.
bool EnsureGtk();

// Makes `window` (a GTK toplevel) the owner's: transient for the owner's dialog (a dialog, or a control's
// dialog) and centred on it, else transient for the owner's X11 window and centred on the screen.
void PlaceOverOwner(GtkWidget* window, HWND owner);

// Registers the dialogs and controls as a window kind of their own with the user layer, so its window
// functions reach them (WindowKind.cpp); once, before the first dialog's handle is given out.
void RegisterDialogWindows();

}  // namespace plat::comctl
