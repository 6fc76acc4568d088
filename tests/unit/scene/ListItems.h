// The items of a cursor list from its head, as the type they were appended with, without moving its cursor.
#pragma once
#include <vector>

#include "base/CursorList.h"

template <class T>
std::vector<T*> ListItems(const CursorChain& list) {
    std::vector<T*> out;
    const CursorListNode* node = list.head;
    for (int i = 0; i < list.count && node; ++i, node = node->next) out.push_back(static_cast<T*>(node->item));
    return out;
}
