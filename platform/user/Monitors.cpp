// Monitors, display devices and modes, system metrics and parameters. Monitors are the X server's RandR
// monitors (primary first), else its Xinerama heads, else the whole screen. The environment variable
// ORVANEL_MONITORS overrides them with a layout that splits the X screen, since Xvfb cannot show two monitors:
//   ORVANEL_MONITORS="640x480+0+0,384x288+640+0"
// a comma-separated list of WIDTHxHEIGHT+X+Y in X screen pixels (X and Y may be written with - for negative
// offsets); the first entry is the primary monitor. A malformed list is ignored as a whole.
// Desktop coordinates put the primary monitor's top-left corner at (0, 0), as Windows does. A monitor's
// refresh rate is that of the RandR CRTC that shows most of it (60 Hz where the server gives no timings).
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "internal/module_table.h"
#include "user/UserState.h"

namespace plat::user {
namespace {

// Handles run 0x4D000010, 0x4D000020 and so on, so none is null. A handle stands for a position in
// the list, not for a physical monitor: after a reload the same value means whichever monitor now
// has that index.
constexpr uintptr_t kMonitorBase = 0x4D000010;  // handles: base + 16 × index

// The one shared record behind this API. Load fills `monitors` and `origin` together, so the two
// have to be replaced as a pair: the rectangles in the list are already shifted by that origin.
struct MonitorState {
    std::mutex lock;
    bool loaded = false;
    std::vector<Monitor> monitors;
    POINT origin{};  // X position of the primary monitor
    BOOL screenSaverRunning = FALSE;
};

// Created on first use and never destroyed, so it can be reached during static initialisation as
// well as from code that runs while the process is shutting down.
MonitorState& MS() {
    static MonitorState* state = new MonitorState();
    return *state;
}

// Returns true only when the whole text parses. On failure `out` may still hold the entries read
// before the bad one, so the caller has to look at the result before using it. An empty text gives
// false.
bool ParseLayout(const char* text, std::vector<RECT>* out) {
    out->clear();
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        long w = std::strtol(p, &end, 10);
        if (end == p || *end != 'x') return false;
        p = end + 1;
        long h = std::strtol(p, &end, 10);
        if (end == p || (*end != '+' && *end != '-')) return false;
        // `p` stays on the sign, so strtol reads it as part of the number: "+640" gives 640 and
        // "-640" gives -640. The width and height are followed by plain separators, and the
        // offsets carry their own.
        p = end;
        if (p[1] < '0' || p[1] > '9') return false;
        long x = std::strtol(p, &end, 10);
        if (end == p || (*end != '+' && *end != '-')) return false;
        p = end;
        if (p[1] < '0' || p[1] > '9') return false;
        long y = std::strtol(p, &end, 10);
        if (end == p) return false;
        p = end;
        // strtol saturates on overflow, so an absurdly long width or height is caught here too.
        // With these limits x + w is at most 131070, which fits a LONG.
        if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || std::labs(x) > 65535 || std::labs(y) > 65535) {
            return false;
        }
        out->push_back(RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + w),
                            static_cast<LONG>(y + h)});
        // Sixteen entries are accepted; a seventeenth rejects the layout instead of cutting it
        // short.
        if (out->size() > 16) return false;
        if (*p == ',') {
            ++p;
            // A comma promises another entry, so "640x480+0+0," is malformed.
            if (!*p) return false;
        } else if (*p) {
            return false;
        }
    }
    return !out->empty();
}

