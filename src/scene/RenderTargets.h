// RenderTargets: a 256 x 256 render-target texture with its level-0 surface and a render-to-surface object,
// and two 64 x 64 managed textures (A and B) that the plate effect animates texel by texel. Filled by every
// device restore and emptied by every device loss.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

class RenderTargets {
public:
    static constexpr UINT kTargetSize = 256;
    static constexpr UINT kSmallSize = 64;

    // The device the objects are made on: one set of render targets per screen device.
    explicit RenderTargets(IDirect3DDevice9* device);
    // Releases whatever is still held, so a restore that failed half-way leaks nothing.
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    // Makes the objects in order; the first failing step's code is returned at once and the objects after
    // it are not made. Textures A and B are 32-bit whatever the display format, since their user writes
    // 32-bit texels; a device that can only give them a narrower format fails the restore.
    HRESULT Restore();
    // Releases every object and nulls its pointer.
    void Invalidate();

    // ---- Fields, in the order of the design ----
    IDirect3DDevice9* device;
    IDirect3DSurface9* surface = nullptr;
    ID3DXRenderToSurface* renderToSurface = nullptr;
    IDirect3DTexture9* targetTexture = nullptr;
    UINT targetWidth = kTargetSize;
    UINT targetHeight = kTargetSize;
    IDirect3DTexture9* textureA = nullptr;
    IDirect3DTexture9* textureB = nullptr;
    UINT smallWidth = kSmallSize;
    UINT smallHeight = kSmallSize;
};
