/*
 * Dispatches the effects' callbacks and holds the device objects and drawing steps they share. A
 * callback is a pointer to a member of this class, so Invoke looks up the entity's instance and
 * calls the asked slot on this manager. Effects without links are created at load, the others in
 * LinkEffects, both through CreateEffect. For drawing, SetEffectWorldTransform leaves the inverse
 * model matrix in scratchMatrix, and WriteSprite uses the matrix it is handed to bring the camera
 * axes into the model's space. The device hooks touch one device slot at a time.
 */
#include "effects/engine/EffectManager.h"

#include <cstring>

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "base/RenderStateManager.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectRecords.h"
#include "effects/engine/PerDeviceVertexBuffer.h"
#include "effects/engine/Plates.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "scene/World.h"

namespace {

// The proxy quad's records (x, y; u, v) for half-size 1; z is 0.
struct ProxyCorner {
    float x, y, u, v;
};
// Here x runs along the camera's up axis and y along its right axis, the same corner order that
// WriteSprite and FaceProxyQuadToCamera use. Record 1, (-1, 1), is therefore the lower right
// corner with u = 1 and v = 1. Changing the order in one place means changing it in all three, or
// textures land on the wrong corners.
constexpr ProxyCorner kProxyCorners[6] = {{1, 1, 1, 0},  {-1, 1, 1, 1},  {1, -1, 0, 0},
                                          {1, -1, 0, 0}, {-1, 1, 1, 1}, {-1, -1, 0, 1}};

}  // namespace

EffectManager::EffectManager(SceneContext* context) : material(new D3DMATERIAL9), context_(context) {
    InitMaterial(*material, 1.0f, 1.0f, 1.0f, 1.0f);
    D3DXMatrixIdentity(&scratchMatrix);
}

EffectManager::~EffectManager() {
    DeleteAndNull(markerEntity);
    DeleteAndNull(material);
    for (SharedEffectBuffer& shared : shared_) shared.Release();
    while (PerDeviceVertexBuffer* buffer = buffers_) {
        // The head moves on before Detach, so the buffer being detached is already out of the list
        // and its next_ has been read.
        buffers_ = buffer->next_;
        buffer->Detach();
    }
    linkRegistrations.DeleteAll();
}

// ---- Device objects ----

HRESULT EffectManager::OnDeviceRestored() {
    const int slot = DeviceSlot();
    IDirect3DDevice9* device = Device();
    shared_[slot].Release();
    // Stored before the null test, so a slot without a device reads as null in RestoredDevice
    // instead of keeping an older pointer.
    restored_[slot] = device;
    if (!device) return E_FAIL;
    for (PerDeviceVertexBuffer* buffer = buffers_; buffer; buffer = buffer->next_) buffer->Restore(slot, device);
    return shared_[slot].Create(device);
}

void EffectManager::OnDeviceLost() {
    const int slot = DeviceSlot();
    shared_[slot].Release();
    for (PerDeviceVertexBuffer* buffer = buffers_; buffer; buffer = buffer->next_) buffer->Release(slot);
    restored_[slot] = nullptr;
}

IDirect3DDevice9* EffectManager::RestoredDevice(int slot) const {
    return slot >= 0 && slot < SceneContext::kDeviceSlots ? restored_[slot] : nullptr;
}

void EffectManager::Register(PerDeviceVertexBuffer* buffer) {
    buffer->previous_ = nullptr;
    buffer->next_ = buffers_;
    if (buffers_) buffers_->previous_ = buffer;
    buffers_ = buffer;
}

void EffectManager::Unregister(PerDeviceVertexBuffer* buffer) {
    // A buffer with no predecessor is either the head or not in the list at all. Only the head
    // case moves buffers_, and because both links are cleared at the end, unregistering the same
    // buffer twice changes nothing the second time.
    if (buffer->previous_) buffer->previous_->next_ = buffer->next_;
    else if (buffers_ == buffer) buffers_ = buffer->next_;
    if (buffer->next_) buffer->next_->previous_ = buffer->previous_;
    buffer->previous_ = buffer->next_ = nullptr;
}

// ---- Instances ----

EffectInstance* EffectManager::NewInstance(Entity& owner) { return new EffectInstance(&owner, this); }

void EffectManager::DeleteInstance(EffectInstance* instance) { delete instance; }

void EffectManager::Invoke(Entity* entity, EffectCallbackSlot slot) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance) return;
    if (EffectCallback callback = instance->callbacks[slot]) (this->*callback)(entity);
}

