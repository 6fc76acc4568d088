/*
 * Builds an entity, places it before the viewer and takes it apart again, next to the small
 * helpers that generated meshes and buffer filling share. The constructor settles transforms,
 * spawn point and cell first, then asks the context's hooks for the payload its kind needs. That
 * payload is an untyped pointer, so kind alone tells what it points to, and the typed accessors
 * and the destructor both go by it. The destructor gives the payload back to the subsystem that
 * made it before it frees geometry, surfaces, motion path and controllers.
 */
#include "scene/Entity.h"

#include "base/CursorList.h"
#include "base/Ownership.h"
#include "scene/EntitySurface.h"
#include "scene/World.h"

D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
                       p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                       p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

D3DXVECTOR3 UnscaledPosition(const D3DXVECTOR3& position, const D3DXVECTOR3& scale) {
    return D3DXVECTOR3(scale.x != 0.0f ? position.x / scale.x : position.x,
                       scale.y != 0.0f ? position.y / scale.y : position.y,
                       scale.z != 0.0f ? position.z / scale.z : position.z);
}

// Sets every field of the record, so a reused one keeps nothing of its former state.
void WriteProxyVertex(EntityVertex& record, const D3DXVECTOR3& position, float u, float v) {
    record.position = position;
    record.u = u;
    record.v = v;
    record.lock = 0;
    record.selected = 0;
    record.shown = 1;
    record.markerColour = 0xFFFF64FF;
    record.scratch = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

Entity::Entity(EntityKind entityKind, SceneContext* sceneContext) : kind(entityKind), context(sceneContext) {
    D3DXMatrixIdentity(&placement);
    D3DXMatrixIdentity(&local);
    D3DXMatrixIdentity(&world);

    D3DXVECTOR3 spawn(0.0f, 0.0f, 0.0f);
    if (context) {
        const D3DXMATRIX& camera = context->CameraMatrix();
        D3DXVECTOR3 f(camera._31, camera._32, camera._33);
        const D3DXVECTOR3& c = context->CameraPosition();
        bool orthographic = context->Orthographic() != 0;
        // The camera position is the negated eye, hence the subtraction below. With view axis
        // (0,0,1) and c = (10,0,-40) the eye is at (-10,0,40), and a perspective view spawns at
        // (-10,0,540). An orthographic view takes along = -40 and spawns at (-10,0,0), on the
        // plane through the origin that faces the view.
        float along = orthographic ? D3DXVec3Dot(&f, &c) : kSpawnDistance;
        spawn = f * along - c;
    }
    SetPosition(spawn);
    // With local still the identity, world has to equal placement, so copying the translation is
    // enough to make them agree.
    world._41 = spawn.x;
    world._42 = spawn.y;
    world._43 = spawn.z;

    // The cell is set before the payload is made, so a hook that receives this entity already
    // finds its position and cell in place.
    if (World* current = context ? context->CurrentWorld() : nullptr) cell = current->currentCell;

    switch (kind) {
        case EntityKind::Effect:
            placementKind = EntityPlacement::Dynamic;
            CreateEffectInstance();
            break;
        case EntityKind::Sound:
            placementKind = EntityPlacement::Dynamic;
            CreateSoundSource();
            break;
        case EntityKind::Camera:
            placementKind = EntityPlacement::Dynamic;
            if (FlightPathHooks* paths = context ? context->Hooks().flightPaths : nullptr) {
                payload = paths->NewFlightPath(*this);
            }
            break;
        default:
            break;
    }
}

Entity::~Entity() {
    const SceneHooks hooks = context ? context->Hooks() : SceneHooks{};

    // The payload first: its subsystem may still look at the entity's other fields.
    switch (kind) {
        case EntityKind::Anchor:
            if (hooks.controllers) hooks.controllers->RemoveParticleSets(*this);
            break;
        case EntityKind::Sound:
            if (payload && hooks.soundSources) {
                hooks.soundSources->RemoveSoundSource(static_cast<SoundSource*>(payload));
            }
            payload = nullptr;
            break;
        case EntityKind::Effect:
            // The entity leaves the effect list before its instance is deleted, because users of
            // that list read the instance of each member.
            if (context && context->effects) context->effects->Remove(this);
            if (payload && hooks.effects) {
                hooks.effects->DeleteEffectInstance(static_cast<EffectInstance*>(payload));
            }
            payload = nullptr;
            break;
        case EntityKind::Camera:
            if (payload && hooks.flightPaths) {
                hooks.flightPaths->DeleteFlightPath(static_cast<FlightPath*>(payload));
            }
            payload = nullptr;
            break;
        default:
            break;
    }

    // The flag stands for membership of the list, so code that clears it must also take the entity
    // off the list, or the list would keep a pointer to a deleted entity.
    if (collidable && context && context->collidable) context->collidable->Remove(this);

    for (GeometryBuffers& set : buffers) set.Release();
    // The count is clamped to the array, and the walk ends at the first null, so surfaces must be
    // packed from index 0 without gaps.
    int count = surfaceCount < kMaxSurfaces ? surfaceCount : kMaxSurfaces;
    for (int i = 0; i < count && surfaces[i]; ++i) DeleteAndNull(surfaces[i]);
    delete[] vertices;
    vertices = nullptr;
    delete[] indices;
    indices = nullptr;
    if (motionPath && hooks.controllers) hooks.controllers->DeleteMotionPath(motionPath);
    motionPath = nullptr;

    for (CurveController*& controller : controllers) {
        if (controller && hooks.controllers) hooks.controllers->ReleaseController(controller);
        controller = nullptr;
    }
}

// Call this while the entity has no payload: the pointer is overwritten without deleting an
// earlier instance.
void Entity::CreateEffectInstance() {
    EffectHooks* effects = context ? context->Hooks().effects : nullptr;
    if (kind != EntityKind::Effect || !effects) return;
    payload = effects->NewEffectInstance(*this);
    // Users of the effect list read the instance of every member, so only an entity with one joins it.
    if (payload && context->effects) context->effects->Append(this);
}

void Entity::CreateSoundSource() {
    SoundSourceHooks* sources = context ? context->Hooks().soundSources : nullptr;
    if (kind != EntityKind::Sound || !sources) return;
    payload = sources->NewSoundSource(*this);
}

// The kind check is what makes the cast valid, so kind must not change while a payload is
// attached.
EffectInstance* Entity::EffectPayload() const {
    return kind == EntityKind::Effect ? static_cast<EffectInstance*>(payload) : nullptr;
}

SoundSource* Entity::SoundPayload() const {
    return kind == EntityKind::Sound ? static_cast<SoundSource*>(payload) : nullptr;
}

FlightPath* Entity::FlightPathPayload() const {
    return kind == EntityKind::Camera ? static_cast<FlightPath*>(payload) : nullptr;
}

// The box is measured on the vertex records as stored, before any transform. Records spanning 2 to
// 10 on x give centre 6 and half extent 4; one vertex gives a point box on it, and none a point
// box at the origin.
void Entity::ComputeBox() {
    if (vertexCount <= 1 || !vertices) {
        boxCentre = (vertexCount == 1 && vertices) ? vertices[0].position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        boxHalfExtents = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    D3DXVECTOR3 lo = vertices[0].position;
    D3DXVECTOR3 hi = lo;
    for (int i = 1; i < vertexCount; ++i) {
        D3DXVec3Minimize(&lo, &lo, &vertices[i].position);
        D3DXVec3Maximize(&hi, &hi, &vertices[i].position);
    }
    boxCentre = (lo + hi) * 0.5f;
    boxHalfExtents = hi - boxCentre;
}
