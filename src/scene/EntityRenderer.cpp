/*
 * Copies entity geometry from its records in memory into vertex and index buffers, one pair per
 * screen device, and draws entities from the pair of the current device. Mesh positions are
 * divided by the entity's scale on the way into a buffer, and the matrix built for drawing
 * multiplies the scale back in. The rebuild methods refill the buffers of each device they can
 * reach, while restoring and releasing touch the current device alone. Draw sends meshes through
 * the surface loop and other kinds to the marker and effect path. ComposeWorld must run before
 * ComputeSphere, and both before BakeTransform, since each reads what the one before it wrote.
 */
#include "scene/EntityRenderer.h"

#include <cmath>

#include "base/MathHelper.h"
#include "base/RenderStateManager.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "scene/World.h"

namespace {

// Creates a vertex and an index buffer for count vertices on the device and fills them: position (divided
// by the scale), u, v from records, indices from indexOf(i). Both stay null on any failure.
template <class IndexOf>
HRESULT FillBuffers(IDirect3DDevice9* device, EntityVertex* records, int count, const D3DXVECTOR3& scale,
                    IndexOf indexOf, GeometryBuffers& buffers) {
    // The old pair goes before any check, so a call with no device, no records or a zero count
    // leaves the set empty instead of holding stale geometry.
    buffers.Release();
    IDirect3DVertexBuffer9** vertexBuffer = &buffers.vertexBuffer;
    IDirect3DIndexBuffer9** indexBuffer = &buffers.indexBuffer;
    if (!device || !records || count <= 0) return E_FAIL;

    // One count sizes both buffers, as there is one index per vertex record: 300 records need 600
    // bytes of indices.
    const UINT vertexBytes = UINT(count) * EntityRenderer::kVertexStride;
    const UINT indexBytes = UINT(count) * sizeof(uint16_t);
    // The managed pool keeps a system memory copy, so these buffers survive a device reset without
    // being filled again.
    HRESULT hr = device->CreateVertexBuffer(vertexBytes, 0, EntityRenderer::kVertexFormat, D3DPOOL_MANAGED,
                                            vertexBuffer, nullptr);
    if (SUCCEEDED(hr)) {
        hr = device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, indexBuffer, nullptr);
    }
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (SUCCEEDED(hr) && (!*vertexBuffer || !*indexBuffer)) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = (*vertexBuffer)->Lock(0, vertexBytes, &vertexData, 0);
    if (SUCCEEDED(hr)) {
        // A size of 0 locks the whole index buffer. If this lock fails, the vertex lock is the one
        // still held and must be undone before the buffers are released.
        hr = (*indexBuffer)->Lock(0, 0, &indexData, 0);
        if (FAILED(hr)) (*vertexBuffer)->Unlock();
    }
    if (SUCCEEDED(hr) && (!vertexData || !indexData)) {
        (*vertexBuffer)->Unlock();
        (*indexBuffer)->Unlock();
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        // Half-made buffers would draw whatever memory they hold.
        buffers.Release();
        return hr;
    }

    auto* out = static_cast<EntityGeometryVertex*>(vertexData);
    auto* index = static_cast<uint16_t*>(indexData);
    for (int i = 0; i < count; ++i) {
        // A stored x of 30 at scale 3 goes into the buffer as 10, and the scaling in Draw brings
        // it back to 30.
        D3DXVECTOR3 p = UnscaledPosition(records[i].position, scale);
        out[i] = {p.x, p.y, p.z, records[i].u, records[i].v};
        index[i] = indexOf(i);
        // Filling clears the selection on the source records, which is why they are not const. A
        // caller that wants a vertex selected has to set it after the fill.
        records[i].selected = 0;
    }
    (*vertexBuffer)->Unlock();
    (*indexBuffer)->Unlock();
    return S_OK;
}

