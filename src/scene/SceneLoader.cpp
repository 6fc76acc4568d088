/*
 * Rebuilds the world and the scene from one scene block in memory, reading strictly forward
 * through a single cursor. Load starts with an empty world and scene, applies the header, then
 * reads the entity records one after another, each handed to the scene early and filled in place.
 * The readers return false as soon as a read or a check fails, and that result travels up to Load,
 * which clears the scene again. Since records carry no length to skip by, data with no hook to
 * receive it must still be read past.
 */
#include "scene/SceneLoader.h"

#include <cstring>

#include "base/ColorFunctions.h"
#include "base/Ownership.h"
#include "base/RenderStateRecord.h"
#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"
#include "scene/EntitySurface.h"
#include "scene/MotionPath.h"
#include "scene/RecordCursor.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

namespace {

using Limits = SceneBlockLimits;

// The code every controller is made with before its own code is read.
constexpr uint32_t kControllerBirthCode = 0x1000119;

// The smallest an entity record can be: kind, an empty name, the two "has" flags and the body.
constexpr size_t kSmallestEntity = 4 + 1 + 4 + 4 + EntityBodyLayout::kSize;
// The smallest a track can be: its head, an empty name and its key count.
constexpr size_t kSmallestTrack = TrackHeadLayout::kSize + 1 + 4;

// Cell numbers run from 0 to 63; the entity bodies and the motion points are both checked with
// this.
bool InWorld(int32_t cell) { return cell >= 0 && cell < Limits::kCellCount; }

// A count of records of `bytes` each that the rest of the block can hold (and at most `most`).
bool ReadCount(RecordCursor& in, size_t bytes, int32_t most, int32_t* count) {
    if (!in.ReadInt32(count)) return false;
    // Divides the remaining bytes instead of multiplying the count, so a huge count cannot
    // overflow. With 100 bytes left and 56-byte records 100 / 56 is 1, so a count of 2 is refused
    // before anything is allocated or looped over. The record size must not be zero.
    if (*count < 0 || *count > most || static_cast<size_t>(*count) > in.Remaining() / bytes) {
        in.Fail();
        return false;
    }
    return true;
}

bool ReadVector2(RecordCursor& in, D3DXVECTOR2* out) { return in.ReadFloat(&out->x) && in.ReadFloat(&out->y); }

bool ReadColour(RecordCursor& in, D3DCOLORVALUE* out) {
    return in.ReadFloat(&out->r) && in.ReadFloat(&out->g) && in.ReadFloat(&out->b) && in.ReadFloat(&out->a);
}

// Four colours of 16 bytes and the 4-byte power make the 68 bytes of a stored material.
bool ReadMaterial(RecordCursor& in, D3DMATERIAL9* out) {
    return ReadColour(in, &out->Diffuse) && ReadColour(in, &out->Ambient) && ReadColour(in, &out->Specular) &&
           ReadColour(in, &out->Emissive) && in.ReadFloat(&out->Power);
}

// A value the reader has read but refuses.
bool Refuse(RecordCursor& in) {
    in.Fail();
    return false;
}

}  // namespace

SceneLoader::SceneLoader(SceneContext* context, const SceneLoadTargets& targets)
    : context_(context), targets_(targets) {}

// Replaces the object behind the owner's world pointer, so a World pointer fetched before this
// call is dangling afterwards and must be fetched again.
void SceneLoader::RebuildWorld() {
    DeleteAndNull(*targets_.world);
    *targets_.world = new World(context_);
}

