#include "scene/KeyCurve.h"

KeyCurve::KeyCurve() : head(new CurveKey), cursor(head), tail(head), previous(head) {}

KeyCurve::~KeyCurve() {
    CurveKey* key = head;
    head = cursor = tail = previous = nullptr;
    while (key) {
        CurveKey* next = key->next;
        delete key;
        key = next;
    }
}

void KeyCurve::AddKey(const D3DXVECTOR2& point, const D3DXVECTOR2& tangent) {
    CurveKey* key = head;
    if (count > 0) {
        key = new CurveKey;
        tail->next = key;
        tail = key;
    }
    key->point = point;
    key->tangent = tangent;
    ++count;
    empty = 0;
}

void KeyCurve::CursorToFirst() { cursor = previous = head; }

void KeyCurve::CursorToLast() {
    if (tail == head) {
        CursorToFirst();
        return;
    }
    previous = head;
    while (previous->next && previous->next != tail) previous = previous->next;
    cursor = tail;
}

void KeyCurve::Advance() {
    if (cursor && cursor->next) {
        previous = cursor;
        cursor = cursor->next;
    }
}
