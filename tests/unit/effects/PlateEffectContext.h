// The engine over recording devices with what the beam and plate types need besides: render targets with
// textures A and B on each device, the registry, and the built-in scene's plate entity as the scene reader
// builds it.
#pragma once
#include <d3d9.h>

#include <cstring>
#include <memory>
#include <string>

#include "effects/engine/EffectRegistry.h"
#include "effects/engine/Plates.h"
#include "scene/RenderTargets.h"
#include "unit/effects/EffectTestContext.h"
#include "unit/effects/ShowEntities.h"

struct PlateEffectContext : EffectTestContext {
    std::unique_ptr<RenderTargets> targets[2];
    EffectRegistry registry;

    PlateEffectContext() {
        for (int d = 0; d < 2; ++d) {
            devices[d].caps.MaxTextureWidth = devices[d].caps.MaxTextureHeight = 4096;
            targets[d] = std::make_unique<RenderTargets>(&devices[d]);
            MakeSmallTextures(d, D3DFMT_A8R8G8B8);
        }
        RestoreAll();
        SelectDevice(0);
        registry.RegisterAll(nullptr);
    }

    // Device d and its render targets become current, as the application selects a screen.
    void SelectDevice(int d) {
        Select(d);
        renderTargets = targets[d].get();
    }
    // Gives device d's render targets textures A and B of the format.
    void MakeSmallTextures(int d, D3DFORMAT format) {
        RenderTargets& set = *targets[d];
        SafeRelease(set.textureA);
        SafeRelease(set.textureB);
        devices[d].CreateTexture(64, 64, 1, 0, format, D3DPOOL_MANAGED, &set.textureA, nullptr);
        devices[d].CreateTexture(64, 64, 1, 0, format, D3DPOOL_MANAGED, &set.textureB, nullptr);
    }

    // The built-in "pictures shell" entity with the given type (40 draws the same values as plate shell), not
    // yet created.
    Entity* AddBuiltinPlates(int32_t typeId = 42) {
        return show::BuildEffectEntity(context, *scene, registry, show::BuiltinRecord("pictures shell"), typeId);
    }

    // One pass: the frame count advances, then every entity given is updated.
    void Pass(std::initializer_list<Entity*> entities) {
        ++frameCount;
        for (Entity* entity : entities) manager->UpdateEffect(*entity);
    }
    void Passes(int count, std::initializer_list<Entity*> entities) {
        for (int i = 0; i < count; ++i) Pass(entities);
    }
};
