/*
 * Appends curve keys and moves the cursor to either end of the list.
 */
#include "scene/KeyCurve.h"

KeyCurve::KeyCurve() = default;

KeyCurve::~KeyCurve() = default;

void KeyCurve::AddKey(const D3DXVECTOR2& point, const D3DXVECTOR2& tangent) {
    CurveKey* key = AppendNode();
    key->point = point;
    key->tangent = tangent;
}

void KeyCurve::CursorToFirst() { CursorToHead(); }

void KeyCurve::CursorToLast() {
    if (tail == head) {
        CursorToFirst();
        return;
    }
    // Keys link forward only, so the tail's predecessor is found by walking from the head.
    previous = head;
    while (previous->next && previous->next != tail) previous = previous->next;
    cursor = tail;
}
