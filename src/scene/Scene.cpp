/*
 * Holds the scene's entities, keeps their device buffers in step with the device, and draws a
 * frame. Entities are deleted through the list all; the other lists refer to the same objects and
 * are emptied around that deletion. The constructor publishes four of these lists in the context,
 * and the destructor withdraws them. Render interleaves the world's four sorted queues with the
 * imported entities, while UpdateEffects relies on the visible cells left by the last culling.
 */
#include "scene/Scene.h"

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {

// Clears a context slot that still points at the list.
void Unpoint(SceneEntityList*& slot, SceneEntityList* list) {
    // The slot may by now point at another scene's list, which has to stay.
    if (slot == list) slot = nullptr;
}

}  // namespace

Scene::Scene(SceneContext* context) : renderer(context, this), context_(context) {
    markerMaterial = new D3DMATERIAL9;
    InitMaterial(*markerMaterial, 1.0f, 1.0f, 1.0f, 1.0f);
    D3DXMatrixIdentity(&markerView);
    D3DXMatrixIdentity(&markerProjection);
    if (context_) {
        context_->effects = &effects;
        context_->collidable = &collidable;
        context_->dynamic = &dynamic;
        context_->cameraRelative = &cameraRelative;
    }
}

Scene::~Scene() {
    for (int s = 0; s < SceneContext::kDeviceSlots; ++s) ReleaseMarkerBuffer(s);
    imported.Clear();
    dynamic.Clear();
    cameraRelative.Clear();
    DeleteAllEntities();
    DeleteAndNull(markerMaterial);
    // The context lets go of the lists last, after the entity destructors have run.
    if (context_) {
        Unpoint(context_->effects, &effects);
        Unpoint(context_->collidable, &collidable);
        Unpoint(context_->dynamic, &dynamic);
        Unpoint(context_->cameraRelative, &cameraRelative);
    }
}

void Scene::AddEntity(Entity* entity) {
    if (!entity) return;
    all.Append(entity);
    entityCount = all.count;
}

HRESULT Scene::RestoreDeviceObjects() {
    IDirect3DDevice9* device = renderer.Device();
    const int slot = renderer.DeviceSlot();
    ReleaseMarkerBuffer(slot);
    if (!device) return E_FAIL;
    // The device is attached before the entities restore their buffers, and
    // InvalidateDeviceObjects detaches it after they release them.
    renderer.AttachCurrentDevice();
    ForEachItem<Entity>(all, [&](Entity* entity) { renderer.RestoreBuffers(entity); });
    IDirect3DVertexBuffer9*& buffer = markerBuffers[slot];
    // A dynamic buffer has to live in the default pool, which a device reset does not preserve;
    // hence the release on loss and the new buffer on restore.
    HRESULT hr = device->CreateVertexBuffer(kMarkerBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                            D3DPOOL_DEFAULT, &buffer, nullptr);
    if (FAILED(hr)) buffer = nullptr;
    return hr;
}

void Scene::InvalidateDeviceObjects() {
    ReleaseMarkerBuffer(renderer.DeviceSlot());
    ForEachItem<Entity>(all, [&](Entity* entity) { renderer.ReleaseBuffers(entity); });
    renderer.DetachCurrentDevice();
}

IDirect3DVertexBuffer9* Scene::MarkerBuffer() const { return markerBuffers[renderer.DeviceSlot()]; }

void Scene::ReleaseMarkerBuffer(int slot) { SafeRelease(markerBuffers[slot]); }

void Scene::DeleteAllEntities() {
    // Nothing may keep the camera entity once it is gone.
    if (context_) context_->SetCameraEntity(nullptr);
    // Always deleting at the head: the node is out of the list before the destructor runs, and the next
    // entity is then the head, so none is skipped.
    all.cursor = all.previous = all.head;
    while (all.count > 0) all.DeleteCurrent();
    all.Clear();
    // The destructors take effects and collidables out of their lists; whatever is left would dangle.
    effects.Clear();
    collidable.Clear();
    entityCount = 0;
    lastImported = nullptr;
}

void Scene::Clear(int flag) {
    imported.Clear();
    dynamic.Clear();
    cameraRelative.Clear();
    // Without a context the hooks are empty, so the import branch below, which uses context_
    // unchecked, is not entered.
    const SceneHooks hooks = context_ ? context_->Hooks() : SceneHooks{};
    // Controllers are cleared while the entities still exist, so none is left acting on a deleted
    // one.
    if (hooks.controllers) hooks.controllers->ClearControllers();
    DeleteAllEntities();

    if (flag && hooks.meshImport) {
        hooks.meshImport->ImportMesh("cam_vb.x");
        entityCount = all.count;
        // The list was emptied above, so its head is the first entity the import added; that one
        // becomes the hidden camera entity.
        if (all.count > 0 && all.head && all.head->item) {
            Entity* camera = static_cast<Entity*>(all.head->item);
            context_->SetCameraEntity(camera);
            camera->hidden = 1;
            // This assignment overwrites the whole matrix, translation included, so the position
            // is set after it.
            camera->placement = context_->CameraMatrix();
            camera->SetPosition(-context_->CameraPosition());
        }
    }

    if (hooks.controllers) hooks.controllers->ClearParticleSets();
    lastImported = nullptr;
    markerMode = 0;
}

