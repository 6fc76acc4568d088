// Reads a window's pixels back from the X server (XGetImage), clipped to the screen, with X errors trapped so
// that a window going away meanwhile reads as black instead of ending the process.
#include "d3d9/WindowImage.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace d3d9gl {

namespace {

bool g_xError = false;

int TrapError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// The 8-bit value of one channel given its mask.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1ul)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255ul / max);
}

}  // namespace

bool ReadWindowImage(SDL_Window* window, int width, int height, std::vector<unsigned char>& rgba) {
    rgba.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    XSync(display, False);  // what the last swap sent is on the server before it is read
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(TrapError);
    g_xError = false;
    XWindowAttributes attributes, rootAttributes;
    int rx = 0, ry = 0;
    ::Window child = 0;
    XImage* image = nullptr;
    int x0 = 0, y0 = 0;
    if (XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state == IsViewable &&
        XGetWindowAttributes(display, attributes.root, &rootAttributes) &&
        XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &rx, &ry, &child)) {
        // XGetImage needs the rectangle on the screen and inside the window.
        x0 = std::max(0, -rx);
        y0 = std::max(0, -ry);
        const int x1 = std::min({width, attributes.width, rootAttributes.width - rx});
        const int y1 = std::min({height, attributes.height, rootAttributes.height - ry});
        if (x1 > x0 && y1 > y0)
            image = XGetImage(display, xwindow, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image) return false;
    if (!g_xError) {
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                unsigned char* out = &rgba[(size_t(y0 + y) * size_t(width) + size_t(x0 + x)) * 4];
                out[0] = Channel(p, image->red_mask);
                out[1] = Channel(p, image->green_mask);
                out[2] = Channel(p, image->blue_mask);
            }
    }
    XDestroyImage(image);
    return !g_xError;
}

}  // namespace d3d9gl
