/*
 * Gathers the scene's camera entities into a fixed array and moves one index, current, through it,
 * either step by step or by distance. Both ways of choosing look only at the first count entries,
 * so the cameras must be collected first.
 */
#include "camera/CameraTargetList.h"

#include "base/CursorList.h"
#include "camera/FlightPath.h"
#include "scene/Entity.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"

CameraTargetList::CameraTargetList(SceneContext* context) : context_(context) {}

CameraTargetList::~CameraTargetList() { Clear(); }

void CameraTargetList::Clear() {
    // Used entries are contiguous from 0, so the first null ends the work.
    for (int i = 0; i < kCapacity && entries[i]; ++i) entries[i] = nullptr;
    count = 0;
}

void CameraTargetList::CollectCameras() {
    count = 0;
    Scene* scene = context_ ? context_->CurrentScene() : nullptr;
    if (!scene) return;
    // The scene's cursor is left where it is.
    ForEachItem<Entity>(scene->all, [this](Entity* entity) {
        if (count < kCapacity && entity->kind == EntityKind::Camera) entries[count++] = entity;
    });
    // Drops what a longer earlier list left: going from 5 cameras to 3 nulls entries 3 and 4.
    for (int i = count; i < kCapacity && entries[i]; ++i) entries[i] = nullptr;
    // Without a match current keeps its old value, which may lie past the new end; Next and
    // NearestInCell both check for that.
    Entity* camera = context_->CameraEntity();
    for (int i = 0; i < count; ++i) {
        if (entries[i] == camera) {
            current = i;
            break;
        }
    }
}

Entity* CameraTargetList::Next() {
    if (count <= 0) return nullptr;
    if (current < 0 || current >= count) return entries[0];
    current = current + 1 < count ? current + 1 : 0;
    return entries[current];
}

Entity* CameraTargetList::NearestInCell(int cell, const FlightPath* savedPath) {
    Entity* camera = context_ ? context_->CameraEntity() : nullptr;
    float best = kNearestDistanceSq;
    for (int i = 0; i < count; ++i) {
        Entity* entry = entries[i];
        if (!entry) continue;
        const FlightPath* path = entry == camera && savedPath ? savedPath : entry->FlightPathPayload();
        const int entryCell = path ? path->startCell : entry->cell;
        if (entryCell != cell) continue;
        // The sphere centre is relative to the cell's centre, so its own length is the distance.
        const float distanceSq = D3DXVec3LengthSq(&entry->sphereCentre);
        if (distanceSq < best) {
            best = distanceSq;
            current = i;
        }
    }
    return current >= 0 && current < count ? entries[current] : nullptr;
}
