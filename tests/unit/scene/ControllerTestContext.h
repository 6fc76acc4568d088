// A scene context with a world, a controller set and hooks that take released controllers out of the set and
// delete them (and delete motion paths), as the application's do; effect entities get a token instance whose
// parameter values the test reads through an EffectValueAccess of its own.
#pragma once
#include <d3dx9math.h>

#include <memory>
#include <vector>

#include "scene/ControllerSet.h"
#include "scene/CurveController.h"
#include "scene/EffectValueAccess.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/MotionPath.h"
#include "SceneTestContext.h"

class ControllerSetHooks : public QuietHooks {
public:
    explicit ControllerSetHooks(ControllerSet& controllerSet) : set(controllerSet) {}
    EffectInstance* NewEffectInstance(Entity&) override { return reinterpret_cast<EffectInstance*>(&token); }
    void ReleaseController(CurveController* controller) override {
        set.Remove(controller);
        delete controller;
    }
    void DeleteMotionPath(MotionPath* path) override { delete path; }

    ControllerSet& set;
    char token = 0;
};

class FakeEffectValues : public EffectValueAccess {
public:
    float* ParameterValue(EffectInstance& instance, int index) override {
        asked = &instance;
        return index >= kFirstParameter && index <= kLastParameter ? &values[index] : nullptr;
    }
    float values[25] = {};
    EffectInstance* asked = nullptr;
};

struct CurveKeySpec {
    float time, value, timeTangent, valueTangent;
};

struct ControllerTestContext : SceneTestContext {
    ControllerSet set;
    ControllerSetHooks hooks{set};
    FakeEffectValues values;

    ControllerTestContext() {
        effectValues = &values;
        SetHooks(hooks.All());
        MakeWorld();
    }

    // A mesh entity with one default surface, 500 units ahead of the camera in cell 6.
    std::unique_ptr<Entity> MeshWithSurface() {
        auto entity = std::make_unique<Entity>(EntityKind::Mesh, &context);
        entity->surfaces[0] = new EntitySurface();
        entity->surfaceCount = 1;
        return entity;
    }

    // A controller in the entity's slot with the keys, left as the loader leaves it (cursor on the last key)
    // and bound.
    static CurveController* AddController(Entity& entity, int slot, uint32_t code,
                                          const std::vector<CurveKeySpec>& keys) {
        auto* controller = new CurveController(slot, &entity, code);
        for (const CurveKeySpec& k : keys) {
            controller->keys.AddKey(D3DXVECTOR2(k.time, k.value), D3DXVECTOR2(k.timeTangent, k.valueTangent));
        }
        controller->keys.CursorToLast();
        entity.controllers[slot] = controller;
        entity.hasControllers = 1;
        controller->BindTarget();
        return controller;
    }
};

// The code of a controller: target kind, play mode and surface index.
constexpr uint32_t ControllerCode(int kind, int mode, int surface = 0) {
    return uint32_t(kind) | (uint32_t(mode) << 8) | (uint32_t(surface) << 16);
}

// Keys on a straight line: time 0, 1, 2, ... with value first + step x time; tangents along the line make
// the Hermite segments straight, so the curve's value at clock c is first + step x c.
inline std::vector<CurveKeySpec> StraightKeys(int count, float first, float step, float spacing = 1.0f) {
    std::vector<CurveKeySpec> keys;
    for (int k = 0; k < count; ++k) {
        keys.push_back({spacing * float(k), first + step * spacing * float(k), spacing, step * spacing});
    }
    return keys;
}
