// Painting: update areas, WM_PAINT through BeginPaint/EndPaint and UpdateWindow, window DCs (which paint into
// the window's CPU surface in platform/gdi and show it when released).
#include <cstring>

#include "gdi/WindowDC.h"
#include "user/UserState.h"

using namespace plat::user;
using UWindow = plat::user::Window;

extern "C" {

// Only records what needs painting; no message is sent from here. A null window marks every window
// whole, and a null rectangle means the full client area.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        for (UWindow* w : AllWindows()) {
            InvalidateRect(w->handle, nullptr, erase);
        }
        return TRUE;
    }
    UWindow* w = Find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT client{0, 0, w->clientWidth, w->clientHeight};
    RECT area = client;
    if (rect && !IntersectRect(&area, rect, &client)) {
        // An area wholly outside the client is a success that marks nothing.
        return TRUE;
    }
    if (w->needsPaint) {
        // The union is a bounding box: (0,0)-(10,10) plus (90,90)-(100,100) becomes
        // (0,0)-(100,100).
        UnionRect(&w->updateRect, &w->updateRect, &area);
    } else {
        w->updateRect = area;
    }
    w->needsPaint = true;
    // An erase request sticks: a later call without it does not cancel it.
    if (erase) {
        w->needsErase = true;
    }
    MarkPaintPending();
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
    UWindow* w = Find(window);
    if (!w) {
        return FALSE;
    }
    if (!rect) {
        w->needsPaint = false;
        w->needsErase = false;
        SetRectEmpty(&w->updateRect);
        return TRUE;
    }
    RECT rest;
    RECT area = *rect;
    // Validating a part that covers the whole update area ends the paint; a partial one keeps it.
    if (IntersectRect(&rest, &w->updateRect, &area) && EqualRect(&rest, &w->updateRect)) {
        w->needsPaint = false;
        w->needsErase = false;
        SetRectEmpty(&w->updateRect);
    }
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    UWindow* w = Find(window);
    if (!w) {
        return FALSE;
    }
    if (w->needsPaint && w->visible) {
        Send(w, WM_PAINT, 0, 0);
        // The handler may have destroyed the window, so it is looked up again. Clearing the flag
        // ends the paint even if the handler never called BeginPaint.
        if (UWindow* still = Find(window)) {
            still->needsPaint = false;
        }
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT ps) {
    UWindow* w = Find(window);
    if (!w || !ps) {
        return nullptr;
    }
    std::memset(ps, 0, sizeof(*ps));
    // The area is copied and the state cleared before the erase message goes out, so an
    // invalidation made by that handler starts a new update and is not lost.
    RECT area = w->needsPaint ? w->updateRect : RECT{0, 0, 0, 0};
    bool erase = w->needsErase;
    w->needsPaint = false;
    w->needsErase = false;
    SetRectEmpty(&w->updateRect);
    HDC dc = plat::gdi::OpenWindowDC(window, area);
    ps->hdc = dc;
    ps->rcPaint = area;
    if (erase && dc) {
        // fErase is TRUE when the handler returned 0, leaving the erasing to the painter.
        ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) {
        // The update state was already cleared in BeginPaint, so only the DC is left to close.
        plat::gdi::CloseWindowDC(ps->hdc);
    }
    return TRUE;
}

HDC WINAPI GetDC(HWND window) {
    if (!window) {
        return plat::gdi::OpenWindowDC(nullptr, RECT{0, 0, 0, 0});
    }
    UWindow* w = Find(window);
    if (!w) {
        return nullptr;
    }
    // Covers the whole client area and, unlike BeginPaint, leaves the pending update alone.
    return plat::gdi::OpenWindowDC(window, RECT{0, 0, w->clientWidth, w->clientHeight});
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    if (!dc) {
        return 0;
    }
    plat::gdi::CloseWindowDC(dc);
    return 1;
}

}  // extern "C"
