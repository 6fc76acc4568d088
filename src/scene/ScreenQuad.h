// ScreenQuad: one textured quad from four given corners, faded by an alpha, drawn as a two-triangle strip
// from user memory. The caller sets the transforms and render states.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

class ScreenQuad {
public:
    // The 24-byte vertex of the quad.
    struct Vertex {
        float x, y, z;
        D3DCOLOR diffuse;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 24);
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // currentDevice points at the application's current-device slot: the quad draws on whichever screen
    // device is current. Without a slot it draws on the device handed to SetDevice.
    explicit ScreenQuad(IDirect3DDevice9* const* currentDevice = nullptr);
    virtual ~ScreenQuad() = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    void SetDevice(IDirect3DDevice9* device);
    // Corners in strip order; alpha 0..255, clamped (null reads as 255). Returns the draw's result.
    HRESULT Draw(const D3DXVECTOR3& corner0, const D3DXVECTOR3& corner1, const D3DXVECTOR3& corner2,
                 const D3DXVECTOR3& corner3, IDirect3DBaseTexture9* texture, const int* alpha);

    IDirect3DDevice9* device = nullptr;

private:
    IDirect3DDevice9* const* currentDevice_;
};
