// The items of a cursor list from its head (null items left out), as the type they were appended with,
// without moving its cursor.
#pragma once
#include <vector>

#include "base/CursorList.h"

template <class T>
std::vector<T*> ListItems(const CursorChain& list) {
    std::vector<T*> out;
    ForEachItem<T>(list, [&out](T* item) { out.push_back(item); });
    return out;
}
