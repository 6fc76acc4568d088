// The D3DX texture functions and render-to-surface on a real device of the layer.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include "ImageFixtures.h"
#include "support/WindowDevice.h"

using orv::test::DdsSpec;
using orv::test::MakeDds;
using orv::test::MakePng;
using orv::test::PatternPixel;
using orv::test::Texel32;
using orv::test::WindowDevice;

namespace {

// The same 8 x 4 pattern is loaded twice, from a DDS with alpha and from a PNG without, and one
// set of checks serves both. Both sides are powers of two, so D3DX_DEFAULT leaves the size as the
// file gives it.
TEST(D3dxOnTheLayer, LoadsDdsAndPngIntoManagedTextures) {
    WindowDevice screen;
    ASSERT_EQ(screen.Create(64, 64), D3D_OK);
    DdsSpec dds;
    dds.width = 8;
    dds.height = 4;
    // Entry i here goes with entry i of alpha. A further file needs its own flag and a higher loop
    // bound.
    const std::vector<unsigned char> files[] = {MakeDds(dds), MakePng(8, 4, false)};
    const bool alpha[] = {true, false};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(screen.device, files[i].data(), UINT(files[i].size()),
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                      D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info,
                                                      nullptr, &texture),
                  D3D_OK);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 8u);
        EXPECT_EQ(desc.Height, 4u);
        EXPECT_EQ(desc.Format, alpha[i] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 8; ++x) {
                const DWORD want = PatternPixel(x, y, 0);
                const DWORD got = Texel32(texture, 0, x, y);
                // An X8R8G8B8 texel's top byte carries nothing.
                EXPECT_EQ(alpha[i] ? got : got & 0xFFFFFF, alpha[i] ? want : want & 0xFFFFFF) << x << "," << y;
            }
        texture->Release();
    }
}

// Blue goes to the back buffer, green through the render-to-surface object, and both are read
// back. Both colours come out right only if BeginScene redirects the drawing and EndScene restores
// the old target.
TEST(D3dxOnTheLayer, RenderToSurfaceDrawsIntoTheTextureAndGivesTheBackBufferBack) {
    WindowDevice screen;
    ASSERT_EQ(screen.Create(64, 64), D3D_OK);
    IDirect3DDevice9* device = screen.device;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ID3DXRenderToSurface* rts = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 32, 32, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts), D3D_OK);

    // This has to come before BeginScene, while the back buffer is still the device's target.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(rts->EndScene(D3DX_FILTER_NONE), D3D_OK);

    // The texture holds the green of the scene; the back buffer keeps its blue.
    IDirect3DSurface9* copy = nullptr;
    // A plain render target texture cannot be locked, so its pixels are copied to system memory
    // first. GetRenderTargetData needs both surfaces to agree in size and format, hence 32 x 32
    // X8R8G8B8 again.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
    D3DLOCKED_RECT rect{};
    ASSERT_EQ(copy->LockRect(&rect, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pixel 5 lies in the first row, so the pitch plays no part.
    EXPECT_EQ(static_cast<const DWORD*>(rect.pBits)[5] & 0xFFFFFF, 0x00FF00u);
    copy->UnlockRect();
    std::vector<DWORD> back;
    ASSERT_EQ(screen.ReadBackBuffer(&back), D3D_OK);
    // Index 650 is pixel (10, 10) of a 64 wide image. It lies inside the 32 x 32 corner, so a
    // scene drawn to the back buffer by mistake would show up here as green.
    EXPECT_EQ(back[10 * 64 + 10] & 0xFFFFFF, 0x0000FFu);
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    // The scene's surface is 32 wide, so 64 shows that the viewport went back together with the
    // target.
    EXPECT_EQ(vp.Width, 64u);

    // Lost and reset: the object lets its device objects go and comes back.
    EXPECT_EQ(rts->OnLostDevice(), D3D_OK);
    EXPECT_EQ(rts->OnResetDevice(), D3D_OK);

    // GetSurfaceLevel hands out a reference of its own, so the surface needs a Release besides the
    // texture's.
    copy->Release();
    rts->Release();
    surface->Release();
    target->Release();
}

// A managed texture without the render target usage cannot be drawn to directly, so the scene has
// to be drawn elsewhere and copied over.
TEST(D3dxOnTheLayer, RenderToSurfaceCopiesIntoASurfaceThatIsNoRenderTarget) {
    WindowDevice screen;
    ASSERT_EQ(screen.Create(64, 64), D3D_OK);
    IDirect3DDevice9* device = screen.device;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    ID3DXRenderToSurface* rts = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 16, 16, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts), D3D_OK);
    ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(rts->EndScene(D3DX_FILTER_NONE), D3D_OK);
    // Read after EndScene, when the copy has to be done. The clear fills the whole surface, so one
    // texel stands for the rest: 0xFFFF8000 without its top byte is 0xFF8000.
    EXPECT_EQ(Texel32(texture, 0, 3, 7) & 0xFFFFFF, 0xFF8000u);
    rts->Release();
    surface->Release();
    texture->Release();
}

}  // namespace
