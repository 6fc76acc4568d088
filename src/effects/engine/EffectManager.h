// EffectManager: the one object whose operations are the effect callbacks, and what the effects share: the
// create gate, the scratch matrix that carries the current effect's inverse model transform to the sprite
// writer, the shared dynamic vertex buffer, the registrations of effect links, and the shared drawing
// functions (proxy quad, facing, sprites, the effect world transform, the marker).
//
// It reads the application's fields through the scene context. Every screen device has its own shared
// buffer and cursor and its own copy of every buffer an effect made (PerDeviceVertexBuffer), chosen by the
// current device; the device hooks make and release only the current device's. The scene, and with it every
// effect instance, must be deleted before the manager, whose operations the instances' Release runs.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <memory>

#include "base/CursorList.h"
#include "effects/engine/EffectBatch.h"
#include "effects/engine/EffectTypeRecord.h"
#include "scene/SceneContext.h"

class EffectInstance;
class EntityRenderer;
class PerDeviceVertexBuffer;
class PlateTextures;
class Scene;

class EffectManager {
public:
    static constexpr float kProxyHalfSize = 100.0f;

    explicit EffectManager(SceneContext* context);
    // Deletes the marker entity, the material and the link registrations; releases every device's shared
    // buffer; buffers effects still hold are released and forgotten.
    virtual ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // ---- Device objects, for the current screen device only ----
    // Its shared buffer, and its copy of every effect buffer; returns the shared buffer's creation code.
    HRESULT OnDeviceRestored();
    // Releases the current device's shared buffer and its copies of the effect buffers; the cursor stays.
    void OnDeviceLost();
    IDirect3DDevice9* Device() const { return context_ ? context_->CurrentDevice() : nullptr; }
    int DeviceSlot() const { return context_ ? context_->CurrentDeviceSlot() : 0; }
    // The device restored in a slot, or null.
    IDirect3DDevice9* RestoredDevice(int slot) const;
    // The current device's shared buffer and cursor.
    SharedEffectBuffer* SharedBuffer() { return &shared_[DeviceSlot()]; }

    // ---- Instances: what the scene's effect hooks and the loader call ----
    // A new instance owned by the entity, type id 0, not created.
    EffectInstance* NewInstance(Entity& owner);
    // Deletes the instance, which runs its Release once.
    void DeleteInstance(EffectInstance* instance);
    // Runs Create under the create gate; the instance counts as created afterwards whatever Create did.
    void CreateEffect(Entity* entity);
    // At the effect's own record: an effect without links, with a Create callback and in range is created.
    bool CreateAtLoad(Entity* entity, const Scene& scene);
    // After every entity is read: each link of each effect (in the order of the scene's entities) resolves
    // to every entity whose name is exactly its name, the last one winning, and each match is registered;
    // then every shown effect with links, a Create callback and in range is created.
    void LinkEffects(const Scene& scene);
    // Animate of a shown, created instance.
    void AnimateEffect(Entity& entity);
    // Update, then the updated flag.
    void UpdateEffect(Entity& entity);
    // Render, then the rendered flag.
    void RenderEffect(Entity& entity);

    // ---- Link registrations ----
    void AddLinkRegistration(Entity* target, Entity* owner);
    // Deletes every registration whose owner is the entity.
    void RemoveLinksOf(const Entity* owner);

