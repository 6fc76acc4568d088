// Device contexts, bitmaps, brushes and fills. A window DC paints into a CPU surface kept per window and shown
// in the window when the DC is released (for windows without a Direct3D device, such as the error box); a
// memory DC paints into the bitmap selected into it. Only 32-bit DIB sections are supported; mapping modes
// other than MM_TEXT are stored but not applied.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

#include "gdi/GdiObjects.h"
#include "gdi/WindowDC.h"
#include "internal/window_seam.h"

namespace plat::gdi {
namespace {

// Implements GDI drawing by writing 32-bit pixels on the CPU. A handle is the address of an
// Object, checked against the set of registered objects before it is dereferenced. FillRect,
// FrameRect, SetPixel and BitBlt find their pixels through TargetOf, stay inside the DC's clip and
// record the touched area with MarkDirty; CloseWindowDC presents that area for a window. Window
// surfaces outlive their DCs, so a later DC continues on the same picture. Objects count the DCs
// they are selected into, and deleting a selected object waits for the last of them to let go.
struct Surface {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

// The lock is recursive because its holders call one another: SelectObject holds it while
// ResetClip, TargetOf and Release take it again.
struct GdiState {
    std::recursive_mutex lock;
    std::unordered_set<Object*> objects;
    std::map<HWND, Surface> surfaces;
};

// Allocated once and never deleted, so no destructor tears the state down while the process exits.
GdiState& G() {
    static GdiState* state = new GdiState();
    return *state;
}

// Classic system colours (COLORREF).
const COLORREF kSysColors[] = {
    RGB(212, 208, 200), RGB(58, 110, 165), RGB(10, 36, 106), RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106), RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64), RGB(212, 208, 200), RGB(0, 0, 0), RGB(255, 255, 225),
};
constexpr int kSysColorCount = sizeof(kSysColors) / sizeof(kSysColors[0]);

// The stock flag makes DeleteObject report success without freeing the brush, which lets the
// static tables keep their pointers.
Brush* MakeStockBrush(COLORREF color, bool hollow) {
    auto* b = new Brush();
    b->color = color;
    b->hollow = hollow;
    b->stock = true;
    Register(b);
    return b;
}

Brush* StockBrush(int index) {
    // The order follows the stock indices 0 to 5, WHITE_BRUSH to NULL_BRUSH, because
    // GetStockObject passes its index straight through. The last entry is hollow and paints
    // nothing.
    static Brush* brushes[6] = {
        MakeStockBrush(RGB(255, 255, 255), false), MakeStockBrush(RGB(192, 192, 192), false),
        MakeStockBrush(RGB(128, 128, 128), false), MakeStockBrush(RGB(64, 64, 64), false),
        MakeStockBrush(RGB(0, 0, 0), false), MakeStockBrush(0, true)};
    return index >= 0 && index < 6 ? brushes[index] : nullptr;
}

Pen* StockPen(int index) {
    // Ordered white, black, null; GetStockObject subtracts WHITE_PEN to get an index from 0.
    static Pen* pens[3] = {[] { auto* p = new Pen(); p->color = RGB(255, 255, 255); p->stock = true; Register(p); return p; }(),
                           [] { auto* p = new Pen(); p->stock = true; Register(p); return p; }(),
                           [] { auto* p = new Pen(); p->hollow = true; p->stock = true; Register(p); return p; }()};
    return index >= 0 && index < 3 ? pens[index] : nullptr;
}

Brush* SysColorBrush(int index) {
    static Brush* brushes[kSysColorCount] = {};
    if (index < 0 || index >= kSysColorCount) return nullptr;
    // Guards the lazily filled cache, so two threads asking for the same colour get one brush.
    // MakeStockBrush takes the lock again when it registers.
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    if (!brushes[index]) brushes[index] = MakeStockBrush(kSysColors[index], false);
    return brushes[index];
}

// A brush handle, or a system colour index + 1 as FillRect accepts.
bool BrushColor(HBRUSH handle, uint32_t* pixel) {
    // Small values are tested before the lookup, as they are indices and not addresses.
    // COLOR_WINDOW is 5, so handle 6 picks entry 5, white.
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value >= 1 && value <= static_cast<uintptr_t>(kSysColorCount)) {
        *pixel = Pixel(kSysColors[value - 1]);
        return true;
    }
    auto* b = static_cast<Brush*>(Lookup(handle, Kind::Brush));
    // A hollow or unknown brush leaves the pixel unset, and the caller must not paint.
    if (!b || b->hollow) return false;
    *pixel = Pixel(b->color);
    return true;
}

