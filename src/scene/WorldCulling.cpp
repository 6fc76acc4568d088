// World: the per-frame culling into visible cells and render queues, the slot lookups and the queue sorts.
#include "base/CursorList.h"
#include "base/Quicksort.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {

float LengthSq(const D3DXVECTOR3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

// Works in a fixed order: the collect passes fill the slots, the loop gives each slot its offset
// and frustum and files its octree entities, and only then can CullDynamicEntities test against
// those frustums.
void World::Cull() {
    ViewParameters view = context_ ? context_->View() : ViewParameters{};

    visibleCount = 0;
    CollectHomeCells(cellTree);
    // A missing leaf counts as not central, so the periodic images are searched as well.
    bool central = currentLeaf ? currentLeaf->central != 0 : false;
    if (!central) CollectAllImageCells();

    for (RenderQueue& queue : queues) queue.count = 0;

    for (int slot = 0; slot < visibleCount; ++slot) {
        VisibleCell& visible = visibleCells[slot];
        // With central set only CollectHomeCells ran, so cameraPoint serves every slot. Otherwise
        // the slot's own image gives the camera point, and one cell reached through two images
        // gets two slots with different offsets.
        const D3DXVECTOR3& camera = central ? cameraPoint : images[visible.image].cameraRelative;
        // Converts cell units to local units: a centre at 0.5 and a camera at 0.25 on one axis
        // give 0.25 * 5000 = 1250. Build takes this offset, so it has to be set first.
        visible.offset = (CellCentre(visible.cell) - camera) * kCellToLocal;
        visible.frustum->Build(visible.offset, view);
        CullNode(&octrees[visible.cell]->root, slot);
    }
    // Camera-relative entities sit in the current cell's frame at the eye's offset.
    cameraFrustum.Build(CameraPosition(), view);

    CullDynamicEntities();
    QueueCameraRelative();
}

// ---- Visible cells ----

bool World::CellNearCamera(const D3DXVECTOR3& centre, float radius) const {
    D3DXVECTOR3 p = cameraPoint;
    int mode = context_ ? context_->Orthographic() : 0;
    // Modes 1, 2 and 3 replace one camera coordinate with that of the current cell's centre, so
    // the camera's place along that axis within its cell does not change which cells are found.
    if (mode == 1) p.y = currentCellCentre.y;
    else if (mode == 2) p.x = currentCellCentre.x;
    else if (mode == 3) p.z = currentCellCentre.z;
    return LengthSq(p - centre) < radius * radius;
}

bool World::CellNearImage(const D3DXVECTOR3& centre, float radius, int image) const {
    D3DXVECTOR3 p = images[image].cameraRelative;
    const D3DXVECTOR3& offset = images[image].offset;
    int mode = context_ ? context_->Orthographic() : 0;
    // The cell centre has to move into the image's frame before it can stand in for a coordinate:
    // a centre of 0.5 with an image offset of 4 gives -3.5.
    if (mode == 1) p.y = currentCellCentre.y - offset.y;
    else if (mode == 2) p.x = currentCellCentre.x - offset.x;
    else if (mode == 3) p.z = currentCellCentre.z - offset.z;
    return LengthSq(p - centre) < radius * radius;
}

// Slots are given in call order, so home cells come before image cells and FindSlot meets them
// first. The same cell may be added again for another image.
void World::AddVisibleCell(int cell, int image) {
    // No point lies within reach of more than eight cells; the guard keeps the slots safe from rounding.
    if (visibleCount >= kMaxVisibleCells) return;
    VisibleCell& visible = visibleCells[visibleCount++];
    visible.cell = cell;
    visible.image = image;
}

// Tests the children and not the node passed in. A rejected child drops its whole subtree, so an
// inner node's radius must cover the reach of the cells below it. Below depth 2 the walk stops
// descending and records the child's index as a cell.
void World::CollectHomeCells(const CellNode* node) {
    if (!node) return;
    for (const CellNode* child : node->children) {
        if (!child || !CellNearCamera(child->centre, child->radius)) continue;
        if (node->depth < 2) CollectHomeCells(child);
        else AddVisibleCell(child->index, kHomeImage);
    }
}

void World::CollectAllImageCells() {
    for (int k = 0; k < kImageCount; ++k) {
        // The home image was already walked by CollectHomeCells; walking it here would give its
        // cells second slots.
        if (k != kHomeImage && images[k].nearCamera) CollectImageCells(cellTree, k);
    }
}

void World::CollectImageCells(const CellNode* node, int image) {
    if (!node) return;
    for (const CellNode* child : node->children) {
        if (!child || !CellNearImage(child->centre, child->radius, image)) continue;
        if (node->depth < 2) CollectImageCells(child, image);
        else AddVisibleCell(child->index, image);
    }
}

// ---- Queueing ----

void World::Enqueue(Entity* entity, float key, int slot) {
    // The two flags form the index: late adds 2 and blended adds 1, so a late blended entity goes
    // to queue 3.
    int queue = (entity->latePass ? 2 : 0) + (entity->blended ? 1 : 0);
    queues[queue].Push(key, entity, slot);
}

// An outside result drops the node with all its children, so a node's sphere has to enclose
// everything filed beneath it. An inside result spares only this node's own entities their sphere
// test; children are tested afresh.
void World::CullNode(const OctreeNode* node, int slot) {
    const Frustum& frustum = *visibleCells[slot].frustum;
    float distance = 0.0f;
    int result = frustum.TestSphere(node->centre, node->radius, &distance);
    if (result == Frustum::kOutside) return;

    if (node->holdsEntities && node->head) {
        const D3DXPLANE& nearPlane = frustum.planes[Frustum::kNear];
        // The walk starts behind the head link, whose entity is never read; a head without a next
        // link is an empty list.
        for (const OctreeEntityLink* link = node->head->next; link; link = link->next) {
            Entity* entity = link->entity;
            const D3DXVECTOR3& c = entity->sphereCentre;
            if (result == Frustum::kInside) {
                // The key is the near plane's equation at the sphere centre: plane (0, 0, 1, -10)
                // and a centre at z = 50 give 40.
                Enqueue(entity, nearPlane.a * c.x + nearPlane.b * c.y + nearPlane.c * c.z + nearPlane.d, slot);
                continue;
            }
            float key = 0.0f;
            if (frustum.TestSphere(c, entity->sphereRadius, &key) == Frustum::kOutside) continue;
            // A sphere that crosses the near plane sorts as if just in front of it.
            if (key < entity->sphereRadius) key = 10.0f;
            Enqueue(entity, key, slot);
        }
    }
    if (node->hasChildren) {
        for (const OctreeNode* child : node->children) {
            if (child) CullNode(child, slot);
        }
    }
}

float World::CullRadius(const Entity* entity) const {
    if (entity->kind == EntityKind::Effect) {
        EffectInstance* instance = entity->EffectPayload();
        // An effect without an instance or without effect hooks falls through to the sphere
        // radius.
        EffectHooks* effects = context_ ? context_->Hooks().effects : nullptr;
        if (instance && effects) return effects->EffectRadius(*instance);
    }
    return entity->sphereRadius;
}

// Tests each entity against every slot that shows its cell, so one seen through two images is
// queued twice, each time with its own slot and key. This relies on the entity's cell index
// matching its position.
void World::CullDynamicEntities() {
    if (!context_ || !context_->dynamic) return;
    ForEachItem<Entity>(*context_->dynamic, [this](Entity* entity) {
        D3DXVECTOR3 position = entity->Position();
        float radius = CullRadius(entity);
        for (int slot = 0; slot < visibleCount; ++slot) {
            if (visibleCells[slot].cell != entity->cell) continue;
            float key = 0.0f;
            if (visibleCells[slot].frustum->TestSphere(position, radius, &key) != Frustum::kOutside) {
                Enqueue(entity, key, slot);
            }
        }
    });
}

void World::QueueCameraRelative() {
    if (!context_ || !context_->cameraRelative) return;
    ForEachItem<Entity>(*context_->cameraRelative, [this](Entity* entity) {
        int queue = (entity->latePass ? 2 : 0) + (entity->blended ? 1 : 0);
        // No frustum test is made here. The key is fixed at 3 for queue 0 and 20 for the other
        // three, and slot -1 makes SlotOffset return the camera position.
        queues[queue].Push(queue == 0 ? 3.0f : 20.0f, entity, -1);
    });
}

// ---- Slots ----

int World::FindSlot(const Entity* entity, int* slot) const {
    for (int i = 0; i < visibleCount; ++i) {
        if (visibleCells[i].cell == entity->cell) {
            *slot = i;
            return 1;
        }
    }
    *slot = visibleCount;
    return 0;
}

int World::SlotOfEntity(const Entity* entity) const {
    int slot = 0;
    // A result of 0 means either slot 0 or no visible cell; callers that must tell these apart
    // need FindSlot.
    return FindSlot(entity, &slot) ? slot : 0;
}

// Combines the entity's present position with the slots and frustums left by the last Cull.
int World::IsEntityVisible(const Entity* entity) const {
    D3DXVECTOR3 position = entity->Position();
    float radius = CullRadius(entity);
    for (int i = 0; i < visibleCount; ++i) {
        if (visibleCells[i].cell != entity->cell) continue;
        float distance = 0.0f;
        if (visibleCells[i].frustum->TestSphere(position, radius, &distance) != Frustum::kOutside) return 1;
    }
    return 0;
}

const Frustum& World::FrustumOfSlot(int slot) const {
    if (slot >= 0 && slot < visibleCount) return *visibleCells[slot].frustum;
    return cameraFrustum;
}

D3DXVECTOR3 World::SlotOffset(int slot) const {
    // The bound is the table size, not visibleCount, so a slot unused this frame returns whatever
    // offset is stored in it.
    if (slot >= 0 && slot < kMaxVisibleCells) return visibleCells[slot].offset;
    return CameraPosition();
}

// ---- Sorts ----

void World::SortAscending(QueueEntry* entries, int first, int last) {
    // Keys grow with distance from the near plane, so the nearest entries come first.
    Quicksort(entries, first, last, [](const QueueEntry& a, const QueueEntry& b) { return a.key < b.key; });
}

void World::SortDescending(QueueEntry* entries, int first, int last) {
    Quicksort(entries, first, last, [](const QueueEntry& a, const QueueEntry& b) { return a.key > b.key; });
}
