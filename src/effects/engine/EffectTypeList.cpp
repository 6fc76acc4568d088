/*
 * Keeps the registered type records in a chain of nodes with one cursor, which appending,
 * extending a label and searching all share.
 */
#include "effects/engine/EffectTypeList.h"

EffectTypeList::EffectTypeList() = default;

EffectTypeList::~EffectTypeList() = default;

void EffectTypeList::Clear() {
    FreeNodes();
    StartEmpty();
}

void EffectTypeList::Append(const char* label, int16_t reserved, int16_t keyWidth, const char* key) {
    EffectTypeNode* last = tail;
    EffectTypeNode* node = AppendNode();
    // An empty list gives back its head node, so node equals last and there is no new predecessor
    // to note.
    if (node != last) previous = last;  // the cursor moves to the new tail below
    node->record->Fill(label, reserved, keyWidth, key);
    cursor = node;
}

void EffectTypeList::AppendToCurrentLabel(const char* text) {
    if (cursor) cursor->record->AppendToLabel(text);
}

EffectTypeRecord* EffectTypeList::Current() const { return cursor ? cursor->record : nullptr; }

bool EffectTypeList::FindById(int32_t id) {
    CursorToHead();
    for (int32_t i = 0; i < count && cursor; ++i) {
        if (cursor->record->filled && cursor->record->id == id) return true;
        // Leaving before Advance keeps the cursor on a node, so Current still has a record after a
        // miss.
        if (!cursor->next) break;
        Advance();
    }
    return false;
}
