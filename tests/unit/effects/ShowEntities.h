// The effect entities of the built-in scene, made from the block's records the way the scene reader makes
// them: transforms, placement, vertices and surfaces (the texture slot from the surface name, material,
// render states, own vertices), then the effect record (values, radius, capacity, size, links) with its
// type's callbacks from the registry; filed in the world and, as at load, created when it is unlinked and in
// range (or left for the test to file and create). Also the camera of the test: where the viewer stands and
// where it looks.
#pragma once
#include <d3dx9math.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ColorFunctions.h"
#include "base/MathHelper.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/EffectRecords.h"
#include "effects/engine/EffectRegistry.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "scene/World.h"
#include "scene_block/BuiltinScene.h"
#include "scene_block/SceneBlockWriter.h"
#include "unit/scene/SceneTestContext.h"

namespace show {

inline const sceneblock::SceneBlock& BuiltinBlock() {
    static const sceneblock::SceneBlock block = sceneblock::BuildBuiltinScene();
    return block;
}

// The block's entity of that name; the test fails at a name the block does not have.
inline const sceneblock::EntityRecord& BuiltinRecord(const std::string& name) {
    for (const sceneblock::EntityRecord& record : BuiltinBlock().entities) {
        if (record.name == name) return record;
    }
    std::abort();
}

// The texture slot a surface name gives: the hexadecimal digits before the '.' after "texture\\".
inline int SlotOfSurfaceName(const std::string& name) {
    if (name.empty() || name[0] != 't' || name.size() < 10) return 0;
    const std::string rest = name.substr(9);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) return 0;
    const long slot = std::strtol(rest.substr(0, dot).c_str(), nullptr, 16);
    return slot >= 0 && slot <= 22 ? int(slot) : 0;
}

// A new effect entity of the scene from the record, its type's callbacks taken from the registry (of typeId
// when given, else of the record's type), neither filed in the world nor created.
inline Entity* BuildEffectEntity(SceneContext& context, Scene& scene, EffectRegistry& registry,
                                 const sceneblock::EntityRecord& record, int32_t typeId = 0) {
    auto* entity = new Entity(EntityKind::Effect, &context);
    scene.AddEntity(entity);
    CopyStringN(entity->name, record.name.c_str(), Entity::kNameLength);
    entity->primitive = record.primitive;
    entity->placement = record.placement;
    entity->local = record.local;
    entity->world = record.world;
    entity->scale = record.scale;
    entity->sphereRadius = record.sphereRadius;
    entity->cell = record.cell;
    entity->hidden = record.hidden;
    entity->blended = record.blended;
    entity->latePass = record.latePass;
    entity->placementKind = record.placementKind;

    delete[] entity->vertices;
    delete[] entity->indices;
    entity->vertexCount = int32_t(record.vertices.size());
    entity->vertices = new EntityVertex[record.vertices.size()];
    entity->indices = new uint16_t[record.vertices.size()];
    for (size_t i = 0; i < record.vertices.size(); ++i) {
        entity->vertices[i].position = record.vertices[i].position;
        entity->vertices[i].u = record.vertices[i].u;
        entity->vertices[i].v = record.vertices[i].v;
        entity->indices[i] = record.vertices[i].index;
    }
    for (int s = 0; s < entity->surfaceCount; ++s) {
        delete entity->surfaces[s];
        entity->surfaces[s] = nullptr;
    }
    entity->surfaceCount = int32_t(record.surfaces.size());
    for (size_t s = 0; s < record.surfaces.size(); ++s) {
        const sceneblock::SurfaceRecord& r = record.surfaces[s];
        auto* surface = new EntitySurface(SlotOfSurfaceName(r.name), context.Hooks().textures);
        CopyStringN(surface->name, r.name.c_str(), EntitySurface::kNameLength);
        surface->textureNumber = r.textureNumber;
        surface->indexCount = r.indexCount;
        surface->firstIndex = r.firstIndex;
        surface->uScroll = r.uScroll;
        surface->vScroll = r.vScroll;
        surface->ownVertices = r.ownVertexFlag;
        *surface->material = r.material;
        RgbToHsl(&surface->hsl, r.material.Ambient);
        *surface->renderStates = r.renderStates;
        if (r.ownVertexFlag && !r.ownVertices.empty()) {
            surface->ownVertexCount = int32_t(r.ownVertices.size());
            surface->ownVertexRecords = new EntityVertex[r.ownVertices.size()];
            surface->indexPairs = new uint16_t[r.ownVertices.size()][2];
            for (size_t i = 0; i < r.ownVertices.size(); ++i) {
                surface->ownVertexRecords[i].position = r.ownVertices[i].position;
                surface->ownVertexRecords[i].u = r.ownVertices[i].u;
                surface->ownVertexRecords[i].v = r.ownVertices[i].v;
                surface->indexPairs[i][0] = r.ownVertices[i].ownIndex;
                surface->indexPairs[i][1] = r.ownVertices[i].entityIndex;
            }
        }
        entity->surfaces[s] = surface;
        scene.renderer.RebuildSurfaceBuffers(entity, surface);
    }
    scene.renderer.RebuildBuffers(entity);
    scene.renderer.ComposeWorld(entity);
    scene.renderer.ComputeSphere(entity);
    entity->ComputeBox();

    EffectInstance& instance = *entity->EffectPayload();
    instance.typeId = typeId != 0 ? typeId : record.effect.typeId;
    CopyStringN(instance.name, record.effect.name.c_str(), EffectInstance::kNameLength);
    for (int k = 0; k < EffectInstance::kValueCount; ++k) instance.values[k] = record.effect.values[size_t(k)];
    instance.radius = record.effect.radius;
    instance.liveCount = record.effect.liveCount;
    instance.capacity = record.effect.capacity;
    instance.size = record.effect.size;
    for (const std::string& link : record.effect.links) instance.AddLink(link.c_str());
    instance.TakeType(registry);
    return entity;
}

