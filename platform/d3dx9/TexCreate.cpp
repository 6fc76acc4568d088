// D3DXCheckTextureRequirements and D3DXCreateTexture: sizes, levels and formats adjusted to what the device
// reports it can hold, then an empty texture made through the device.
#include <d3dx9.h>

#include <algorithm>

namespace {

// Rounds up: 300 gives 512, 256 stays 256 and 0 gives 1. The bound at 0x80000000 ends the loop for
// larger values, where one more shift would make p zero and the loop endless.
UINT NextPow2(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Counts the levels down to 1x1, halving with rounding down and holding a side at 1 once it gets
// there. 256x64 gives 9 levels, 5x3 gives 3 (5x3, 2x1, 1x1).
UINT FullChain(UINT w, UINT h) {
    UINT levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

// Decides only which fallback list ChooseFormat walks.
bool HasAlpha(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
        return true;
    default:
        return false;
    }
}

bool FormatSupported(IDirect3DDevice9* device, DWORD usage, D3DFORMAT format) {
    IDirect3D9* d3d = nullptr;
    if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return true;  // nothing to ask: let CreateTexture decide
    D3DDEVICE_CREATION_PARAMETERS params{};
    D3DDISPLAYMODE mode{};
    device->GetCreationParameters(&params);
    // Stays true when the display mode can't be read, so an unanswered question never rules a
    // format out.
    bool ok = true;
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(params.AdapterOrdinal, &mode))) {
        ok = SUCCEEDED(d3d->CheckDeviceFormat(params.AdapterOrdinal, params.DeviceType, mode.Format, usage,
                                              D3DRTYPE_TEXTURE, format));
    }
    // GetDirect3D added a reference, which is given back here.
    d3d->Release();
    return ok;
}

// The format asked for when the device holds it, else the nearest one it does: alpha kept when asked for.
D3DFORMAT ChooseFormat(IDirect3DDevice9* device, DWORD usage, D3DFORMAT wanted) {
    if (wanted == D3DFMT_UNKNOWN || DWORD(wanted) == D3DX_DEFAULT) wanted = D3DFMT_A8R8G8B8;
    if (FormatSupported(device, usage, wanted)) return wanted;
    // Both lists run from most to least preferred, and each ends with formats of the other kind as
    // a last resort. They must have the same length: the conditional in the loop below yields an
    // array only when both types match.
    static const D3DFORMAT kWithAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8,
                                           D3DFMT_R5G6B5};
    static const D3DFORMAT kOpaque[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8,
                                        D3DFMT_A1R5G5B5};
    const bool alpha = HasAlpha(wanted);
    for (D3DFORMAT f : alpha ? kWithAlpha : kOpaque) {
        if (f != wanted && FormatSupported(device, usage, f)) return f;
    }
    // Nothing fits, so the request goes back unchanged and texture creation reports the failure.
    return wanted;
}

}  // namespace

// Each pointer is read as the request and overwritten with the adjusted value; any of them may be
// null. If the caps can't be read, they are left untouched.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool) {
    if (!pDevice) return D3DERR_INVALIDCALL;
    D3DCAPS9 caps{};
    HRESULT hr = pDevice->GetDeviceCaps(&caps);
    if (FAILED(hr)) return hr;

    auto pick = [](const UINT* v) { return (!v || *v == 0 || *v == D3DX_DEFAULT || *v == D3DX_DEFAULT_NONPOW2) ? 256u : *v; };
    UINT w = pick(pWidth), h = pick(pHeight);
    const UINT wantedLevels = pNumMipLevels ? *pNumMipLevels : 0;
    const bool oneLevel = wantedLevels == 1;
    // Power-of-two sizes when the device asks for them (the conditional case allows others at one level).
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
        !((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && oneLevel)) {
        w = NextPow2(w);
        h = NextPow2(h);
    }
    // Taking the larger side keeps a power of two a power of two.
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
    if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
    // Only the shorter side grows: 2048x16 with a limit of 8 becomes 2048x256.
    if (caps.MaxTextureAspectRatio) {
        if (w / h > caps.MaxTextureAspectRatio) h = w / caps.MaxTextureAspectRatio;
        if (h / w > caps.MaxTextureAspectRatio) w = h / caps.MaxTextureAspectRatio;
    }

    // Counted from the final size, so a request for more levels than that size has is cut to the
    // full chain.
    const UINT full = FullChain(w, h);
    UINT levels = (wantedLevels == 0 || wantedLevels == D3DX_DEFAULT) ? full : std::min(wantedLevels, full);
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) levels = 1;

    if (pWidth) *pWidth = w;
    if (pHeight) *pHeight = h;
    if (pNumMipLevels) *pNumMipLevels = levels;
    if (pFormat) *pFormat = ChooseFormat(pDevice, Usage, *pFormat);
    (void)Pool;
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE9* ppTexture) {
    if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // The by-value parameters are adjusted in place, so the texture may differ from the request in
    // size, levels and format. Callers that depend on these must read them back from the texture.
    HRESULT hr = D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
    if (FAILED(hr)) return hr;
    return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture, nullptr);
}
