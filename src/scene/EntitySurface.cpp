/*
 * Gives each surface its own material and render-state record at construction, and frees them in
 * the destructor with the own-vertex arrays and the buffers. Colour changes are made in hsl and
 * reach the material through RefreshMaterialColour, which compares hsl with appliedHsl.
 */
#include "scene/EntitySurface.h"

#include <cstring>

#include "base/ColorFunctions.h"
#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "base/RenderStateManager.h"
#include "scene/Entity.h"
#include "scene/SceneContext.h"

EntitySurface::EntitySurface() {
    std::strcpy(name, "ENTITY");
    AllocateStates();
}

void GeometryBuffers::Release() {
    SafeRelease(vertexBuffer);
    SafeRelease(indexBuffer);
}

EntitySurface::EntitySurface(int slot, TextureHooks* textures) : textureSlot(slot) {
    textured = textures && slot >= 0 && slot < kResourceTextureSlots ? 1 : 0;
    AllocateStates();
    RgbToHsl(&hsl, material->Ambient);
    // Equal from the start, so a refresh does nothing until hsl is changed.
    appliedHsl = hsl;
}

IDirect3DTexture9* EntitySurface::Texture(TextureHooks* textures) const {
    return textured && textures ? textures->ResourceTexture(textureSlot) : nullptr;
}

void EntitySurface::RefreshMaterialColour() {
    if (!material || !Vec3Differ(hsl, appliedHsl)) return;
    D3DCOLORVALUE& ambient = material->Ambient;
    // Taken before the conversion writes into the same ambient colour.
    float keptAlpha = ambient.a;
    Clamp(keptAlpha, 1.0f, 0.0f);
    HslToRgb(&ambient, hsl);
    ambient.a = keptAlpha;
    appliedHsl = hsl;
}

void EntitySurface::AllocateStates() {
    material = new D3DMATERIAL9;
    InitMaterial(*material, 1.0f, 1.0f, 1.0f, 1.0f);
    renderStates = new RenderStateRecord;
    RenderStateManager::FillAppDefaults(renderStates);
}

EntitySurface::~EntitySurface() {
    DeleteAndNull(renderStates);
    DeleteAndNull(material);
    delete[] ownVertexRecords;
    delete[] indexPairs;
    // GeometryBuffers has no destructor, so every slot's buffers must be released here.
    for (GeometryBuffers& buffers : ownBuffers) buffers.Release();
}
