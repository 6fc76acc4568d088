// EffectHooks: what the scene asks of the effect engine about the instance an effect entity carries. The
// entity makes and deletes its instance through them, the culling reads its radius, the update and render
// passes call its callbacks through them, and the scene reader fills it from the effect record. Implemented
// by the effect engine; every context has them (a context of a test without the engine gives hooks that
// make no instance, and effect entities then carry none).
#pragma once
#include <d3dx9math.h>

#include <cstdint>

class Entity;
class EffectInstance;

// The fields of an effect record as the scene reader read them; its link names follow one by one.
struct EffectRecordFields {
    static constexpr int kNameLength = 80;
    static constexpr int kValueCount = 25;

    int32_t typeId = 0;
    char name[kNameLength] = {};
    float values[kValueCount] = {};
    float radius = 0.0f;
    int32_t liveCount = 0;
    int32_t capacity = 0;
    D3DXVECTOR3 size = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

class EffectHooks {
public:
    virtual ~EffectHooks() = default;

    // A new effect instance owned by the entity, its type id 0.
    virtual EffectInstance* NewEffectInstance(Entity& owner) = 0;
    // Deletes the instance; its destructor runs the type's Release callback.
    virtual void DeleteEffectInstance(EffectInstance* instance) = 0;
    // The culling radius of an effect instance.
    virtual float EffectRadius(const EffectInstance& instance) const = 0;
    // Whether the instance's Create has run (its state is "created").
    virtual bool EffectCreated(const EffectInstance& instance) const = 0;
    virtual bool EffectHasUpdate(const EffectInstance& instance) const = 0;
    virtual bool EffectHasRender(const EffectInstance& instance) const = 0;
    // Clears the instance's updated and rendered flags.
    virtual void ClearEffectFlags(EffectInstance& instance) = 0;
    // Calls the Update callback of the owner's instance through the effect manager, then sets its updated flag.
    virtual void UpdateEffect(Entity& owner) = 0;
    // Calls the Render callback of the owner's instance through the effect manager, then sets its rendered flag.
    virtual void RenderEffect(Entity& owner) = 0;

    // ---- The scene load ----
    // The record's fields into the owner's instance, and the callbacks of the registered type of its id (none
    // for an id no type has).
    virtual void LoadEffect(Entity& owner, const EffectRecordFields& record) = 0;
    // A link of the owner's instance to the entity of that name, resolved when the load links the effects.
    virtual void AddEffectLink(Entity& owner, const char* name) = 0;
    // After the owner's record: creates its effect when it has no links, a Create callback and lies in range.
    virtual void CreateEffectAtLoad(Entity& owner) = 0;
};
