/*
 * Opens a Direct3D 9 device on a popup window and copies its back buffer into a vector of pixels.
 * Create stores the size that ReadBackBuffer later uses for its surface and row arithmetic, so it
 * must succeed first. The destructor gives back whatever Create obtained, even after it stopped
 * halfway.
 */
#include "support/WindowDevice.h"

#include <cstring>

namespace orv::test {
namespace {

LRESULT CALLBACK TestWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

const char* WindowClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = "OrvTestDeviceWindow";
        // Stays false if registration fails, so the next call tries again; after a success the
        // class is not registered twice, which Windows would reject.
        registered = RegisterClassA(&wc) != 0;
    }
    return "OrvTestDeviceWindow";
}

}  // namespace

WindowDevice::~WindowDevice() {
    // The device goes before the window it presents to.
    if (device) device->Release();
    if (direct3D) direct3D->Release();
    if (window) DestroyWindow(window);
}

HRESULT WindowDevice::Create(UINT w, UINT h) {
    width = w;
    height = h;
    window = CreateWindowExA(0, WindowClass(), "test device", WS_POPUP, 0, 0, int(w), int(h), nullptr, nullptr,
                             nullptr, nullptr);
    if (!window) return E_FAIL;
    ShowWindow(window, SW_SHOW);
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3D) return E_FAIL;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &pp, &device);
}

HRESULT WindowDevice::ReadBackBuffer(std::vector<DWORD>* pixels) {
    if (!device || !pixels) return E_FAIL;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (SUCCEEDED(hr))
        hr = device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    // The copy must match the back buffer's size and format and lie in system memory, or this call
    // fails.
    if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(back, copy);
    D3DLOCKED_RECT rect{};
    if (SUCCEEDED(hr)) hr = copy->LockRect(&rect, nullptr, D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) {
        pixels->resize(size_t(width) * height);
        // Pitch may exceed width * 4, so rows are copied singly: at width 100, row 2 starts at
        // pixel 200 but at byte 2 * Pitch.
        for (UINT y = 0; y < height; ++y)
            std::memcpy(&(*pixels)[size_t(y) * width], static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch,
                        width * 4);
        copy->UnlockRect();
    }
    if (copy) copy->Release();
    if (back) back->Release();
    return hr;
}

}  // namespace orv::test
