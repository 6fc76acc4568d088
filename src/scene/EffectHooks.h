// EffectHooks: what the scene asks of the effect engine about the instance an effect entity carries. The
// entity makes and deletes its instance through them, the culling reads its radius, and the update and render
// passes call its callbacks through them. Implemented by the effect engine; while the program has none the
// context's pointer is null and effect entities carry no instance.
#pragma once

class Entity;
class EffectInstance;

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
};
