// PathKey and PathKeyList: the keys of a flight path. A key is a time, a cell, a position in that cell (camera
// convention: the negated eye, local units) and the viewer's up and view vectors there. The list owns its
// keys and is never without one: a new list holds one empty head key, which the first append fills.
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>

#include "base/CursorList.h"

class PathKey {
public:
    PathKey() = default;
    ~PathKey() { next = nullptr; }
    // A key copied into a key array takes the fields and never the link, which belongs to its list.
    PathKey(const PathKey& other) { CopyFields(other); }
    PathKey& operator=(const PathKey& other) {
        CopyFields(other);
        return *this;
    }
    void CopyFields(const PathKey& other);

    // Every field starts at 0: a key read before it is filled holds no stale memory.
    float time = 0.0f;
    int32_t cell = 0;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 up = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 view = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    PathKey* next = nullptr;
};

class PathKeyList : public CursorChainOf<PathKey> {
public:
    PathKeyList() = default;
    virtual ~PathKeyList() = default;

    // The first append fills the head key; every later one links a new key after the tail. The cursor
    // stands on the appended key. E_OUTOFMEMORY, with the list unchanged, when no key could be made.
    HRESULT Append(int cell, const D3DXVECTOR3& position, const D3DXVECTOR3& up, const D3DXVECTOR3& view,
                   float time);
    // Moves the cursor to its next key (previous := the old cursor); E_FAIL at the tail, nothing changed.
    HRESULT Advance();
    // Cursor and previous back on the head.
    void Rewind() { CursorToHead(); }
};