// Own vertex i copies the position of the entity record its index pair names (ignored when out of range).
void CopyOwnPositions(const Entity* entity, EntitySurface* surface) {
    if (!surface->ownVertexRecords || !surface->indexPairs || !entity->vertices) return;
    for (int i = 0; i < surface->ownVertexCount; ++i) {
        // Element 1 of a pair names the entity record to copy from; element 0 is the index that
        // goes into the surface's index buffer. The pairs are unsigned, so checking the upper
        // bound is enough. Texture coordinates stay the surface's own.
        int source = surface->indexPairs[i][1];
        if (source < entity->vertexCount) surface->ownVertexRecords[i].position = entity->vertices[source].position;
    }
}

int SurfaceLimit(const Entity* entity) {
    return entity->surfaceCount < Entity::kMaxSurfaces ? entity->surfaceCount : Entity::kMaxSurfaces;
}

// Whether indices first .. first + count - 1 lie within a buffer of size indices.
bool RangeFits(int32_t first, int32_t count, int32_t size) {
    // Subtracting avoids the overflow that first + count could run into. With size 9, first 6 and
    // count 3 fit because 3 <= 3, while first 7 fails because 3 > 2. An empty range does not fit
    // either.
    return first >= 0 && count > 0 && first <= size && count <= size - first;
}

}  // namespace

EntityRenderer::EntityRenderer(SceneContext* context, Scene* owner)
    : scratchMaterial(new D3DMATERIAL9), context_(context), owner_(owner) {
    // Wireframe surfaces and markers share this one material, and each of them overwrites it just
    // before use.
    InitMaterial(*scratchMaterial, 1.0f, 1.0f, 1.0f, 1.0f);
}

EntityRenderer::~EntityRenderer() { delete scratchMaterial; }

TextureHooks* EntityRenderer::Textures() const { return context_ ? context_->Hooks().textures : nullptr; }

IDirect3DTexture9* EntityRenderer::MarkerTexture() const {
    TextureHooks* textures = Textures();
    return textures ? textures->MarkerTexture() : nullptr;
}

// Remembers the device under its slot, so that later fills reach it while another device is
// current. The device to attach must be the current one when this is called.
void EntityRenderer::AttachCurrentDevice() { attached_[DeviceSlot()] = Device(); }

// Unless this slot is current and has a device, the next fill of a geometry set releases the
// buffers the set holds here.
void EntityRenderer::DetachCurrentDevice() { attached_[DeviceSlot()] = nullptr; }

