// The program's singly linked lists of object pointers with a built-in cursor. A list always owns at least
// one node: an empty list is one node with a null item (count 0, empty 1). Walk a list by putting cursor
// and previous on the head and then, for count items, reading Current and calling Advance; Advance never
// moves past the tail, so a walk is bounded by the count and not by the cursor.
//
// The lists do not own their items except through the deleting operations. An item is deleted as the type
// it was appended with, so append objects through a pointer to a complete type that has a virtual
// destructor (or is the object's own type).
#pragma once
#include <windows.h>

#include <cstddef>
#include <type_traits>

struct CursorListNode {
    void* item = nullptr;
    CursorListNode* next = nullptr;
    // Deletes item as the type it was appended with; null for a null item.
    void (*deleteItem)(void* item) = nullptr;
};

// The node machinery of every cursor list, over its own node type (a default-constructible class with a
// `next` pointer): head, cursor, tail, previous, count and the empty flag, in that order. The chain always
// owns at least one node, so an empty list is one fresh node (count 0, empty 1). Node is deleted as itself.
template <class Node, class EmptyFlag = BYTE>
class CursorChainOf {
public:
    Node* head;
    Node* cursor;
    Node* tail;
    Node* previous;  // the node before the cursor, for unlinking
    int count;
    EmptyFlag empty;

    CursorChainOf(const CursorChainOf&) = delete;
    CursorChainOf& operator=(const CursorChainOf&) = delete;

    // Moves the cursor to its successor when it has one; returns the cursor node.
    Node* Advance() {
        if (cursor && cursor->next) {
            previous = cursor;
            cursor = cursor->next;
        }
        return cursor;
    }
    // Puts cursor and previous on the head, where every walk starts.
    void CursorToHead() { cursor = previous = head; }

protected:
    CursorChainOf() { StartEmpty(); }
    ~CursorChainOf() { FreeNodes(); }

    // One fresh node, count 0, empty 1.
    void StartEmpty() {
        head = cursor = tail = previous = new Node();
        count = 0;
        empty = 1;
    }
    // Frees every node; head, cursor, tail and previous become null.
    void FreeNodes() {
        Node* node = head;
        head = cursor = tail = previous = nullptr;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        count = 0;
    }
    // The node that takes the next item: the head while the list is empty, else a new node linked behind
    // the tail, which becomes the tail. Counts the item; the cursor does not move.
    Node* AppendNode() {
        Node* node = head;
        if (count > 0) {
            node = new Node();
            tail->next = node;
            tail = node;
        }
        ++count;
        empty = 0;
        return node;
    }
};

// The fields and mechanics that CursorList and PtrList share; not used on its own.
class CursorChain : public CursorChainOf<CursorListNode> {
public:
    // Count 0: the head node takes the item. Otherwise a new tail node. The cursor does not move.
    template <class T>
    void Append(T* item) {
        static_assert(!std::is_void_v<T>, "append a typed pointer, so the deleting operations can delete it");
        static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                      "a polymorphic item needs a virtual destructor");
        AppendItem(const_cast<void*>(static_cast<const void*>(item)), item ? &DeleteAs<T> : nullptr);
    }
    void Append(std::nullptr_t) { AppendItem(nullptr, nullptr); }

    // The cursor's item (null when there is no cursor node).
    void* Current() const;
    // The cursor's item, then Advance: at the tail the same item comes again.
    void* CurrentThenAdvance();

protected:
    CursorChain();
    ~CursorChain();

    // An item taken out of the list, with the way to delete it.
    struct Taken {
        void* item = nullptr;
        void (*deleteItem)(void*) = nullptr;
    };

    void AppendItem(void* item, void (*deleteItem)(void*));
    bool UnlinkCurrent(Taken& taken);
    bool UnlinkItem(const void* item, Taken& taken);
    static void DeleteTaken(const Taken& taken);
    void DeleteCurrentItem();
    void DeleteEveryItem();

private:
    template <class T>
    static void DeleteAs(void* item) {
        delete static_cast<T*>(item);
    }
};

class CursorList : public CursorChain {
public:
    CursorList();
    virtual ~CursorList();

    // Takes the cursor's node out (the item is not deleted) and returns the new cursor node: at the head
    // the cursor stands on the new head, elsewhere on the node before the removed one. Removing the only
    // item leaves the list empty; on an empty list nothing happens.
    CursorListNode* RemoveCurrent();
    // Takes out the first node holding the item (not deleting it) and puts the cursor on the head; false,
    // with nothing changed, when the item is not in the list.
    bool Remove(const void* item);
    // Deletes the cursor's item and takes its node out. The cursor then stands on the item that followed
    // the deleted one (or on the new tail when the tail was deleted), so a walk that either deletes or
    // advances once per item visits every item: after a deletion at the head the cursor is already on
    // the next item and is not advanced again, as it is after a deletion further on.
    void DeleteCurrent();
    // Frees every node (items are not deleted) and starts again empty.
    void Clear();
};

// The scene's list of entities built from imported meshes.
class ImportedMeshList : public CursorList {
public:
    ImportedMeshList();
    ~ImportedMeshList() override;
};

// The scene's lists of entities that do not own them (dynamic, camera-relative, effects, collidable).
class SceneEntityList : public CursorList {
public:
    SceneEntityList();
    ~SceneEntityList() override;
};

// Visits the items of a list from its head as T*, without touching its cursor; bounded by the count, as an
// empty list keeps one node. Null items are skipped.
template <class T, class Visit>
void ForEachItem(const CursorChain& list, Visit&& visit) {
    const CursorListNode* node = list.head;
    for (int i = 0; i < list.count && node != nullptr; ++i, node = node->next) {
        if (node->item != nullptr) visit(static_cast<T*>(node->item));
    }
}

// The same list as a plain structure without virtual operations.
class PtrList : public CursorChain {
public:
    PtrList();
    // Frees the nodes that are left; items are not deleted.
    ~PtrList();

    // Frees the nodes (items are not deleted) and starts again empty.
    void Reset();
    // As CursorList::Remove: 1 when the item was found and taken out, else 0.
    int Remove(const void* item);
    // As Remove, and the item is deleted.
    int RemoveAndDelete(const void* item);
    // Deletes every item and frees every node; head, cursor and tail become null until Reset (an Append
    // also starts the list again).
    void DeleteAll();
};
