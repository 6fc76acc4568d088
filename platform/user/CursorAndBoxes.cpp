// Cursors, icons, message boxes, and showing GDI pixels in a window. The cursor is SDL's: SetCursor(NULL)
// hides it, the arrow and the other system cursors show SDL's system cursors; while the mouse is captured by
// an exclusive device and one of our windows has the foreground, SDL's relative mode hides and holds it.
// Icons are handles only: a window's icon is not shown. Message boxes are shown by the dialog layer
// (platform/comctl), over GTK.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

#include "user/UserState.h"

namespace plat::user {
namespace {

struct CursorObject {
    SDL_SystemCursor id;
    SDL_Cursor* cursor = nullptr;
};

CursorObject kCursors[] = {{SDL_SYSTEM_CURSOR_ARROW}, {SDL_SYSTEM_CURSOR_IBEAM}, {SDL_SYSTEM_CURSOR_WAIT},
                           {SDL_SYSTEM_CURSOR_CROSSHAIR}, {SDL_SYSTEM_CURSOR_HAND}};

HCURSOR current = nullptr;
bool currentSet = false;  // before any SetCursor the arrow shows
int showCount = 0;
struct IconTag { int unused; } kIcons[5];
struct ResourceIcon { int unused; } kResourceIcon;

CursorObject* CursorOf(HCURSOR handle) {
    for (CursorObject& c : kCursors) {
        if (reinterpret_cast<HCURSOR>(&c) == handle) return &c;
    }
    return nullptr;
}

}  // namespace

void ApplyCursor() {
    if (!VideoReady()) return;
    HWND foreground = Foreground();
    bool captured = plat::MouseCapture() != nullptr && foreground;
    // Only changes reach SDL: WM_SETCURSOR sets the cursor on every mouse move.
    static int appliedRelative = -1, appliedShown = -1;
    static SDL_Cursor* appliedCursor = nullptr;
    if (appliedRelative != static_cast<int>(captured)) {
        if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0) appliedRelative = captured;
    }
    CursorObject* c = CursorOf(currentSet ? current : reinterpret_cast<HCURSOR>(&kCursors[0]));
    if (c && !c->cursor) c->cursor = SDL_CreateSystemCursor(c->id);
    if (c && c->cursor && c->cursor != appliedCursor) {
        SDL_SetCursor(c->cursor);
        appliedCursor = c->cursor;
    }
    int shown = !captured && c && showCount >= 0;
    if (shown != appliedShown) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        appliedShown = shown;
    }
}

}  // namespace plat::user

using namespace plat::user;
using UWindow = plat::user::Window;

namespace plat {

bool PresentPixels(HWND window, const unsigned int* pixels, int width, int height, const RECT& area) {
    UWindow* w = Find(window);
    Display* d = XDisplay();
    if (!w || !d || !w->xWindow || !pixels || width <= 0 || height <= 0) return false;
    RECT bounds{0, 0, width, height}, r;
    if (!IntersectRect(&r, &area, &bounds)) return true;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w->xWindow, &attributes)) return false;
    int rw = r.right - r.left, rh = r.bottom - r.top;
    XImage* image = XCreateImage(d, attributes.visual, attributes.depth, ZPixmap, 0, nullptr, rw, rh, 32, 0);
    if (!image) return false;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * rh));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                  image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < rh; ++y) {
        const unsigned int* in = pixels + static_cast<size_t>(r.top + y) * width + r.left;
        if (direct) {
            std::memcpy(image->data + static_cast<size_t>(y) * image->bytes_per_line, in, static_cast<size_t>(rw) * 4);
        } else {
            // Other visuals: let Xlib convert pixel by pixel (slow, but only the error box paints this way).
            for (int x = 0; x < rw; ++x) {
                unsigned int p = in[x];
                unsigned long value = 0;
                auto place = [](unsigned long mask, unsigned int component) {
                    if (!mask) return 0ul;
                    int shift = 0;
                    while (!((mask >> shift) & 1)) ++shift;
                    int bits = 0;
                    while ((mask >> (shift + bits)) & 1) ++bits;
                    return (static_cast<unsigned long>(component >> (8 - std::min(8, bits))) << shift) & mask;
                };
                value = place(image->red_mask, (p >> 16) & 0xFF) | place(image->green_mask, (p >> 8) & 0xFF) |
                        place(image->blue_mask, p & 0xFF);
                XPutPixel(image, x, y, value);
            }
        }
    }
    GC gc = XCreateGC(d, w->xWindow, 0, nullptr);
    XPutImage(d, w->xWindow, gc, image, 0, 0, r.left, r.top, rw, rh);
    XFreeGC(d, gc);
    XDestroyImage(image);
    XFlush(d);
    return true;
}

}  // namespace plat

extern "C" {

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name)) {
        // The program's own cursor resources are not supported.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    switch (reinterpret_cast<uintptr_t>(name)) {
    case 32512: return reinterpret_cast<HCURSOR>(&kCursors[0]);
    case 32513: return reinterpret_cast<HCURSOR>(&kCursors[1]);
    case 32514: return reinterpret_cast<HCURSOR>(&kCursors[2]);
    case 32515: return reinterpret_cast<HCURSOR>(&kCursors[3]);
    case 32649: return reinterpret_cast<HCURSOR>(&kCursors[4]);
    default: SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); return nullptr;
    }
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!instance) {
        uintptr_t id = reinterpret_cast<uintptr_t>(name);
        if (IS_INTRESOURCE(name) && id >= 32512 && id <= 32516) return reinterpret_cast<HICON>(&kIcons[id - 32512]);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // An icon resource of the program: a handle when the resource exists.
    if (FindResourceA(instance, name, RT_GROUP_ICON)) return reinterpret_cast<HICON>(&kResourceIcon);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    HCURSOR previous = currentSet ? current : reinterpret_cast<HCURSOR>(&kCursors[0]);
    if (cursor && !CursorOf(cursor)) return previous;
    current = cursor;
    currentSet = true;
    ApplyCursor();
    return previous;
}

HCURSOR WINAPI GetCursor(void) { return currentSet ? current : reinterpret_cast<HCURSOR>(&kCursors[0]); }

int WINAPI ShowCursor(BOOL show) {
    showCount += show ? 1 : -1;
    ApplyCursor();
    return showCount;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point || !plat::EnsureVideo()) return FALSE;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    POINT origin = DesktopOrigin();
    *point = POINT{x - origin.x, y - origin.y};
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    if (!plat::EnsureVideo()) return FALSE;
    POINT origin = DesktopOrigin();
    return SDL_WarpMouseGlobal(x + origin.x, y + origin.y) == 0;
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }

// The dialog layer shows the box over GTK, as it does its dialogs, whoever owns it.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return plat::ShowMessageBox(owner, text, caption, type);
}

}  // extern "C"
