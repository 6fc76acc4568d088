// The multi-monitor functions of USER32 by name, with a single-monitor imitation where they are missing
// (systems older than multi-monitor support).
#include "saver/MonitorApi.h"

#include <cstring>

namespace {

// Looks up seven USER32 functions at run time and either forwards each shim to the real function
// or answers as if one monitor at the origin filled the screen. The function table is filled whole
// or left empty, so a shim needs a single test before it calls through a pointer. Each shim makes
// that test through LoadMonitorApi, which does the lookup on first use and afterwards returns the
// stored result, so callers need no set-up call. On the imitation path one fixed handle stands for
// the monitor, and GetMonitorInfoShim accepts no other.
typedef int(WINAPI* GetSystemMetricsFunction)(int);
typedef HMONITOR(WINAPI* MonitorFromWindowFunction)(HWND, DWORD);
typedef HMONITOR(WINAPI* MonitorFromRectFunction)(LPCRECT, DWORD);
typedef HMONITOR(WINAPI* MonitorFromPointFunction)(POINT, DWORD);
typedef BOOL(WINAPI* EnumDisplayMonitorsFunction)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
typedef BOOL(WINAPI* GetMonitorInfoFunction)(HMONITOR, LPMONITORINFO);
typedef BOOL(WINAPI* EnumDisplayDevicesFunction)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);

struct MonitorApi {
    GetSystemMetricsFunction getSystemMetrics;
    MonitorFromWindowFunction monitorFromWindow;
    MonitorFromRectFunction monitorFromRect;
    MonitorFromPointFunction monitorFromPoint;
    EnumDisplayMonitorsFunction enumDisplayMonitors;
    GetMonitorInfoFunction getMonitorInfo;
    EnumDisplayDevicesFunction enumDisplayDevices;
};

MonitorApi api;
// Set by a failed lookup too, so that an incomplete USER32 is not searched again on each shim
// call.
bool loaded = false;
bool present = false;

// GetProcAddress hands back a generic function pointer; going through void(*)() keeps the cast explicit.
template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The shims compare the caller's size field with these before writing. The extended structure adds
// a 32-byte device name to the 40 bytes of the plain one, which gives 72.
constexpr DWORD MonitorInfoSize = 40;    // sizeof(MONITORINFO)
constexpr DWORD MonitorInfoExSize = 72;  // sizeof(MONITORINFOEXA)
constexpr DWORD DisplayDeviceSize = 424;  // sizeof(DISPLAY_DEVICEA)

}  // namespace

bool LoadMonitorApiFrom(HMODULE user32) {
    // The old table is dropped before the null test, so passing null after a successful load
    // switches the shims back to the imitation.
    api = MonitorApi{};
    present = false;
    loaded = true;
    if (user32 == nullptr) {
        return false;
    }
    MonitorApi found;
    found.getSystemMetrics = Export<GetSystemMetricsFunction>(user32, "GetSystemMetrics");
    found.monitorFromWindow = Export<MonitorFromWindowFunction>(user32, "MonitorFromWindow");
    found.monitorFromRect = Export<MonitorFromRectFunction>(user32, "MonitorFromRect");
    found.monitorFromPoint = Export<MonitorFromPointFunction>(user32, "MonitorFromPoint");
    found.enumDisplayMonitors = Export<EnumDisplayMonitorsFunction>(user32, "EnumDisplayMonitors");
    found.getMonitorInfo = Export<GetMonitorInfoFunction>(user32, "GetMonitorInfoA");
    found.enumDisplayDevices = Export<EnumDisplayDevicesFunction>(user32, "EnumDisplayDevicesA");
    // One missing export is enough to reject the set; `api` then keeps its null pointers and must
    // not be called through.
    if (found.getSystemMetrics && found.monitorFromWindow && found.monitorFromRect && found.monitorFromPoint &&
        found.enumDisplayMonitors && found.getMonitorInfo && found.enumDisplayDevices) {
        api = found;
        present = true;
    }
    return present;
}

bool LoadMonitorApi() {
    if (!loaded) {
        // The handle is kept referenced when LoadLibraryA was needed, because the stored pointers
        // are valid only while the module stays loaded.
        HMODULE user32 = GetModuleHandleA("USER32");
        if (user32 == nullptr) {
            user32 = LoadLibraryA("USER32");
        }
        LoadMonitorApiFrom(user32);
    }
    return present;
}

HMONITOR MonitorFromRectShim(LPCRECT rect, DWORD flags) {
    if (LoadMonitorApi()) {
        return api.monitorFromRect(rect, flags);
    }
    // With either default flag the answer is the one monitor, wherever the rectangle lies, even
    // for a null rectangle.
    if (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) {
        return PSEUDO_MONITOR_HANDLE;
    }
    // Right and bottom edges are exclusive. On a 1024 by 768 screen a rectangle from x = -100 to 0
    // misses, while one starting at x = 1023 still overlaps.
    if (rect != nullptr && rect->right > 0 && rect->bottom > 0 && rect->left < GetSystemMetrics(SM_CXSCREEN) &&
        rect->top < GetSystemMetrics(SM_CYSCREEN)) {
        return PSEUDO_MONITOR_HANDLE;
    }
    return nullptr;
}

HMONITOR MonitorFromWindowShim(HWND window, DWORD flags) {
    if (LoadMonitorApi()) {
        return api.monitorFromWindow(window, flags);
    }
    if (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) {
        return PSEUDO_MONITOR_HANDLE;
    }
    RECT rect;
    // A minimized window's current rectangle does not show where it belongs, so its restored
    // position is tested instead.
    if (IsIconic(window)) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(window, &placement)) {
            return nullptr;
        }
        rect = placement.rcNormalPosition;
    } else if (!GetWindowRect(window, &rect)) {
        return nullptr;
    }
    return MonitorFromRectShim(&rect, flags);
}

BOOL GetMonitorInfoShim(HMONITOR monitor, LPMONITORINFO info) {
    if (LoadMonitorApi()) {
        return api.getMonitorInfo(monitor, info);
    }
    RECT workArea;
    // The order matters: `info` is tested for null before its size is read, and nothing is written
    // to it until every condition has passed.
    if (monitor != PSEUDO_MONITOR_HANDLE || info == nullptr || info->cbSize < MonitorInfoSize ||
        !SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0)) {
        return FALSE;
    }
    info->rcMonitor.left = 0;
    info->rcMonitor.top = 0;
    info->rcMonitor.right = GetSystemMetrics(SM_CXSCREEN);
    info->rcMonitor.bottom = GetSystemMetrics(SM_CYSCREEN);
    info->rcWork = workArea;
    info->dwFlags = MONITORINFOF_PRIMARY;
    // The caller's size tells which structure it passed; the device name exists only in the larger
    // one.
    if (info->cbSize >= MonitorInfoExSize) {
        std::strcpy(reinterpret_cast<LPMONITORINFOEXA>(info)->szDevice, "DISPLAY");
    }
    return TRUE;
}

BOOL EnumDisplayDevicesShim(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD flags) {
    if (LoadMonitorApi()) {
        return api.enumDisplayDevices(device, index, info, flags);
    }
    // Just index 0 without a parent device succeeds, so a loop that counts up until FALSE finds
    // one display and stops at index 1.
    if (device != nullptr || index != 0 || info == nullptr || info->cb < DisplayDeviceSize) {
        return FALSE;
    }
    std::strcpy(info->DeviceName, "DISPLAY");
    std::strcpy(info->DeviceString, "DISPLAY");
    info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
    return TRUE;
}