// The refresh rate of the CRTC that shows the largest part of `area` (X screen pixels); 0 when no CRTC with
// a timed mode shows any of it.
DWORD RefreshOfArea(Display* d, XRRScreenResources* resources, const RECT& area) {
    DWORD best = 0;
    long long bestOverlap = 0;
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, resources, resources->crtcs[c]);
        if (!crtc) continue;
        const RECT shown{crtc->x, crtc->y, crtc->x + static_cast<LONG>(crtc->width),
                         crtc->y + static_cast<LONG>(crtc->height)};
        RECT overlap;
        // A CRTC that is switched off has no mode and is passed over, as is one that shows nothing
        // of the area.
        if (crtc->mode != None && IntersectRect(&overlap, &shown, &area)) {
            const long long size =
                static_cast<long long>(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
            for (int m = 0; m < resources->nmode; ++m) {
                const XRRModeInfo& mode = resources->modes[m];
                if (mode.id != crtc->mode) continue;
                const DWORD hz = ModeRefreshHz(mode.dotClock, mode.hTotal, mode.vTotal,
                                               (mode.modeFlags & RR_Interlace) != 0,
                                               (mode.modeFlags & RR_DoubleScan) != 0);
                // A CRTC without usable timings never becomes the best one, even when it covers
                // more, so a smaller one with a known rate still supplies the answer. On equal
                // overlap the earlier CRTC stays.
                if (hz != 0 && size > bestOverlap) {
                    best = hz;
                    bestOverlap = size;
                }
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    return best;
}

// The refresh rate of each area (X screen pixels), 0 where it is unknown.
std::vector<DWORD> RefreshRates(const std::vector<RECT>& areas) {
    // Starts as all zeros with one entry per area, so each early return below still gives the
    // caller a vector it can index in step with its rectangles.
    std::vector<DWORD> rates(areas.size(), 0);
    Display* d = XDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    // Screen resources need RandR 1.2; the current ones (no probing of outputs) 1.3.
    if (!d || !XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor) ||
        major * 100 + minor < 103) {
        return rates;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (!resources) return rates;
    for (size_t i = 0; i < areas.size(); ++i) rates[i] = RefreshOfArea(d, resources, areas[i]);
    XRRFreeScreenResources(resources);
    return rates;
}

// The caller holds the lock. Nothing called from here may go through Monitors() or
// DesktopOrigin(), because the mutex is not recursive and would be locked twice. `rects` and
// `names` are filled in step, and the index of a rectangle is the index of its name.
void Load(MonitorState& s) {
    s.monitors.clear();
    std::vector<RECT> rects;
    std::vector<std::string> names;
    const char* layout = std::getenv("ORVANEL_MONITORS");
    if (layout && *layout && ParseLayout(layout, &rects)) {
        for (size_t i = 0; i < rects.size(); ++i) {
            names.push_back("Layout monitor " + std::to_string(i + 1));
        }
    } else if (Display* d = XDisplay()) {
        // A rejected layout can leave its leading entries behind, and they would be mixed with the
        // server's monitors.
        rects.clear();
        int event = 0, error = 0, count = 0;
        if (XRRQueryExtension(d, &event, &error)) {
            if (XRRMonitorInfo* list = XRRGetMonitors(d, DefaultRootWindow(d), True, &count)) {
                for (int pass = 0; pass < 2; ++pass) {  // the primary first
                    for (int i = 0; i < count; ++i) {
                        // Pass 0 keeps only the monitors flagged primary and pass 1 only the
                        // others. If the server flags none, pass 0 adds nothing and the first
                        // monitor in server order ends up as the primary one.
                        if ((pass == 0) != (list[i].primary != 0)) continue;
                        rects.push_back(RECT{list[i].x, list[i].y, list[i].x + list[i].width,
                                             list[i].y + list[i].height});
                        char* name = list[i].name ? XGetAtomName(d, list[i].name) : nullptr;
                        names.push_back(name ? name : "Monitor");
                        if (name) XFree(name);
                    }
                }
                XRRFreeMonitors(list);
            }
        }
        // Each source is tried only while the list is still empty, so RandR results are never
        // combined with Xinerama heads.
        if (rects.empty() && XineramaIsActive(d)) {
            if (XineramaScreenInfo* heads = XineramaQueryScreens(d, &count)) {
                for (int i = 0; i < count; ++i) {
                    rects.push_back(RECT{heads[i].x_org, heads[i].y_org, heads[i].x_org + heads[i].width,
                                         heads[i].y_org + heads[i].height});
                    names.push_back("Xinerama head " + std::to_string(i + 1));
                }
                XFree(heads);
            }
        }
        // The last resort gives exactly one monitor, so with an open display the list is not
        // empty.
        if (rects.empty()) {
            int screen = DefaultScreen(d);
            rects.push_back(RECT{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)});
            names.push_back("X screen");
        }
    }
    if (rects.size() > 16) {
        rects.resize(16);
    }
    // The rates are looked up before the rectangles are shifted, since CRTC positions are in X
    // screen pixels too.
    const std::vector<DWORD> rates = RefreshRates(rects);
    s.origin = rects.empty() ? POINT{0, 0} : POINT{rects[0].left, rects[0].top};
    for (size_t i = 0; i < rects.size(); ++i) {
        Monitor m;
        m.handle = reinterpret_cast<HMONITOR>(kMonitorBase + 16 * i);
        m.rect = rects[i];
        // Moves from X pixels to desktop coordinates. With the primary at X position (1920, 0) and
        // a second monitor at (0, 0), the primary becomes (0, 0) and the second one starts at x =
        // -1920.
        OffsetRect(&m.rect, -s.origin.x, -s.origin.y);
        m.name = names[i];
        // Being primary depends on position alone; callers rely on this when they take entry 0 as
        // the primary monitor.
        m.primary = i == 0;
        m.refreshHz = rates[i];
        s.monitors.push_back(m);
    }
    s.loaded = true;
}

// "\\.\DISPLAYn" (1-based) → index; -1 when the name is not one of ours.
int IndexOfDeviceName(const char* name) {
    if (!name) return -1;
    const char* prefix = "\\\\.\\DISPLAY";
    size_t n = std::strlen(prefix);
    if (strncasecmp(name, prefix, n) != 0) return -1;
    char* end = nullptr;
    long i = std::strtol(name + n, &end, 10);
    if (end == name + n || *end != 0 || i < 1 || i > static_cast<long>(Monitors().size())) return -1;
    return static_cast<int>(i - 1);
}

std::string DeviceName(size_t index) { return "\\\\.\\DISPLAY" + std::to_string(index + 1); }

// Picks the answer when nothing contains or overlaps what was asked for. "Nearest" is tested first
// and wins if both flags are set; with neither flag the result is null.
HMONITOR Fallback(DWORD flags, POINT p) {
    const auto& list = Monitors();
    if (list.empty()) return nullptr;
    if (flags & MONITOR_DEFAULTTONEAREST) {
        const Monitor* best = &list[0];
        long long bestDistance = LLONG_MAX;
        for (const Monitor& m : list) {
            // Right and bottom edges are exclusive, hence the + 1: a point at x = 640 is one pixel
            // outside a monitor that spans 0 to 640. For (700, 500) and a 640x480 primary, dx is
            // 61 and dy is 21, a squared distance of 4162.
            long long dx = p.x < m.rect.left ? m.rect.left - p.x : p.x >= m.rect.right ? p.x - m.rect.right + 1 : 0;
            long long dy = p.y < m.rect.top ? m.rect.top - p.y : p.y >= m.rect.bottom ? p.y - m.rect.bottom + 1 : 0;
            long long distance = dx * dx + dy * dy;
            // Strictly less, so of two equally near monitors the one earlier in the list wins,
            // which favours the primary.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &m;
            }
        }
        return best->handle;
    }
    if (flags & MONITOR_DEFAULTTOPRIMARY) return list[0].handle;
    return nullptr;
}

