#include "scene/ControllerSet.h"

#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/World.h"

ControllerSet::ControllerSet() = default;

ControllerSet::~ControllerSet() = default;

void ControllerSet::Clear() { controllers.Reset(); }

void ControllerSet::Remove(CurveController* controller) { controllers.Remove(controller); }

void ControllerSet::Rebuild(const CursorList& entities) {
    controllers.Reset();
    const CursorListNode* node = entities.head;
    for (int i = 0; i < entities.count && node; ++i, node = node->next) {
        Entity* entity = static_cast<Entity*>(node->item);
        if (!entity || !entity->hasControllers) continue;
        for (CurveController* controller : entity->controllers) {
            if (!controller) continue;
            controller->BindTarget();
            controllers.Append(controller);
        }
    }
}

void ControllerSet::UpdateAll() {
    const CursorListNode* node = controllers.head;
    for (int i = 0; i < controllers.count && node; ++i, node = node->next) {
        CurveController* controller = static_cast<CurveController*>(node->item);
        const Entity* entity = controller ? controller->entity : nullptr;
        const World* world = entity && entity->context ? entity->context->CurrentWorld() : nullptr;
        if (world && world->NearCamera(ControllerRangePoint(*entity, *world), kUpdateRadius)) {
            controller->Update(*this);
        }
    }
}