// Does not test Created() itself. CreateAtLoad and LinkEffects do so before calling, and any new
// caller must too, or Create runs a second time on the same instance. The gate is open only for
// the duration of the callback.
void EffectManager::CreateEffect(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance || !instance->Has(kCreate)) return;
    createPermitted = 1;
    Invoke(entity, kCreate);
    createPermitted = 0;
    instance->state = 0;
}

bool EffectManager::CreateAtLoad(Entity* entity, const Scene& scene) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    // An effect with links is turned away here because the entities it names may not have been
    // read yet; LinkEffects creates it later.
    if (!instance || instance->Created() || instance->LinkCount() > 0 || !instance->Has(kCreate) ||
        !scene.InRange(entity)) {
        return false;
    }
    CreateEffect(entity);
    return true;
}

void EffectManager::LinkEffects(const Scene& scene) {
    ForEachItem<Entity>(scene.all, [&](Entity* effect) {
        EffectInstance* instance = effect->EffectPayload();
        if (!instance || !instance->links) return;
        ForEachItem<EntityLink>(*instance->links, [&](EntityLink* link) {
            ForEachItem<Entity>(scene.all, [&](Entity* other) {
                // The scan goes on after a match. With two entities of the same name, both get a
                // registration for this effect, while link->entity ends up pointing to the later
                // one.
                if (std::strncmp(link->name, other->name, EntityLink::kNameLength) != 0) return;
                link->entity = other;
                AddLinkRegistration(other, effect);
            });
        });
    });
    // A second pass, so that every link in the scene has been resolved before the first Create
    // runs. An effect's Create can then follow its links whatever the order of the entities.
    ForEachItem<Entity>(scene.effects, [&](Entity* effect) {
        EffectInstance* instance = effect->EffectPayload();
        if (!instance || effect->hidden || !instance->links || instance->Created() || !instance->Has(kCreate) ||
            !scene.InRange(effect)) {
            return;
        }
        CreateEffect(effect);
    });
}

void EffectManager::AnimateEffect(Entity& entity) {
    EffectInstance* instance = entity.EffectPayload();
    if (entity.hidden || !instance || !instance->Created()) return;
    Invoke(&entity, kAnimate);
}

// Neither hidden nor Created() is tested here, unlike in AnimateEffect, so the caller decides
// which effects are updated. The flag is set even when the type has no Update callback.
void EffectManager::UpdateEffect(Entity& entity) {
    EffectInstance* instance = entity.EffectPayload();
    if (!instance) return;
    Invoke(&entity, kUpdate);
    instance->updated = 1;
}

void EffectManager::RenderEffect(Entity& entity) {
    EffectInstance* instance = entity.EffectPayload();
    if (!instance) return;
    Invoke(&entity, kRender);
    instance->rendered = 1;
}

// ---- Link registrations ----

void EffectManager::AddLinkRegistration(Entity* target, Entity* owner) {
    linkRegistrations.Append(new LinkRegistration(target, owner));
}

void EffectManager::RemoveLinksOf(const Entity* owner) {
    // The next node is taken before a removal frees the current one.
    CursorListNode* node = linkRegistrations.count > 0 ? linkRegistrations.head : nullptr;
    // A node without an item ends the walk.
    while (node && node->item) {
        CursorListNode* next = node->next;
        auto* registration = static_cast<LinkRegistration*>(node->item);
        if (registration->owner == owner) linkRegistrations.RemoveAndDelete(registration);
        node = next;
    }
}

// ---- Shared drawing ----

EntityRenderer* EffectManager::Renderer() const {
    Scene* scene = CurrentScene();
    return scene ? &scene->renderer : nullptr;
}

int EffectManager::SlotOfEntity(const Entity* entity) const {
    World* world = context_ ? context_->CurrentWorld() : nullptr;
    return world ? world->SlotOfEntity(entity) : 0;
}

void EffectManager::SetEffectWorldTransform(Entity* entity, const D3DXVECTOR3& sizeFactor) {
    IDirect3DDevice9* device = Device();
    if (!entity) return;
    D3DXMATRIX scaling, model;
    D3DXMatrixScaling(&scaling, entity->scale.x * sizeFactor.x, entity->scale.y * sizeFactor.y,
                      entity->scale.z * sizeFactor.z);
    D3DXMatrixMultiply(&model, &entity->local, &scaling);
    D3DXMatrixMultiply(&model, &model, &entity->placement);
    // Inverted before the slot offset is added, so the inverse undoes the model transform alone.
    // With local as identity, scale 2 and a placement at x = 10, a vertex at x = 1 goes to 12 and
    // the inverse takes 12 back to 1; a slot offset of 5 then moves only the drawn vertex, to 17.
    // This also runs without a device, so scratchMatrix is up to date either way.
    scratchMatrix = InverseOrIdentity(model);
    SetTranslation(model, MatrixRow(model, 3) + SlotOffsetOf(entity));
    D3DXMATRIX world = model;
    if (context_) D3DXMatrixMultiply(&world, &model, &context_->ViewMatrix());
    if (device) device->SetTransform(D3DTS_WORLD, &world);
}