// Undoes one Select. The last release of an object that DeleteObject marked frees it, so the
// pointer must not be dereferenced after this call.
void Release(Object* o) {
    if (!o) return;
    --o->selections;
    if (o->deletePending && o->selections <= 0) {
        std::lock_guard<std::recursive_mutex> guard(G().lock);
        G().objects.erase(o);
        delete o;
    }
}

void Select(Object* o) {
    if (o) ++o->selections;
}

// Needs the DC's window or bitmap set first, since the target's size bounds the clip. FillPixels
// relies on that bound when it indexes rows. Earlier exclusions are dropped.
void ResetClip(Dc* dc, const RECT& area) {
    Target t = TargetOf(dc);
    RECT bounds{0, 0, t.width, t.height};
    if (!IntersectRect(&dc->clip, &area, &bounds)) SetRectEmpty(&dc->clip);
    dc->excluded.clear();
}

// The default objects are selected like any others, so FreeDc can release them without special
// cases. The caller still has to set a window or a bitmap and then the clip.
Dc* NewDc() {
    auto* dc = new Dc();
    dc->brush = StockBrush(WHITE_BRUSH);
    dc->pen = StockPen(1);
    dc->font = StockFont(SYSTEM_FONT);
    Select(dc->brush);
    Select(dc->pen);
    Select(dc->font);
    Register(dc);
    return dc;
}

void FreeDc(Dc* dc) {
    Release(dc->brush);
    Release(dc->pen);
    Release(dc->font);
    // The default bitmap is never counted as selected, so it must not be released here; it goes
    // with the DC that owns it.
    if (dc->bitmap && dc->bitmap != dc->defaultBitmap.get()) Release(dc->bitmap);
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // Unregistered before the delete destroys it, or the set would keep a dangling address. A
    // window DC has no default bitmap, and erasing null changes nothing.
    G().objects.erase(dc->defaultBitmap.get());
    G().objects.erase(dc);
    delete dc;
}

}  // namespace

// Pairs with the calloc in CreateDIBSection and CreateCompatibleDC; null is fine when that
// allocation failed.
Bitmap::~Bitmap() { std::free(bits); }

void Register(Object* object) {
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    G().objects.insert(object);
}

Object* Lookup(HGDIOBJ handle, Kind kind) {
    if (!handle) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // The handle is an untyped pointer, so it must have been made from an Object pointer. That is
    // why the functions here cast to Object before they return a handle.
    auto* o = static_cast<Object*>(handle);
    // Membership comes first: an address not in the set is never read. An object waiting for
    // deletion already counts as gone, although the DC holding it still paints with it.
    if (!G().objects.count(o) || o->kind != kind || o->deletePending) return nullptr;
    return o;
}

Dc* LookupDc(HDC dc) { return static_cast<Dc*>(Lookup(dc, Kind::Dc)); }

// The pixels belong to the bitmap or the window's surface and stay valid until that is freed,
// resized or dropped, so fetch the target for each operation instead of storing it.
Target TargetOf(Dc* dc) {
    Target t;
    if (dc->memory) {
        Bitmap* b = dc->bitmap;
        if (b && b->bits) {
            t.pixels = reinterpret_cast<uint32_t*>(b->bits);
            t.width = b->width;
            t.height = b->height;
            t.bottomUp = !b->topDown;
        }
    } else if (dc->window) {
        std::lock_guard<std::recursive_mutex> guard(G().lock);
        auto it = G().surfaces.find(dc->window);
        // A window with an empty client area has a surface without pixels and counts as having no
        // target.
        if (it != G().surfaces.end() && !it->second.pixels.empty()) {
            t.pixels = it->second.pixels.data();
            t.width = it->second.width;
            t.height = it->second.height;
        }
    }
    return t;
}

