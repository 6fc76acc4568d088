// Window placement and attributes: showing, moving and sizing, rectangles and coordinates (also of foreign
// X11 windows), styles and user data, titles, focus and the foreground.
#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "user/UserState.h"

using namespace plat::user;
using UWindow = plat::user::Window;

extern "C" {

// Answers the Win32 calls that read or change a window's place, visibility, styles, title and
// activation. A handle is looked up with Find and its Window record is read or written; some calls
// first offer it to a registered WindowKind, and some fall back to a live foreign X11 window. The
// window rectangle is the master value: SetWindowPos stores it, derives the client area, pushes
// both to SDL or X and then sends the size and move messages. ClientToScreen carries the
// coordinate arithmetic, and ScreenToClient and the child case of GetWindowRect build on it.
// Sending a message can destroy the window, so SetWindowPos looks the handle up again before it
// goes on.
BOOL WINAPI IsWindowVisible(HWND handle) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->IsVisible(handle);
    }
    UWindow* w = Find(handle);
    if (!w) {
        return IsForeignXWindow(handle);
    }
    // A child is visible only if its ancestors of ours are too. Find gives null for a foreign
    // parent, which ends the walk, and the count of 64 bounds it.
    for (int guard = 0; w && guard < 64; ++guard) {
        if (!w->visible) {
            return FALSE;
        }
        w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr;
    }
    return TRUE;
}

BOOL WINAPI IsIconic(HWND handle) {
    UWindow* w = Find(handle);
    return w && w->minimized;
}

