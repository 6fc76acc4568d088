// ID3DXRenderToSurface: between BeginScene and EndScene the device draws into the given surface. The
// device's render target, depth buffer and viewport are saved at BeginScene and put back at EndScene. A
// surface that is not a render target is drawn through a render target of the same size and format, read
// back into system memory and copied into at EndScene. Mip levels of the surface's texture are not
// regenerated.
#include <d3dx9.h>

#include <cstring>
#include <new>

#include "internal/com_object.h"

namespace {

using plat::SafeRelease;

class RenderToSurface final : public plat::ComObject<ID3DXRenderToSurface> {
public:
    RenderToSurface(IDirect3DDevice9* device, const D3DXRTS_DESC& desc) : device(device), desc(desc) {
        device->AddRef();
    }
    ~RenderToSurface() override {
        EndIfInScene();
        OnLostDevice();
        device->Release();
    }


    STDMETHOD(GetDevice)(LPDIRECT3DDEVICE9* ppDevice) override {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device->AddRef();
        *ppDevice = device;
        return D3D_OK;
    }

    STDMETHOD(GetDesc)(D3DXRTS_DESC* pDesc) override {
        if (!pDesc) return D3DERR_INVALIDCALL;
        *pDesc = desc;
        return D3D_OK;
    }

    STDMETHOD(BeginScene)(LPDIRECT3DSURFACE9 pSurface, CONST D3DVIEWPORT9* pViewport) override {
        if (!pSurface || inScene) return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC target{};
        HRESULT hr = pSurface->GetDesc(&target);
        if (FAILED(hr)) return hr;
        if (target.Width != desc.Width || target.Height != desc.Height || target.Format != desc.Format)
            return D3DERR_INVALIDCALL;
        hr = OnResetDevice();
        if (FAILED(hr)) return hr;

        IDirect3DSurface9* drawTo = pSurface;
        if (!(target.Usage & D3DUSAGE_RENDERTARGET)) {
            if (!stand) {
                hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                &stand, nullptr);
                if (SUCCEEDED(hr))
                    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                             &staging, nullptr);
                if (FAILED(hr)) {
                    SafeRelease(stand);
                    return hr;
                }
            }
            drawTo = stand;
        }

        // What the scene replaces, to be put back by EndScene.
        hr = device->GetRenderTarget(0, &savedTarget);
        if (FAILED(hr)) return hr;
        if (FAILED(device->GetDepthStencilSurface(&savedDepth))) savedDepth = nullptr;
        device->GetViewport(&savedViewport);

        hr = device->SetRenderTarget(0, drawTo);
        if (SUCCEEDED(hr)) hr = device->SetDepthStencilSurface(depth);
        if (SUCCEEDED(hr)) {
            D3DVIEWPORT9 full = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
            hr = device->SetViewport(pViewport ? pViewport : &full);
        }
        if (SUCCEEDED(hr)) hr = device->BeginScene();
        if (FAILED(hr)) {
            Restore();
            return hr;
        }
        surface = pSurface;
        surface->AddRef();
        inScene = true;
        return D3D_OK;
    }

    STDMETHOD(EndScene)(DWORD MipFilter) override {
        (void)MipFilter;
        if (!inScene) return D3DERR_INVALIDCALL;
        HRESULT hr = device->EndScene();
        if (SUCCEEDED(hr) && surface && drewThroughStand()) hr = CopyStandInto(surface);
        Restore();
        SafeRelease(surface);
        inScene = false;
        return hr;
    }

    // Default-pool objects go with the device; the next BeginScene makes them again.
    STDMETHOD(OnLostDevice)() override {
        EndIfInScene();
        SafeRelease(depth);
        SafeRelease(stand);
        SafeRelease(staging);
        return D3D_OK;
    }

    STDMETHOD(OnResetDevice)() override {
        if (desc.DepthStencil && !depth) {
            return device->CreateDepthStencilSurface(desc.Width, desc.Height, desc.DepthStencilFormat,
                                                     D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr);
        }
        return D3D_OK;
    }

private:
    bool drewThroughStand() const {
        D3DSURFACE_DESC d{};
        return stand && SUCCEEDED(surface->GetDesc(&d)) && !(d.Usage & D3DUSAGE_RENDERTARGET);
    }

    HRESULT CopyStandInto(IDirect3DSurface9* into) {
        HRESULT hr = device->GetRenderTargetData(stand, staging);
        if (FAILED(hr)) return hr;
        D3DLOCKED_RECT from{}, to{};
        hr = staging->LockRect(&from, nullptr, D3DLOCK_READONLY);
        if (FAILED(hr)) return hr;
        hr = into->LockRect(&to, nullptr, 0);
        if (FAILED(hr)) {
            staging->UnlockRect();
            return hr;
        }
        const size_t rowBytes = size_t(from.Pitch < to.Pitch ? from.Pitch : to.Pitch);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(static_cast<BYTE*>(to.pBits) + size_t(y) * to.Pitch,
                        static_cast<const BYTE*>(from.pBits) + size_t(y) * from.Pitch, rowBytes);
        into->UnlockRect();
        staging->UnlockRect();
        return D3D_OK;
    }

    void Restore() {
        if (savedTarget) device->SetRenderTarget(0, savedTarget);
        device->SetDepthStencilSurface(savedDepth);
        device->SetViewport(&savedViewport);
        SafeRelease(savedTarget);
        SafeRelease(savedDepth);
    }

    void EndIfInScene() {
        if (inScene) EndScene(D3DX_FILTER_NONE);
    }

    // Nothing but IUnknown: the render-to-surface interface has no IID of its own here.
    void* Interface(REFIID) override { return nullptr; }

    IDirect3DDevice9* device;
    D3DXRTS_DESC desc;
    bool inScene = false;
    IDirect3DSurface9* depth = nullptr;   // our depth buffer, when asked for one
    IDirect3DSurface9* stand = nullptr;   // render target for surfaces that are not one
    IDirect3DSurface9* staging = nullptr; // system-memory copy of it, read into such surfaces
    IDirect3DSurface9* surface = nullptr; // the surface of the scene in progress
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    D3DVIEWPORT9 savedViewport{};
};

}  // namespace

HRESULT WINAPI D3DXCreateRenderToSurface(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                         BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                         LPD3DXRENDERTOSURFACE* ppRenderToSurface) {
    if (ppRenderToSurface) *ppRenderToSurface = nullptr;
    if (!pDevice || !ppRenderToSurface || Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
    const D3DXRTS_DESC desc = {Width, Height, Format, DepthStencil, DepthStencilFormat};
    auto* object = new (std::nothrow) RenderToSurface(pDevice, desc);
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->OnResetDevice();
    if (FAILED(hr)) {
        object->Release();
        return hr;
    }
    *ppRenderToSurface = object;
    return D3D_OK;
}
