// TextureHooks: the textures entity surfaces and markers draw with, looked up on the current screen device
// (every device has its own). Implemented by the owner of the resource textures, the application.
#pragma once

struct IDirect3DTexture9;

class TextureHooks {
public:
    virtual ~TextureHooks() = default;

    // The current device's texture of resource-texture slot 0..22, or null.
    virtual IDirect3DTexture9* ResourceTexture(int slot) = 0;
    // The texture the wireframe markers put on stage 0 (they are flat-coloured, so none will do).
    virtual IDirect3DTexture9* MarkerTexture() = 0;
};
