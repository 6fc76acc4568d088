// EntitySurface: one range of an entity's triangles drawn with one texture, material and set of render
// states; optionally with its own copy of the vertices it draws.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "scene/SceneContext.h"

struct RenderStateRecord;
class EntityVertex;

// The vertex and index buffer of one geometry on one screen device.
struct GeometryBuffers {
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;

    // Releases both and nulls them.
    void Release();
};

class EntitySurface {
public:
    static constexpr int kNameLength = 80;
    static constexpr int kResourceTextureSlots = 23;

    // A surface named "ENTITY" without a texture, its hsl zero.
    EntitySurface();
    // A surface drawing the resource texture of slot textureSlot (none for a slot outside 0..22 or
    // without texture hooks); hsl taken from the ambient colour. The caller names it.
    // The slot, not a texture, is kept: every screen device has its own resource textures, so the drawing
    // looks the texture up on the current device's set.
    EntitySurface(int textureSlot, TextureHooks* textures);
    virtual ~EntitySurface();
    EntitySurface(const EntitySurface&) = delete;
    EntitySurface& operator=(const EntitySurface&) = delete;

    // The texture the surface draws with on the current device (the hooks' texture of its slot), or null
    // for a surface without one.
    IDirect3DTexture9* Texture(TextureHooks* textures) const;
    // Brings a changed colour into the material: when hsl differs from appliedHsl, the ambient colour
    // becomes HslToRgb(hsl) with the ambient alpha kept (clamped to [0, 1]), and appliedHsl takes hsl. An
    // unchanged colour leaves the material untouched.
    void RefreshMaterialColour();

    BYTE textured = 0;  // draws the resource texture of textureSlot
    char name[kNameLength] = {};
    int32_t textureNumber = 0;
    int32_t textureSlot = 0;
    D3DMATERIAL9* material = nullptr;  // owned
    D3DXVECTOR3 hsl = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 appliedHsl = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    RenderStateRecord* renderStates = nullptr;  // owned
    float uScroll = 0.0f;
    float vScroll = 0.0f;
    int32_t firstIndex = 0;
    int32_t indexCount = 3;
    BYTE ownVertices = 0;
    EntityVertex* ownVertexRecords = nullptr;  // owned array of ownVertexCount records
    uint16_t (*indexPairs)[2] = nullptr;       // owned: per own vertex, (own index, entity record index)
    GeometryBuffers ownBuffers[SceneContext::kDeviceSlots];  // per screen device slot
    int32_t ownVertexCount = 0;

private:
    void AllocateStates();
};
