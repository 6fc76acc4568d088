// Window classes and windows over SDL2 on X11. Every HWND of ours is one SDL window; a child window (the
// preview inside a foreign X11 window, or a child of one of ours) is an X11 child window made with our own
// Xlib connection and wrapped with SDL_CreateWindowFrom. A handle that is not ours but names a live X11 window
// is a foreign window: its rectangles can be read and windows can be made inside it.
// Not here: menus, scroll bars, non-client painting, window hooks, window extra bytes.
#include "user/UserState.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>

#include "internal/thread_queue.h"

namespace plat::user {
namespace {

// Holds the registered classes and the table of live windows, and creates, shows, places and
// destroys those windows over SDL and Xlib. One process-wide state, guarded by a recursive lock,
// is shared by the whole layer. CreateWindowExA finds the class, starts video through EnsureVideo,
// makes the X child or SDL window, enters the record in the table and then sends the creation
// messages. DestroyNow goes the other way: it passes the foreground on, sends the destruction
// messages, takes related windows down, releases the SDL and X windows and erases the record. The
// table owns the records, so a Window pointer may be dead after a message was sent and has to be
// checked through Find.
struct State {
    // Recursive because holders call functions that lock again: EnsureVideo calls XDisplay, and
    // UnregisterClassA calls AllWindows.
    std::recursive_mutex lock;
    std::vector<WindowClass> classes;
    // Records are held by pointer, so their addresses stay the same while windows come and go;
    // erasing an entry frees the record.
    std::map<HWND, std::unique_ptr<Window>> windows;
    uintptr_t nextHandle = 0x40000000;  // above every X11 resource id (29 bits), so the two never collide
    // Video and the X connection each get a single attempt; the "tried" flags make a failure stick
    // instead of repeating a slow start on every call.
    bool videoTried = false;
    bool videoUp = false;
    Display* display = nullptr;
    bool displayTried = false;
};

State& S() {
    static State* state = new State();  // never destroyed: windows may be touched during exit
    return *state;
}

// X reports errors asynchronously through the handler below. Callers set this to 0 before a
// request and test it once a reply or XSync has brought any error in.
int lastXError = 0;
int IgnoreXError(Display*, XErrorEvent* event) {
    // Foreign windows can vanish at any moment (the preview's parent); a request on a dead window must not
    // end the process, as Xlib's default handler would.
    lastXError = event->error_code;
    return 0;
}

bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

WindowClass* FindClass(const char* name) {
    if (!name) {
        return nullptr;
    }
    // An atom is a small integer in a pointer's clothes and must not reach the string comparison,
    // which would read from that address.
    if (IS_INTRESOURCE(name)) {
        return nullptr;  // atoms as class names are not kept
    }
    for (auto& c : S().classes) {
        if (SameName(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

// Frame sizes of the classic look; AdjustWindowRectEx and CreateWindowExA use the same numbers, so a client
// area asked for through AdjustWindowRect is the client area the window gets.
constexpr int kBorder = 1, kDialogFrame = 3, kSizingFrame = 4, kCaption = 19, kMenu = 19, kSmallCaption = 15;

// Just one of the sizing, dialog and plain borders applies, the thickest first, while the two
// extended edges add to it. WS_CAPTION with WS_THICKFRAME and WS_EX_CLIENTEDGE gives 4 + 2 = 6 on
// each side and 6 + 19 = 25 on top, or 44 with a menu.
RECT FrameOf(DWORD style, BOOL menu, DWORD exStyle) {
    RECT frame{0, 0, 0, 0};
    int edge = 0;
    if (style & WS_THICKFRAME) {
        edge = kSizingFrame;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        edge = kDialogFrame;
    } else if (style & WS_BORDER) {
        edge = kBorder;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        edge += 2;
    }
    if (exStyle & WS_EX_STATICEDGE) {
        edge += 1;
    }
    frame.left = frame.top = frame.right = frame.bottom = edge;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present; testing for
    // non-zero would give a title bar to any bordered window.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        frame.top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    }
    // A child's menu field can hold its control id, set through GWLP_ID, and must not be taken for
    // a menu bar.
    if (menu && !(style & WS_CHILD)) {
        frame.top += kMenu;
    }
    return frame;
}

// Climbs by parent for children and by owner for the rest while the next step is still a window of
// ours. A child inside a foreign window is therefore its own root, and an unknown handle comes
// back unchanged.
HWND RootOf(HWND handle) {
    for (int guard = 0; guard < 64; ++guard) {
        Window* w = Find(handle);
        if (!w) {
            return handle;
        }
        HWND up = (w->style & WS_CHILD) ? w->parent : w->owner;
        if (!up || !Find(up)) {
            return handle;
        }
        handle = up;
    }
    return handle;
}

unsigned long XWindowOfSdl(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the structure the caller was built with, so
    // it must be filled in before the query.
    SDL_VERSION(&info.version);
    if (sdl && SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
        return info.info.x11.window;
    }
    return 0;
}

// Geometry of a foreign X11 window: its size, and its position relative to the root.
bool ForeignGeometry(HWND handle, RECT* windowRect, int* width, int* height) {
    Display* d = XDisplay();
    if (!d || !handle) {
        return false;
    }
    uintptr_t id = reinterpret_cast<uintptr_t>(handle);
    // X11 resource ids fit in 29 bits, so anything larger cannot name an X window. Our own handles
    // start at 0x40000000 and are turned away here without asking the server.
    if (id > 0x1FFFFFFF) {
        return false;
    }
    XWindowAttributes attributes;
    lastXError = 0;
    if (!XGetWindowAttributes(d, static_cast<::Window>(id), &attributes) || lastXError) {
        return false;
    }
    ::Window child;
    int rx = 0, ry = 0;
    // The attributes give a position relative to the X parent, which may be a window manager's
    // frame, so the corner is translated to the root window instead.
    XTranslateCoordinates(d, static_cast<::Window>(id), DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    POINT origin = DesktopOrigin();
    // Shifts from X screen to desktop coordinates: with the primary monitor at X position (1920,
    // 0), a window at (2020, 50) is reported at (100, 50). Each output pointer may be null.
    if (windowRect) {
        *windowRect = RECT{rx - origin.x, ry - origin.y, rx - origin.x + attributes.width,
                           ry - origin.y + attributes.height};
    }
    if (width) {
        *width = attributes.width;
    }
    if (height) {
        *height = attributes.height;
    }
    return true;
}

// The reverse of AdjustWindowRectEx: a 648 by 507 window with a sizing frame and caption loses 8
// across and 23 + 4 down, leaving 640 by 480. A window smaller than its frame gets a client size
// of 0, not a negative one.
void SetClientFromWindowRect(Window* w) {
    RECT frame = FrameOf(w->style, w->menu != nullptr, w->exStyle);
    w->clientOffset = POINT{frame.left, frame.top};
    w->clientWidth = std::max<LONG>(0, (w->windowRect.right - w->windowRect.left) - frame.left - frame.right);
    w->clientHeight = std::max<LONG>(0, (w->windowRect.bottom - w->windowRect.top) - frame.top - frame.bottom);
}

// Places the SDL/X window where the window's rectangle says.
void ApplyGeometry(Window* w) {
    // X11 rejects a window of zero width or height, so the real window keeps at least one pixel
    // while the record may say 0.
    int cw = std::max(1, w->clientWidth), ch = std::max(1, w->clientHeight);
    if (w->ownXChild) {
        if (Display* d = XDisplay()) {
            // The position is relative to the parent's X window, which covers the parent's client
            // area, so no desktop origin is added as it is for top-level windows.
            XMoveResizeWindow(d, w->xWindow, w->windowRect.left + w->clientOffset.x,
                              w->windowRect.top + w->clientOffset.y, cw, ch);
            // SDL pumps its own connection, not this one; without a flush the request could wait
            // in the buffer.
            XFlush(d);
        }
        return;
    }
    if (w->sdl) {
        POINT origin = DesktopOrigin();
        SDL_SetWindowSize(w->sdl, cw, ch);
        // The SDL window covers just the client area, so it is placed at the client origin, moved
        // from desktop to X screen coordinates. UpdateGeometryFromSdl undoes the same sum.
        SDL_SetWindowPosition(w->sdl, w->windowRect.left + w->clientOffset.x + origin.x,
                              w->windowRect.top + w->clientOffset.y + origin.y);
    }
}

// Follows the same parent and owner chain as RootOf, at most 64 steps, and is true when it meets
// the given owner on the way up. A window does not count as owned by itself.
bool OwnedBy(HWND handle, HWND owner) {
    for (int guard = 0; guard < 64; ++guard) {
        Window* w = Find(handle);
        if (!w) {
            return false;
        }
        HWND up = (w->style & WS_CHILD) ? w->parent : w->owner;
        if (up == owner) {
            return true;
        }
        if (!up) {
            return false;
        }
        handle = up;
    }
    return false;
}

// A hidden or destroyed foreground window hands the foreground to another window of ours, as Windows
// activates the next window; only when none is left does the foreground go, without deactivation messages
// to windows that are themselves on their way out.
void MoveForegroundAway(HWND leaving) {
    if (Foreground() != leaving) {
        return;
    }
    // Windows owned by the leaving one are passed over because they go down with it in
    // DestroyRelated. Handles only grow and the table is sorted by them, so the oldest suitable
    // window is picked. SetForeground sends messages and so runs after the walk, not inside it.
    Window* next = FirstWindow([leaving](Window* w) {
        return w->handle != leaving && !w->destroying && w->visible && !(w->style & WS_CHILD) &&
               !OwnedBy(w->handle, leaving);
    });
    if (next) {
        SetForeground(next->handle);
    } else {
        DropForeground();
    }
}

void ShowNow(Window* w, bool show, bool activate) {
    // Nothing to map or repaint when the visibility is unchanged, but an activating call on a
    // visible window still brings it to the foreground.
    if (w->visible == show) {
        if (show && activate && !(w->style & WS_CHILD)) {
            SetForeground(w->handle);
        }
        return;
    }
    HWND handle = w->handle;
    Send(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (Find(handle) != w) {
        return;  // the window procedure destroyed it
    }
    w->visible = show;
    // A child was mapped out on our own connection, so it is shown and hidden there too, not
    // through its SDL wrapper.
    if (w->ownXChild) {
        if (Display* d = XDisplay()) {
            if (show) {
                XMapWindow(d, w->xWindow);
            } else {
                XUnmapWindow(d, w->xWindow);
            }
            XFlush(d);
        }
    } else if (w->sdl) {
        if (show) {
            SDL_ShowWindow(w->sdl);
            SDL_RaiseWindow(w->sdl);
        } else {
            SDL_HideWindow(w->sdl);
        }
    }
    if (show) {
        // A newly mapped window has no content of ours yet, so the whole client area is marked for
        // erasing and painting.
        w->needsPaint = true;
        w->needsErase = true;
        w->updateRect = RECT{0, 0, w->clientWidth, w->clientHeight};
        if (activate && !(w->style & WS_CHILD)) {
            SetForeground(w->handle);
        }
    } else {
        MoveForegroundAway(w->handle);
    }
}

// Declared early because it and DestroyRelated call each other. With xGone set the X window no
// longer exists, and no request may be made to hide or destroy it.
void DestroyNow(Window* w, bool xGone);

void DestroyRelated(HWND handle, bool xGone) {
    // Owned windows and children go with their owner or parent.
    for (;;) {
        Window* next = nullptr;
        for (Window* other : AllWindows()) {
            if (other->handle != handle && !other->destroying &&
                (other->owner == handle || ((other->style & WS_CHILD) && other->parent == handle))) {
                next = other;
                break;
            }
        }
        if (!next) {
            return;
        }
        // X11 destroys child windows along with their parent, so xGone passes down to children. An
        // owned top-level window has an X window of its own that is still there and needs normal
        // destruction.
        DestroyNow(next, xGone && (next->style & WS_CHILD));
    }
}

void DestroyNow(Window* w, bool xGone) {
    if (w->destroying) {
        return;
    }
    // Set before any message goes out, so a nested DestroyWindow from a handler is refused and
    // IsWindow says no, while Find still returns the record for the handlers to work with.
    w->destroying = true;
    HWND handle = w->handle;
    if (w->visible && !xGone && w->sdl && !w->ownXChild) {
        SDL_HideWindow(w->sdl);
    }
    w->visible = false;
    // Done ahead of WM_DESTROY, so the next window is already active when the handlers run;
    // visible is already false by then.
    MoveForegroundAway(handle);
    Send(w, WM_DESTROY, 0, 0);
    // Related windows go between the two messages: a parent hears WM_DESTROY before its children
    // do and WM_NCDESTROY after they are gone.
    DestroyRelated(handle, xGone);
    Send(w, WM_NCDESTROY, 0, 0);
    ForgetWindow(handle);
    if (w->sdl) {
        SDL_DestroyWindow(w->sdl);
        w->sdl = nullptr;
    }
    // SDL does not destroy a window it merely wrapped, so the X child made in CreateWindowExA is
    // released here, after its wrapper.
    if (w->ownXChild && !xGone) {
        if (Display* d = XDisplay()) {
            XDestroyWindow(d, w->xWindow);
            XFlush(d);
        }
    }
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // Frees the record: w is invalid from here on, and so is any copy of the pointer a caller
    // still holds.
    S().windows.erase(handle);
}



// ---- Shared with the rest of the layer ----

Display* XDisplay() {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.displayTried) {
        s.displayTried = true;
        s.display = XOpenDisplay(nullptr);
        if (s.display) {
            // The handler is process-wide, so it also covers errors on connections other than this
            // one.
            XSetErrorHandler(IgnoreXError);
        }
    }
    return s.display;
}

bool VideoReady() { return S().videoUp; }

// Also returns windows that are being destroyed; callers that mind must test the destroying flag.
// The pointer holds until DestroyNow erases the entry.
Window* Find(HWND handle) {
    if (!handle) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto it = S().windows.find(handle);
    return it == S().windows.end() ? nullptr : it->second.get();
}

// The copy protects the iteration, not the windows: a pointer in it dies with its window, so a
// loop that destroys windows has to fetch the list anew.
std::vector<Window*> AllWindows() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::vector<Window*> all;
    all.reserve(S().windows.size());
    for (auto& [handle, window] : S().windows) {
        all.push_back(window.get());
    }
    return all;
}

// The lock is held for the whole walk. The visitor may call Find, which locks again on the same
// thread, but must not add or remove windows.
Window* FirstWindowImpl(bool (*visit)(Window*, void*), void* context) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (auto& [handle, window] : S().windows) {
        if (visit(window.get(), context)) {
            return window.get();
        }
    }
    return nullptr;
}

Window* FindByXWindow(unsigned long xWindow) {
    // A record whose X window could not be determined holds 0, so looking for 0 would match an
    // unrelated window.
    if (!xWindow) {
        return nullptr;
    }
    return FirstWindow([xWindow](Window* w) { return w->xWindow == xWindow; });
}

bool IsForeignXWindow(HWND handle) { return !Find(handle) && ForeignGeometry(handle, nullptr, nullptr, nullptr); }

void DestroyFromX(unsigned long xWindow) {
    if (Window* w = FindByXWindow(xWindow)) {
        // The X window is already gone, so the record is taken down and the messages are sent
        // without further requests for that window.
        DestroyNow(w, true);
    }
}

// Takes over what the window manager did. SDL reports the client area, and the frame is added
// around it: a 640 by 480 client at X (2024, 123), with the primary monitor at (1920, 0), sides of
// 4 and a top of 23, gives {100, 100, 748, 607}. Children are left out because their rectangles
// are relative to the parent.
void UpdateGeometryFromSdl(Window* w) {
    if (!w->sdl || w->ownXChild) {
        return;
    }
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    POINT origin = DesktopOrigin();
    RECT frame = FrameOf(w->style, w->menu != nullptr, w->exStyle);
    w->clientWidth = cw;
    w->clientHeight = ch;
    w->windowRect.left = x - origin.x - frame.left;
    w->windowRect.top = y - origin.y - frame.top;
    w->windowRect.right = x - origin.x + cw + frame.right;
    w->windowRect.bottom = y - origin.y + ch + frame.bottom;
}

}  // namespace plat::user

using namespace plat::user;
using UWindow = plat::user::Window;

namespace plat {

// Starts SDL video on first use and remembers the outcome; later calls return the stored result,
// also after a failure. The lock is held throughout, so a second thread waits for the first
// attempt to finish.
bool EnsureVideo() {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.videoTried) {
        return s.videoUp;
    }
    s.videoTried = true;
    // The hints come before SDL_InitSubSystem because SDL consults several of them while video
    // starts. This one leaves the process's signal handling alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Lets SDL prepare windows wrapped with SDL_CreateWindowFrom for OpenGL, which the child
    // windows made in CreateWindowExA are.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A screen saver must not inhibit the screen saver; this also keeps SDL off the session bus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!XDisplay()) {
        return false;
    }
    // SDL reaches for the session bus as its video starts (for input methods and screen-saver inhibition,
    // neither of which we use); without a session bus libdbus would launch a helper for it. SDL tries once.
    const bool noSessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr;
    if (noSessionBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The placeholder is needed just while video starts; removing it keeps it from child processes
    // and other libraries. A value the user had set is never touched.
    if (noSessionBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!started) {
        return false;
    }
    // SDL's own X error handler ends the process on any error; ours ignores errors about vanished windows.
    XSetErrorHandler(IgnoreXError);
    // SDL can switch text input on as video starts, so it is switched off again here.
    SDL_StopTextInput();
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    s.videoUp = true;
    NoteVideoThread();
    return true;
}

bool DisplayReachable() { return XDisplay() != nullptr; }

SDL_Window* SdlWindowOf(HWND window) {
    UWindow* w = Find(window);
    return w ? w->sdl : nullptr;
}

HWND WindowOfSdlId(unsigned int sdlWindowId) {
    if (!sdlWindowId) {
        return nullptr;
    }
    // Windows on their way out are skipped, so an SDL event that arrives late is not matched to
    // one of them.
    UWindow* w = FirstWindow([sdlWindowId](UWindow* x) { return x->sdlId == sdlWindowId && !x->destroying; });
    return w ? w->handle : nullptr;
}

bool WindowHasForeground(HWND window) {
    HWND foreground = Foreground();
    if (!foreground || !Find(window)) {
        return false;
    }
    // The application is active when any window of the same owner tree has the focus, as for a full-screen
    // device whose focus window owns the other monitors' windows.
    return RootOf(window) == RootOf(foreground);
}

bool IsForeignChild(HWND window) {
    UWindow* w = Find(window);
    // A parent that is set but unknown to Find is a foreign X11 window.
    return w && (w->style & WS_CHILD) && w->parent && !Find(w->parent);
}

unsigned long XWindowOf(HWND window) {
    // A window being destroyed reports 0, as its X window is about to go. For a foreign window the
    // handle is itself the X11 id, returned only if the server still knows it.
    if (UWindow* w = Find(window)) return w->destroying ? 0 : w->xWindow;
    return IsForeignXWindow(window) ? static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)) : 0;
}

namespace {
std::atomic<WindowKind*> otherKind{nullptr};
}  // namespace

void RegisterWindowKind(WindowKind* kind) { otherKind = kind; }

WindowKind* WindowKindOf(HWND window) {
    // Read once into a local, so a registration on another thread cannot change the pointer
    // between the null test and the call. There is one slot, and a later registration replaces the
    // earlier one.
    WindowKind* kind = otherKind.load();
    return kind && window && kind->Owns(window) ? kind : nullptr;
}

HWND ForegroundWindow() { return Foreground(); }

}  // namespace plat

// ---- Win32 ----

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held over both the search and the insertion, so two threads cannot register the same name.
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    c.name = wc->lpszClassName;
    c.info = *wc;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        c.menuName = wc->lpszMenuName;
    }
    // The names were copied into strings above; the caller's pointers may not outlive this call,
    // so they are not kept.
    c.info.lpszClassName = nullptr;
    c.info.lpszMenuName = nullptr;
    S().classes.push_back(std::move(c));
    return static_cast<ATOM>(0xC000 + S().classes.size());
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size must match exactly, which also catches a caller that forgot to fill it in.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The fields are given by position and must follow the order of WNDCLASSA. The small icon has
    // no place there and is dropped.
    WNDCLASSA plain{wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                    wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
    return RegisterClassA(&plain);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto& classes = S().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (SameName(it->name, name)) {
            // A class in use cannot be removed. The check runs under the lock already held here,
            // and AllWindows takes it a second time.
            for (UWindow* w : AllWindows()) {
                if (SameName(w->className, name)) {
                    SetLastError(ERROR_CLASS_HAS_WINDOWS);
                    return FALSE;
                }
            }
            classes.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass* cls = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        cls = FindClass(className);
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    bool parentOurs = parent && Find(parent);
    // A child needs a parent that is ours or a live X11 window; a null parent fails too. Checked
    // before EnsureVideo, so a bad call does not start SDL.
    if (child && !parentOurs && !IsForeignXWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!plat::EnsureVideo()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // CW_USEDEFAULT in x replaces y as well, and in width it replaces the height, whatever the
    // caller passed there.
    if (x == CW_USEDEFAULT) {
        x = 100;
        y = 100;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    // Owned locally until the table takes it over, so the early failure returns below free the
    // record by themselves.
    auto owned = std::make_unique<UWindow>();
    UWindow* w = owned.get();
    w->className = cls->name;
    w->title = windowName ? windowName : "";
    w->proc = cls->info.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    w->parent = child ? parent : nullptr;
    // Ownership is recorded against the root of the given window's tree, so passing a child
    // control does not make that child the owner. A foreign window is not recorded as owner.
    w->owner = child ? nullptr : (parent && Find(parent) ? RootOf(parent) : nullptr);
    w->instance = instance;
    w->menu = child ? nullptr : menu;
    w->classCursor = cls->info.hCursor;
    w->background = cls->info.hbrBackground;
    w->classStyle = cls->info.style;
    w->threadId = plat::CurrentThreadId();
    w->windowRect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    SetClientFromWindowRect(w);
    int cw = std::max(1, w->clientWidth), ch = std::max(1, w->clientHeight);

    if (child) {
        Display* d = XDisplay();
        // For a foreign parent the handle is the X11 id itself; for one of ours the id is in its
        // record.
        unsigned long parentX = parentOurs ? Find(parent)->xWindow : reinterpret_cast<uintptr_t>(parent);
        if (!d || !parentX) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        lastXError = 0;
        XSetWindowAttributes attributes{};
        // Asks for structure changes, such as the window being destroyed or resized from outside,
        // and for exposure on our own connection.
        attributes.event_mask = StructureNotifyMask | ExposureMask;
        ::Window xw = XCreateWindow(d, parentX, x + w->clientOffset.x, y + w->clientOffset.y, cw, ch, 0,
                                    CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
        // XCreateWindow returns an id at once, even if the server will refuse the request. Waiting
        // for the server brings any error to lastXError before it is tested.
        XSync(d, False);
        if (!xw || lastXError) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        w->xWindow = xw;
        w->ownXChild = true;
        w->sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(xw)));
        if (!w->sdl) {
            // SDL never took charge of the X window, so it has to be removed by hand when the
            // wrapping fails.
            XDestroyWindow(d, xw);
            XFlush(d);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    } else {
        // Created hidden, so that nothing appears before the creation messages have run and
        // ShowNow maps it. OpenGL support has to be asked for at creation.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if ((style & WS_CAPTION) != WS_CAPTION) {
            flags |= SDL_WINDOW_BORDERLESS;
        }
        if (exStyle & WS_EX_TOPMOST) {
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        }
        if (style & WS_THICKFRAME) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        if (exStyle & WS_EX_TOOLWINDOW) {
            flags |= SDL_WINDOW_SKIP_TASKBAR;
        }
        POINT origin = DesktopOrigin();
        w->sdl = SDL_CreateWindow(w->title.c_str(), x + w->clientOffset.x + origin.x, y + w->clientOffset.y + origin.y,
                                  cw, ch, flags);
        if (!w->sdl) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        w->xWindow = XWindowOfSdl(w->sdl);
    }
    w->sdlId = SDL_GetWindowID(w->sdl);
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        // The handle is handed out and entered in the table before the first message, because
        // window procedures use it and Find must know it. w stays valid after the move, since the
        // table now owns the same record.
        w->handle = reinterpret_cast<HWND>(S().nextHandle);
        S().nextHandle += 4;
        S().windows[w->handle] = std::move(owned);
    }
    HWND handle = w->handle;

    // CREATESTRUCTA lists height, width, y and x in that order, the reverse of the parameters. The
    // values are those after the CW_USEDEFAULT replacement.
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                     className, exStyle};
    // Zero from WM_NCCREATE refuses the window. The handler may also have destroyed it already, so
    // it is looked up again and taken down only if it still exists.
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !Find(handle)) {
        if (UWindow* still = Find(handle)) {
            DestroyNow(still, false);
        }
        return nullptr;
    }
    // Here the refusal is -1, not 0: a handler that returns 0 from WM_CREATE accepts the window.
    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !Find(handle)) {
        if (UWindow* still = Find(handle)) {
            DestroyNow(still, false);
        }
        return nullptr;
    }
    Send(w, WM_SIZE, 0, MAKELPARAM(w->clientWidth, w->clientHeight));
    if (Find(handle) == w) {
        Send(w, WM_MOVE, 0, MAKELPARAM(w->windowRect.left + w->clientOffset.x, w->windowRect.top + w->clientOffset.y));
    }
    // The first show comes after the creation, size and move messages, so the handlers are set up
    // before they are asked to paint. A child is shown without taking the foreground.
    if (Find(handle) == w && (style & WS_VISIBLE)) {
        ShowNow(w, true, !child);
    }
    // Any of the messages above may have ended in the window's destruction, and a dead handle must
    // not be returned.
    return Find(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND handle) {
    UWindow* w = Find(handle);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DestroyNow(w, false);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) {
    if (plat::WindowKindOf(handle)) {
        return TRUE;
    }
    UWindow* w = Find(handle);
    if (w) {
        // A window in the middle of destruction is no longer one for callers, although Find still
        // returns it.
        return !w->destroying;
    }
    return IsForeignXWindow(handle) ? TRUE : FALSE;
}

}  // extern "C"
