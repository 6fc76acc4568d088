// EntityRenderer: turns an entity's data into Direct3D objects and draw calls. It gives new entities the
// placeholder marker mesh, rebuilds vertex and index buffers from the vertex records, composes the world
// transform and the bounding sphere, and draws one entity: meshes surface by surface with material, texture
// and render states; anchors, sound sources and cameras as lit wireframe markers; effect entities through
// their Render callback.
//
// Every draw puts the whole model-to-view transform into the world transform (the scene keeps the view
// transform at identity during its passes). Entity geometry is 20-byte vertices (position, u, v) with
// 16-bit indices in managed-pool buffers, rebuilt only when the geometry changes; drawing locks nothing.
// A Direct3D resource belongs to the device that made it, so every screen device has its own set of each
// geometry's buffers, indexed by the device's slot; a draw binds the current device's set.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "scene/EntitySurface.h"
#include "scene/SceneContext.h"

class Entity;
class Scene;

struct EntityGeometryVertex {
    float x, y, z;
    float u, v;
};

class EntityRenderer {
public:
    static constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1;
    static constexpr UINT kVertexStride = 20;
    static constexpr int kMarkerVertexCount = 3;

    // The drawing uses the context's current device and that device's buffers. owner, when given, is the
    // scene whose triangle counter and last imported entity the drawing uses.
    EntityRenderer(SceneContext* context, Scene* owner);
    virtual ~EntityRenderer();
    EntityRenderer(const EntityRenderer&) = delete;
    EntityRenderer& operator=(const EntityRenderer&) = delete;

    // Gives the entity the three-vertex marker mesh and one surface, replacing any geometry it had.
    void MakeMarkerMesh(Entity* entity);
    // Marker scale of an Anchor (d / 3500) or a Camera (d / 1500) at distance d from the viewer (the zoom in
    // an orthographic view); 1 for any other kind.
    float DistanceScale(const Entity* entity) const;
    // Marker scale of an effect entity seen through a visible slot: d / 1000.
    float DistanceScaleAt(const Entity* entity, int slot) const;
    // world := local x placement.
    void ComposeWorld(Entity* entity) const;
    // Centre (mean) and radius (largest distance) of the vertex records under the world transform; an
    // entity without records keeps its sphere.
    void ComputeSphere(Entity* entity) const;
    // Re-creates the entity's buffers from its records on the current device and on every attached one. On
    // any failure the entity is left without buffers on that device (and so draws nothing there) and the
    // first failing code is returned.
    HRESULT RebuildBuffers(Entity* entity);
    // The same for a surface's own buffers and own records; own vertex i takes index pair i's own index.
    HRESULT RebuildSurfaceBuffers(Entity* entity, EntitySurface* surface);
    // Rewrites the existing vertex buffers from the records, then refreshes the surfaces with own vertices;
    // returns the surface count.
    int UpdateVertexBuffer(Entity* entity);
    // Folds the world transform into the vertex records, centred on the sphere centre (mesh import only).
    void BakeTransform(Entity* entity);
    // Draws one entity; only a failed draw call of a mesh surface is reported.
    HRESULT Draw(Entity* entity, int wireframe, int slot, float alpha);
    HRESULT DrawNonMesh(Entity* entity, int slot, float alpha);

    // The translation that carries a cell-local position seen through the slot into view space: the camera
    // position for slot -1, else the visible cell's offset.
    D3DXVECTOR3 SlotOffset(int slot) const;
    // A drawn position (row 3 of a model transform) moved into view-relative space: plus the slot's offset;
    // for a camera-relative entity instead pulled back by the constellation warp and, in an orthographic
    // view, carried to the camera entity.
    D3DXVECTOR3 ViewRelative(const Entity* entity, const D3DXVECTOR3& position, int slot) const;

    // Device restored and device lost of the current screen device: from attaching until detaching, buffers
    // rebuilt from records are also made on it, in its slot's set, while another device is current.
    void AttachCurrentDevice();
    void DetachCurrentDevice();
    // Makes the entity's buffers and its surfaces' own buffers in the current device's slot (for an entity
    // that existed before the device was restored); the first failing code is returned.
    HRESULT RestoreBuffers(Entity* entity);
    // Releases the entity's and its surfaces' buffers of the current device's slot.
    void ReleaseBuffers(Entity* entity);

    // The context's current device and its slot.
    IDirect3DDevice9* Device() const { return context_ ? context_->CurrentDevice() : nullptr; }
    int DeviceSlot() const { return context_ ? context_->CurrentDeviceSlot() : 0; }

    D3DMATERIAL9* scratchMaterial;  // owned; the marker colours

private:
    // Fills one set of buffers for each device that holds buffers: the current one and the attached ones.
    template <class Fill>
    HRESULT FillOnEveryDevice(GeometryBuffers* sets, Fill&& fill);
    HRESULT DrawSurfaces(Entity* entity, int wireframe, float alpha);
    void PrepareSurface(Entity* entity, EntitySurface* surface, int wireframe, float alpha);
    void SetWorld(const D3DXMATRIX& model);
    void BindGeometry(Entity* entity);
    void CountTriangles(int32_t triangles);
    void ApplyRecord(const EntitySurface* surface);
    // The context's texture hooks (null without a context or hooks), and the markers' texture.
    TextureHooks* Textures() const;
    IDirect3DTexture9* MarkerTexture() const;

    SceneContext* context_;
    Scene* owner_;
    // The devices attached in each slot; null for a slot whose device is not restored.
    IDirect3DDevice9* attached_[SceneContext::kDeviceSlots] = {};
};
