// EffectRegistry: the one table of the 39 effect types that scene data can place (ids 4 to 42), and the
// type list that every scene load rebuilds from it. The loader looks an effect's type id up here and copies
// the five callbacks into the instance; instances keep copies, so a rebuild leaves them intact.
#pragma once
#include <cstdint>

#include "effects/engine/EffectTypeList.h"

class TextureFont;

// One row of the table, exactly as the types are registered.
struct EffectTypeRow {
    int32_t id;
    const char* name;
    const char* key;
    const char* description;
    EffectCallback callbacks[kEffectCallbackCount];  // Create, Release, Update, Render, Animate
};

class EffectRegistry {
public:
    static constexpr int kTypeCount = 39;
    static constexpr int32_t kFirstId = 4;
    static constexpr int32_t kLastId = 42;

    EffectRegistry() = default;
    virtual ~EffectRegistry() = default;
    EffectRegistry(const EffectRegistry&) = delete;
    EffectRegistry& operator=(const EffectRegistry&) = delete;

    // Empties the type list and registers the 39 types in id order. Each key's width is measured in the
    // font (0 without one).
    void RegisterAll(const TextureFont* font);
    // The registered type with that id, or null: an id no record has gives no type, never the cursor's
    // record after the miss.
    const EffectTypeRecord* Find(int32_t id);

    // The table itself, in id order.
    static const EffectTypeRow* Rows();

    EffectTypeList types;
};
