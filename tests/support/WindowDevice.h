// WindowDevice: a real Direct3D device of the layer on a plain window of its own, for tests that draw and
// read back pixels (under the Xvfb every test runs in).
#pragma once
#include <d3d9.h>
#include <windows.h>

#include <vector>

namespace orv::test {

class WindowDevice {
public:
    WindowDevice() = default;
    ~WindowDevice();
    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    // A windowed device with an X8R8G8B8 back buffer of the given size and no depth buffer.
    HRESULT Create(UINT width, UINT height);
    // The back buffer as 0xAARRGGBB pixels, rows top-down (read through a system-memory surface).
    HRESULT ReadBackBuffer(std::vector<DWORD>* pixels);

    IDirect3DDevice9* device = nullptr;
    IDirect3D9* direct3D = nullptr;
    HWND window = nullptr;
    UINT width = 0, height = 0;
};

}  // namespace orv::test
