/*
 * Keeps the scene's curve controllers in one list and, each frame, plays those whose entity is
 * near the camera, handing them this set for its trigger channels.
 */
#include "scene/ControllerSet.h"

#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/World.h"

ControllerSet::ControllerSet() = default;

ControllerSet::~ControllerSet() = default;

void ControllerSet::Clear() { controllers.Reset(); }

void ControllerSet::Remove(CurveController* controller) { controllers.Remove(controller); }

void ControllerSet::Rebuild(const CursorList& entities) {
    // Emptied first, so that a second Rebuild lists no controller twice.
    controllers.Reset();
    ForEachItem<Entity>(entities, [this](Entity* entity) {
        if (!entity->hasControllers) return;
        for (CurveController* controller : entity->controllers) {
            if (!controller) continue;
            controller->BindTarget();
            controllers.Append(controller);
        }
    });
}

void ControllerSet::UpdateAll() {
    ForEachItem<CurveController>(controllers, [this](CurveController* controller) {
        const Entity* entity = controller->entity;
        const World* world = entity && entity->context ? entity->context->CurrentWorld() : nullptr;
        // Without a world, or out of range, a controller is not updated at all and its clock
        // stands still.
        if (world && world->NearCamera(ControllerRangePoint(*entity, *world), kUpdateRadius)) {
            controller->Update(*this);
        }
    });
}
