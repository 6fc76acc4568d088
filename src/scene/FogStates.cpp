/*
 * Sends the fog settings to the current screen device and works out the clear colour. Apply runs
 * before a clear and uses the colour left by the previous PerFrame, which runs after the drawing.
 * PerFrame also limits the caller's clip planes in place and sends the density to the device.
 */
#include "scene/FogStates.h"

#include <cstring>

namespace {

// The clip planes the end-of-frame step keeps the projection within.
constexpr float kLeastFarPlane = 15.0f;
constexpr float kGreatestNearPlane = 7.0f;

// SetRenderState takes a DWORD, so a float state travels as its bit pattern: 1.0f must arrive as
// 0x3F800000, not as the integer 1.
DWORD FloatBits(float value) {
    DWORD bits;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

}  // namespace

FogStates::FogStates(IDirect3DDevice9* const* currentDevice) : currentDevice_(currentDevice) {}

void FogStates::AttachDevice(IDirect3DDevice9* attached) {
    device = attached;
    wFogSupported = 0;
    D3DCAPS9 caps = {};
    if (attached != nullptr && SUCCEEDED(attached->GetDeviceCaps(&caps))) {
        wFogSupported = (caps.RasterCaps & D3DPRASTERCAPS_WFOG) != 0;
    }
}

IDirect3DDevice9* FogStates::Target() const {
    if (currentDevice_ != nullptr) {
        // A slot that holds null gives null, with no fallback to the attached device; Apply and
        // PerFrame then set no states.
        return *currentDevice_;
    }
    return device;
}

HRESULT FogStates::Apply(int orthographic) {
    IDirect3DDevice9* d = Target();
    if (d == nullptr) {
        return S_OK;
    }
    if (orthographic == 0) {
        d->SetRenderState(D3DRS_FOGENABLE, TRUE);
        d->SetRenderState(D3DRS_FOGCOLOR, colour);
    } else {
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    }
    // The unused mode is set to none, so vertex and table fog are never both on. Range fog applies
    // to vertex fog only.
    if (tableFog) {
        d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        d->SetRenderState(D3DRS_FOGTABLEMODE, static_cast<DWORD>(mode));
    } else {
        d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        d->SetRenderState(D3DRS_FOGVERTEXMODE, static_cast<DWORD>(mode));
        d->SetRenderState(D3DRS_RANGEFOGENABLE, static_cast<DWORD>(rangeFog));
    }
    return S_OK;
}

D3DCOLOR FogStates::PerFrame(float* nearPlane, float* farPlane) {
    if (farPlane != nullptr && *farPlane < kLeastFarPlane) {
        *farPlane = kLeastFarPlane;
    }
    if (nearPlane != nullptr && *nearPlane > kGreatestNearPlane) {
        *nearPlane = kGreatestNearPlane;
    }
    red = 0;
    green = 0;
    blue = 0;
    density = 0.0f;
    if (IDirect3DDevice9* d = Target()) {
        d->SetRenderState(D3DRS_FOGDENSITY, FloatBits(density));
    }
    colour = 0xFF000000u | (static_cast<DWORD>(red & 255) << 16) | (static_cast<DWORD>(green & 255) << 8) |
             static_cast<DWORD>(blue & 255);
    return colour;
}
