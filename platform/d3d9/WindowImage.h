// The image a window shows on the X server, for the front-buffer capture of a device that draws straight into
// its window. Kept apart from the Direct3D declarations, whose names Xlib's macros would collide with.
#pragma once
#include <vector>

struct SDL_Window;

namespace d3d9gl {

// Fills `rgba` with width x height pixels (R, G, B, A bytes, top row first) of the window's client area as
// the X server holds it; parts that cannot be read (off the screen, unmapped) are opaque black. Returns false
// when nothing could be read.
bool ReadWindowImage(SDL_Window* window, int width, int height, std::vector<unsigned char>& rgba);

}  // namespace d3d9gl