// `size` is the whole buffer including the terminator. Longer text is cut to size - 1 bytes, and
// the result is terminated unless the size is 0, when nothing is written.
void CopyString(char* out, size_t size, const std::string& text) {
    if (!size) return;
    size_t n = std::min(size - 1, text.size());
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

// Pixel clock divided by the pixels of one full scan, blanking included. A clock of 148500000 with
// totals 2200 x 1125 gives 148500000 / 2475000 = 60. Double scan sends each line twice and halves
// the rate; interlacing sends half the lines per field and doubles it. Missing timings give 0,
// which callers read as unknown.
DWORD ModeRefreshHz(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlaced, bool doubleScan) {
    double lines = static_cast<double>(vTotal);
    if (doubleScan) lines *= 2.0;
    if (interlaced) lines /= 2.0;
    const double pixels = static_cast<double>(hTotal) * lines;
    if (dotClock == 0 || pixels <= 0.0) return 0;
    return static_cast<DWORD>(std::lround(static_cast<double>(dotClock) / pixels));
}

// The first call does the loading. The lock covers only the load: the reference is to the shared
// list, which a reload clears and refills in place. A caller that runs outside code while looping
// therefore has to copy the list first.
const std::vector<Monitor>& Monitors() {
    MonitorState& s = MS();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    return s.monitors;
}

POINT DesktopOrigin() {
    // Called for its side effect: without a load the origin would still be (0, 0). Adding the
    // origin to a desktop position gives the X screen position.
    Monitors();
    return MS().origin;
}

}  // namespace plat::user

