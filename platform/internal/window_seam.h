// Seam between platform/user (which owns windows over SDL2) and the folders that draw into them or read
// their input (d3d9, gdi, dinput), or have windows of their own (comctl).
#pragma once
#include <windows.h>

struct SDL_Window;

namespace plat {

// The SDL window behind one of our windows; null for a foreign window or a destroyed handle.
SDL_Window* SdlWindowOf(HWND window);

// Our window for an SDL window id; null when none.
HWND WindowOfSdlId(unsigned int sdlWindowId);

// True while one of our windows has the input focus and it belongs to the same owner tree as `window` (the
// window itself, its top-level ancestor, its owner or a window its owner owns): the application is active
// for that window, as a full-screen device needs. False for a destroyed handle and for the preview's child
// window, whose foreign parent is never ours.
bool WindowHasForeground(HWND window);

// Makes sure SDL's video subsystem runs (the layer starts it on first use); false when there is no display.
bool EnsureVideo();

// Whether the X display ($DISPLAY) can be opened; the layer keeps the connection for its own use.
bool DisplayReachable();

// ---- Exclusive input capture ----
// While a sink is installed for keyboard or mouse, that input of every one of our windows goes to the sink and
// not to the window procedures (no WM_KEYDOWN, button or WM_MOUSEMOVE messages). Calls arrive on the main
// thread, from inside PeekMessageA/GetMessageA, as SDL delivers the events.
class InputSink {
public:
    virtual ~InputSink() = default;
    // `sdlScancode` is an SDL_Scancode (the key's position, independent of layout and NumLock).
    virtual void OnKey(int /*sdlScancode*/, bool /*down*/) {}
    // Relative motion in pixels since the previous event.
    virtual void OnMouseMotion(int /*dx*/, int /*dy*/) {}
    // `button`: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
    virtual void OnMouseButton(int /*button*/, bool /*down*/) {}
    // Wheel notches; positive away from the user.
    virtual void OnMouseWheel(int /*notches*/) {}
};

// Installs `sink` as the keyboard capture of `window`'s application (replacing any other); null releases.
void CaptureKeyboard(HWND window, InputSink* sink);
// Installs `sink` as the mouse capture; while installed and one of our windows has the foreground the
// cursor is hidden and held (SDL relative mouse mode). Null releases and shows the cursor again.
void CaptureMouse(HWND window, InputSink* sink);
// The sinks installed now (null when none).
InputSink* KeyboardCapture();
InputSink* MouseCapture();

// ---- Foreground changes ----
// Called on the main thread when the foreground moves to one of our windows (`window`) or away from all of
// them (null). Returns a token for RemoveForegroundListener.
typedef void (*ForegroundListener)(void* context, HWND window);
int AddForegroundListener(ForegroundListener listener, void* context);
void RemoveForegroundListener(int token);

// The window that has the foreground among ours; null when none.
HWND ForegroundWindow();

// ---- Keys ----
// The PC set-1 scan code of a key position (an SDL_Scancode); extended keys carry 0xE0 in bits 8-15, so a
// DirectInput DIK code is (code & 0xFF) | (code >> 8 == 0xE0 ? 0x80 : 0). 0 for keys without one.
unsigned ScanCodeOfSdlScancode(int sdlScancode);

// ---- Pixels of windows without a Direct3D device (for gdi) ----
// Shows `area` (client coordinates) of a 32-bit 0x00RRGGBB top-down image of the client area in `window`.
bool PresentPixels(HWND window, const unsigned int* pixels, int width, int height, const RECT& area);

// ---- Monitors ----
// Reads the monitor list again (from ORVANEL_MONITORS or the X server); for tests that change the layout.
void ReloadMonitorLayout();

// ---- Window kinds (for d3d9) ----
// True for a child window inside a foreign (X11) window: the preview.
bool IsForeignChild(HWND window);

// ---- Windows of another kind (for comctl) ----
// The dialog layer keeps its dialogs and their controls (GTK widgets) in a table of its own and registers a
// handler for them. The window functions of the user layer (SendMessageA, SetWindowTextA and GetWindowTextA
// through WM_SETTEXT and WM_GETTEXT, EnableWindow, IsWindowEnabled, ShowWindow, IsWindowVisible, IsWindow,
// GetParent, GetDlgCtrlID) ask it first; every handle it does not own is a window of the user layer.
class WindowKind {
public:
    virtual ~WindowKind() = default;
    // Whether the handle is one of this kind's live windows; only such handles reach the others.
    virtual bool Owns(HWND window) = 0;
    virtual LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // EnableWindow's and ShowWindow's results: whether the window was disabled, whether it was visible.
    virtual BOOL Enable(HWND window, BOOL enable) = 0;
    virtual BOOL Show(HWND window, int command) = 0;
    virtual BOOL IsEnabled(HWND window) = 0;
    virtual BOOL IsVisible(HWND window) = 0;
    virtual HWND Parent(HWND window) = 0;
    virtual int ControlId(HWND window) = 0;
};
// Installs the handler (one kind at a time; null removes it). Called on the thread that runs the windows.
void RegisterWindowKind(WindowKind* kind);
// The registered handler when it owns the window, else null.
WindowKind* WindowKindOf(HWND window);

// ---- Message boxes (user's MessageBoxA, shown by comctl over GTK) ----
// A modal message box for every owner: over one of the dialog layer's windows, one of the user layer's or a
// foreign X11 window, or none. The answer is the pressed button's ID; 0 when no box can be shown.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// The X11 window behind one of our windows, or the id of a foreign X11 window; 0 for none.
unsigned long XWindowOf(HWND window);

}  // namespace plat
