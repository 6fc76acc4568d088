#include "effects/engine/EffectTypeList.h"

EffectTypeList::EffectTypeList() { StartEmpty(); }

EffectTypeList::~EffectTypeList() { FreeNodes(); }

void EffectTypeList::StartEmpty() {
    head = cursor = tail = previous = new EffectTypeNode();
    count = 0;
    empty = 1;
}

void EffectTypeList::FreeNodes() {
    EffectTypeNode* node = head;
    head = cursor = tail = previous = nullptr;
    while (node) {
        EffectTypeNode* next = node->next;
        delete node;
        node = next;
    }
    count = 0;
}

void EffectTypeList::Clear() {
    FreeNodes();
    StartEmpty();
}

void EffectTypeList::Append(const char* label, int16_t reserved, int16_t keyWidth, const char* key) {
    if (count > 0) {
        auto* node = new EffectTypeNode();
        tail->next = node;
        previous = tail;
        tail = node;
    }
    tail->record->Fill(label, reserved, keyWidth, key);
    cursor = tail;
    empty = 0;
    ++count;
}

void EffectTypeList::AppendToCurrentLabel(const char* text) {
    if (cursor) cursor->record->AppendToLabel(text);
}

EffectTypeRecord* EffectTypeList::Current() const { return cursor ? cursor->record : nullptr; }

EffectTypeNode* EffectTypeList::Advance() {
    if (cursor && cursor->next) {
        previous = cursor;
        cursor = cursor->next;
    }
    return cursor;
}

bool EffectTypeList::FindById(int32_t id) {
    cursor = previous = head;
    for (int32_t i = 0; i < count && cursor; ++i) {
        if (cursor->record->filled && cursor->record->id == id) return true;
        if (!cursor->next) break;
        Advance();
    }
    return false;
}