// Keeps one bounding rectangle: pixels at (0, 0) and (9, 9) mark a 10 × 10 area. Excluded parts
// inside it are not subtracted.
void MarkDirty(Dc* dc, const RECT& rect) {
    RECT r;
    if (!IntersectRect(&r, &rect, &dc->clip)) return;
    if (IsRectEmpty(&dc->dirty)) {
        dc->dirty = r;
    } else {
        UnionRect(&dc->dirty, &dc->dirty, &r);
    }
}

void FillPixels(Dc* dc, const RECT& rect, uint32_t pixel) {
    Target t = TargetOf(dc);
    if (!t.pixels) return;
    RECT r;
    // The clip never reaches past the target, so the rows and columns below need no further check.
    if (!IntersectRect(&r, &rect, &dc->clip)) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = t.Row(y);
        if (dc->excluded.empty()) {
            std::fill(row + r.left, row + r.right, pixel);
        } else {
            // Spans between the excluded rectangles that cross this row.
            for (int x = r.left; x < r.right;) {
                // For a row from 0 to 100 with 30 to 50 excluded, the first pass cuts the end to
                // 30 and fills 0 to 30. The next finds x covered, jumps to 50 and fills 50 to 100.
                int end = r.right;
                bool hidden = false;
                for (const RECT& e : dc->excluded) {
                    // Skips rectangles that miss this row, lie behind x or start at or beyond the
                    // current end.
                    if (y < e.top || y >= e.bottom || e.right <= x || e.left >= end) continue;
                    if (e.left <= x) {
                        x = e.right;
                        hidden = true;
                        // Starts the scan again from the new x, because another excluded rectangle
                        // may cover it.
                        break;
                    }
                    end = e.left;
                }
                if (hidden) continue;
                std::fill(row + x, row + end, pixel);
                x = end;
            }
        }
    }
    MarkDirty(dc, r);
}

HDC OpenWindowDC(HWND window, const RECT& area) {
    Dc* dc = NewDc();
    if (window) {
        RECT client{};
        if (!GetClientRect(window, &client)) {
            // FreeDc rather than a plain delete, so the selections made by NewDc are given back.
            FreeDc(dc);
            return nullptr;
        }
        dc->window = window;
        std::lock_guard<std::recursive_mutex> guard(G().lock);
        // The first DC for a window creates an empty surface here, and the size check then
        // allocates it.
        Surface& s = G().surfaces[window];
        if (s.width != client.right || s.height != client.bottom) {
            // Keep what overlaps, so a partial repaint after a resize still shows the rest.
            std::vector<uint32_t> pixels(static_cast<size_t>(client.right) * client.bottom, 0);
            // Copied row by row because the row length changes: going from 100 × 50 to 80 × 60
            // keeps 50 rows of 80 pixels, and the 10 new rows stay zero.
            for (int y = 0; y < std::min<int>(s.height, client.bottom); ++y) {
                std::copy_n(s.pixels.begin() + static_cast<size_t>(y) * s.width, std::min<int>(s.width, client.right),
                            pixels.begin() + static_cast<size_t>(y) * client.right);
            }
            s.pixels.swap(pixels);
            s.width = client.right;
            s.height = client.bottom;
        }
    }
    // Comes after the resize, as the clip is bounded by the surface's new size.
    ResetClip(dc, area);
    SetRectEmpty(&dc->dirty);
    return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}

void CloseWindowDC(HDC handle) {
    Dc* dc = LookupDc(handle);
    // Memory DCs are left alone; DeleteDC frees those.
    if (!dc || dc->memory) return;
    // A DC that painted nothing presents nothing. Presenting comes before FreeDc because the
    // window and the dirty area are stored in the DC.
    if (dc->window && !IsRectEmpty(&dc->dirty)) {
        Target t = TargetOf(dc);
        if (t.pixels) plat::PresentPixels(dc->window, t.pixels, t.width, t.height, dc->dirty);
    }
    FreeDc(dc);
}

