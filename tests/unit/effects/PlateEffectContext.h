// The engine over recording devices with what the beam and plate types need besides: render targets with
// textures A and B on each device, the registry with the shell family's callbacks, and effect entities built
// from the records of a scene block as the scene reader builds them.
#pragma once
#include <d3d9.h>

#include <cstring>
#include <memory>
#include <string>

#include "effects/engine/EffectRegistry.h"
#include "effects/engine/Plates.h"
#include "effects/shells/ShellTypes.h"
#include "scene/RenderTargets.h"
#include "scene_block/BuiltinScene.h"
#include "unit/effects/EffectTestContext.h"

// The record of the built-in scene's entity of that name.
inline sceneblock::EntityRecord BuiltinRecord(const char* name) {
    static const sceneblock::SceneBlock block = sceneblock::BuildBuiltinScene();
    for (const sceneblock::EntityRecord& record : block.entities) {
        if (record.name == name) return record;
    }
    return {};
}

// An effect entity of the scene as the reader leaves it: placement, bounds, geometry, surfaces (slot, index
// range, material, render states), the effect's values and its type's callbacks from the registry; not yet
// created.
inline Entity* AddEffectFromRecord(const sceneblock::EntityRecord& record, int32_t typeId, SceneContext& context,
                                   Scene& scene, TextureHooks* textures, EffectRegistry& registry) {
    auto* entity = new Entity(EntityKind::Effect, &context);
    scene.AddEntity(entity);
    CopyStringN(entity->name, record.name.c_str(), Entity::kNameLength);
    entity->placement = record.placement;
    entity->local = record.local;
    entity->world = record.world;
    entity->scale = record.scale;
    entity->sphereRadius = record.sphereRadius;
    entity->cell = record.cell;
    entity->blended = record.blended;
    entity->placementKind = record.placementKind;
    entity->vertexCount = int32_t(record.vertices.size());
    entity->vertices = new EntityVertex[record.vertices.size()];
    entity->indices = new uint16_t[record.vertices.size()];
    for (size_t i = 0; i < record.vertices.size(); ++i) {
        entity->vertices[i].position = record.vertices[i].position;
        entity->vertices[i].u = record.vertices[i].u;
        entity->vertices[i].v = record.vertices[i].v;
        entity->indices[i] = record.vertices[i].index;
    }
    for (const sceneblock::SurfaceRecord& s : record.surfaces) {
        auto* surface = new EntitySurface(s.textureNumber, textures);
        CopyStringN(surface->name, s.name.c_str(), EntitySurface::kNameLength);
        surface->firstIndex = s.firstIndex;
        surface->indexCount = s.indexCount;
        *surface->material = s.material;
        *surface->renderStates = s.renderStates;
        entity->surfaces[entity->surfaceCount++] = surface;
    }
    EffectInstance& instance = *entity->EffectPayload();
    instance.typeId = typeId;
    for (int k = 0; k < EffectInstance::kValueCount; ++k) instance.values[k] = record.effect.values[size_t(k)];
    instance.radius = record.effect.radius;
    instance.capacity = record.effect.capacity;
    instance.TakeType(registry);
    return entity;
}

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
        FillShellTypeCallbacks(registry);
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

    Entity* AddRecordEntity(const sceneblock::EntityRecord& record, int32_t typeId) {
        return AddEffectFromRecord(record, typeId, context, *scene, &services, registry);
    }
    // The built-in "pictures shell" entity with the given type (40 draws the same values as plate shell).
    Entity* AddBuiltinPlates(int32_t typeId = 42) { return AddRecordEntity(BuiltinRecord("pictures shell"), typeId); }

    // One pass: the frame count advances, then every entity given is updated.
    void Pass(std::initializer_list<Entity*> entities) {
        ++frameCount;
        for (Entity* entity : entities) manager->UpdateEffect(*entity);
    }
    void Passes(int count, std::initializer_list<Entity*> entities) {
        for (int i = 0; i < count; ++i) Pass(entities);
    }
};
