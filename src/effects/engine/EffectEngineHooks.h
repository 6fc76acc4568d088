// EffectEngineHooks: the effect engine's side of the scene. It answers the scene's effect hooks (the entities
// make and delete their instances through it, the culling and the passes ask about them, the scene reader
// fills them) with the effect manager and the instances, and gives the curve controllers the instances'
// parameter values.
//
// The manager and the scene catalogue (whose registry gives a loaded effect its type) are the owner's: the
// hooks read them through the owner's pointers, which are set from the device-created hook to the
// device-destroyed hook. Without a manager no instance is made; without a catalogue a loaded effect takes no
// type and stays inert.
#pragma once
#include "scene/EffectHooks.h"
#include "scene/EffectValueAccess.h"

class EffectManager;
class EffectRegistry;
class SceneCatalog;

class EffectEngineHooks : public EffectHooks, public EffectValueAccess {
public:
    EffectEngineHooks(EffectManager* const* manager, SceneCatalog* const* catalog);

    // ---- EffectHooks ----
    EffectInstance* NewEffectInstance(Entity& owner) override;
    void DeleteEffectInstance(EffectInstance* instance) override;
    float EffectRadius(const EffectInstance& instance) const override;
    bool EffectCreated(const EffectInstance& instance) const override;
    bool EffectHasUpdate(const EffectInstance& instance) const override;
    bool EffectHasRender(const EffectInstance& instance) const override;
    void ClearEffectFlags(EffectInstance& instance) override;
    void UpdateEffect(Entity& owner) override;
    void RenderEffect(Entity& owner) override;
    void LoadEffect(Entity& owner, const EffectRecordFields& record) override;
    void AddEffectLink(Entity& owner, const char* name) override;
    void CreateEffectAtLoad(Entity& owner) override;

    // ---- EffectValueAccess ----
    float* ParameterValue(EffectInstance& instance, int index) override;

private:
    EffectManager* Manager() const { return manager_ ? *manager_ : nullptr; }
    EffectRegistry* Registry() const;

    EffectManager* const* manager_;
    SceneCatalog* const* catalog_;
};