// Returns whether the window was visible before the call, not whether the call succeeded. An
// unknown command sets the last error and leaves the window as it was.
BOOL WINAPI ShowWindow(HWND handle, int command) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->Show(handle, command);
    }
    UWindow* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL wasVisible = w->visible;
    switch (command) {
    case SW_HIDE:
        // The style bit changes before ShowNow, because ShowNow sends WM_SHOWWINDOW and the window
        // procedure may destroy the window there; w must not be touched afterwards.
        w->style &= ~WS_VISIBLE;
        ShowNow(w, false, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->minimized = true;
        w->style |= WS_VISIBLE;
        // Minimizing is a matter for the window manager, which handles top-level windows; a child
        // made with Xlib just has its flags updated.
        if (w->sdl && !w->ownXChild) {
            SDL_MinimizeWindow(w->sdl);
        }
        w->visible = true;
        break;
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_SHOWDEFAULT:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        if (w->minimized && w->sdl && !w->ownXChild) {
            SDL_RestoreWindow(w->sdl);
        }
        w->minimized = false;
        w->style |= WS_VISIBLE;
        // SW_SHOWNA and SW_SHOWNOACTIVATE show the window but leave the foreground alone; the
        // other commands of this group also activate it.
        ShowNow(w, true, command != SW_SHOWNA && command != SW_SHOWNOACTIVATE);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return wasVisible;
    }
    return wasVisible;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    UWindow* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r = w->windowRect;
    if (!(flags & SWP_NOMOVE)) {
        // Moves the rectangle and keeps its size: {10, 10, 110, 60} moved to (30, 20) becomes {30,
        // 20, 130, 70}.
        OffsetRect(&r, x - r.left, y - r.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the corner already moved above, so the order of the two steps matters.
        // Continuing the example, 200 by 100 gives {30, 20, 230, 120}; negative sizes count as 0.
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    // Both flags compare against the stored rectangle, so they must be worked out before it is
    // overwritten.
    bool moved = r.left != w->windowRect.left || r.top != w->windowRect.top;
    bool sized = (r.right - r.left) != (w->windowRect.right - w->windowRect.left) ||
                 (r.bottom - r.top) != (w->windowRect.bottom - w->windowRect.top);
    w->windowRect = r;
    // Runs even when nothing moved, since a style changed through SetWindowLongPtrA alters the
    // frame and with it the client area.
    SetClientFromWindowRect(w);
    if (moved || sized) {
        ApplyGeometry(w);
    }
    if (!(flags & SWP_NOZORDER) && !(w->style & WS_CHILD) && w->sdl) {
        if (insertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
        } else if (insertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
        }
        // Raising can bring the input focus along, so it is left out for a hidden window and under
        // SWP_NOACTIVATE.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_TOP) {
            if (w->visible && !(flags & SWP_NOACTIVATE)) {
                SDL_RaiseWindow(w->sdl);
            }
        }
    }
    if (sized) {
        w->needsPaint = true;
        w->updateRect = RECT{0, 0, w->clientWidth, w->clientHeight};
        // Width goes in the low word and height in the high word: 640 by 480 is sent as
        // 0x01E00280.
        Send(w, WM_SIZE, 0, MAKELPARAM(w->clientWidth, w->clientHeight));
    }
    // The WM_SIZE handler may have destroyed the window and freed w, hence the lookup by handle.
    // WM_MOVE reports the client origin, not the corner of the frame.
    if (moved && Find(handle)) {
        Send(w, WM_MOVE, 0, MAKELPARAM(w->windowRect.left + w->clientOffset.x, w->windowRect.top + w->clientOffset.y));
    }
    if (!Find(handle)) {
        return TRUE;
    }
    if (flags & SWP_SHOWWINDOW) {
        w->style |= WS_VISIBLE;
        ShowNow(w, true, !(flags & SWP_NOACTIVATE));
    } else if (flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
        ShowNow(w, false, false);
    } else if (!(flags & SWP_NOACTIVATE) && w->visible && !(w->style & WS_CHILD)) {
        SetForeground(handle);
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
    // A null insertAfter equals HWND_TOP, so SWP_NOZORDER is needed here to keep a plain move from
    // raising the window.
    return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (UWindow* w = Find(handle)) {
        *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
        return TRUE;
    }
    int width = 0, height = 0;
    // A foreign window has no frame known to us, so its whole X11 window counts as client area.
    if (ForeignGeometry(handle, nullptr, &width, &height)) {
        *rect = RECT{0, 0, width, height};
        return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (UWindow* w = Find(handle)) {
        RECT r = w->windowRect;
        if (w->style & WS_CHILD) {
            // Children keep parent-client coordinates; the answer is in desktop coordinates.
            POINT p{0, 0};
            ClientToScreen(w->parent, &p);
            OffsetRect(&r, p.x, p.y);
        }
        *rect = r;
        return TRUE;
    }
    if (ForeignGeometry(handle, rect, nullptr, nullptr)) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL WINAPI GetWindowPlacement(HWND handle, WINDOWPLACEMENT* placement) {
    if (!placement) {
        return FALSE;
    }
    RECT r;
    if (!GetWindowRect(handle, &r)) {
        return FALSE;
    }
    UWindow* w = Find(handle);
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // A foreign window passes GetWindowRect but has no record, so w can be null here and the
    // window is reported as normal.
    placement->showCmd = w && w->minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = r;
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) {
        return FALSE;
    }
    // FrameOf gives a thickness for each side, so the rectangle grows outwards. With WS_CAPTION
    // and WS_THICKFRAME and no menu the sides are 4 and the top is 4 + 19 = 23: {0, 0, 640, 480}
    // becomes {-4, -23, 644, 484}.
    RECT frame = FrameOf(style, menu, exStyle);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    if (UWindow* w = Find(handle)) {
        if (w->style & WS_CHILD) {
            point->x += w->windowRect.left + w->clientOffset.x;
            point->y += w->windowRect.top + w->clientOffset.y;
            // A child's rectangle is relative to its parent's client area, so the parent adds its
            // own offset in turn, up to a top-level or foreign window. For a frameless child at
            // (10, 20) in a window whose client origin is (104, 123), point (1, 1) becomes (11,
            // 21) and then (115, 144).
            return ClientToScreen(w->parent, point);
        }
        point->x += w->windowRect.left + w->clientOffset.x;
        point->y += w->windowRect.top + w->clientOffset.y;
        return TRUE;
    }
    RECT r;
    if (ForeignGeometry(handle, &r, nullptr, nullptr)) {
        point->x += r.left;
        point->y += r.top;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    // The conversion is a pure shift, so converting (0, 0) yields the client origin and
    // subtracting it is the exact inverse.
    POINT origin{0, 0};
    if (!ClientToScreen(handle, &origin)) {
        return FALSE;
    }
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

HWND WINAPI GetParent(HWND handle) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->Parent(handle);
    }
    UWindow* w = Find(handle);
    if (!w) {
        return nullptr;
    }
    // A child answers with its parent, which may be a foreign X11 id; a top-level window answers
    // with its owner, or null if it has none.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND WINAPI GetDesktopWindow(void) {
    Display* d = XDisplay();
    // The root window's X11 id serves as the handle, so calls that accept foreign windows can
    // measure the desktop through it.
    return d ? reinterpret_cast<HWND>(static_cast<uintptr_t>(DefaultRootWindow(d))) : nullptr;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->Send(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
    }
    UWindow* w = Find(handle);
    if (!w) {
        return FALSE;
    }
    // A null text clears the title. Children keep theirs in the record alone, as they have no
    // title bar to update.
    w->title = text ? text : "";
    if (w->sdl && !w->ownXChild) {
        SDL_SetWindowTitle(w->sdl, w->title.c_str());
    }
    return TRUE;
}

int WINAPI GetWindowTextA(HWND handle, LPSTR buffer, int size) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        if (!buffer || size <= 0) {
            return 0;
        }
        return static_cast<int>(kind->Send(handle, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
    }
    UWindow* w = Find(handle);
    if (!w || !buffer || size <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: with a size of 5, the title "Settings" is cut to "Sett"
    // and 4 is returned.
    int n = static_cast<int>(std::min<size_t>(w->title.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, w->title.data(), n);
    buffer[n] = 0;
    return n;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) {
    UWindow* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(handle));
    case GWLP_ID: return reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    // Zero is also a legitimate value for several indexes, so a caller tells failure apart by the
    // last error.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
    UWindow* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = GetWindowLongPtrA(handle, index);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays in place, since later messages are
        // delivered through this field.
        if (!value) {
            return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_ID: w->menu = reinterpret_cast<HMENU>(value); break;
    // Just the bits are stored here; the client area follows the new frame when SetWindowPos next
    // runs.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

LONG WINAPI GetWindowLongA(HWND handle, int index) { return static_cast<LONG>(GetWindowLongPtrA(handle, index)); }
LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(handle, index, value));
}

HWND WINAPI SetFocus(HWND handle) {
    HWND previous = Foreground();
    if (!handle) {
        return previous;
    }
    UWindow* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND top = handle;
    // Focus is tracked per top-level window, so a child passes it up to its outermost ancestor of
    // ours. A child inside a foreign window is itself the end of the climb.
    while (UWindow* t = Find(top)) {
        if (!(t->style & WS_CHILD) || !Find(t->parent)) {
            break;
        }
        top = t->parent;
    }
    SetForeground(top);
    return previous;
}

HWND WINAPI GetFocus(void) { return Foreground(); }

BOOL WINAPI SetForegroundWindow(HWND handle) {
    UWindow* w = Find(handle);
    if (!w || (w->style & WS_CHILD)) {
        return FALSE;
    }
    if (w->sdl) {
        SDL_RaiseWindow(w->sdl);
    }
    SetForeground(handle);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return Foreground(); }
HWND WINAPI GetActiveWindow(void) { return Foreground(); }

BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->Enable(handle, enable);
    }
    UWindow* w = Find(handle);
    if (!w) {
        return FALSE;
    }
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
    }
    // Sent last because the handler may destroy the window; nothing reads w after it. The result
    // is the earlier disabled state, not success.
    Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->IsEnabled(handle);
    }
    if (!IsWindow(handle)) {
        return FALSE;
    }
    // A foreign window passes IsWindow, and GetWindowLongA gives 0 for it, so it counts as
    // enabled.
    return (GetWindowLongA(handle, GWL_STYLE) & WS_DISABLED) == 0;
}

int WINAPI GetDlgCtrlID(HWND handle) {
    if (plat::WindowKind* kind = plat::WindowKindOf(handle)) {
        return kind->ControlId(handle);
    }
    return static_cast<int>(GetWindowLongPtrA(handle, GWLP_ID));
}

}  // extern "C"