// Uses the position and point kept from the header rather than the cursor, which lets Load repeat
// the placement in a second world after a refusal.
void SceneLoader::PlaceWorldCamera() {
    World* world = *targets_.world;
    context_->CameraPosition() = cameraPosition_;
    world->cameraPoint = cameraPoint_;
    world->MoveCamera(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

HRESULT SceneLoader::Load(const BYTE* data, size_t size) {
    // Both flags describe this load alone and decide what the refusal branch has to undo, so they
    // are reset before anything can fail.
    cursor = 0;
    headerRead_ = placed_ = false;
    Scene* scene = context_ ? context_->CurrentScene() : nullptr;
    if (!scene) return E_FAIL;
    RebuildWorld();
    scene->Clear(0);

    RecordCursor in(data, size);
    int32_t entityCount = 0;
    bool ok = ReadHeader(in, &entityCount);
    bool cameraTaken = false;
    // The test of ok comes first, so the first refused record ends the loop and the cursor is not
    // used for another entity.
    for (int32_t i = 0; ok && i < entityCount; ++i) ok = ReadEntity(in, &cameraTaken);
    // Recorded before the outcome is looked at, so after a refusal it tells how far the reading
    // came.
    cursor = in.Offset();
    if (!ok) {
        // Refused whole: nothing of the block stays, neither its entities nor where the world filed them.
        scene->Clear(0);
        // A world in which an entity was placed may still refer to entities the clear has just
        // deleted, so it is replaced. If none was placed, the world made at the start of the load
        // is kept.
        if (placed_) {
            RebuildWorld();
            // The new world knows nothing of the header's camera, so it is placed again.
            if (headerRead_) PlaceWorldCamera();
        }
        return E_FAIL;
    }

    // Fetched only now, because RebuildWorld changed the pointer during this load. The camera's
    // cell is located after the entities are in, and the centre is copied only when a leaf was
    // found.
    World* world = *targets_.world;
    world->LocateCameraCell(world->cellTree);
    if (world->currentLeaf) world->currentCellCentre = world->currentLeaf->centre;
    return S_OK;
}

// ---- The header ----

bool SceneLoader::ReadHeader(RecordCursor& in, int32_t* entityCount) {
    // Everything is read into locals first and the targets are written after the last check, so a
    // refused header leaves the owner's camera and projection fields as they were.
    float speed = 0.0f, nearPlane = 0.0f, farPlane = 0.0f, zoom = 0.0f;
    int32_t viewMode = 0;
    D3DXMATRIX orientation;
    StoredView views[SceneHeaderLayout::kStoredViewCount];
    D3DXVECTOR3 worldPoint, position;
    bool ok = in.ReadFloat(&speed) && in.ReadFloat(&nearPlane) && in.ReadFloat(&farPlane) &&
              in.Skip(SceneHeaderLayout::kReservedSize) && in.ReadMatrix(&orientation) && in.ReadInt32(&viewMode) &&
              in.ReadFloat(&zoom);
    for (StoredView& view : views) {
        ok = ok && in.ReadMatrix(&view.orientation) && in.ReadVector(&view.position) && in.ReadFloat(&view.values[0]) &&
             in.ReadFloat(&view.values[1]);
    }
    ok = ok && in.ReadVector(&worldPoint) && in.ReadVector(&position) && in.ReadInt32(entityCount);
    if (!ok) return false;
    // An entity takes at least 273 bytes: 4 for the kind, 1 for an empty name, 4 + 4 for the two
    // flags and 260 for the body. A count that the remaining bytes cannot hold at that size is
    // refused here, before the first entity is made.
    if (viewMode < 0 || viewMode > Limits::kLastViewMode || *entityCount < 0 ||
        static_cast<size_t>(*entityCount) > in.Remaining() / kSmallestEntity) {
        return Refuse(in);
    }

    *targets_.baseSpeed = speed;
    *targets_.nearPlane = nearPlane;
    *targets_.farPlane = farPlane;
    context_->CameraMatrix() = orientation;
    *targets_.orthographic = viewMode;
    *targets_.zoom = zoom;
    for (int i = 0; i < SceneHeaderLayout::kStoredViewCount; ++i) targets_.storedViews[i] = views[i];
    cameraPosition_ = position;
    cameraPoint_ = worldPoint;
    headerRead_ = true;
    // Done before any entity is read, so the entities are placed in a world whose camera is
    // already set.
    PlaceWorldCamera();
    return true;
}

// ---- One entity record ----

bool SceneLoader::ReadEntity(RecordCursor& in, bool* cameraTaken) {
    // Kind and name are read before the entity exists, so a failure here has nothing to clean up.
    int32_t kind = 0;
    char name[Entity::kNameLength] = {};
    if (!in.ReadInt32(&kind) || !in.ReadName(name, sizeof(name))) return false;

    Scene* scene = context_->CurrentScene();
    // From here on the scene owns the entity, so a record refused halfway leaves nothing behind.
    auto* entity = new Entity(static_cast<EntityKind>(kind), context_);
    scene->renderer.MakeMarkerMesh(entity);
    scene->AddEntity(entity);
    // The buffer was zeroed and is copied at full length, so the bytes behind a short name are
    // zero too.
    std::memcpy(entity->name, name, sizeof(name));

    if (entity->kind == EntityKind::Camera) {
        // The first camera record becomes the context's camera. Later ones stay ordinary entities
        // of the scene, and their paths are still read.
        if (!*cameraTaken) {
            context_->SetCameraEntity(entity);
            *cameraTaken = true;
        }
        if (!ReadCameraPath(in, *entity)) return false;
    } else if (entity->kind == EntityKind::Sound) {
        if (!ReadSound(in)) return false;
    }

    int32_t hasMotionPath = 0, hasTracks = 0;
    // A flag of zero means that no record follows, and reading goes straight on to the next field.
    if (!in.ReadInt32(&hasMotionPath) || (hasMotionPath != 0 && !ReadMotionPath(in, *entity))) return false;
    if (!in.ReadInt32(&hasTracks) || (hasTracks != 0 && !ReadTracks(in, *entity))) return false;

    int32_t surfaceCount = 0;
    // The body has to come first: it sets the vertex count that ReadVertices allocates by and that
    // the surfaces are later checked against.
    if (!ReadBody(in, *entity, &surfaceCount) || !ReadVertices(in, *entity)) return false;

    // The marker's surface makes way for the record's.
    DeleteAndNull(entity->surfaces[0]);
    // ReadSurface raises the count with each surface it stores, so it never covers a slot that has
    // not been filled, even when a record breaks off halfway.
    entity->surfaceCount = 0;
    for (int s = 0; s < surfaceCount; ++s) {
        if (!ReadSurface(in, *entity, s)) return false;
    }

    EntityRenderer& renderer = scene->renderer;
    // These steps need the finished vertices, surfaces and matrices, so they wait until the last
    // surface has been read. Filing the entity in the world comes after its bounds are computed.
    renderer.RebuildBuffers(entity);
    renderer.ComposeWorld(entity);
    renderer.ComputeSphere(entity);
    entity->ComputeBox();
    entity->markerFlag = 0;
    (*targets_.world)->Place(entity, entity->cell);
    placed_ = true;

    // The effect record is last in the stream, so the effect hooks receive an entity that already
    // has its buffers, bounds and cell.
    return entity->kind != EntityKind::Effect || ReadEffectInstance(in, *entity);
}

bool SceneLoader::ReadCameraPath(RecordCursor& in, Entity& entity) {
    FlightPathHooks* paths = context_->Hooks().flightPaths;
    if (paths && entity.FlightPathPayload()) {
        // The hook reads from the same cursor and must leave it behind the path record. Its
        // failure is turned into a cursor failure, so the whole block is refused.
        if (FAILED(paths->LoadFlightPath(entity, in))) return Refuse(in);
        return true;
    }
    // No path to hand it to: the record is stepped over.
    int32_t keyCount = 0;
    // Skips the 104 bytes before the key count. A path with 3 keys takes 108 + 3 * 44 = 240 bytes
    // in all.
    if (!in.Skip(CameraPathLayout::kKeyCount) || !in.ReadInt32(&keyCount)) return false;
    // A count of zero or less is taken as a path without keys, not as an error.
    if (keyCount <= 0) return true;
    if (static_cast<size_t>(keyCount) > in.Remaining() / PathKeyLayout::kSize) return Refuse(in);
    return in.Skip(static_cast<size_t>(keyCount) * PathKeyLayout::kSize);
}

// Reads the name and the four values just to move the cursor past them; nothing is stored on the
// entity.
bool SceneLoader::ReadSound(RecordCursor& in) {
    char waveName[Limits::kSoundNameLength + 1] = {};
    float values[4];
    return in.ReadName(waveName, sizeof(waveName)) && in.ReadFloat(&values[0]) && in.ReadFloat(&values[1]) &&
           in.ReadFloat(&values[2]) && in.ReadFloat(&values[3]);
}

bool SceneLoader::ReadMotionPath(RecordCursor& in, Entity& entity) {
    D3DXMATRIX transform;
    int32_t tag = 0, pointCount = 0;
    float totalLength = 0.0f;
    // The points have no limit of their own, so INT32_MAX leaves the remaining bytes as the one
    // bound on their count.
    if (!in.ReadMatrix(&transform) || !in.ReadInt32(&tag) || !in.ReadFloat(&totalLength) ||
        !ReadCount(in, MotionPointLayout::kSize, INT32_MAX, &pointCount)) {
        return false;
    }
    // Only a context whose controller hooks delete motion paths keeps one.
    MotionPath* path = nullptr;
    if (context_->Hooks().controllers) {
        path = new MotionPath(transform, static_cast<uint32_t>(tag));
        path->header->totalLength = totalLength;
        // Attached before its points are read, so a path broken off halfway already belongs to the
        // entity and not to this function.
        entity.motionPath = path;
    }
    for (int32_t i = 0; i < pointCount; ++i) {
        // The stored order of a point's fields is not the class's.
        int32_t cell = 0;
        float length = 0.0f;
        D3DXVECTOR3 forward, position, scale, up;
        if (!in.ReadInt32(&cell) || !in.ReadFloat(&length) || !in.ReadVector(&forward) || !in.ReadVector(&position) ||
            !in.ReadVector(&scale) || !in.ReadVector(&up)) {
            return false;
        }
        // Checked whether or not a path is kept, so the same block is accepted or refused with and
        // without controller hooks.
        if (!InWorld(cell)) return Refuse(in);
        if (!path) continue;
        auto* point = new MotionPathPoint;
        point->cell = cell;
        point->length = length;
        point->forward = forward;
        point->position = position;
        point->scale = scale;
        point->up = up;
        path->AddPoint(point);
    }
    // Has to wait for the last point, since the table is built from the whole path.
    if (path) path->BuildArcLengthTable();
    return true;
}

bool SceneLoader::ReadTracks(RecordCursor& in, Entity& entity) {
    ControllerHooks* controllers = context_->Hooks().controllers;
    int32_t trackCount = 0;
    if (!ReadCount(in, kSmallestTrack, INT32_MAX, &trackCount)) return false;
    for (int32_t t = 0; t < trackCount; ++t) {
        int32_t slot = 0, code = 0, keyCount = 0;
        float radius = 0.0f, clock = 0.0f, scale = 0.0f;
        char name[CurveController::kNameLength] = {};
        if (!in.ReadInt32(&slot) || !in.ReadInt32(&code) || !in.ReadFloat(&radius) || !in.ReadFloat(&clock) ||
            !in.ReadFloat(&scale) || !in.ReadName(name, sizeof(name)) ||
            !ReadCount(in, TrackKeyLayout::kSize, INT32_MAX, &keyCount)) {
            return false;
        }
        // Checked before the slot indexes the entity's controller array; valid slots are 0 to 14.
        if (slot < 0 || slot >= Limits::kTrackSlots) return Refuse(in);

        // Only a context whose controller hooks release controllers keeps one; a second track for a slot
        // replaces the first.
        CurveController* controller = nullptr;
        if (controllers) {
            // The old controller is released before its pointer is overwritten, as the entity's
            // array is the place it is reached from here.
            if (entity.controllers[slot]) controllers->ReleaseController(entity.controllers[slot]);
            controller = new CurveController(slot, &entity, kControllerBirthCode);
            controller->code = static_cast<uint32_t>(code);
            controller->radius = radius;
            controller->clock = clock;
            controller->scale = scale;
            std::memcpy(controller->name, name, sizeof(name));
            // Stored before the keys are read, so a controller whose keys break off is already
            // held by the entity.
            entity.controllers[slot] = controller;
            entity.hasControllers = 1;
        }
        for (int32_t k = 0; k < keyCount; ++k) {
            D3DXVECTOR2 point, tangent, extraA, extraB;
            // A key is 36 bytes: 4 that are ignored, then four pairs of floats at 8 bytes each.
            if (!in.Skip(4) || !ReadVector2(in, &point) || !ReadVector2(in, &tangent) || !ReadVector2(in, &extraA) ||
                !ReadVector2(in, &extraB)) {
                return false;
            }
            if (!controller) continue;
            controller->keys.AddKey(point, tangent);
            // AddKey takes just the point and the tangent. The extras are written through the
            // tail, so this relies on AddKey leaving the new key at the end of the list.
            controller->keys.tail->extraA = extraA;
            controller->keys.tail->extraB = extraB;
        }
        if (controller) controller->keys.CursorToLast();
    }
    return true;
}

bool SceneLoader::ReadBody(RecordCursor& in, Entity& entity, int32_t* surfaceCount) {
    int32_t vertexCount = 0, primitive = 0, cell = 0, collidable = 0, blended = 0, late = 0, placementKind = 0;
    int32_t targetCell = 0;
    D3DXMATRIX placement, local, world;
    D3DXVECTOR3 scale, targetOffset;
    float radius = 0.0f;
    BYTE hidden = 0;
    // The read order is the stored order, so a field moved here would shift all those behind it.
    // The hidden flag is one byte followed by three ignored ones, which keeps the run at 260
    // bytes.
    if (!in.ReadInt32(&vertexCount) || !in.ReadInt32(&primitive) || !in.ReadMatrix(&placement) ||
        !in.ReadMatrix(&local) || !in.ReadMatrix(&world) || !in.ReadVector(&scale) || !in.ReadFloat(&radius) ||
        !in.ReadInt32(&cell) || !in.ReadByte(&hidden) || !in.Skip(3) || !in.ReadInt32(&collidable) ||
        !in.ReadInt32(&blended) || !in.ReadInt32(&late) || !in.ReadInt32(&placementKind) ||
        !in.ReadInt32(&targetCell) || !in.ReadVector(&targetOffset) || !in.ReadInt32(surfaceCount)) {
        return false;
    }
    // All the limits are tested before the entity is touched. The target cell may also be kNoCell,
    // which lies outside 0 to 63 and therefore needs its own test.
    if (vertexCount < 0 || vertexCount > Limits::kMaxVertices || primitive < Limits::kFirstPrimitive ||
        primitive > Limits::kLastPrimitive || !InWorld(cell) || (!InWorld(targetCell) && targetCell != Limits::kNoCell) ||
        *surfaceCount < 0 || *surfaceCount > Limits::kMaxSurfaces) {
        return Refuse(in);
    }
    entity.vertexCount = vertexCount;
    entity.primitive = primitive;
    entity.placement = placement;
    entity.local = local;
    entity.world = world;
    entity.scale = scale;
    entity.sphereRadius = radius;
    entity.cell = cell;
    entity.hidden = hidden;
    entity.collidable = collidable;
    // The list is joined here and not in AddEntity, because the flag is not known until the body
    // has been read. The list does not own the entity.
    if (collidable && context_->collidable) context_->collidable->Append(&entity);
    entity.blended = blended;
    entity.latePass = late;
    entity.placementKind = static_cast<EntityPlacement>(placementKind);
    entity.targetCell = targetCell;
    entity.targetOffset = targetOffset;
    return true;
}

bool SceneLoader::ReadVertices(RecordCursor& in, Entity& entity) {
    // The marker mesh's records and indices make way for the record's.
    delete[] entity.vertices;
    delete[] entity.indices;
    entity.vertices = nullptr;
    entity.indices = nullptr;
    const int32_t count = entity.vertexCount;
    // The records must all be there before anything is made for them.
    if (static_cast<size_t>(count) > in.Remaining() / VertexLayout::kSize) {
        // The arrays are null by now, so the count goes to zero with them; the entity remains in
        // the scene until Load clears it.
        entity.vertexCount = 0;
        return Refuse(in);
    }
    // An entity without vertices is valid and keeps both arrays null.
    if (count == 0) return true;
    entity.vertices = new EntityVertex[static_cast<size_t>(count)];
    entity.indices = new uint16_t[static_cast<size_t>(count)];
    for (int32_t i = 0; i < count; ++i) {
        EntityVertex& record = entity.vertices[i];
        if (!in.ReadVector(&record.position) || !in.ReadFloat(&record.u) || !in.ReadFloat(&record.v) ||
            !in.ReadUint16(&entity.indices[i])) {
            return false;
        }
        // There is one index for each vertex record, and it has to name one of them: with 3
        // vertices, 0 to 2 pass and 3 is refused.
        if (entity.indices[i] >= count) return Refuse(in);
    }
    return true;
}

bool SceneLoader::ReadSurface(RecordCursor& in, Entity& entity, int index) {
    char name[EntitySurface::kNameLength] = {};
    if (!in.ReadName(name, sizeof(name))) return false;
    // Only a name that begins with a lower-case t is searched for a slot number; other names use
    // slot 0.
    const int slot = name[0] == 't' ? TextureSlotFromName(name) : 0;
    auto* surface = new EntitySurface(slot, context_->Hooks().textures);
    // The entity owns it from here on.
    entity.surfaces[index] = surface;
    // The pointer is stored before the count grows, and index goes up by one from 0, so the count
    // matches the surfaces held.
    entity.surfaceCount = index + 1;
    std::memcpy(surface->name, name, sizeof(name));

    BYTE states[kRenderStateRecordSerialSize];
    D3DMATERIAL9 material{};
    if (!in.ReadInt32(&surface->textureNumber) || !in.ReadInt32(&surface->indexCount) ||
        !in.ReadInt32(&surface->firstIndex) || !in.ReadFloat(&surface->uScroll) || !in.ReadFloat(&surface->vScroll) ||
        !in.ReadByte(&surface->ownVertices) || !ReadMaterial(in, &material) || !in.ReadBytes(states, sizeof(states))) {
        return false;
    }
    *surface->material = material;
    // appliedHsl keeps its constructed value, so the first drawing refreshes the ambient colour from hsl.
    RgbToHsl(&surface->hsl, material.Ambient);
    *surface->renderStates = ReadRenderStateRecord(states);

    // Read before the range check below, which measures against the own vertex count these records
    // bring.
    if (surface->ownVertices && !ReadOwnVertices(in, entity, *surface)) return false;
    // The range a surface draws lies inside the buffer it draws from: its own, or the entity's.
    const int32_t size = surface->ownVertices ? surface->ownVertexCount : entity.vertexCount;
    // Because firstIndex is tested against size first, the subtraction cannot go negative, and no
    // sum is formed that could overflow. With size 36 and firstIndex 30, an indexCount of 6 passes
    // and 7 is refused; firstIndex 36 passes with a count of 0.
    if (surface->firstIndex < 0 || surface->indexCount < 0 || surface->firstIndex > size ||
        surface->indexCount > size - surface->firstIndex) {
        return Refuse(in);
    }
    // The surface's own buffers are built once its records and range have passed. The entity's
    // buffers follow in ReadEntity after the last surface.
    if (surface->ownVertices) context_->CurrentScene()->renderer.RebuildSurfaceBuffers(&entity, surface);
    return true;
}

bool SceneLoader::ReadOwnVertices(RecordCursor& in, const Entity& entity, EntitySurface& surface) {
    int32_t count = 0;
    // At most 65536 records, so the highest index, 65535, still fits the uint16 in which the pairs
    // are stored.
    if (!ReadCount(in, OwnVertexLayout::kSize, Limits::kMaxVertices, &count)) return false;
    if (count == 0) return true;
    surface.ownVertexRecords = new EntityVertex[static_cast<size_t>(count)];
    surface.indexPairs = new uint16_t[static_cast<size_t>(count)][2];
    surface.ownVertexCount = count;
    for (int32_t i = 0; i < count; ++i) {
        EntityVertex& record = surface.ownVertexRecords[i];
        uint16_t (&pair)[2] = surface.indexPairs[i];
        if (!in.ReadVector(&record.position) || !in.ReadFloat(&record.u) || !in.ReadFloat(&record.v) ||
            !in.ReadUint16(&pair[0]) || !in.ReadUint16(&pair[1])) {
            return false;
        }
        // The two halves have different bounds: the first indexes this surface's own records, the
        // second the entity's vertices. Both are unsigned, so the upper limit is the only one to
        // test.
        if (pair[0] >= count || pair[1] >= entity.vertexCount) return Refuse(in);
    }
    return true;
}

bool SceneLoader::ReadEffectInstance(RecordCursor& in, Entity& entity) {
    EffectRecordFields record;
    int32_t linkCount = 0;
    bool ok = in.ReadInt32(&record.typeId) && in.ReadName(record.name, sizeof(record.name));
    for (float& value : record.values) ok = ok && in.ReadFloat(&value);
    // A link name takes at least one byte, its NUL, so the link count is checked against the
    // remaining bytes at size 1.
    ok = ok && in.ReadFloat(&record.radius) && in.ReadInt32(&record.liveCount) && in.ReadInt32(&record.capacity) &&
         in.ReadVector(&record.size) && ReadCount(in, 1, INT32_MAX, &linkCount);
    if (!ok) return false;

    EffectHooks* effects = context_->Hooks().effects;
    // The order of the hook calls matters: the record is loaded, its links are added one by one,
    // and creation comes last, when the record and all links are known. Without effect hooks the
    // names are still read to bring the cursor to the next entity.
    if (effects) effects->LoadEffect(entity, record);
    for (int32_t i = 0; i < linkCount; ++i) {
        char link[Limits::kLinkNameLength + 1] = {};
        if (!in.ReadName(link, sizeof(link))) return false;
        if (effects) effects->AddEffectLink(entity, link);
    }
    if (effects) effects->CreateEffectAtLoad(entity);
    return true;
}

// ---- Texture slots from surface names ----

int SceneLoader::TextureSlotFromName(const char* name) {
    // The scan stops at the size of the name buffer, so a missing NUL cannot lead it further.
    size_t length = 0;
    while (length < static_cast<size_t>(EntitySurface::kNameLength) && name[length] != '\0') ++length;
    // A name no longer than the prefix names nothing after it.
    const size_t start = static_cast<size_t>(Limits::kSlotNameStart);
    if (length <= start) return 0;
    const char* s = name + start;
    // The search covers the name's own characters after the prefix; without a dot there the slot
    // is 0.
    const void* dot = std::memchr(s, '.', length - start);
    if (!dot) return 0;
    size_t digits = static_cast<size_t>(static_cast<const char*>(dot) - s);
    // Of a longer run the first eight characters are used, which is all the buffer holds.
    if (digits > 8) digits = 8;
    char eight[8];
    // Filling with the character '0' and copying to the right end pads the number on the left:
    // "1A" becomes "0000001A", which is 26.
    std::memset(eight, '0', sizeof(eight));
    std::memcpy(eight + (8 - digits), s, digits);
    const uint32_t value = ParseHex8(eight);
    // Slots run from 0 to 22. "16" gives 22 and is kept, while "17" gives 23 and falls back to
    // slot 0.
    return value < static_cast<uint32_t>(Limits::kTextureSlots) ? static_cast<int>(value) : 0;
}

// Takes exactly eight characters and needs no NUL. Eight hexadecimal digits fill 32 bits, so the
// value cannot overflow.
uint32_t SceneLoader::ParseHex8(const char* eight) {
    uint32_t value = 0;
    for (int k = 0; k < 8; ++k) {
        const char c = eight[k];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        }
        // Each step moves the earlier digits up one hexadecimal place: for "00000012" the value
        // goes from 1 to 1 * 16 + 2 = 18.
        value = value * 16 + digit;
    }
    return value;
}
