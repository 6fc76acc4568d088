// A windowed device on a small window of the user layer, with helpers to draw pre-transformed quads and read
// back pixels of the back buffer or of a render target.
#pragma once
#include <d3d9.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d9/D3D9TestHooks.h"
#include "support/WindowDevice.h"

struct RhwVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline int Channel(D3DCOLOR c, int shift) { return int((c >> shift) & 0xff); }

// True when every channel of `a` is within `tolerance` of `b`.
inline bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance = 2, bool alpha = true) {
    for (int s = 0; s < (alpha ? 32 : 24); s += 8)
        if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance) return false;
    return true;
}

class DeviceFixture : public ::testing::Test {
protected:
    static constexpr UINT kSize = 32;

    void SetUp() override {
        d3d9test::DescribeMachine({});
        d3d9test::ClearCreateFailures();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "D3D9LayerTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "D3D9LayerTest", "d3d9 test", WS_POPUP | WS_VISIBLE, 0, 0, int(kSize), int(kSize),
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(CreateWindowed(&device), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    void TearDown() override {
        if (device) {
            device->EndScene();
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        if (window) DestroyWindow(window);
        d3d9test::DescribeMachine({});
        d3d9test::ClearCreateFailures();
    }

    // A windowed device on the fixture's window, into pp; copying at present unless told otherwise, so that
    // the pixel tests can read the front buffer back.
    HRESULT CreateWindowed(IDirect3DDevice9** out, D3DFORMAT depth = D3DFMT_D24S8,
                           D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_COPY) {
        pp = orv::test::WindowedPresentParameters(window, kSize, kSize, depth);
        pp.SwapEffect = swapEffect;
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                 out);
    }

    // Pre-transformed states: no lighting, culling, z or fog; blending off.
    void PlainStates() {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetFVF(kRhwFvf);
    }

    // A screen quad covering pixels [x0, x1) × [y0, y1), texture coordinates u0..u1, v0..v1.
    HRESULT Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0 = 0, float v0 = 0, float u1 = 1,
                 float v1 = 1) {
        RhwVertex q[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.f, colour, u0, v0},
                          {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.f, colour, u1, v0},
                          {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.f, colour, u0, v1},
                          {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.f, colour, u1, v1}};
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(RhwVertex));
    }

    // The pixels of a render-target surface (the back buffer when null), as A8R8G8B8.
    std::vector<D3DCOLOR> Read(IDirect3DSurface9* target = nullptr) {
        IDirect3DSurface9* rt = target;
        if (!rt) device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &rt);
        D3DSURFACE_DESC desc;
        rt->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(rt, copy), D3D_OK);
        std::vector<D3DCOLOR> out(size_t(desc.Width) * desc.Height);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            const BYTE* row = static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                if (desc.Format == D3DFMT_R5G6B5) {
                    WORD w;
                    std::memcpy(&w, row + x * 2, 2);
                    out[y * desc.Width + x] = w;  // raw 16-bit value
                } else {
                    DWORD d;
                    std::memcpy(&d, row + x * 4, 4);
                    out[y * desc.Width + x] = desc.Format == D3DFMT_X8R8G8B8 ? (d | 0xff000000u) : d;
                }
            }
        }
        copy->UnlockRect();
        copy->Release();
        if (!target) rt->Release();
        return out;
    }

    D3DCOLOR Pixel(int x, int y) { return Read()[size_t(y) * kSize + size_t(x)]; }

    // A managed texture from rows of A8R8G8B8 pixels.
    IDirect3DTexture9* MakeTexture(UINT w, UINT h, const std::vector<D3DCOLOR>& pixels,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &pixels[y * w], w * 4);
        t->UnlockRect(0);
        return t;
    }

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS pp = {};
};
