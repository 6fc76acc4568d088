// WindowDevice: a real Direct3D device of the layer on a plain window of its own, for tests that draw and
// read back pixels (under the Xvfb every test runs in), and the three steps it is made of for tests that
// hold their devices otherwise. Header-only, so that the benchmarks, which do not link the test support
// library, open their devices the same way.
#pragma once
#include <d3d9.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace orv::test {

// A shown popup window of the given place and size, of a plain window class; null when there is no display.
inline HWND OpenTestWindow(int x, int y, UINT width, UINT height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OrvTestDeviceWindow";
        registered = RegisterClassA(&wc) != 0;
    }
    HWND window = CreateWindowExA(0, "OrvTestDeviceWindow", "test device", WS_POPUP, x, y, int(width), int(height),
                                  nullptr, nullptr, nullptr, nullptr);
    if (window) ShowWindow(window, SW_SHOW);
    return window;
}

// Windowed presentation on the window: one X8R8G8B8 back buffer of the given size, discarded at present,
// unpaced; a depth buffer of that format unless it is D3DFMT_UNKNOWN.
inline D3DPRESENT_PARAMETERS WindowedPresentParameters(HWND window, UINT width, UINT height,
                                                       D3DFORMAT depth = D3DFMT_UNKNOWN) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    pp.AutoDepthStencilFormat = depth;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

// A device of the default adapter on the parameters' window, with software vertex processing.
inline HRESULT CreateWindowedDevice(IDirect3D9* direct3D, D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** device) {
    return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pp->hDeviceWindow,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, pp, device);
}

class WindowDevice {
public:
    WindowDevice() = default;
    ~WindowDevice() {
        if (device) device->Release();
        if (direct3D) direct3D->Release();
        if (window) DestroyWindow(window);
    }
    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    // A windowed device with an X8R8G8B8 back buffer of the given size and no depth buffer.
    HRESULT Create(UINT w, UINT h) {
        width = w;
        height = h;
        window = OpenTestWindow(0, 0, w, h);
        if (!window) return E_FAIL;
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!direct3D) return E_FAIL;
        D3DPRESENT_PARAMETERS pp = WindowedPresentParameters(window, w, h);
        return CreateWindowedDevice(direct3D, &pp, &device);
    }

    // The back buffer as 0xAARRGGBB pixels, rows top-down (read through a system-memory surface).
    HRESULT ReadBackBuffer(std::vector<DWORD>* pixels) {
        if (!device || !pixels) return E_FAIL;
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        if (SUCCEEDED(hr))
            hr = device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                     nullptr);
        if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(back, copy);
        D3DLOCKED_RECT rect{};
        if (SUCCEEDED(hr)) hr = copy->LockRect(&rect, nullptr, D3DLOCK_READONLY);
        if (SUCCEEDED(hr)) {
            pixels->resize(size_t(width) * height);
            for (UINT y = 0; y < height; ++y)
                std::memcpy(&(*pixels)[size_t(y) * width], static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch,
                            width * 4);
            copy->UnlockRect();
        }
        if (copy) copy->Release();
        if (back) back->Release();
        return hr;
    }

    IDirect3DDevice9* device = nullptr;
    IDirect3D9* direct3D = nullptr;
    HWND window = nullptr;
    UINT width = 0, height = 0;
};

}  // namespace orv::test
