// EffectValueAccess: how a curve controller reaches the parameter values of an entity's effect instance.
// The instances belong to the effect engine, which implements this; the scene only holds the address a
// controller writes.
#pragma once

class EffectInstance;

class EffectValueAccess {
public:
    static constexpr int kFirstParameter = 1;
    static constexpr int kLastParameter = 24;

    virtual ~EffectValueAccess() = default;

    // The address of parameter value index (1..24) of the instance, or null when it has no such value.
    virtual float* ParameterValue(EffectInstance& instance, int index) = 0;
};