void EffectManager::SetEffectTranslation(Entity* entity) {
    IDirect3DDevice9* device = Device();
    if (!entity || !device) return;
    const D3DXVECTOR3 offset = SlotOffsetOf(entity);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, offset.x, offset.y, offset.z);
    if (context_) D3DXMatrixMultiply(&world, &world, &context_->ViewMatrix());
    device->SetTransform(D3DTS_WORLD, &world);
}

D3DXVECTOR3 EffectManager::SlotOffsetOf(const Entity* entity) const {
    EntityRenderer* renderer = Renderer();
    return renderer ? renderer->SlotOffset(SlotOfEntity(entity)) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void EffectManager::SetEffectRenderStates(Entity* entity) {
    IDirect3DDevice9* device = Device();
    // A device can only come from the context, so past this test context_ is not null and is used
    // below without a further check.
    if (!device || !entity) return;
    device->SetFVF(kEffectVertexFormat);
    // An effect that draws from its own vertex buffer must bind it after this call, since stream 0
    // is set to the shared buffer here.
    device->SetStreamSource(0, SharedBuffer()->buffer, 0, sizeof(EffectVertex));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    EntitySurface* surface = entity->surfaceCount > 0 ? entity->surfaces[0] : nullptr;
    // Without a surface, the texture and render states already on the device stay in force.
    if (!surface) return;
    RenderStateManager* states = context_->RenderStates();
    if (states && surface->renderStates) states->ApplyRenderStates(*surface->renderStates);
    device->SetTexture(0, surface->Texture(context_->Hooks().textures));
}

void EffectManager::BeginElementPass(Entity* entity) {
    IDirect3DDevice9* device = Device();
    if (!device || !entity) return;
    D3DXMatrixIdentity(&scratchMatrix);
    SetEffectTranslation(entity);
    SetEffectRenderStates(entity);
    EntitySurface* surface = entity->surfaceCount > 0 ? entity->surfaces[0] : nullptr;
    if (surface && surface->material) device->SetMaterial(surface->material);
    FaceProxyQuadToCamera(entity);
}

// The cursor must have room for six more vertices. Without a context both axes stay zero, so the
// corners collapse onto the centre, but the cursor still advances by six and the caller's vertex
// count stays right.
void EffectManager::WriteSprite(const D3DXVECTOR3& centre, EffectVertex*& cursor, float halfSize,
                                const Entity* entity, const D3DXMATRIX& matrix, D3DCOLOR colour) const {
    D3DXVECTOR3 up(0.0f, 0.0f, 0.0f), right(0.0f, 0.0f, 0.0f);
    if (context_) {
        // Passing the inverse model matrix cancels the world transform's turn and scale. For a
        // model scaled by 2 and a half-size of 4, the axis is written with length 2 and the world
        // transform brings it back to 4, still facing the camera.
        MultiplyVectorByMatrix3(&up, matrix, context_->Up() * halfSize);
        MultiplyVectorByMatrix3(&right, matrix, context_->Right() * halfSize);
    }
    const D3DXVECTOR3 corners[6] = {centre + up + right, centre - up + right, centre + up - right,
                                    centre + up - right, centre - up + right, centre - up - right};
    const EntityVertex* records = entity && entity->vertexCount >= 6 ? entity->vertices : nullptr;
    for (int i = 0; i < 6; ++i) {
        EffectVertex& v = cursor[i];
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
        v.colour = colour;
        v.u = records ? records[i].u : kProxyCorners[i].u;
        v.v = records ? records[i].v : kProxyCorners[i].v;
    }
    cursor += 6;
}

// Replaces whatever geometry the entity had, so it can be called again on the same entity. For
// halfSize 100, record 1 becomes (-100, 100, 0). The quad lies in the entity's own xy plane until
// FaceProxyQuadToCamera turns it.
void EffectManager::BuildProxyQuadOfSize(Entity* entity, float halfSize) {
    if (!entity) return;
    delete[] entity->vertices;
    delete[] entity->indices;
    entity->vertexCount = 6;
    entity->vertices = new EntityVertex[6];
    entity->indices = new uint16_t[6];
    for (int j = 0; j < 6; ++j) {
        WriteProxyVertex(entity->vertices[j],
                         D3DXVECTOR3(kProxyCorners[j].x * halfSize, kProxyCorners[j].y * halfSize, 0.0f),
                         kProxyCorners[j].u, kProxyCorners[j].v);
        entity->indices[j] = static_cast<uint16_t>(j);
    }
    EntityRenderer* renderer = Renderer();
    // Buffers of six vertices on every restored device; their positions are rewritten at full size below.
    if (renderer) renderer->RebuildBuffers(entity);
    entity->vertices[5].selected = 1;
    if (EntitySurface* surface = entity->surfaces[0]) {
        surface->firstIndex = 0;
        surface->indexCount = 6;
    }
    // Without a renderer the records, indices and surface range are still filled in; only the
    // world matrix, sphere and vertex buffer steps are skipped.
    if (!renderer) return;
    renderer->ComposeWorld(entity);
    renderer->ComputeSphere(entity);
    // Assigned after ComputeSphere so that the entity's position is the centre that remains.
    entity->sphereCentre = entity->Position();
    renderer->UpdateVertexBuffer(entity);
}

void EffectManager::FaceProxyQuadToCamera(Entity* entity) const {
    if (!entity || !entity->vertices || entity->vertexCount < 6 || !context_) return;
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &entity->local, &entity->placement);
    // The camera axes go through the inverse so that the entity's own rotation brings them back to
    // the camera's directions when the quad is drawn. Only the records in memory change here; no
    // vertex buffer is updated.
    const D3DXMATRIX inverse = InverseOrIdentity(world);
    D3DXVECTOR3 up, right;
    MultiplyVectorByMatrix3(&up, inverse, context_->Up() * kProxyHalfSize);
    MultiplyVectorByMatrix3(&right, inverse, context_->Right() * kProxyHalfSize);
    const D3DXVECTOR3 faced[6] = {right + up, right - up, up - right, up - right, right - up, -up - right};
    for (int j = 0; j < 6; ++j) entity->vertices[j].position = faced[j];
}

