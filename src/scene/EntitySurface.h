// EntitySurface: one range of an entity's triangles drawn with one texture, material and set of render
// states; optionally with its own copy of the vertices it draws.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

struct RenderStateRecord;
class EntityVertex;
class SceneServices;

class EntitySurface {
public:
    static constexpr int kNameLength = 80;
    static constexpr int kResourceTextureSlots = 23;

    // A surface named "ENTITY" without a texture, its hsl zero.
    EntitySurface();
    // A surface drawing the resource texture of slot textureSlot (none for a slot outside 0..22 or
    // without services); hsl taken from the ambient colour. The caller names it.
    EntitySurface(int textureSlot, SceneServices* services);
    virtual ~EntitySurface();
    EntitySurface(const EntitySurface&) = delete;
    EntitySurface& operator=(const EntitySurface&) = delete;

    IDirect3DTexture9* texture = nullptr;  // belongs to the resource-texture table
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
    IDirect3DVertexBuffer9* ownVertexBuffer = nullptr;
    IDirect3DIndexBuffer9* ownIndexBuffer = nullptr;
    int32_t ownVertexCount = 0;

private:
    void AllocateStates();
};
