// KeyCurve: the keys of one curve controller, (time, value) points with a Hermite tangent each, as a singly
// linked list with a cursor on the first key of the segment being played.
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>

#include "base/CursorList.h"

class CurveKey {
public:
    CurveKey() = default;
    virtual ~CurveKey() = default;
    CurveKey(const CurveKey&) = delete;
    CurveKey& operator=(const CurveKey&) = delete;

    // Time of the point in seconds.
    float Time() const { return point.x; }

    CurveKey* next = nullptr;  // null at the last key
    D3DXVECTOR2 point = D3DXVECTOR2(0.0f, 0.0f);    // time in seconds, value
    D3DXVECTOR2 tangent = D3DXVECTOR2(0.0f, 0.0f);  // outgoing tangent of its segment, incoming of the one before
    D3DXVECTOR2 extraA = D3DXVECTOR2(0.0f, 0.0f);   // stored with the key, not played
    D3DXVECTOR2 extraB = D3DXVECTOR2(0.0f, 0.0f);
};

// The list always holds its head key: an empty curve is one unfilled key (count 0, empty 1), which the first
// AddKey fills. Fields, in their stored order, are the cursor chain's: head, cursor (the first key of the
// current segment), tail, previous, count, empty.
class KeyCurve : public CursorChainOf<CurveKey> {
public:
    KeyCurve();
    virtual ~KeyCurve();
    KeyCurve(const KeyCurve&) = delete;
    KeyCurve& operator=(const KeyCurve&) = delete;

    // Appends a key with the point and tangent; the cursor does not move.
    void AddKey(const D3DXVECTOR2& point, const D3DXVECTOR2& tangent);
    // Puts the cursor on the first key.
    void CursorToFirst();
    // Puts the cursor on the last key.
    void CursorToLast();
};
