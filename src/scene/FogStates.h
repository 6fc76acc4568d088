// FogStates: the fog render states set before every scene clear, and the clear colour. As the system stands
// the density is 0, so the scene is never fogged: the first frame clears to colour 0 and every later one to
// opaque black.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

class FogStates {
public:
    // currentDevice points at the application's current-device slot. The one fog object serves every screen
    // device, so its states go to whichever device is current; without a slot they go to the attached one.
    explicit FogStates(IDirect3DDevice9* const* currentDevice = nullptr);
    virtual ~FogStates() = default;
    FogStates(const FogStates&) = delete;
    FogStates& operator=(const FogStates&) = delete;

    // Device created: keeps the device and whether it can fog by W.
    void AttachDevice(IDirect3DDevice9* device);
    // Before the clear: fog on with the colour in the perspective view (orthographic 0), off otherwise, and
    // the vertex or table fog mode. Returns 0.
    HRESULT Apply(int orthographic);
    // After the scene drawing: keeps the far plane at 15 or more and the near plane at 7 or less, zeroes the
    // colour components and the density, and returns the new colour (opaque black).
    D3DCOLOR PerFrame(float* nearPlane, float* farPlane);

    // ---- Fields, in the order of the design ----
    D3DCOLOR colour = 0;
    int32_t mode = D3DFOG_EXP2;
    int32_t wFogSupported = 0;
    int32_t rangeFog = 0;
    int32_t tableFog = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    float density = 0.0f;
    IDirect3DDevice9* device = nullptr;

private:
    IDirect3DDevice9* Target() const;

    IDirect3DDevice9* const* currentDevice_;
};