using namespace plat::user;
using UWindow = plat::user::Window;

namespace plat {
// Loads at once even when a list exists, reading the environment variable and the server again.
// Handles, device names and the origin may all mean something else afterwards.
void ReloadMonitorLayout() {
    MonitorState& s = MS();
    std::lock_guard<std::mutex> guard(s.lock);
    Load(s);
}
}  // namespace plat

extern "C" {

HMONITOR WINAPI MonitorFromPoint(POINT p, DWORD flags) {
    for (const Monitor& m : Monitors()) {
        // PtInRect includes the left and top edges but not the right and bottom ones, so for
        // monitors side by side at 0 to 640 and 640 to 1024, x = 640 belongs to the second. Where
        // monitors overlap, the earlier one is returned.
        if (PtInRect(&m.rect, p)) return m.handle;
    }
    return Fallback(flags, p);
}

// The monitor with the largest shared area wins, and the earlier one on a tie. A rectangle from x
// = 600 to 800, 100 high, shares 40 x 100 = 4000 pixels with a monitor ending at 640 and 160 x 100
// = 16000 with its right neighbour, so the neighbour is returned.
HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect) return nullptr;
    const Monitor* best = nullptr;
    long long bestArea = 0;
    for (const Monitor& m : Monitors()) {
        RECT overlap;
        if (IntersectRect(&overlap, rect, &m.rect)) {
            long long area = static_cast<long long>(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
            if (area > bestArea) {
                bestArea = area;
                best = &m;
            }
        }
    }
    if (best) return best->handle;
    // An empty rectangle overlaps nothing by IntersectRect's rules even when it lies on a monitor,
    // so it is treated as the point at its top-left corner.
    if (rect->right <= rect->left || rect->bottom <= rect->top) {
        return MonitorFromPoint(POINT{rect->left, rect->top}, flags);
    }
    // Only a non-empty rectangle that lies off all monitors gets here; nearness is measured from
    // its centre, not from its closest edge.
    POINT centre{rect->left + (rect->right - rect->left) / 2, rect->top + (rect->bottom - rect->top) / 2};
    return Fallback(flags, centre);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
    RECT r;
    if (!GetWindowRect(window, &r)) {
        // Goes to Fallback and not MonitorFromPoint: (0, 0) lies on the primary monitor, so a
        // point lookup would find it even when the flags ask for null.
        return Fallback(flags, POINT{0, 0});
    }
    return MonitorFromRect(&r, flags);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR handle, LPMONITORINFO info) {
    // The size field tells the two structures apart, so the caller must set it before the call.
    // Any other size is refused before anything is written.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& list = Monitors();
    for (size_t i = 0; i < list.size(); ++i) {
        // The handle is only compared, never followed as a pointer, so an unknown value ends in
        // the error below.
        if (list[i].handle != handle) continue;
        info->rcMonitor = list[i].rect;
        // No space is set aside for a taskbar, so the work area equals the monitor.
        // SPI_GETWORKAREA gives the same answer for the primary.
        info->rcWork = list[i].rect;
        info->dwFlags = list[i].primary ? MONITORINFOF_PRIMARY : 0;
        if (info->cbSize == sizeof(MONITORINFOEXA)) {
            CopyString(reinterpret_cast<MONITORINFOEXA*>(info)->szDevice, CCHDEVICENAME, DeviceName(i));
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Works in desktop coordinates throughout and converts at the edges: a window DC's client area and
// the clip rectangle are moved to the desktop on the way in, and the callback's rectangle is moved
// back on the way out.
BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    // Copied first: the callback may call anything, including a reload of the list.
    std::vector<Monitor> list = Monitors();
    // Half the int range on each side stands for "no limit" while its width, 2147483647, still
    // fits an int.
    RECT limit{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    POINT dcOrigin{0, 0};
    HWND window = dc ? WindowFromDC(dc) : nullptr;
    if (window) {
        RECT client;
        GetClientRect(window, &client);
        ClientToScreen(window, &dcOrigin);
        limit = client;
        OffsetRect(&limit, dcOrigin.x, dcOrigin.y);
    }
    if (clip) {
        RECT c = *clip;
        OffsetRect(&c, dcOrigin.x, dcOrigin.y);
        // An empty intersection is a success with no callbacks, not an error.
        if (!IntersectRect(&limit, &limit, &c)) return TRUE;
    }
    for (const Monitor& m : list) {
        RECT part;
        if (!IntersectRect(&part, &m.rect, &limit)) continue;
        // With a DC the callback gets only the visible part, in client coordinates; without one it
        // gets the whole monitor, even if the clip touches just a corner. A client area from
        // desktop x = 600 to 800 over monitors meeting at 640 is reported as 0 to 40 and then 40
        // to 200.
        RECT passed = dc ? part : m.rect;
        if (dc) OffsetRect(&passed, -dcOrigin.x, -dcOrigin.y);
        if (!proc(m.handle, dc, &passed, data)) break;
    }
    return TRUE;
}

BOOL WINAPI EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA out, DWORD) {
    // The structure must reach at least through StateFlags; the fields after it are optional,
    // which lets callers with a shorter structure in.
    if (!out || out->cb < offsetof(DISPLAY_DEVICEA, StateFlags) + sizeof(DWORD)) {
        return FALSE;
    }
    // The result is built in a full local structure and only this many bytes are copied out, so a
    // short caller structure is not overrun and a longer one keeps its tail.
    DWORD cb = std::min<DWORD>(out->cb, sizeof(DISPLAY_DEVICEA));
    DISPLAY_DEVICEA d{};
    d.cb = out->cb;
    const auto& list = Monitors();
    // Without a device name the index walks the adapters, one per monitor, and the FALSE past the
    // last one ends the caller's loop. With an adapter's name the index walks its monitors, and
    // there is just one, at index 0.
    if (!device) {
        if (index >= list.size()) return FALSE;
        CopyString(d.DeviceName, sizeof(d.DeviceName), DeviceName(index));
        CopyString(d.DeviceString, sizeof(d.DeviceString), "X11 display (" + list[index].name + ")");
        d.StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (list[index].primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        CopyString(d.DeviceID, sizeof(d.DeviceID), "X11\\DISPLAY");
    } else {
        int adapter = IndexOfDeviceName(device);
        if (adapter < 0 || index != 0) return FALSE;
        CopyString(d.DeviceName, sizeof(d.DeviceName), DeviceName(adapter) + "\\Monitor0");
        CopyString(d.DeviceString, sizeof(d.DeviceString), list[adapter].name);
        d.StateFlags = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
        CopyString(d.DeviceID, sizeof(d.DeviceID), "MONITOR\\X11");
    }
    std::memcpy(out, &d, cb);
    return TRUE;
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR device, DWORD mode, DEVMODEA* out) {
    // The caller sets dmSize beforehand, and it must reach through dmDisplayFrequency, the last
    // field filled in here.
    if (!out || out->dmSize < offsetof(DEVMODEA, dmDisplayFrequency) + sizeof(DWORD)) {
        return FALSE;
    }
    const auto& list = Monitors();
    // No device name means the primary monitor. Index 0 is not checked against the list at this
    // point, which is why the next line also tests for an empty list.
    int index = device ? IndexOfDeviceName(device) : 0;
    if (index < 0 || list.empty()) return FALSE;
    // One mode per monitor: the one it shows. Other modes are shown scaled by the Direct3D layer.
    if (mode != ENUM_CURRENT_SETTINGS && mode != ENUM_REGISTRY_SETTINGS && mode != 0) return FALSE;
    DEVMODEA d{};
    CopyString(reinterpret_cast<char*>(d.dmDeviceName), sizeof(d.dmDeviceName), DeviceName(index));
    d.dmSpecVersion = 0x0401;
    d.dmSize = out->dmSize;
    d.dmDriverExtra = 0;
    d.dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    const RECT& r = list[index].rect;
    // The position is in desktop coordinates, so a monitor left of or above the primary has
    // negative values.
    d.dmPosition = POINTL{r.left, r.top};
    d.dmBitsPerPel = 32;
    d.dmPelsWidth = static_cast<DWORD>(r.right - r.left);
    d.dmPelsHeight = static_cast<DWORD>(r.bottom - r.top);
    // An unknown rate is stored as 0 in the list and becomes 60 only here.
    d.dmDisplayFrequency = list[index].refreshHz != 0 ? list[index].refreshHz : 60;
    std::memcpy(out, &d, std::min<size_t>(out->dmSize, sizeof(DEVMODEA)));
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    const auto& list = Monitors();
    RECT primary = list.empty() ? RECT{0, 0, 0, 0} : list[0].rect;
    RECT virt = primary;
    // Grows the box until it holds all monitors. 640x480 at (0, 0) and 384x288 at (640, 0) give a
    // virtual screen of 1024 x 480; its left and top turn negative when a monitor lies left of or
    // above the primary.
    for (const Monitor& m : list) UnionRect(&virt, &virt, &m.rect);
    switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXFULLSCREEN: return primary.right - primary.left;
    // Leaves out the same 19 pixels that SM_CYCAPTION reports, so a 480-line primary gives 461.
    case SM_CYFULLSCREEN: return primary.bottom - primary.top - 19;
    case SM_XVIRTUALSCREEN: return virt.left;
    case SM_YVIRTUALSCREEN: return virt.top;
    case SM_CXVIRTUALSCREEN: return virt.right - virt.left;
    case SM_CYVIRTUALSCREEN: return virt.bottom - virt.top;
    case SM_CMONITORS: return static_cast<int>(list.size());
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    // An unknown index gives 0 without setting an error, so a caller cannot tell it from a metric
    // that really is 0.
    default: return 0;
    }
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, PVOID value, UINT) {
    MonitorState& s = MS();
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!value) return FALSE;
        const auto& list = Monitors();
        if (list.empty()) return FALSE;
        *static_cast<RECT*>(value) = list[0].rect;
        return TRUE;
    }
    // The flag is only remembered for later queries. It lives beside the monitor list, but Load
    // does not touch it, so it survives a reload.
    case SPI_SETSCREENSAVERRUNNING: {
        // The old flag goes to `value` when given, as on Windows 9x.
        BOOL previous = s.screenSaverRunning;
        s.screenSaverRunning = param ? TRUE : FALSE;
        if (value) *static_cast<BOOL*>(value) = previous;
        return TRUE;
    }
    case SPI_GETSCREENSAVERRUNNING:
        if (!value) return FALSE;
        *static_cast<BOOL*>(value) = s.screenSaverRunning;
        return TRUE;
    // Reports whether the screen saver is enabled, which is independent of the running flag above.
    case SPI_GETSCREENSAVEACTIVE:
        if (!value) return FALSE;
        *static_cast<BOOL*>(value) = TRUE;
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

}  // extern "C"