// The record's effect entity as the scene load leaves it: built, filed in the world and, when unlinked and
// in range, created.
inline Entity* MakeEffectEntity(SceneContext& context, Scene& scene, EffectManager& manager, EffectRegistry& registry,
                                const sceneblock::EntityRecord& record) {
    Entity* entity = BuildEffectEntity(context, scene, registry, record);
    if (World* world = context.CurrentWorld()) world->Place(entity, entity->cell);
    manager.CreateAtLoad(entity, scene);
    return entity;
}

// The camera looking along `forward` with the world's y up: the camera matrix, its inverse the view matrix,
// and the axes the frame reads (translation, forward, up, right).
inline void LookAlong(SceneTestContext& t, D3DXVECTOR3 forward) {
    D3DXVec3Normalize(&forward, &forward);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    if (std::fabs(forward.y) > 0.999f) up = D3DXVECTOR3(0.0f, 0.0f, forward.y > 0.0f ? -1.0f : 1.0f);
    D3DXVECTOR3 right;
    D3DXVec3Cross(&right, &up, &forward);
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Cross(&up, &forward, &right);
    MatrixFromBasis(&t.cameraMatrix, right, up, forward, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    D3DXMatrixInverse(&t.viewMatrix, nullptr, &t.cameraMatrix);
    t.cameraAxes[0] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    t.cameraAxes[1] = forward;
    t.cameraAxes[2] = up;
    t.cameraAxes[3] = right;
}

// The eye in local units of the world's current cell.
inline D3DXVECTOR3 Eye(const SceneTestContext& t) { return -t.cameraPosition; }

// Moves the eye to a point of the current cell (local units).
inline void PlaceEye(SceneTestContext& t, const D3DXVECTOR3& eye) { t.world->MoveCamera(eye - Eye(t)); }

}  // namespace show
