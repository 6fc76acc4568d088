/*
 * Forwards the scene's effect calls to the current effect manager or straight to the instance
 * concerned. Manager and catalogue are looked up afresh on each call that needs them, and a
 * missing one turns the call into a no-op or a null result. Loading copies a record into an
 * existing instance and then binds its type; creation is a separate call that also needs a current
 * scene.
 */
#include "effects/engine/EffectEngineHooks.h"

#include "base/MathHelper.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/SceneCatalog.h"
#include "scene/Entity.h"
#include "scene/Scene.h"

// Keeps the addresses of the owner's pointers, not their values, so the hooks can be built before
// either object exists. Those pointers must outlive the hooks.
EffectEngineHooks::EffectEngineHooks(EffectManager* const* manager, SceneCatalog* const* catalog)
    : manager_(manager), catalog_(catalog) {}

EffectRegistry* EffectEngineHooks::Registry() const {
    const SceneCatalog* catalog = catalog_ ? *catalog_ : nullptr;
    return catalog ? catalog->registry : nullptr;
}

EffectInstance* EffectEngineHooks::NewEffectInstance(Entity& owner) {
    EffectManager* manager = Manager();
    return manager ? manager->NewInstance(owner) : nullptr;
}

// An instance belongs to the manager it was made with, which outlives the scene; it runs Release there.
void EffectEngineHooks::DeleteEffectInstance(EffectInstance* instance) { delete instance; }

float EffectEngineHooks::EffectRadius(const EffectInstance& instance) const { return instance.CullRadius(); }

bool EffectEngineHooks::EffectCreated(const EffectInstance& instance) const { return instance.Created(); }

bool EffectEngineHooks::EffectHasUpdate(const EffectInstance& instance) const { return instance.Has(kUpdate); }

bool EffectEngineHooks::EffectHasRender(const EffectInstance& instance) const { return instance.Has(kRender); }

void EffectEngineHooks::ClearEffectFlags(EffectInstance& instance) { instance.ClearFlags(); }

void EffectEngineHooks::UpdateEffect(Entity& owner) {
    if (EffectManager* manager = Manager()) manager->UpdateEffect(owner);
}

void EffectEngineHooks::RenderEffect(Entity& owner) {
    if (EffectManager* manager = Manager()) manager->RenderEffect(owner);
}

void EffectEngineHooks::LoadEffect(Entity& owner, const EffectRecordFields& record) {
    EffectInstance* instance = owner.EffectPayload();
    if (!instance) return;
    instance->typeId = record.typeId;
    CopyStringN(instance->name, record.name, EffectInstance::kNameLength);
    for (int i = 0; i < EffectInstance::kValueCount; ++i) instance->values[i] = record.values[i];
    instance->radius = record.radius;
    instance->liveCount = record.liveCount;
    instance->capacity = record.capacity;
    instance->size = record.size;
    if (EffectRegistry* registry = Registry()) {
        // Done after the record's type id and values are in place.
        instance->TakeType(*registry);
    } else {
        // Clearing the callbacks keeps those of an earlier type from staying on the instance.
        for (EffectCallback& callback : instance->callbacks) callback = nullptr;
    }
}

void EffectEngineHooks::AddEffectLink(Entity& owner, const char* name) {
    if (EffectInstance* instance = owner.EffectPayload()) instance->AddLink(name);
}

void EffectEngineHooks::CreateEffectAtLoad(Entity& owner) {
    EffectManager* manager = Manager();
    // Without a context, a current scene or a manager, creation is skipped silently.
    const Scene* scene = owner.context ? owner.context->CurrentScene() : nullptr;
    if (manager && scene) manager->CreateAtLoad(&owner, *scene);
}

// Both bounds are inclusive, and other indices give null. The pointer leads into the instance's
// own array, so writes take effect directly and it must not be used after the instance is deleted.
float* EffectEngineHooks::ParameterValue(EffectInstance& instance, int index) {
    if (index < kFirstParameter || index > kLastParameter) return nullptr;
    return &instance.values[index];
}