namespace {

// The multi-monitor functions are found by name in "USER32", as on Windows versions that have them.
template <typename F>
FARPROC AsProc(F* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

// The initialiser runs during static initialisation, purely to register the table. A function
// added above can be found by name through this table only once it has an entry here.
const bool registered = [] {
    // Static storage keeps the table valid after the lambda has returned.
    static const plat::ModuleExport exports[] = {
        {"GetSystemMetrics", AsProc(&GetSystemMetrics)},
        {"MonitorFromWindow", AsProc(&MonitorFromWindow)},
        {"MonitorFromRect", AsProc(&MonitorFromRect)},
        {"MonitorFromPoint", AsProc(&MonitorFromPoint)},
        {"EnumDisplayMonitors", AsProc(&EnumDisplayMonitors)},
        {"GetMonitorInfoA", AsProc(&GetMonitorInfoA)},
        {"EnumDisplayDevicesA", AsProc(&EnumDisplayDevicesA)},
        {"EnumDisplaySettingsA", AsProc(&EnumDisplaySettingsA)},
        {"SystemParametersInfoA", AsProc(&SystemParametersInfoA)},
    };
    plat::RegisterBuiltinModule("USER32", exports, sizeof(exports) / sizeof(exports[0]));
    return true;
}();

}  // namespace
