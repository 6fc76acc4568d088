// Scene: owns every entity and keeps the lists through which the rest of the program reaches them; runs the
// effect update pass each frame and, inside the scene drawing, the four render passes over the render queues
// that the world filled.
//
// The scene points the context's list pointers (effects, collidable, dynamic, camera-relative) at its own
// lists while it lives, so entities and the world reach them through the context.
#pragma once
#include <d3d9.h>

#include <cstdint>

#include "base/CursorList.h"
#include "scene/EntityRenderer.h"
#include "scene/Frustum.h"
#include "scene/SceneContext.h"

class Entity;
struct QueueEntry;

class Scene {
public:
    static constexpr int kMarkerGridWidth = 200;
    static constexpr int kMarkerGridHeight = 150;
    static constexpr UINT kMarkerBufferBytes = 7200;

    explicit Scene(SceneContext* context);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Appends an entity to the all list, which owns it from then on, and counts it.
    void AddEntity(Entity* entity);

    // Device restored and device lost, once for each screen device while it is the context's current one:
    // that device's set of the scene's device objects, which are the edit markers' dynamic vertex buffer and
    // every entity's buffers. While the device is restored, entities made later get buffers on it too.
    // Restoring returns the marker buffer's failure (an entity left without buffers draws nothing there).
    HRESULT RestoreDeviceObjects();
    void InvalidateDeviceObjects();
    // The markers' buffer of the current device, or null.
    IDirect3DVertexBuffer9* MarkerBuffer() const;

    // Empties the scene at the start of a scene load. Every entity is deleted, so the context's camera
    // entity is set to null; the loader names the new one. flag set: the camera is re-imported as a mesh.
    void Clear(int flag);
    // Whether the entity lies near enough to the viewer for its effect to be created at load.
    bool InRange(const Entity* entity) const;
    // Calls Update for every created, shown effect whose sphere lies in the frustum of its cell's visible
    // slot (camera-relative effects: in the view frustum at the eye), with last frame's visible cells.
    void UpdateEffects();
    // The four render passes; always 0. A failed draw of a queue entry sets the stop request.
    HRESULT Render();

    // ---- Fields, in their stored order ----
    EntityRenderer renderer;
    CursorList all;  // owns the entities, in creation order
    ImportedMeshList imported;
    SceneEntityList dynamic;
    SceneEntityList cameraRelative;
    SceneEntityList effects;
    SceneEntityList collidable;
    Entity* lastImported = nullptr;
    BYTE markerMode = 0;
    int32_t entityCount = 0;
    D3DMATERIAL9* markerMaterial = nullptr;  // owned
    int32_t currentSlot = 0;
    float markerAlpha = 1.0f;
    int32_t triangleCount = 0;
    IDirect3DVertexBuffer9* markerBuffers[SceneContext::kDeviceSlots] = {};  // per screen device slot
    BYTE markerGrid[kMarkerGridWidth * kMarkerGridHeight] = {};
    D3DXMATRIX markerView;
    D3DXMATRIX markerProjection;

private:
    // Draws every entry of a queue sorted; gathers them behind queue 0 unless it is queue 0.
    void DrawQueue(int queue, bool ascending);
    // Draws the imported entities of one pass; their results are not used.
    void DrawImported(bool blended, bool late);
    void DeleteAllEntities();
    void ReleaseMarkerBuffer(int deviceSlot);

    SceneContext* context_;
    Frustum viewerFrustum_;  // the view frustum at the eye, for camera-relative effects
};