// Camera-relative entities and those with a cell number outside the world, such as -1, count as in
// range without a distance test. The rest need a current world.
bool Scene::InRange(const Entity* entity) const {
    if (!entity) return false;
    if (entity->placementKind == EntityPlacement::CameraRelative) return true;
    if (entity->cell < 0 || entity->cell >= World::kCellCount) return true;
    World* world = context_ ? context_->CurrentWorld() : nullptr;
    if (!world) return false;
    const CellOctree* octree = world->octrees[entity->cell];
    D3DXVECTOR3 centre = octree ? octree->cellCentre : world->CellCentre(entity->cell);
    // The cell centre is in cell units and the entity's position in local units, so the position
    // is scaled before the sum. The radius is scaled the same way: a far plane of 1000 and a
    // sphere radius of 50 give 1550 local units.
    D3DXVECTOR3 point = centre + entity->Position() * World::kLocalToCell;
    float radius = (context_->FarPlane() * 1.5f + entity->sphereRadius) * World::kLocalToCell;
    return world->NearCamera(point, radius) != 0;
}

void Scene::UpdateEffects() {
    EffectHooks* hooks = context_ ? context_->Hooks().effects : nullptr;
    if (!hooks) return;
    World* world = context_->CurrentWorld();
    // Camera-relative entities are placed relative to the viewer, so they are tested in the frustum at the
    // eye, whatever cell they were filed in.
    viewerFrustum_.Build(D3DXVECTOR3(0.0f, 0.0f, 0.0f), context_->View());

    ForEachItem<Entity>(effects, [&](Entity* entity) {
        if (entity->hidden) return;
        EffectInstance* instance = entity->EffectPayload();
        if (!instance) return;
        // Flags are cleared before the visibility test, so an effect that is then skipped does not
        // carry over those of an earlier frame.
        hooks->ClearEffectFlags(*instance);
        if (!hooks->EffectHasUpdate(*instance) || !hooks->EffectCreated(*instance)) return;

        const Frustum* frustum = nullptr;
        if (entity->placementKind == EntityPlacement::CameraRelative) {
            frustum = &viewerFrustum_;
        } else {
            // The visible cells are last frame's: a world that has not culled yet has none.
            int slot = 0;
            if (!world || !world->FindSlot(entity, &slot)) return;
            frustum = &world->FrustumOfSlot(slot);
        }
        float distance = 0.0f;
        // A sphere that crosses the frustum's edge still updates; the distance is required by the
        // call and not used afterwards.
        if (frustum->TestSphere(entity->Position(), hooks->EffectRadius(*instance), &distance) != Frustum::kOutside) {
            hooks->UpdateEffect(*entity);
        }
    });
}

// Needs a current world, which Render checks before calling.
void Scene::DrawQueue(int index, bool ascending) {
    World* world = context_->CurrentWorld();
    RenderQueue& queue = world->queues[index];
    const int count = queue.count;
    if (count > 1) {
        // The sort bounds are inclusive: five entries are sorted from 0 to 4.
        if (ascending) World::SortAscending(queue.entries(), 0, count - 1);
        else World::SortDescending(queue.entries(), 0, count - 1);
    }
    for (int i = 0; i < count; ++i) {
        const QueueEntry entry = queue[i];
        currentSlot = entry.slot;
        // A failed draw asks the application to stop, but the rest of the queue is still drawn.
        if (FAILED(renderer.Draw(entry.entity, 0, entry.slot, markerAlpha))) context_->RequestStop();
        // Queue 0 ends up holding every entry of the frame in drawing order.
        if (index != 0) world->queues[0].Gather(entry);
    }
}

void Scene::DrawImported(bool blended, bool late) {
    World* world = context_->CurrentWorld();
    ForEachItem<Entity>(imported, [&](Entity* entity) {
        // The flags are integers, so both are reduced to bool before comparing. The four calls in
        // Render cover the four combinations, and each imported entity is drawn in exactly one of
        // them.
        if ((entity->blended != 0) != blended || (entity->latePass != 0) != late) return;
        int slot = world ? world->SlotOfEntity(entity) : 0;
        currentSlot = slot;
        renderer.Draw(entity, 0, slot, markerAlpha);
    });
}

HRESULT Scene::Render() {
    triangleCount = 0;
    entityCount = all.count;
    markerAlpha = 1.0f;
    IDirect3DDevice9* device = renderer.Device();
    // The counters are already reset here, so a frame without a device reports no triangles.
    if (!device || !context_) return S_OK;

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_VIEW, &identity);

    const bool queued = context_->CurrentWorld() != nullptr;
    // Queue 0 has to be drawn first, because the later queues append their entries to it. With 40
    // entries of its own and 10 in queue 1 it then holds 50, and drawing it later would draw those
    // 10 twice. Queues 0 and 2 go by ascending key and are followed by unblended imports, queues 1
    // and 3 by descending key and are followed by blended ones.
    if (queued) DrawQueue(0, true);
    DrawImported(false, false);
    if (queued) DrawQueue(1, false);
    DrawImported(true, false);
    if (queued) DrawQueue(2, true);
    DrawImported(false, true);
    if (queued) DrawQueue(3, false);
    DrawImported(true, true);

    // Puts the context's view matrix back for whatever draws after the scene, since the passes
    // above ran with an identity view.
    device->SetTransform(D3DTS_VIEW, &context_->ViewMatrix());
    return S_OK;
}
