#include "base/CursorList.h"

CursorChain::CursorChain() = default;

CursorChain::~CursorChain() = default;

void CursorChain::AppendItem(void* item, void (*deleteItem)(void*)) {
    if (!head) StartEmpty();  // after DeleteAll
    CursorListNode* node = AppendNode();
    node->item = item;
    node->deleteItem = deleteItem;
}

void* CursorChain::Current() const { return cursor ? cursor->item : nullptr; }

void* CursorChain::CurrentThenAdvance() {
    if (!cursor) return nullptr;
    void* item = cursor->item;
    Advance();
    return item;
}

// Takes the cursor's node out of the chain and frees it, handing back its item; false when nothing was
// taken out. With one item the head stays as the list's empty node.
bool CursorChain::UnlinkCurrent(Taken& taken) {
    if (!head || !cursor || count == 0) return false;
    taken = {cursor->item, cursor->deleteItem};
    if (count == 1) {
        head->item = nullptr;
        head->deleteItem = nullptr;
        head->next = nullptr;
        cursor = tail = previous = head;
        count = 0;
        empty = 1;
        return true;
    }
    CursorListNode* node = cursor;
    if (node == head) {
        head = node->next;
        cursor = previous = head;
    } else {
        if (!previous || previous->next != node) {
            // The cursor was moved without its previous node: find the predecessor again.
            previous = head;
            while (previous->next && previous->next != node) previous = previous->next;
            if (previous->next != node) return false;  // the cursor is not in this list
        }
        previous->next = node->next;
        cursor = previous;
        if (!cursor->next) tail = cursor;
    }
    delete node;
    --count;
    return true;
}

bool CursorChain::UnlinkItem(const void* item, Taken& taken) {
    if (!head || count == 0) return false;
    if (head->item == item) {
        taken = {head->item, head->deleteItem};
        if (count == 1) {
            head->item = nullptr;
            head->deleteItem = nullptr;
            head->next = nullptr;
            tail = head;
            empty = 1;
        } else {
            CursorListNode* node = head;
            head = head->next;
            delete node;
        }
    } else {
        CursorListNode* before = head;
        while (before->next && before->next->item != item) before = before->next;
        if (!before->next) return false;
        CursorListNode* node = before->next;
        taken = {node->item, node->deleteItem};
        before->next = node->next;
        if (tail == node) tail = before;
        delete node;
    }
    --count;
    cursor = previous = head;
    return true;
}

void CursorChain::DeleteTaken(const Taken& taken) {
    if (taken.item && taken.deleteItem) taken.deleteItem(taken.item);
}

void CursorChain::DeleteCurrentItem() {
    const bool atHead = cursor == head;
    Taken taken;
    if (!UnlinkCurrent(taken)) return;
    // Only a removal past the head leaves the cursor behind the next item.
    if (!atHead) Advance();
    // The node is out of the chain before its item's destructor runs, so that destructor may use the list.
    DeleteTaken(taken);
}

void CursorChain::DeleteEveryItem() {
    CursorListNode* node = head;
    head = cursor = tail = previous = nullptr;
    count = 0;
    empty = 1;
    while (node) {
        CursorListNode* next = node->next;
        DeleteTaken({node->item, node->deleteItem});
        delete node;
        node = next;
    }
}

CursorList::CursorList() = default;

CursorList::~CursorList() = default;

CursorListNode* CursorList::RemoveCurrent() {
    Taken taken;
    UnlinkCurrent(taken);
    return cursor;
}

bool CursorList::Remove(const void* item) {
    Taken taken;
    return UnlinkItem(item, taken);
}

void CursorList::DeleteCurrent() { DeleteCurrentItem(); }

void CursorList::Clear() {
    FreeNodes();
    StartEmpty();
}

ImportedMeshList::ImportedMeshList() = default;

ImportedMeshList::~ImportedMeshList() = default;

SceneEntityList::SceneEntityList() = default;

SceneEntityList::~SceneEntityList() = default;

PtrList::PtrList() = default;

PtrList::~PtrList() = default;

void PtrList::Reset() {
    FreeNodes();
    StartEmpty();
}

int PtrList::Remove(const void* item) {
    Taken taken;
    return UnlinkItem(item, taken) ? 1 : 0;
}

int PtrList::RemoveAndDelete(const void* item) {
    Taken taken;
    if (!UnlinkItem(item, taken)) return 0;
    DeleteTaken(taken);
    return 1;
}

void PtrList::DeleteAll() { DeleteEveryItem(); }
