/*
 * Turns four corners and an alpha into a stack array of white vertices and hands it to Direct3D on
 * the device chosen at the moment of the draw.
 */
#include "scene/ScreenQuad.h"

namespace {

// Texture coordinates sit 1/1024 inside every edge, so filtering never reaches across the border.
constexpr float kNearEdge = 0.0009765625f;
constexpr float kFarEdge = 0.9990234375f;

}  // namespace

ScreenQuad::ScreenQuad(IDirect3DDevice9* const* currentDevice) : currentDevice_(currentDevice) {}

void ScreenQuad::SetDevice(IDirect3DDevice9* d) { device = d; }

HRESULT ScreenQuad::Draw(const D3DXVECTOR3& corner0, const D3DXVECTOR3& corner1, const D3DXVECTOR3& corner2,
                         const D3DXVECTOR3& corner3, IDirect3DBaseTexture9* texture, const int* alpha) {
    // The slot is read again at each draw; when it exists but holds null, the draw fails even if
    // SetDevice supplied a device.
    IDirect3DDevice9* d = currentDevice_ != nullptr ? *currentDevice_ : device;
    if (d == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    int a = alpha != nullptr ? *alpha : 255;
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    // White leaves the texture's colours alone under modulation; alpha 128 gives 0x80FFFFFF.
    const D3DCOLOR diffuse = (static_cast<DWORD>(a) << 24) | 0x00FFFFFFu;
    // The strip's triangles are corners 0-1-2 and 1-2-3, sharing the edge 1-2.
    const Vertex quad[4] = {
        {corner0.x, corner0.y, corner0.z, diffuse, kNearEdge, kNearEdge},
        {corner1.x, corner1.y, corner1.z, diffuse, kNearEdge, kFarEdge},
        {corner2.x, corner2.y, corner2.z, diffuse, kFarEdge, kNearEdge},
        {corner3.x, corner3.y, corner3.z, diffuse, kFarEdge, kFarEdge},
    };
    d->SetTexture(0, texture);
    d->SetFVF(kFvf);
    return d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
}
