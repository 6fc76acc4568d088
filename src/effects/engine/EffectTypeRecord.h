// EffectTypeRecord: one registered effect type: its display label, id, key and the five callbacks an
// instance of it copies. A callback is an operation of the EffectManager that takes the effect's entity.
#pragma once
#include <cstdint>

class EffectManager;
class Entity;

// An effect callback; null for a slot the type leaves empty.
using EffectCallback = void (EffectManager::*)(Entity*);

// The five callback slots of a type, in their stored order.
enum EffectCallbackSlot : int { kCreate = 0, kRelease = 1, kUpdate = 2, kRender = 3, kAnimate = 4 };
constexpr int kEffectCallbackCount = 5;

class EffectTypeRecord {
public:
    static constexpr int kLabelSize = 256;

    // An empty record: no type, every callback null.
    EffectTypeRecord() = default;
    virtual ~EffectTypeRecord();
    EffectTypeRecord(const EffectTypeRecord&) = delete;
    EffectTypeRecord& operator=(const EffectTypeRecord&) = delete;

    // Makes the record hold a type: the label (cut to the field), the reserved value, the key width and a
    // copy of the key.
    void Fill(const char* text, int16_t reservedValue, int16_t width, const char* keyText);
    // Appends text to the label, as much as the field holds.
    void AppendToLabel(const char* text);

    char label[kLabelSize] = {};
    int32_t id = 0;
    uint8_t filled = 0;
    int16_t reserved = 0;
    int16_t keyWidth = 0;  // pixel width of the key in the overlay font
    char* key = nullptr;   // owned
    EffectCallback callbacks[kEffectCallbackCount] = {};
};
