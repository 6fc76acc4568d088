// SceneBlockWriter: composes scene blocks record by record, in the layout of scene/SceneBlockLayout.h. The
// generator writes the built-in block with it; tests compose small blocks of their own (any effect type, a
// mesh, a camera path, tracks, a motion path, a sound) and blocks that lie about their counts.
//
// The records are plain values: fill what matters, leave the rest at its defaults. A record's counts and
// "has" flags are written from what it holds, unless a declared count says otherwise.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/RenderStateRecord.h"
#include "scene/Entity.h"
#include "scene/SceneBlockLayout.h"

namespace sceneblock {

using Bytes = std::vector<uint8_t>;

D3DXMATRIX IdentityMatrix();
D3DXMATRIX TranslationMatrix(const D3DXVECTOR3& position);
// Diffuse and ambient white, specular and emissive black, power 0.
D3DMATERIAL9 WhiteMaterial();
// The application defaults (RenderStateManager::FillAppDefaults).
RenderStateRecord AppDefaultRenderStates();

struct StoredViewRecord {
    D3DXMATRIX matrix = IdentityMatrix();
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float value0 = 0.0f;
    float value1 = 0.0f;
};

struct HeaderRecord {
    float flightSpeed = 100.0f;
    float nearPlane = 3.0f;
    float farPlane = 5000.0f;
    D3DXMATRIX cameraOrientation = IdentityMatrix();
    int32_t viewMode = 0;
    float zoom = 1.0f;
    std::array<StoredViewRecord, SceneHeaderLayout::kStoredViewCount> storedViews{};
    D3DXVECTOR3 cameraWorldPoint = D3DXVECTOR3(0.5f, 0.5f, 0.5f);  // cell units
    D3DXVECTOR3 cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);    // the negated eye, local units
};

struct PathKeyRecord {
    float time = 0.0f;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // the negated eye, local units of the cell
    int32_t cell = 6;
    D3DXVECTOR3 up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 view = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
};

struct CameraPathRecord {
    float speed = 1.0f;
    D3DXVECTOR3 startPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 startWorldPoint = D3DXVECTOR3(0.5f, 0.5f, 0.5f);
    int32_t startCell = 6;
    D3DXMATRIX startMatrix = IdentityMatrix();
    int32_t mode = 0;  // 0 timed, 1 at speed
    std::vector<PathKeyRecord> keys;
    std::optional<int32_t> declaredKeyCount;
};

struct SoundRecord {
    std::string waveName;
    std::array<float, 4> values{200.0f, 100.0f, 100.0f, 0.0f};
};

struct MotionPointRecord {
    int32_t cell = 6;
    float length = 0.0f;
    D3DXVECTOR3 forward = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    D3DXVECTOR3 up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
};

struct MotionPathRecord {
    D3DXMATRIX transform = IdentityMatrix();
    int32_t tag = 0;
    float totalLength = 0.0f;
    std::vector<MotionPointRecord> points;
    std::optional<int32_t> declaredPointCount;
};

struct TrackKeyRecord {
    float time = 0.0f;
    float value = 0.0f;
    std::array<float, 2> tangent{};
    std::array<float, 2> extraA{};
    std::array<float, 2> extraB{};
};

struct TrackRecord {
    int32_t slot = 0;
    int32_t code = 0;
    float radius = 0.0f;
    float clock = 0.0f;
    float scale = 1.0f;
    std::string name;
    std::vector<TrackKeyRecord> keys;
    std::optional<int32_t> declaredKeyCount;
};

struct VertexRecord {
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float u = 0.0f;
    float v = 0.0f;
    uint16_t index = 0;
};

struct OwnVertexRecord {
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float u = 0.0f;
    float v = 0.0f;
    uint16_t ownIndex = 0;
    uint16_t entityIndex = 0;  // the entity vertex record it copies
};

struct SurfaceRecord {
    std::string name = "ENTITY";
    int32_t textureNumber = 0;
    int32_t indexCount = 3;
    int32_t firstIndex = 0;
    float uScroll = 0.0f;
    float vScroll = 0.0f;
    uint8_t ownVertexFlag = 0;  // the own vertices are written only while this is nonzero
    D3DMATERIAL9 material = WhiteMaterial();
    RenderStateRecord renderStates = AppDefaultRenderStates();
    std::vector<OwnVertexRecord> ownVertices;
    std::optional<int32_t> declaredOwnVertexCount;
};

struct EffectRecord {
    int32_t typeId = 0;
    std::string name;
    std::array<float, EffectBodyLayout::kValueCount> values{};
    float radius = 3.0f;
    int32_t liveCount = 0;
    int32_t capacity = 6144;
    D3DXVECTOR3 size = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    std::vector<std::string> links;
    std::optional<int32_t> declaredLinkCount;
};

struct EntityRecord {
    EntityKind kind = EntityKind::Mesh;
    std::string name;
    CameraPathRecord cameraPath;  // written for kind Camera
    SoundRecord sound;            // written for kind Sound
    std::optional<MotionPathRecord> motionPath;
    std::optional<std::vector<TrackRecord>> tracks;
    std::optional<int32_t> declaredTrackCount;
    int32_t primitive = D3DPT_TRIANGLELIST;
    D3DXMATRIX placement = IdentityMatrix();
    D3DXMATRIX local = IdentityMatrix();
    D3DXMATRIX world = IdentityMatrix();
    D3DXVECTOR3 scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    float sphereRadius = 0.0f;
    int32_t cell = 6;
    uint8_t hidden = 0;
    int32_t collidable = 0;
    int32_t blended = 0;
    int32_t latePass = 0;
    EntityPlacement placementKind = EntityPlacement::Static;
    int32_t targetCell = SceneBlockLimits::kNoCell;
    D3DXVECTOR3 targetOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    std::vector<VertexRecord> vertices;
    std::optional<int32_t> declaredVertexCount;
    std::vector<SurfaceRecord> surfaces;
    std::optional<int32_t> declaredSurfaceCount;
    EffectRecord effect;  // written for kind Effect

    // Placement and world at the position, with the identity orientation and local transform.
    void PlaceAt(const D3DXVECTOR3& position);
};

struct SceneBlock {
    HeaderRecord header;
    std::vector<EntityRecord> entities;
    std::optional<int32_t> declaredEntityCount;
};

// The six records of an effect's proxy quad of the half-size, indexed 0..5 (as the effect engine builds it).
std::vector<VertexRecord> ProxyQuadVertices(float halfSize);
// A cube of the side around the origin as a triangle list of 36 records, indexed 0..35, each face wound
// clockwise seen from outside.
std::vector<VertexRecord> CubeVertices(float side);
// Own copies of the records: own index i copies entity record i.
std::vector<OwnVertexRecord> OwnCopies(const std::vector<VertexRecord>& vertices);

// An effect entity of the type: Dynamic placement at the position in the cell, the proxy quad of
// half-size 100 and one surface over it (slot 0), its effect record named after the entity.
EntityRecord EffectEntity(int32_t typeId, const std::string& name, const D3DXVECTOR3& position, int32_t cell = 6);
// A Static mesh entity of one surface over the vertices, drawn as a triangle list.
EntityRecord MeshEntity(const std::string& name, std::vector<VertexRecord> vertices, int32_t cell = 6);
// A camera entity flying the keys, timed: Static placement and a cube of side 100, as the built-in camera.
EntityRecord CameraEntity(const std::string& name, std::vector<PathKeyRecord> keys, int32_t cell = 6);

// The block as bytes.
Bytes WriteSceneBlock(const SceneBlock& block);

}  // namespace sceneblock
