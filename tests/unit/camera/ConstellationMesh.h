// A constellation as the scene loader leaves one: a named entity with one triangle 100 units straight ahead
// of the eye, one surface, in the scene's entity list, its buffers made on the context's current device.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "base/MathHelper.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"

namespace orv::test {

inline Entity* MakeConstellation(SceneContext* context, Scene& scene, const char* name,
                                 EntityPlacement placement = EntityPlacement::CameraRelative) {
    auto* entity = new Entity(EntityKind::Mesh, context);
    CopyStringN(entity->name, name, Entity::kNameLength);
    entity->placementKind = placement;
    D3DXMatrixIdentity(&entity->placement);
    const D3DXVECTOR3 corners[3] = {{-10, -10, 100}, {10, -10, 100}, {0, 10, 100}};
    entity->vertexCount = 3;
    entity->vertices = new EntityVertex[3];
    entity->indices = new uint16_t[3];
    for (int i = 0; i < 3; ++i) {
        entity->vertices[i].position = corners[i];
        entity->indices[i] = uint16_t(i);
    }
    entity->sphereCentre = D3DXVECTOR3(0, 0, 100);
    entity->surfaces[0] = new EntitySurface();
    entity->surfaceCount = 1;
    scene.AddEntity(entity);
    scene.renderer.RebuildBuffers(entity);
    return entity;
}

}  // namespace orv::test
