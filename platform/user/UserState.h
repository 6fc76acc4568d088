// Private state of the user layer: windows over SDL2 (one SDL window per HWND), our own Xlib connection for
// monitors, foreign windows and child windows, and the desktop coordinate system (the primary monitor's
// top-left corner is (0, 0), as on Windows, whatever the X screen says).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "internal/window_seam.h"

#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif

struct SDL_Window;
typedef struct _XDisplay Display;

namespace plat::user {

struct WindowClass {
    std::string name;  // compared without case, as Windows does
    WNDCLASSA info{};
    std::string menuName;
};

struct Timer {
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    unsigned long long due = 0;  // SDL ticks in milliseconds
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    std::string title;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // WS_CHILD: our window or a foreign X11 window id
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    LONG_PTR userData = 0;
    HCURSOR classCursor = nullptr;
    HBRUSH background = nullptr;
    UINT classStyle = 0;
    DWORD threadId = 0;

    SDL_Window* sdl = nullptr;
    unsigned int sdlId = 0;
    unsigned long xWindow = 0;   // the X11 window behind it
    bool ownXChild = false;      // a child window we made with Xlib (inside a foreign or our own window)

    RECT windowRect{};  // desktop coordinates (child: parent's client coordinates)
    int clientWidth = 0, clientHeight = 0;
    POINT clientOffset{};  // client origin inside the window rectangle
    bool visible = false;
    bool minimized = false;
    bool destroying = false;

    bool needsPaint = false;
    bool needsErase = false;
    RECT updateRect{};

    std::vector<Timer> timers;
};

// ---- Windows ----
Window* Find(HWND handle);  // null for a foreign or dead handle
std::vector<Window*> AllWindows();  // a copy, safe while window procedures run
// Visits the windows without copying (no window procedure may run inside); stops when `visit` returns true.
template <typename F>
Window* FirstWindow(F visit);
Window* FirstWindowImpl(bool (*visit)(Window*, void*), void* context);
bool IsForeignXWindow(HWND handle);  // a live X11 window that is not ours
Display* XDisplay();                 // our own connection; null without an X server
bool VideoReady();                   // SDL video is up (EnsureVideo succeeded)
void DestroyFromX(unsigned long xWindow);  // an X window of ours went away under us
Window* FindByXWindow(unsigned long xWindow);
void UpdateGeometryFromSdl(Window* window);
// The frame around the client area for a style (classic metrics; AdjustWindowRectEx uses the same).
RECT FrameOf(DWORD style, BOOL menu, DWORD exStyle);
// Size and desktop rectangle of a foreign X11 window; false when the handle names none.
bool ForeignGeometry(HWND handle, RECT* windowRect, int* width, int* height);
void SetClientFromWindowRect(Window* window);
void ApplyGeometry(Window* window);  // moves the SDL/X window to the window's rectangle
void ShowNow(Window* window, bool show, bool activate);

// ---- Coordinates ----
// Offset from desktop coordinates to X screen coordinates (the primary monitor's X origin).
POINT DesktopOrigin();

// ---- Messages ----
LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Our notion of the foreground, sending the activation messages; `takeFocus` also moves the X input focus.
void SetForeground(HWND window, bool takeFocus = true);
void MarkPaintPending();  // some window needs WM_PAINT
// The foreground goes away without the application being told it lost activation (its last window left).
void DropForeground();
HWND Foreground();
void ForgetWindow(HWND window);  // drop messages-side references to a destroyed window
void PumpEvents();               // SDL and X events into messages (UI thread only)
void NoteVideoThread();          // the calling thread started SDL video and pumps its events

// ---- Keys ----
int VirtualKeyOf(int sdlScancode, int sdlKeycode);
unsigned ScanCodeOf(int sdlScancode);  // PC set-1 code; 0xE0xx for extended keys

// ---- Monitors ----
struct Monitor {
    HMONITOR handle = nullptr;
    RECT rect{};  // desktop coordinates
    std::string name;
    bool primary = false;
    DWORD refreshHz = 0;  // the rate of the mode that shows it; 0 when the X server gives none (Xvfb)
};
const std::vector<Monitor>& Monitors();
// A mode's refresh rate in whole hertz: the pixel clock over the pixels of a frame, where a frame of an
// interlaced mode is one field and a double-scanned line counts twice. 0 for a mode without timings.
DWORD ModeRefreshHz(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlaced, bool doubleScan);

// ---- Cursor ----
void ApplyCursor();  // after focus or capture changes

template <typename F>
Window* FirstWindow(F visit) {
    return FirstWindowImpl([](Window* w, void* c) { return (*static_cast<F*>(c))(w); }, &visit);
}

}  // namespace plat::user
