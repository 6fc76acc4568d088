// EffectRegistry: the one table of the 39 effect types that scene data can place (ids 4 to 42), and the
// type list that every scene load rebuilds from it. The loader looks an effect's type id up here and copies
// the five callbacks into the instance; instances keep copies, so a rebuild leaves them intact.
//
// The table's callback cells name the operations the engine itself defines. A type built on a floor above
// the engine (effects/shells, effects/library) defines its operations there, where the engine cannot name
// them: its own file hands its row's cells to the registry (FillCallbacks), each folder gathering its types
// in one call that the registry's owner makes once it has made the registry.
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
    // The callback cells of type id, from its own file; the non-null ones take the place of the table's at
    // every later RegisterAll. An id outside 4..42 is ignored.
    void FillCallbacks(int32_t id, const EffectCallback (&callbacks)[kEffectCallbackCount]);

    // The table itself, in id order.
    static const EffectTypeRow* Rows();

    EffectTypeList types;

private:
    EffectCallback filled_[kTypeCount][kEffectCallbackCount] = {};
};
