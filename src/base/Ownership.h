// The two ways an owner lets go of what it holds, each leaving the pointer null so nothing can use it again:
// deleting an object it made with new, and releasing a COM interface it holds a reference to. Both do
// nothing for a null pointer.
#pragma once

template <class T>
void DeleteAndNull(T*& object) {
    delete object;
    object = nullptr;
}

template <class T>
void SafeRelease(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}
