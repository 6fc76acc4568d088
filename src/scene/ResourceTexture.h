// ResourceTexture: one texture made from a "DDS" resource of the program (uncompressed DDS images, and PNG
// data for the glyph atlas). Twenty-three of them form the resource-texture slots that entity surfaces and
// effects name.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

constexpr int kBuiltinTextureCount = 23;

// The "DDS" resource id of each resource-texture slot. Slot 13 is the glyph atlas, 14 to 22 the pictures.
extern const int kBuiltinTextureResources[kBuiltinTextureCount];

// Makes a managed texture, one level, unfiltered and in the data's own format, from the "DDS" resource of
// that id in the program's module. A failure of the texture creation is returned as it is; otherwise S_OK
// when a texture exists, else E_FAIL (also for a missing or empty resource).
HRESULT LoadResourceTexture(IDirect3DDevice9* device, int resourceId, IDirect3DTexture9** texture);

class ResourceTexture {
public:
    // Loads the texture of the resource on the device; a resource that yields none leaves texture null.
    ResourceTexture(int resourceId, IDirect3DDevice9* device);
    // The texture is left to the owner, which releases it with ReleaseTexture before deleting the holder.
    virtual ~ResourceTexture() = default;
    ResourceTexture(const ResourceTexture&) = delete;
    ResourceTexture& operator=(const ResourceTexture&) = delete;

    void ReleaseTexture();

    int32_t resourceId;
    IDirect3DTexture9* texture = nullptr;
};
