// Entity: one object of the scene (a mesh, an anchor, a sound source, an effect object or a camera) with
// its transforms, its place in the world as a cell index plus a local position, its bounding sphere and
// box, its own geometry and surfaces, its links into the octrees and the curve controllers, and one
// payload whose type depends on its kind.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "scene/EntitySurface.h"
#include "scene/SceneContext.h"

struct OctreeEntityLink;

enum class EntityKind : int32_t { Mesh = 0, Anchor = 1, Sound = 2, Effect = 3, Camera = 5 };

enum class EntityPlacement : int32_t {
    Static = 0,          // filed in its cell's octree
    Dynamic = 1,         // tested against every visible cell each frame
    CameraRelative = 2,  // always queued, drawn at the viewer
};

// One vertex record of an entity's geometry. Only position, u and v are drawn; the rest serve the edit
// markers.
class EntityVertex {
public:
    EntityVertex() = default;
    virtual ~EntityVertex() = default;

    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // local units, model space after scale
    float u = 0.0f;
    float v = 0.0f;
    BYTE selected = 0;
    BYTE shown = 0;
    D3DCOLOR markerColour = 0xFFFFFF00;
    D3DXVECTOR3 scratch = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    BYTE lock = 0;
};

// Writes a generated mesh's vertex record (the edit marker, an effect's proxy quad): the position and texture
// coordinates, shown, neither selected nor locked, in the marker colour of generated meshes.
void WriteProxyVertex(EntityVertex& record, const D3DXVECTOR3& position, float u, float v);

// The point times the transform as a row vector: rows 0-2 weighted by x, y, z plus row 3, no division.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& point, const D3DXMATRIX& transform);

// A model-space position divided by the entity's scale, so that scaling it again at drawing time gives it
// back. A zero scale component collapses that axis whatever is stored, so it keeps the component as it is
// rather than dividing by zero.
D3DXVECTOR3 UnscaledPosition(const D3DXVECTOR3& position, const D3DXVECTOR3& scale);

class Entity {
public:
    static constexpr int kMaxSurfaces = 25;
    static constexpr int kControllerSlots = 15;
    static constexpr int kNameLength = 20;
    static constexpr int32_t kNoTargetCell = static_cast<int32_t>(0xDEAFADDD);
    static constexpr float kSpawnDistance = 500.0f;

    // A new entity of the kind, spawned ahead of the viewer in the world's current cell. context may be
    // null (then the entity spawns at the origin of cell 6 and gets no payload).
    Entity(EntityKind kind, SceneContext* context);
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    void CreateEffectInstance();
    void CreateSoundSource();
    void ComputeBox();

    // The payload by kind; null for any other kind or when the entity carries none.
    EffectInstance* EffectPayload() const;
    SoundSource* SoundPayload() const;
    FlightPath* FlightPathPayload() const;

    // The entity's position inside its cell (row 3 of the placement), local units.
    D3DXVECTOR3 Position() const { return D3DXVECTOR3(placement._41, placement._42, placement._43); }
    void SetPosition(const D3DXVECTOR3& p) {
        placement._41 = p.x;
        placement._42 = p.y;
        placement._43 = p.z;
    }

    // ---- Fields, in their stored order ----
    EntityKind kind;
    char name[kNameLength] = {};
    D3DXMATRIX placement;
    D3DXMATRIX local;
    D3DXMATRIX world;
    int32_t primitive = D3DPT_TRIANGLESTRIP;
    EntityPlacement placementKind = EntityPlacement::Static;
    void* payload = nullptr;  // EffectInstance, SoundSource or FlightPath by kind; owned
    EntityVertex* vertices = nullptr;  // owned array of vertexCount records
    uint16_t* indices = nullptr;       // owned array of vertexCount indices
    // The geometry's buffers on each screen device, by the device's slot.
    GeometryBuffers buffers[SceneContext::kDeviceSlots];
    EntitySurface* surfaces[kMaxSurfaces] = {};
    int32_t surfaceCount = 0;
    int32_t vertexCount = 0;
    D3DXVECTOR3 scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    D3DXVECTOR3 sphereCentre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float sphereRadius = 0.0f;
    BYTE markerFlag = 0;
    BYTE hidden = 0;
    int32_t collidable = 0;
    int32_t collided = 0;
    int32_t blended = 0;
    int32_t latePass = 0;
    int32_t cell = 6;
    int32_t octreePath = 0;
    OctreeEntityLink* octreeNode = nullptr;
    MotionPath* motionPath = nullptr;
    CurveController* controllers[kControllerSlots] = {};
    int32_t hasControllers = 0;
    D3DXVECTOR3 targetOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int32_t targetCell = kNoTargetCell;
    int32_t controllerState = 0;
    D3DXVECTOR3 velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 boxCentre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 boxHalfExtents = D3DXVECTOR3(0.0f, 0.0f, 0.0f);

    // Where the entity reaches the scene's lists and the payload subsystems; not owned.
    SceneContext* context;
};
