/*
 * Looks up a resource by id in the program's module and hands its bytes to D3DX to build a
 * texture. The ResourceTexture constructor drops the result code, so its callers recognise a
 * failure by the null texture.
 */
#include "scene/ResourceTexture.h"

#include <d3dx9.h>

#include "base/Ownership.h"

// The index is the slot, so inserting or sorting entries would shift what existing slots show:
// slot 10 gives 134 and slot 11 gives 133.
const int kBuiltinTextureResources[kBuiltinTextureCount] = {
    114, 117, 118, 119, 120, 121, 124, 125, 130, 131, 134, 133,  // slots 0 to 11: 10 and 11 are swapped
    135, 156, 137, 138, 141, 142, 143, 144, 146, 147, 148,       // slots 12 to 22
};

HRESULT LoadResourceTexture(IDirect3DDevice9* device, int resourceId, IDirect3DTexture9** texture) {
    if (texture == nullptr) {
        return E_POINTER;
    }
    *texture = nullptr;
    // A resource id is 16 bits wide; 65650 would be cut to 114 and find a different resource.
    if (device == nullptr || resourceId <= 0 || resourceId > 0xFFFF) {
        return E_FAIL;
    }
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "DDS");
    if (found == nullptr) {
        return E_FAIL;
    }
    const DWORD size = SizeofResource(module, found);
    // The locked bytes belong to the loaded module and need no freeing.
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) {
        return E_FAIL;
    }
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
        D3DX_FILTER_NONE, 0, nullptr, nullptr, texture);
    if (FAILED(hr)) {
        return hr;
    }
    return *texture != nullptr ? S_OK : E_FAIL;
}

ResourceTexture::ResourceTexture(int id, IDirect3DDevice9* device) : resourceId(id) {
    LoadResourceTexture(device, id, &texture);
}

void ResourceTexture::ReleaseTexture() { SafeRelease(texture); }
