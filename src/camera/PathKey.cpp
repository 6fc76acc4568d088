/*
 * Fills, links and steps through the keys of a flight path. Append tells the unfilled head key
 * from a real one by count alone, so count, tail and the links must change together.
 */
#include "camera/PathKey.h"

#include <new>

void PathKey::CopyFields(const PathKey& other) {
    time = other.time;
    cell = other.cell;
    position = other.position;
    up = other.up;
    view = other.view;
}

HRESULT PathKeyList::Append(int cell, const D3DXVECTOR3& position, const D3DXVECTOR3& up, const D3DXVECTOR3& view,
                            float time) {
    PathKey* key = head;
    if (count > 0) {
        key = new (std::nothrow) PathKey;
        if (!key) return E_OUTOFMEMORY;
        // Link before moving tail, or the head could not reach the new key.
        tail->next = key;
        tail = key;
    }
    key->cell = cell;
    key->position = position;
    key->up = up;
    key->view = view;
    key->time = time;
    cursor = key;
    empty = 0;
    ++count;
    return S_OK;
}

HRESULT PathKeyList::Advance() {
    if (!cursor || !cursor->next) return E_FAIL;
    CursorChainOf::Advance();
    return S_OK;
}
