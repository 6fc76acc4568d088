/*
 * Makes and drops one device's set of effect surfaces. Restore first empties the set, then builds
 * the target texture in the adapter's display format, its surface, the render-to-surface helper
 * and the two small textures. A step that fails leaves the earlier objects held until the next
 * Invalidate, which Restore and the destructor both call. The target lies in the default pool, so
 * Invalidate must run before the device is reset.
 */
#include "scene/RenderTargets.h"

#include "base/Ownership.h"

namespace {

// A 32-bit managed texture of the given size, or the failure that prevented one.
HRESULT CreateSmallTexture(IDirect3DDevice9* device, UINT width, UINT height, IDirect3DTexture9** texture) {
    HRESULT hr = D3DXCreateTexture(device, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture);
    if (FAILED(hr)) {
        return hr;
    }
    // D3DX may substitute another format for the one asked for, so the created level is checked; a
    // rejected texture is released here and its pointer does not stay behind.
    D3DSURFACE_DESC desc = {};
    hr = (*texture)->GetLevelDesc(0, &desc);
    if (SUCCEEDED(hr) && desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) {
        hr = D3DERR_NOTAVAILABLE;
    }
    if (FAILED(hr)) {
        SafeRelease(*texture);
    }
    return hr;
}

}  // namespace

RenderTargets::RenderTargets(IDirect3DDevice9* targetDevice) : device(targetDevice) {}

RenderTargets::~RenderTargets() { Invalidate(); }

HRESULT RenderTargets::Restore() {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // A second restore without a loss between would otherwise orphan the first set.
    Invalidate();

    D3DDISPLAYMODE mode = {};
    IDirect3D9* direct3d = nullptr;
    HRESULT hr = device->GetDirect3D(&direct3d);
    if (FAILED(hr)) {
        return hr;
    }
    // The mode is read from the adapter the device was created on, which need not be the primary
    // one.
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    hr = device->GetCreationParameters(&creation);
    if (SUCCEEDED(hr)) {
        hr = direct3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &mode);
    }
    // GetDirect3D added a reference; releasing it before the check covers both outcomes.
    direct3d->Release();
    if (FAILED(hr)) {
        return hr;
    }

    hr = D3DXCreateTexture(device, targetWidth, targetHeight, 1, D3DUSAGE_RENDERTARGET, mode.Format,
                           D3DPOOL_DEFAULT, &targetTexture);
    if (FAILED(hr)) {
        return hr;
    }
    hr = targetTexture->GetSurfaceLevel(0, &surface);
    if (FAILED(hr)) {
        return hr;
    }
    // The helper must match the surface, and D3DX may have adjusted the requested size or format,
    // so the real description is used.
    D3DSURFACE_DESC desc = {};
    hr = surface->GetDesc(&desc);
    if (FAILED(hr)) {
        return hr;
    }
    hr = D3DXCreateRenderToSurface(device, desc.Width, desc.Height, desc.Format, FALSE, D3DFMT_UNKNOWN,
                                   &renderToSurface);
    if (FAILED(hr)) {
        return hr;
    }
    hr = CreateSmallTexture(device, smallWidth, smallHeight, &textureA);
    if (FAILED(hr)) {
        return hr;
    }
    return CreateSmallTexture(device, smallWidth, smallHeight, &textureB);
}

void RenderTargets::Invalidate() {
    SafeRelease(surface);
    SafeRelease(renderToSurface);
    SafeRelease(targetTexture);
    SafeRelease(textureA);
    SafeRelease(textureB);
}
