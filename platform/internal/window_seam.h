// Seam between platform/user (which owns windows over SDL2) and the folders that draw into them or read
// their input (d3d9, gdi, dinput).
#pragma once
#include <windows.h>

struct SDL_Window;

namespace plat {

// The SDL window behind one of our windows; null for a foreign window or a destroyed handle.
SDL_Window* SdlWindowOf(HWND window);

// Our window for an SDL window id; null when none.
HWND WindowOfSdlId(unsigned int sdlWindowId);

// True while one of our windows has the input focus and `window` is it or its top-level ancestor.
bool WindowHasForeground(HWND window);

}  // namespace plat