// The next DC for this window starts again from zeroed pixels.
void DropWindowSurface(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    G().surfaces.erase(window);
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC) {
    Dc* dc = NewDc();
    dc->memory = true;
    // A new memory DC holds a 1 × 1 bitmap until the program selects its own.
    dc->defaultBitmap = std::make_unique<Bitmap>();
    dc->defaultBitmap->width = dc->defaultBitmap->height = 1;
    dc->defaultBitmap->bits = static_cast<uint8_t*>(std::calloc(1, 4));
    // Marked stock so that DeleteObject cannot free a bitmap the DC owns.
    dc->defaultBitmap->stock = true;
    Register(dc->defaultBitmap.get());
    dc->bitmap = dc->defaultBitmap.get();
    // The bitmap and the memory flag must be in place by now, since TargetOf reads both.
    ResetClip(dc, RECT{0, 0, 1, 1});
    return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}

BOOL WINAPI DeleteDC(HDC handle) {
    Dc* dc = LookupDc(handle);
    if (!dc) return FALSE;
    if (!dc->memory) {
        // A window DC given to DeleteDC is released as ReleaseDC would.
        CloseWindowDC(handle);
        return TRUE;
    }
    FreeDc(dc);
    return TRUE;
}

HWND WINAPI WindowFromDC(HDC handle) {
    Dc* dc = LookupDc(handle);
    return dc ? dc->window : nullptr;
}

int WINAPI GetDeviceCaps(HDC, int index) {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case TECHNOLOGY: return 1;  // DT_RASDISPLAY
    case NUMCOLORS: return -1;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case DESKTOPHORZRES: return GetSystemMetrics(SM_CXVIRTUALSCREEN);
    case DESKTOPVERTRES: return GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Millimetres at 96 pixels per inch: 1920 pixels × 254 / 960 gives 508.
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case VREFRESH: return 60;
    case DRIVERVERSION: return 0x4000;
    default: return 0;
    }
}

int WINAPI SetMapMode(HDC handle, int mode) {
    Dc* dc = LookupDc(handle);
    // Zero can only mean failure, as the lowest valid mode, MM_TEXT, is 1.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->mapMode;
    dc->mapMode = mode;
    return old;
}

int WINAPI GetMapMode(HDC handle) {
    Dc* dc = LookupDc(handle);
    return dc ? dc->mapMode : 0;
}

// Nothing is batched: painting writes its pixels at once. A window still shows them only when its
// DC is closed.
BOOL WINAPI GdiFlush(void) { return TRUE; }

HGDIOBJ WINAPI GetStockObject(int index) {
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return static_cast<Object*>(StockBrush(index));
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: return static_cast<Object*>(StockPen(index - WHITE_PEN));
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: return static_cast<Object*>(StockFont(index));
    default: return nullptr;
    }
}

HBRUSH WINAPI GetSysColorBrush(int index) {
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(SysColorBrush(index)));
}

// Zero is returned for an index out of range and is also the value of black entries.
DWORD WINAPI GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto* b = new Brush();
    b->color = color & 0x00FFFFFF;
    Register(b);
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object) {
    Dc* dc = LookupDc(handle);
    if (!dc || !object) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    auto* o = static_cast<Object*>(object);
    // The kind is read only after the object is known to be registered.
    if (!G().objects.count(o) || o->deletePending) return nullptr;
    Object* previous = nullptr;
    switch (o->kind) {
    case Kind::Brush:
        previous = dc->brush;
        dc->brush = static_cast<Brush*>(o);
        break;
    case Kind::Pen:
        previous = dc->pen;
        dc->pen = static_cast<Pen*>(o);
        break;
    case Kind::Font:
        previous = dc->font;
        dc->font = static_cast<Font*>(o);
        break;
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        bool isDefault = b == dc->defaultBitmap.get();
        // A bitmap lives in one DC at a time; another DC's default bitmap never moves.
        if (!dc->memory || (!isDefault && (b->stock || (b->selections > 0 && b != dc->bitmap)))) return nullptr;
        previous = dc->bitmap;
        // Selecting the current bitmap again changes nothing, so the clip and exclusions survive.
        if (b == previous) return previous;
        dc->bitmap = b;
        // The default bitmap is left uncounted here and below, matching FreeDc.
        if (!isDefault) Select(o);
        // The clip follows the size of the new bitmap, which also discards clipping set for the
        // old one.
        ResetClip(dc, RECT{0, 0, b->width, b->height});
        HGDIOBJ result = previous;
        if (previous != dc->defaultBitmap.get()) Release(previous);
        return result;
    }
    default: return nullptr;
    }
    // Selecting the same brush, pen or font again adds one and takes one away, leaving its count
    // unchanged.
    Select(o);
    // Copied before Release, which frees the previous object if its deletion was pending.
    HGDIOBJ result = previous;
    Release(previous);
    return result;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    auto* o = static_cast<Object*>(object);
    // DCs are refused, since DeleteDC handles them. A second delete of an object already pending
    // fails too.
    if (!G().objects.count(o) || o->kind == Kind::Dc || o->deletePending) return FALSE;
    if (o->stock) return TRUE;
    if (o->selections > 0) {
        // Still selected: it goes when the DC lets it go, so neither the DC nor the program is left with a
        // dangling object.
        o->deletePending = true;
        return TRUE;
    }
    G().objects.erase(o);
    delete o;
    return TRUE;
}

