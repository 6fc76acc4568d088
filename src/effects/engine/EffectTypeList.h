// EffectTypeList: the registry's list of type records with a built-in cursor, on the cursor lists' node
// machinery. It always holds at least one node, and every node is born with a fresh empty record: an empty
// list is one node with an empty record, count 0, empty flag 1.
#pragma once
#include <cstdint>

#include "base/CursorList.h"
#include "base/Ownership.h"
#include "effects/engine/EffectTypeRecord.h"

class EffectTypeNode {
public:
    EffectTypeNode() : record(new EffectTypeRecord) {}
    virtual ~EffectTypeNode() { DeleteAndNull(record); }
    EffectTypeNode(const EffectTypeNode&) = delete;
    EffectTypeNode& operator=(const EffectTypeNode&) = delete;

    EffectTypeRecord* record;  // owned
    EffectTypeNode* next = nullptr;
};

class EffectTypeList : public CursorChainOf<EffectTypeNode, int32_t> {
public:
    EffectTypeList();
    virtual ~EffectTypeList();
    EffectTypeList(const EffectTypeList&) = delete;
    EffectTypeList& operator=(const EffectTypeList&) = delete;

    // A record at the tail holding the type (the head's own record while the list is empty); the cursor
    // moves to it.
    void Append(const char* label, int16_t reserved, int16_t keyWidth, const char* key);
    // Appends text to the label of the record at the cursor.
    void AppendToCurrentLabel(const char* text);
    EffectTypeRecord* Current() const;
    // Moves the cursor to the first filled record with that id; when none has it, false with the cursor on
    // the last record. The empty record of an empty list matches no id, not even 0.
    bool FindById(int32_t id);
    // Deletes every node and record and starts again empty.
    void Clear();
};
