// The IUnknown part that the COM objects of dinput, dsound and d3dx9 share: one reference count (atomic, as
// the sound thread holds buffers too), deletion when it reaches zero, and a QueryInterface that answers
// IUnknown with the first interface and asks the object for the rest. (The d3d9 objects count public and
// internal references apart: RefCounted and ResourceOf<> in d3d9/D3D9Internal.h.) Also SafeRelease, for the
// interfaces the layer's objects hold.
#pragma once
#include <unknwn.h>

#include <atomic>
#include <tuple>

namespace plat {

template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = riid == IID_IUnknown ? static_cast<First*>(this) : Interface(riid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // The object as the interface `riid` names (IUnknown aside), or null when it has none such.
    virtual void* Interface(REFIID riid) = 0;

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    std::atomic<ULONG> refs_{1};
};

template <class T>
void SafeRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace plat
