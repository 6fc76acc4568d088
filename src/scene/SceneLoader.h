// SceneLoader: reads a scene block (the layout of scene/SceneBlockLayout.h) front to back into the scene: the
// header into the application's camera and view fields, then every entity record into a new entity of the
// scene, filed in a new world.
//
// The block is not trusted. Every read is checked against the end of the block, every count against the bytes
// that are left and against what it counts (surfaces 0..25, vertices 0..65536, track slots 0..14, primitives
// 4..6, view modes 0..3), every index against what it indexes, every name against its field, every cell
// against the world (a target cell may also be 0xDEAFADDD, none), and no float that is not finite is taken.
// A block that breaks any of it is refused whole: the load fails and leaves the scene empty, without a camera
// entity, in a world without entities. A header that was read whole stays in the camera and view fields.
//
// The reader stands on the scene floor; the payloads of the floors above it are filled through their hooks:
// an effect record through the effect engine's, a camera path record through the camera flight's (a context
// without them has the record read and dropped). Tracks and motion paths become curve controllers and motion
// paths only while the context has controller hooks, which delete them again; sound records are read and
// dropped, since the program has no sound sources. What the load needs of the floors above beyond the block's
// bytes (the effect types, the camera target list, linking the effects, the controller set) is the caller's,
// before and after Load.
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>

#include "scene/SceneBlockLayout.h"

class Entity;
class EntitySurface;
class RecordCursor;
class SceneContext;
class World;

// One of the four views the header stores; kept as read, nothing uses them.
struct StoredView {
    D3DXMATRIX orientation;
    D3DXVECTOR3 position;
    float values[2];
};

// The application's fields a load writes besides what the context reaches (the camera matrix and position).
struct SceneLoadTargets {
    float* baseSpeed;  // the header's flight speed
    float* nearPlane;
    float* farPlane;
    int* orthographic;  // the view mode
    float* zoom;
    StoredView* storedViews;  // SceneHeaderLayout::kStoredViewCount of them
    // The application's world pointer: every load deletes the world and makes a new one.
    World** world;
};

class SceneLoader {
public:
    SceneLoader(SceneContext* context, const SceneLoadTargets& targets);
    virtual ~SceneLoader() = default;
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // The whole load of the block: a new world, the scene emptied, the header, the entities, then the camera's
    // cell located in the new world. S_OK, or E_FAIL for a block that is refused (see above) and when the
    // context has no scene.
    HRESULT Load(const BYTE* data, size_t size);

    // The texture slot a surface name beginning with 't' names from its tenth character on ("texture" and two
    // backslashes are nine): the characters before the first '.', as hexadecimal right-aligned in eight
    // characters; 0 without a '.' and for a value outside the resource-texture slots 0..22.
    static int TextureSlotFromName(const char* name);
    // Eight characters as hexadecimal: '0'..'9' and 'A'..'F' are digits, any other character is 0.
    static uint32_t ParseHex8(const char* eight);

    // Bytes read by the last load: the whole block after a load that succeeded.
    size_t cursor = 0;

private:
    void RebuildWorld();
    // The header's camera position and point into the world, whose camera cell state is then rebuilt from
    // them (a new world takes the position in its start cell).
    void PlaceWorldCamera();

    bool ReadHeader(RecordCursor& in, int32_t* entityCount);
    bool ReadEntity(RecordCursor& in, bool* cameraTaken);
    bool ReadCameraPath(RecordCursor& in, Entity& entity);
    bool ReadSound(RecordCursor& in);
    bool ReadMotionPath(RecordCursor& in, Entity& entity);
    bool ReadTracks(RecordCursor& in, Entity& entity);
    bool ReadBody(RecordCursor& in, Entity& entity, int32_t* surfaceCount);
    bool ReadVertices(RecordCursor& in, Entity& entity);
    bool ReadSurface(RecordCursor& in, Entity& entity, int index);
    bool ReadOwnVertices(RecordCursor& in, const Entity& entity, EntitySurface& surface);
    bool ReadEffectInstance(RecordCursor& in, Entity& entity);

    SceneContext* context_;
    SceneLoadTargets targets_;
    // The last load's header camera position and point (cell units), once the header was read whole.
    D3DXVECTOR3 cameraPosition_ = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 cameraPoint_ = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    bool headerRead_ = false;
    // Whether the last load filed an entity in the world.
    bool placed_ = false;
};