// A null buffer asks for the size needed. A bitmap needs room for the whole structure, while a
// font is cut to the size given.
int WINAPI GetObjectA(HANDLE handle, int size, LPVOID out) {
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    auto* o = static_cast<Object*>(handle);
    if (!handle || !G().objects.count(o)) return 0;
    if (o->kind == Kind::Bitmap) {
        if (!out) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        auto* b = static_cast<Bitmap*>(o);
        // Four bytes per pixel keep each row aligned without padding. The pixel pointer is given
        // out just for DIB sections.
        BITMAP info{0, b->width, b->height, b->width * 4, 1, 32, b->dibSection ? b->bits : nullptr};
        std::memcpy(out, &info, sizeof(info));
        return sizeof(BITMAP);
    }
    if (o->kind == Kind::Font) {
        if (!out) return sizeof(LOGFONTA);
        int n = std::min<int>(size, sizeof(LOGFONTA));
        if (n <= 0) return 0;
        std::memcpy(out, &static_cast<Font*>(o)->logFont, n);
        return n;
    }
    return 0;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared first, so every failure below leaves the caller with null.
    if (bits) *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Widened before negating, because the most negative 32-bit height has no positive
    // counterpart.
    long long width = h.biWidth, height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    // The limit of 2^26 pixels keeps a bitmap at 256 MB or less; 8192 × 8192 is exactly on it and
    // passes.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || width <= 0 || height <= 0 ||
        width * height > (1LL << 26)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new Bitmap();
    b->width = static_cast<int>(width);
    b->height = static_cast<int>(height);
    b->topDown = h.biHeight < 0;
    b->dibSection = true;
    // Zero-filled, so a new bitmap starts black.
    b->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width * height), 4));
    if (!b->bits) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Register(b);
    // The bitmap keeps ownership of this memory; it is freed when the bitmap finally is, which may
    // be later than DeleteObject.
    if (bits) *bits = b->bits;
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(b));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC, int cx, int cy) {
    BITMAPINFO info{};
    // The negated height makes a positive cy a top-down bitmap.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    // Makes GetObjectA report no pixel pointer. If creation failed, the lookup of null finds
    // nothing and null is returned.
    if (auto* bitmap = static_cast<Bitmap*>(Lookup(b, Kind::Bitmap))) bitmap->dibSection = false;
    return b;
}

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    Dc* dc = LookupDc(handle);
    uint32_t pixel = 0;
    if (!dc || !rect || !BrushColor(brush, &pixel)) return 0;
    FillPixels(dc, *rect, pixel);
    return 1;
}

int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    Dc* dc = LookupDc(handle);
    uint32_t pixel = 0;
    if (!dc || !rect || !BrushColor(brush, &pixel)) return 0;
    const RECT& r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    // The edges are one pixel thick and lie inside the rectangle: (0, 0, 10, 5) fills rows 0 and 4
    // and columns 0 and 9.
    FillPixels(dc, RECT{r.left, r.top, r.right, r.top + 1}, pixel);
    FillPixels(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, pixel);
    FillPixels(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, pixel);
    FillPixels(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, pixel);
    return 1;
}