HRESULT EffectManager::DrawMarker(Entity* entity) {
    IDirect3DDevice9* device = Device();
    Entity* marker = markerEntity;
    EntityRenderer* renderer = Renderer();
    // Having nothing to draw is not an error, so the early exits return S_OK and only the draw
    // call can report a failure.
    if (!entity || !marker || !device || !renderer) return S_OK;
    EntitySurface* surface = marker->surfaceCount > 0 ? marker->surfaces[0] : nullptr;
    const GeometryBuffers& set = marker->buffers[DeviceSlot()];
    if (!surface || !set.vertexBuffer || !set.indexBuffer) return S_OK;
    // Only indices of the marker's own buffers are drawn.
    const int32_t first = surface->firstIndex, count = surface->indexCount;
    const int32_t triangles = count / 3;
    // The count is compared with what remains after first, which avoids overflow in first + count.
    // With 36 vertices and first at 30, a count of 6 passes and a count of 9 is refused. The
    // vertex count serves as the length of the index buffer.
    if (first < 0 || triangles < 1 || first > marker->vertexCount || count > marker->vertexCount - first) return S_OK;

    const int slot = SlotOfEntity(entity);
    const float s = renderer->DistanceScaleAt(entity, slot);
    D3DXMATRIX scaling, model;
    D3DXMatrixScaling(&scaling, s, s, s);
    D3DXMatrixMultiply(&model, &entity->local, &scaling);
    D3DXMatrixMultiply(&model, &model, &entity->placement);
    SetTranslation(model, renderer->ViewRelative(entity, MatrixRow(model, 3), slot));
    D3DXMATRIX world = model;
    D3DXMatrixMultiply(&world, &model, &context_->ViewMatrix());

    Scene* scene = CurrentScene();
    InitMaterial(*material, 0.0f, 1.0f, 0.3f, scene ? scene->markerAlpha : 1.0f);
    device->SetMaterial(material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Wireframe fill and lighting stay set on return, so whatever draws next must choose its own
    // states.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    TextureHooks* textures = context_->Hooks().textures;
    device->SetTexture(0, textures ? textures->MarkerTexture() : nullptr);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetFVF(EntityRenderer::kVertexFormat);
    device->SetStreamSource(0, set.vertexBuffer, 0, EntityRenderer::kVertexStride);
    device->SetIndices(set.indexBuffer);
    if (scene) scene->triangleCount += triangles;
    // The vertex range handed over equals the index range, so the indices drawn must name vertices
    // from first to first + count - 1, as they do when index i names vertex i.
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(first), UINT(count), UINT(first),
                                        UINT(triangles));
}
