// Window device contexts, between platform/user (which owns windows and painting) and platform/gdi.
#pragma once
#include <windows.h>

namespace plat::gdi {

// A DC that paints into `window`'s CPU surface, clipped to `area` (client coordinates); a null window gives a
// screen DC that draws nothing. Null when the window has no client area.
HDC OpenWindowDC(HWND window, const RECT& area);
// Shows what the DC painted and frees it.
void CloseWindowDC(HDC dc);
// Frees the surface of a destroyed window.
void DropWindowSurface(HWND window);

}  // namespace plat::gdi