int WINAPI ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
    Dc* dc = LookupDc(handle);
    if (!dc) return ERROR;
    RECT r{left, top, right, bottom};
    RECT inside;
    // Stored cut to the clip, so a larger rectangle that covers the clip compares equal to it
    // below. One that misses the clip adds nothing.
    if (IntersectRect(&inside, &r, &dc->clip)) dc->excluded.push_back(inside);
    if (IsRectEmpty(&dc->clip)) return NULLREGION;
    // Empty when the excluded rectangles cover the clip (checked for the one-rectangle case that matters).
    for (const RECT& e : dc->excluded) {
        if (EqualRect(&e, &dc->clip)) return NULLREGION;
    }
    return dc->excluded.empty() ? SIMPLEREGION : COMPLEXREGION;
}

int WINAPI IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    Dc* dc = LookupDc(handle);
    if (!dc) return ERROR;
    RECT r{left, top, right, bottom};
    // This can only shrink the clip; selecting another bitmap is what sets it anew.
    if (!IntersectRect(&dc->clip, &dc->clip, &r)) {
        SetRectEmpty(&dc->clip);
        return NULLREGION;
    }
    return dc->excluded.empty() ? SIMPLEREGION : COMPLEXREGION;
}

COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
    Dc* dc = LookupDc(handle);
    if (!dc) return CLR_INVALID;
    Target t = TargetOf(dc);
    if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
    uint32_t p = t.Row(y)[x];
    // Red sits in the high byte of a stored pixel but in the low byte of a COLORREF: 0x00FF8000 is
    // returned as 0x000080FF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF color) {
    Dc* dc = LookupDc(handle);
    if (!dc) return CLR_INVALID;
    Target t = TargetOf(dc);
    // Unlike GetPixel, this also fails for a pixel that is clipped away.
    if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height || !Visible(dc, x, y)) return CLR_INVALID;
    t.Row(y)[x] = Pixel(color);
    MarkDirty(dc, RECT{x, y, x + 1, y + 1});
    return color & 0x00FFFFFF;
}

BOOL WINAPI BitBlt(HDC destination, int x, int y, int cx, int cy, HDC source, int x1, int y1, DWORD rop) {
    Dc* dst = LookupDc(destination);
    if (!dst) return FALSE;
    // These operations need no source, so they are served before the source DC is looked up.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        uint32_t pixel = rop == WHITENESS ? 0xFFFFFF : 0;
        // A hollow brush paints nothing, which still counts as success.
        if (rop == PATCOPY && !BrushColor(reinterpret_cast<HBRUSH>(static_cast<Object*>(dst->brush)), &pixel)) {
            return TRUE;
        }
        FillPixels(dst, RECT{x, y, x + cx, y + cy}, pixel);
        return TRUE;
    }
    Dc* src = LookupDc(source);
    if (rop != SRCCOPY || !src) return FALSE;
    Target s = TargetOf(src), d = TargetOf(dst);
    if (!s.pixels || !d.pixels) return TRUE;
    for (int row = 0; row < cy; ++row) {
        int sy = y1 + row, dy = y + row;
        // Rows outside either bitmap are skipped, so a source smaller than the requested area
        // copies just the part it has.
        if (sy < 0 || sy >= s.height || dy < 0 || dy >= d.height) continue;
        const uint32_t* in = s.Row(sy);
        uint32_t* out = d.Row(dy);
        for (int col = 0; col < cx; ++col) {
            int sx = x1 + col, dx = x + col;
            // The source column is checked against its bitmap; the destination column relies on
            // Visible.
            if (sx >= 0 && sx < s.width && Visible(dst, dx, dy)) out[dx] = in[sx];
        }
    }
    // Marks the whole requested area within the clip, even where the source had no pixels to copy.
    MarkDirty(dst, RECT{x, y, x + cx, y + cy});
    return TRUE;
}

}  // extern "C"