    // ---- Shared drawing ----
    // The effect world transform: M := local x scaling(scale x sizeFactor) x placement; scratchMatrix := the
    // inverse of M (identity when M is singular, as at openness or scale 0); M's row 3 moved by the offset of
    // the entity's visible slot; world := M x view matrix.
    void SetEffectWorldTransform(Entity* entity, const D3DXVECTOR3& sizeFactor = D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    // The effect world transform's translation alone, for effects whose vertices are cell-local positions:
    // world := translation by the offset of the entity's visible slot, times the view matrix.
    void SetEffectTranslation(Entity* entity);
    // The offset that carries a position of the entity's cell into view-relative space: that of the
    // entity's visible slot (slot 0 when its cell has none).
    D3DXVECTOR3 SlotOffsetOf(const Entity* entity) const;
    // The effect vertex format, the shared buffer on stream 0, lighting off, and surface 0's render-state
    // record and texture (none for an entity without surfaces).
    void SetEffectRenderStates(Entity* entity);
    // Before a pass over the elements of a beam or glyph effect, whose positions are cell-local: the world
    // transform's translation alone (SetEffectTranslation) and the identity as scratchMatrix, the effect
    // render states, surface 0's material, and the proxy quad turned to the camera.
    void BeginElementPass(Entity* entity);
    // Six vertices of a camera-facing sprite at cursor, which advances by six: with U, R the camera's up and
    // right axes times halfSize carried through the upper 3 x 3 of matrix, the corners c+U+R, c-U+R, c+U-R,
    // c+U-R, c-U+R, c-U-R, texture coordinates from the entity's records 0 to 5 (the proxy quad's own for an
    // entity with fewer than six).
    void WriteSprite(const D3DXVECTOR3& centre, EffectVertex*& cursor, float halfSize, const Entity* entity,
                     const D3DXMATRIX& matrix, D3DCOLOR colour) const;
    // Gives the entity its six-vertex proxy quad of half-size 100 (or halfSize), its buffers on every
    // restored device, surface 0 over its six indices, and its sphere centred on its position.
    void BuildProxyQuad(Entity* entity) { BuildProxyQuadOfSize(entity, kProxyHalfSize); }
    void BuildProxyQuadOfSize(Entity* entity, float halfSize);
    // Turns the proxy quad's records towards the viewer; an entity with fewer than six records is left alone.
    void FaceProxyQuadToCamera(Entity* entity) const;
    // The marker mesh drawn as a wireframe at the entity, when the manager has one.
    HRESULT DrawMarker(Entity* entity);
    // The empty callback.
    void NoOpCallback(Entity* entity) {}

    // ---- "shell": the environment that opens around the viewer (effects/shells/ShellEffect.cpp) ----
    // Its state block holds the openness machine (the current index), the open duration, the openness and
    // the two corona roll phases; its own vertex buffer holds the cone of 128 triangles.
    void CreateShell(Entity* entity);
    // Also the Release of the spherical shells, which keep the same state block.
    void ReleaseShell(Entity* entity);
    void UpdateShell(Entity* entity);
    void RenderShell(Entity* entity);
    // The openness machine against the viewer's distance, and the corona roll phases: everything the
    // shell advances happens here, once per pass, so that every screen draws the same state.
    void AnimateShell(Entity* entity);
    void SetShellParamNames(EffectInstance& instance);
    void DrawShellCoronas(Entity* entity);

    // ---- "hText shell": falling glyph columns (effects/shells/GlyphColumns.cpp) ----
    void CreateHTextShell(Entity* entity);
    void ReleaseHTextShell(Entity* entity);
    void UpdateHTextShell(Entity* entity);
    void RenderHTextShell(Entity* entity);
    void SetHTextShellParamNames(EffectInstance& instance);

    // ---- Beams and plates: "plate shell" (shells/PlateShell.cpp), "pictures shell" (shells/PicturesShell.cpp)
    // and what both share (engine/Plates.cpp) ----
    void CreatePlateShell(Entity* entity);
    void ReleasePlateShell(Entity* entity);
    void UpdatePlateShell(Entity* entity);
    void RenderPlateShell(Entity* entity);
    void StepPlateShell(Entity* entity, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                        const D3DXVECTOR3& up);
    void SetPlateShellParamNames(EffectInstance& instance);
    void CreatePicturesShell(Entity* entity);
    void UpdatePicturesShell(Entity* entity);
    void RenderPicturesShell(Entity* entity);
    void StepPicturesShell(Entity* entity, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                           const D3DXVECTOR3& up);
    // The plate shell's textures A and B, kept once for every screen device (made at the first use).
    PlateTextures& PlateTextureCopies();

    // The application's frame time and drawing-pass count (0 without a context).
    float FrameTime() const { return context_ ? context_->FrameTime() : 0.0f; }
    int FrameCount() const { return context_ ? context_->FrameCount() : 0; }
    SceneContext* Context() const { return context_; }

    // ---- Fields, in their stored order ----
    Entity* markerEntity = nullptr;  // owned; the mesh DrawMarker draws
    D3DMATERIAL9* material;          // owned; the marker's material
    D3DXMATRIX scratchMatrix;        // the current effect's inverse model transform
    int32_t createPermitted = 0;     // the create gate
    PtrList linkRegistrations;       // owns its LinkRegistrations

private:
    friend class PerDeviceVertexBuffer;
    void Register(PerDeviceVertexBuffer* buffer);
    void Unregister(PerDeviceVertexBuffer* buffer);
    void Invoke(Entity* entity, EffectCallbackSlot slot);
    Scene* CurrentScene() const { return context_ ? context_->CurrentScene() : nullptr; }
    EntityRenderer* Renderer() const;
    int SlotOfEntity(const Entity* entity) const;

    SceneContext* context_;
    SharedEffectBuffer shared_[SceneContext::kDeviceSlots];
    IDirect3DDevice9* restored_[SceneContext::kDeviceSlots] = {};
    PerDeviceVertexBuffer* buffers_ = nullptr;  // every effect buffer alive
    std::unique_ptr<PlateTextures> plateTextures_;
};
