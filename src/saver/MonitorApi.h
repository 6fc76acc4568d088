// The multi-monitor functions of USER32, found by name once; where they are missing, an imitation of a
// single monitor that covers the whole screen.
#pragma once
#include <windows.h>

// The handle of the imitated monitor.
#define PSEUDO_MONITOR_HANDLE ((HMONITOR)(UINT_PTR)0x12340042)

// Looks the functions up in "USER32" on the first call; true when all of them exist.
bool LoadMonitorApi();
// Looks the functions up in `user32` instead (null: imitate one monitor). For tests of both paths.
bool LoadMonitorApiFrom(HMODULE user32);

HMONITOR MonitorFromRectShim(LPCRECT rect, DWORD flags);
HMONITOR MonitorFromWindowShim(HWND window, DWORD flags);
BOOL GetMonitorInfoShim(HMONITOR monitor, LPMONITORINFO info);
BOOL EnumDisplayDevicesShim(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD flags);
