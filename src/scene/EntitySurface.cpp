#include "scene/EntitySurface.h"

#include <cstring>

#include "base/ColorFunctions.h"
#include "base/MathHelper.h"
#include "base/RenderStateManager.h"
#include "scene/Entity.h"
#include "scene/SceneContext.h"

EntitySurface::EntitySurface() {
    std::strcpy(name, "ENTITY");
    AllocateStates();
}

EntitySurface::EntitySurface(int slot, SceneServices* services) : textureSlot(slot) {
    if (services && slot >= 0 && slot < kResourceTextureSlots) texture = services->ResourceTexture(slot);
    AllocateStates();
    RgbToHsl(&hsl, material->Ambient);
    appliedHsl = hsl;
}

void EntitySurface::AllocateStates() {
    material = new D3DMATERIAL9;
    InitMaterial(*material, 1.0f, 1.0f, 1.0f, 1.0f);
    renderStates = new RenderStateRecord;
    RenderStateManager::FillAppDefaults(renderStates);
}

EntitySurface::~EntitySurface() {
    delete renderStates;
    delete material;
    delete[] ownVertexRecords;
    delete[] indexPairs;
    if (ownVertexBuffer) ownVertexBuffer->Release();
    if (ownIndexBuffer) ownIndexBuffer->Release();
}