template <class Fill>
HRESULT EntityRenderer::FillOnEveryDevice(GeometryBuffers* sets, Fill&& fill) {
    const int current = DeviceSlot();
    IDirect3DDevice9* currentDevice = Device();
    HRESULT result = S_OK;
    bool any = false;
    for (int s = 0; s < SceneContext::kDeviceSlots; ++s) {
        // The current slot takes the context's device even if it was not attached; other slots
        // need an attached one. A slot without a device loses its buffers, so it cannot keep
        // geometry older than the records.
        IDirect3DDevice9* target = s == current && currentDevice ? currentDevice : attached_[s];
        if (!target) {
            sets[s].Release();
            continue;
        }
        any = true;
        HRESULT hr = fill(target, sets[s]);
        // The first failure is what the caller gets, but the loop goes on, so one failing device
        // does not keep the others from being filled.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return any ? result : E_FAIL;
}

// Refills the current device alone from the records in memory, the counterpart of ReleaseBuffers.
// An entity without geometry counts as success here, whereas RebuildBuffers fails when there are
// no indices.
HRESULT EntityRenderer::RestoreBuffers(Entity* entity) {
    if (!entity) return E_FAIL;
    IDirect3DDevice9* device = Device();
    const int unit = DeviceSlot();
    HRESULT result = S_OK;
    if (entity->indices && entity->vertices && entity->vertexCount > 0) {
        const uint16_t* indices = entity->indices;
        // Effects build their proxy quads at their final size, as the rewrite of their buffers does.
        const D3DXVECTOR3 divisor =
            entity->kind == EntityKind::Effect ? D3DXVECTOR3(1.0f, 1.0f, 1.0f) : entity->scale;
        result = FillBuffers(device, entity->vertices, entity->vertexCount, divisor,
                             [indices](int i) { return indices[i]; }, entity->buffers[unit]);
    }
    const int surfaces = SurfaceLimit(entity);
    for (int s = 0; s < surfaces && entity->surfaces[s]; ++s) {
        EntitySurface* surface = entity->surfaces[s];
        uint16_t (*pairs)[2] = surface->indexPairs;
        // Surfaces without vertices of their own draw from the entity's buffers, so there is
        // nothing to restore for them.
        if (!surface->ownVertices || !pairs || !surface->ownVertexRecords || surface->ownVertexCount <= 0) continue;
        HRESULT hr = FillBuffers(device, surface->ownVertexRecords, surface->ownVertexCount, entity->scale,
                                 [pairs](int i) { return pairs[i][0]; }, surface->ownBuffers[unit]);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}

// The records stay in memory, so RestoreBuffers can fill the slot again later.
void EntityRenderer::ReleaseBuffers(Entity* entity) {
    if (!entity) return;
    const int unit = DeviceSlot();
    entity->buffers[unit].Release();
    const int surfaces = SurfaceLimit(entity);
    for (int s = 0; s < surfaces && entity->surfaces[s]; ++s) entity->surfaces[s]->ownBuffers[unit].Release();
}

D3DXVECTOR3 EntityRenderer::ViewRelative(const Entity* entity, const D3DXVECTOR3& position, int slot) const {
    // Ordinary entities move by the offset of their cell's slot. Camera-relative ones skip that
    // offset, which keeps them around the viewer wherever it goes.
    if (entity->placementKind != EntityPlacement::CameraRelative) return position + SlotOffset(slot);
    D3DXVECTOR3 moved = position;
    // The warp pulls what surrounds the viewer back along the view direction.
    float ramp = context_ ? context_->ActiveWarpRamp() : 0.0f;
    // A ramp of 0.5 moves the entity 0.5 * 400 = 200 units against the view direction.
    if (ramp != 0.0f) moved -= context_->Forward() * (ramp * 400.0f);
    const bool orthographic = context_ && context_->Orthographic();
    Entity* camera = context_ ? context_->CameraEntity() : nullptr;
    // The context's camera position is the negated eye, so the sum is the camera entity's place
    // relative to the eye.
    if (orthographic && camera) moved += camera->Position() + context_->CameraPosition();
    return moved;
}

D3DXVECTOR3 EntityRenderer::SlotOffset(int slot) const {
    if (World* world = context_ ? context_->CurrentWorld() : nullptr) return world->SlotOffset(slot);
    // Without a world there are no cells to offset by, so slot -1 takes the camera position alone
    // and other slots stay at zero.
    if (slot == -1 && context_) return context_->CameraPosition();
    return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// ---- Geometry ----

void EntityRenderer::MakeMarkerMesh(Entity* entity) {
    if (!entity) return;
    // Whatever geometry the entity had is replaced by one right triangle in the xz plane with legs
    // of 500 units.
    delete[] entity->vertices;
    delete[] entity->indices;
    entity->vertexCount = kMarkerVertexCount;
    entity->vertices = new EntityVertex[kMarkerVertexCount];
    entity->indices = new uint16_t[kMarkerVertexCount];

    const D3DXVECTOR3 positions[kMarkerVertexCount] = {
        D3DXVECTOR3(0.0f, 0.0f, 500.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(500.0f, 0.0f, 500.0f)};
    const float us[kMarkerVertexCount] = {0.0f, 0.0f, 1.0f};
    const float vs[kMarkerVertexCount] = {0.0f, 1.0f, 0.0f};
    for (int j = 0; j < kMarkerVertexCount; ++j) {
        WriteProxyVertex(entity->vertices[j], positions[j], us[j], vs[j]);
        entity->indices[j] = static_cast<uint16_t>(j);
    }
    // The marker is written at its stored size, whatever scale the entity has.
    EntityVertex* records = entity->vertices;
    FillOnEveryDevice(entity->buffers, [records](IDirect3DDevice9* target, GeometryBuffers& set) {
        return FillBuffers(target, records, kMarkerVertexCount, D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                           [](int j) { return static_cast<uint16_t>(j); }, set);
    });
    // This has to follow the fill, which clears the flag on each record it copies.
    entity->vertices[kMarkerVertexCount - 1].selected = 1;

    delete entity->surfaces[0];
    const bool plain = entity->kind == EntityKind::Anchor || entity->kind == EntityKind::Sound ||
                       entity->kind == EntityKind::Camera;
    // DrawNonMesh colours the plain kinds with the scratch material and marker texture, so it
    // needs nothing but the index range from their surface.
    entity->surfaces[0] = plain ? new EntitySurface() : new EntitySurface(0, Textures());
    // The count is raised but not lowered, so surfaces from index 1 on stay with the entity.
    if (entity->surfaceCount < 1) entity->surfaceCount = 1;
}

// Anchor and camera markers grow with their distance, which keeps their apparent size steady. The
// factors are 1/3500 and 1/1500, so an anchor has scale 1 at 3500 units and 2 at 7000, a camera
// scale 1 at 1500. In an orthographic view distance does not change size, so the zoom takes its
// place.
float EntityRenderer::DistanceScale(const Entity* entity) const {
    if (!entity || (entity->kind != EntityKind::Anchor && entity->kind != EntityKind::Camera)) return 1.0f;
    float d = 0.0f;
    if (context_ && context_->Orthographic()) {
        d = context_->Zoom();
    } else {
        D3DXVECTOR3 camera = context_ ? context_->CameraPosition() : D3DXVECTOR3(0, 0, 0);
        D3DXVECTOR3 toViewer = entity->Position() + camera;
        d = D3DXVec3Length(&toViewer);
    }
    return entity->kind == EntityKind::Anchor ? d * 0.00028571428f : d * 0.00066666666f;
}

float EntityRenderer::DistanceScaleAt(const Entity* entity, int slot) const {
    if (!entity) return 0.0f;
    float d = 0.0f;
    if (context_ && context_->Orthographic()) {
        d = context_->Zoom();
    } else {
        // Unlike DistanceScale this serves every kind and measures through the slot's offset, so
        // an entity in another cell gets its distance across cells. 2500 units give 2.5.
        D3DXVECTOR3 toViewer = entity->Position() + SlotOffset(slot);
        d = D3DXVec3Length(&toViewer);
    }
    return d * 0.001f;
}

void EntityRenderer::ComposeWorld(Entity* entity) const {
    // Row vectors meet local first, then placement. The scale is left out because the records
    // already hold scaled positions.
    if (entity) D3DXMatrixMultiply(&entity->world, &entity->local, &entity->placement);
}

void EntityRenderer::ComputeSphere(Entity* entity) const {
    if (!entity || entity->vertexCount <= 0 || !entity->vertices) return;
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < entity->vertexCount; ++i) sum += TransformPoint(entity->vertices[i].position, entity->world);
    // The centre is the mean of the vertices, so the sphere encloses them all but need not be the
    // smallest. Vertices at x = 0, 0 and 9 give centre 3 and radius 6. An entity without vertices
    // keeps its previous sphere.
    D3DXVECTOR3 centre = sum / static_cast<float>(entity->vertexCount);
    float radiusSq = 0.0f;
    for (int i = 0; i < entity->vertexCount; ++i) {
        D3DXVECTOR3 d = TransformPoint(entity->vertices[i].position, entity->world) - centre;
        float lengthSq = D3DXVec3LengthSq(&d);
        if (lengthSq > radiusSq) radiusSq = lengthSq;
    }
    entity->sphereCentre = centre;
    entity->sphereRadius = std::sqrt(radiusSq);
}

HRESULT EntityRenderer::RebuildBuffers(Entity* entity) {
    if (!entity) return E_FAIL;
    const uint16_t* indices = entity->indices;
    if (!indices) {
        // With no indices there is nothing to draw by, so the buffers go on each device and Draw
        // then skips the entity.
        for (GeometryBuffers& set : entity->buffers) set.Release();
        return E_FAIL;
    }
    return FillOnEveryDevice(entity->buffers, [entity, indices](IDirect3DDevice9* target, GeometryBuffers& set) {
        return FillBuffers(target, entity->vertices, entity->vertexCount, entity->scale,
                           [indices](int i) { return indices[i]; }, set);
    });
}

// Fills from the surface's own records, so positions taken from the entity must be copied into
// them first. Without index pairs the surface loses its buffers on each device, and DrawSurfaces
// passes over it in a triangle list.
HRESULT EntityRenderer::RebuildSurfaceBuffers(Entity* entity, EntitySurface* surface) {
    if (!entity || !surface) return E_FAIL;
    uint16_t (*pairs)[2] = surface->indexPairs;
    if (!pairs) {
        for (GeometryBuffers& set : surface->ownBuffers) set.Release();
        return E_FAIL;
    }
    const D3DXVECTOR3 scale = entity->scale;
    return FillOnEveryDevice(surface->ownBuffers, [surface, pairs, scale](IDirect3DDevice9* target,
                                                                          GeometryBuffers& set) {
        return FillBuffers(target, surface->ownVertexRecords, surface->ownVertexCount, scale,
                           [pairs](int i) { return pairs[i][0]; }, set);
    });
}

// Rewrites the vertices in place and leaves the entity's index buffers alone. The lock covers
// vertexCount records, so the count must not have grown since the buffers were made; a new count
// or new indices call for RebuildBuffers.
int EntityRenderer::UpdateVertexBuffer(Entity* entity) {
    if (!entity) return 0;
    // Effects build their proxy quads at their final size.
    const D3DXVECTOR3 divisor =
        entity->kind == EntityKind::Effect ? D3DXVECTOR3(1.0f, 1.0f, 1.0f) : entity->scale;
    for (GeometryBuffers& set : entity->buffers) {
        if (!set.vertexBuffer || !entity->vertices || entity->vertexCount <= 0) continue;
        void* data = nullptr;
        const UINT bytes = UINT(entity->vertexCount) * kVertexStride;
        // D3DLOCK_NOSYSLOCK keeps the lock from holding up the rest of the system. A device whose
        // lock fails keeps its former vertices, and the others are still written.
        if (SUCCEEDED(set.vertexBuffer->Lock(0, bytes, &data, D3DLOCK_NOSYSLOCK)) && data) {
            auto* out = static_cast<EntityGeometryVertex*>(data);
            for (int i = 0; i < entity->vertexCount; ++i) {
                D3DXVECTOR3 p = UnscaledPosition(entity->vertices[i].position, divisor);
                out[i] = {p.x, p.y, p.z, entity->vertices[i].u, entity->vertices[i].v};
            }
            set.vertexBuffer->Unlock();
        }
    }
    const int surfaces = SurfaceLimit(entity);
    for (int s = 0; s < surfaces && entity->surfaces[s]; ++s) {
        EntitySurface* surface = entity->surfaces[s];
        if (!surface->ownVertices) continue;
        // The copy comes first, because the rebuild reads the surface's records and not the
        // entity's.
        CopyOwnPositions(entity, surface);
        RebuildSurfaceBuffers(entity, surface);
    }
    return entity->surfaceCount;
}

// Moves rotation and translation out of the matrices into the records, leaving a placement that
// just translates to the sphere centre. A vertex at 10 under a world translation of 100 with
// centre 104 becomes 6, and 6 + 104 is again 110. Neither world nor the entity's own buffers are
// updated here: compose world before baking again, or the old transform is applied twice, and
// refill the buffers before drawing.
void EntityRenderer::BakeTransform(Entity* entity) {
    if (!entity || entity->kind == EntityKind::Effect || entity->placementKind == EntityPlacement::Dynamic) return;
    for (int i = 0; i < entity->vertexCount && entity->vertices; ++i) {
        EntityVertex& record = entity->vertices[i];
        record.position = TransformPoint(record.position, entity->world) - entity->sphereCentre;
    }
    const int surfaces = SurfaceLimit(entity);
    for (int s = 1; s < surfaces && entity->surfaces[s]; ++s) {
        EntitySurface* surface = entity->surfaces[s];
        if (!surface->ownVertices) continue;
        CopyOwnPositions(entity, surface);
        RebuildSurfaceBuffers(entity, surface);
    }
    D3DXMatrixIdentity(&entity->placement);
    SetTranslation(entity->placement, entity->sphereCentre);
    D3DXMatrixIdentity(&entity->local);
}

// ---- Drawing ----

void EntityRenderer::SetWorld(const D3DXMATRIX& model) {
    D3DXMATRIX world = model;
    // The view matrix is folded into the world transform, so callers pass a model whose
    // translation is already relative to the viewer, and D3DTS_VIEW is left alone.
    if (context_) D3DXMatrixMultiply(&world, &model, &context_->ViewMatrix());
    Device()->SetTransform(D3DTS_WORLD, &world);
}

void EntityRenderer::BindGeometry(Entity* entity) {
    IDirect3DDevice9* device = Device();
    // Takes the pair of the current device, since buffers belong to the device that created them.
    const GeometryBuffers& set = entity->buffers[DeviceSlot()];
    device->SetStreamSource(0, set.vertexBuffer, 0, kVertexStride);
    device->SetIndices(set.indexBuffer);
}

void EntityRenderer::CountTriangles(int32_t triangles) {
    if (owner_) owner_->triangleCount += triangles;
}

void EntityRenderer::ApplyRecord(const EntitySurface* surface) {
    RenderStateManager* states = context_ ? context_->RenderStates() : nullptr;
    if (states && surface->renderStates) states->ApplyRenderStates(*surface->renderStates);
}

HRESULT EntityRenderer::Draw(Entity* entity, int wireframe, int slot, float alpha) {
    IDirect3DDevice9* device = Device();
    // Having nothing to draw is no failure, so a hidden entity or a missing device returns S_OK.
    if (!entity || entity->hidden || !device) return S_OK;
    const bool orthographic = context_ && context_->Orthographic();
    if (entity->kind != EntityKind::Mesh) {
        // Camera markers appear in orthographic views only.
        if (entity->kind != EntityKind::Camera || orthographic) DrawNonMesh(entity, slot, alpha);
        return S_OK;
    }
    // A failed buffer creation leaves the entity without geometry to draw on this device.
    const GeometryBuffers& set = entity->buffers[DeviceSlot()];
    if (!set.vertexBuffer || !set.indexBuffer) return S_OK;

    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, entity->scale.x, entity->scale.y, entity->scale.z);
    D3DXMATRIX model;
    // The products apply local, then the scale, then placement. The translation that results is
    // then replaced by its view-relative form, so the camera offset is neither scaled nor rotated
    // by the entity.
    D3DXMatrixMultiply(&model, &entity->local, &scaling);
    D3DXMatrixMultiply(&model, &model, &entity->placement);
    SetTranslation(model, ViewRelative(entity, MatrixRow(model, 3), slot));

    SetWorld(model);
    device->SetFVF(kVertexFormat);
    BindGeometry(entity);
    return DrawSurfaces(entity, wireframe, alpha);
}

void EntityRenderer::PrepareSurface(Entity* entity, EntitySurface* surface, int wireframe, float alpha) {
    IDirect3DDevice9* device = Device();
    if (wireframe) {
        D3DXVECTOR3 colour(1.0f, 1.0f, 0.0f);  // yellow
        // The last imported entity stays magenta even when its marker flag is set. The caller's
        // alpha has an effect in this wireframe branch alone; solid surfaces use their own
        // material.
        if (owner_ && entity == owner_->lastImported) {
            colour = D3DXVECTOR3(1.0f, 0.0f, 1.0f);  // magenta
        } else if (entity->markerFlag) {
            colour = D3DXVECTOR3(0.0f, 1.0f, 0.0f);  // green
        }
        InitMaterial(*scratchMaterial, colour.x, colour.y, colour.z, alpha);
        device->SetMaterial(scratchMaterial);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        device->SetTexture(0, MarkerTexture());
        return;
    }
    // The refresh must come before SetMaterial, which copies the structure, so a later colour
    // change would miss this draw.
    surface->RefreshMaterialColour();
    if (surface->material) device->SetMaterial(surface->material);
    device->SetTexture(0, surface->Texture(Textures()));
    ApplyRecord(surface);
    // Set after the surface's render states, so lighting is on whatever they contain.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

HRESULT EntityRenderer::DrawSurfaces(Entity* entity, int wireframe, float alpha) {
    IDirect3DDevice9* device = Device();
    const int unit = DeviceSlot();
    const int surfaces = SurfaceLimit(entity);
    for (int s = 0; s < surfaces && entity->surfaces[s]; ++s) {
        EntitySurface* surface = entity->surfaces[s];
        PrepareSurface(entity, surface, wireframe, alpha);
        // Leftover indices are dropped: 7 make 2 triangles.
        const int32_t triangles = surface->indexCount / 3;
        HRESULT hr = S_OK;
        if (entity->primitive == D3DPT_TRIANGLELIST) {
            if (surface->ownVertices) {
                // A range outside the own buffers would read past them.
                const GeometryBuffers& own = surface->ownBuffers[unit];
                if (!own.vertexBuffer || !own.indexBuffer ||
                    !RangeFits(surface->firstIndex, surface->indexCount, surface->ownVertexCount) || triangles < 1) {
                    continue;
                }
                CountTriangles(triangles);
                device->SetStreamSource(0, own.vertexBuffer, 0, kVertexStride);
                device->SetIndices(own.indexBuffer);
                // The minimum vertex index and vertex count repeat the index range, so the indices
                // of a range must name vertices of that same range. With firstIndex 6 and
                // indexCount 9, indices 6 to 14 must refer to vertices 6 to 14, for 3 triangles.
                hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(surface->firstIndex),
                                                  UINT(surface->indexCount), UINT(surface->firstIndex),
                                                  UINT(triangles));
                // The next surface may draw from the entity's buffers, so they are bound again.
                BindGeometry(entity);
            } else {
                // The entity's index buffer holds vertexCount indices, so the vertex count also
                // bounds the index range.
                if (!RangeFits(surface->firstIndex, surface->indexCount, entity->vertexCount) || triangles < 1) {
                    continue;
                }
                CountTriangles(triangles);
                hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(entity->vertexCount),
                                                  UINT(surface->firstIndex), UINT(triangles));
            }
        } else if (entity->primitive == D3DPT_TRIANGLESTRIP || entity->primitive == D3DPT_TRIANGLEFAN) {
            // Fewer than three vertices make no triangle (and a negative primitive count).
            if (entity->vertexCount < 3) continue;
            CountTriangles(triangles);
            // A strip or fan of n vertices makes n - 2 triangles, so 4 give 2. The call covers the
            // whole entity from index 0, not the surface's range.
            hr = device->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(entity->primitive), 0, 0,
                                              UINT(entity->vertexCount), 0, UINT(entity->vertexCount - 2));
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT EntityRenderer::DrawNonMesh(Entity* entity, int slot, float alpha) {
    IDirect3DDevice9* device = Device();
    if (!entity || !device) return S_OK;
    if (entity->kind == EntityKind::Effect) {
        EffectHooks* effects = context_ ? context_->Hooks().effects : nullptr;
        EffectInstance* instance = entity->EffectPayload();
        // The Render callback needs an instance whose Create has run; until then the effect draws
        // nothing and still reports success.
        if (effects && instance && effects->EffectCreated(*instance) && effects->EffectHasRender(*instance)) {
            effects->RenderEffect(*entity);
        }
        return S_OK;
    }
    if (entity->kind != EntityKind::Anchor && entity->kind != EntityKind::Camera && entity->kind != EntityKind::Sound) {
        return S_OK;
    }
    EntitySurface* surface = entity->surfaces[0];
    const GeometryBuffers& set = entity->buffers[DeviceSlot()];
    if (!surface || entity->surfaceCount < 1 || !set.vertexBuffer || !set.indexBuffer) return S_OK;
    // The marker draws surface 0's range of the entity's own buffers and nothing outside them.
    const int32_t triangles = surface->indexCount / 3;
    if (!RangeFits(surface->firstIndex, surface->indexCount, entity->vertexCount) || triangles < 1) return S_OK;

    D3DXVECTOR3 camera = context_ ? context_->CameraPosition() : D3DXVECTOR3(0, 0, 0);
    D3DXMATRIX model;
    if (entity->kind == EntityKind::Anchor || entity->kind == EntityKind::Camera) {
        // Anchors and cameras are resized by distance. An anchor then takes the camera's
        // orientation, so it turns with the view, while a camera keeps its own local and placement
        // and so shows its direction.
        float s = DistanceScale(entity);
        D3DXMatrixScaling(&model, s * entity->scale.x, s * entity->scale.y, s * entity->scale.z);
        if (entity->kind == EntityKind::Anchor) {
            if (context_) D3DXMatrixMultiply(&model, &model, &context_->CameraMatrix());
        } else {
            D3DXMatrixMultiply(&model, &entity->local, &model);
            D3DXMatrixMultiply(&model, &model, &entity->placement);
        }
        // Replaces the translation left by the products, so that neither the distance scale nor
        // the rotation shifts the marker from its position.
        SetTranslation(model, entity->Position() + camera);
    } else {
        // Sound markers keep their stored size, without the entity's scale or a distance factor,
        // and follow the offset of their cell's slot.
        D3DXMatrixMultiply(&model, &entity->local, &entity->placement);
        SetTranslation(model, MatrixRow(model, 3) + SlotOffset(slot));
    }

    D3DXVECTOR3 colour(0.0f, 1.0f, 1.0f);  // cyan: anchors and cameras
    // The marker flag wins over the colour of the kind, so a flagged sound is red and not blue.
    if (entity->markerFlag) {
        colour = D3DXVECTOR3(1.0f, 0.0f, 0.0f);  // red
    } else if (entity->kind == EntityKind::Sound) {
        colour = D3DXVECTOR3(0.0f, 0.0f, 1.0f);  // blue
    }
    InitMaterial(*scratchMaterial, colour.x, colour.y, colour.z, alpha);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetMaterial(scratchMaterial);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->SetTexture(0, MarkerTexture());
    SetWorld(model);
    device->SetFVF(kVertexFormat);
    BindGeometry(entity);
    CountTriangles(triangles);
    // The indices already name the range's vertices, so no base offset is added to them.
    HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(surface->firstIndex),
                                              UINT(surface->indexCount), UINT(surface->firstIndex),
                                              UINT(triangles));
    // Any success code is reduced to S_OK.
    return FAILED(hr) ? hr : S_OK;
}
