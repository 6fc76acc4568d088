// A scene context with a recording device, a render-state manager, and hooks whose effect instances are
// small records the test can set and read.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/RenderStateManager.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"
#include "scene/EntitySurface.h"
#include "support/RecordingDevice.h"
#include "SceneTestContext.h"

// What an effect instance looks like to the scene: its state, its callbacks and the flags the passes write.
struct FakeEffect {
    bool created = true;
    bool hasUpdate = true;
    bool hasRender = true;
    int updated = 0;
    int rendered = 0;
    int updates = 0;
    int renders = 0;
    float radius = 10.0f;
    Entity* owner = nullptr;
};

class FakeServices : public QuietHooks {
public:
    // The scene sees an instance only as an opaque pointer, and NewEffectInstance makes that
    // pointer from the address of a FakeEffect, so the cast back is valid for those instances
    // only. The const_cast lets the const queries share this one accessor.
    static FakeEffect& Of(const EffectInstance& instance) {
        return *reinterpret_cast<FakeEffect*>(const_cast<EffectInstance*>(&instance));
    }
    static FakeEffect& Of(const Entity& entity) { return Of(*entity.EffectPayload()); }

    // The returned pointer is the address of a record in fakes, so it holds as long as these
    // services do. The owner is kept in the record for a test to check.
    EffectInstance* NewEffectInstance(Entity& owner) override {
        fakes.emplace_back();
        fakes.back().owner = &owner;
        return reinterpret_cast<EffectInstance*>(&fakes.back());
    }
    // Deletion is only counted. The record stays in fakes, so its counters can still be read after
    // the entity is gone.
    void DeleteEffectInstance(EffectInstance*) override { ++deleted; }
    float EffectRadius(const EffectInstance& instance) const override { return Of(instance).radius; }
    // Every sound source is the address of the same byte: non-null and fit to be passed around,
    // but with no SoundSource behind it to read.
    SoundSource* NewSoundSource(Entity&) override { return reinterpret_cast<SoundSource*>(&token); }
    void RemoveSoundSource(SoundSource*) override { ++deleted; }
    // A slot outside the textures made so far, negative ones included, gives null instead of
    // reading past the vector.
    IDirect3DTexture9* ResourceTexture(int slot) override {
        return slot >= 0 && slot < int(textures.size()) ? textures[slot] : nullptr;
    }
    IDirect3DTexture9* MarkerTexture() override { return markerTexture; }

    bool EffectCreated(const EffectInstance& instance) const override { return Of(instance).created; }
    bool EffectHasUpdate(const EffectInstance& instance) const override { return Of(instance).hasUpdate; }
    bool EffectHasRender(const EffectInstance& instance) const override { return Of(instance).hasRender; }
    // Only the two per-pass flags go back to zero; the updates and renders counters keep adding up
    // across passes.
    void ClearEffectFlags(EffectInstance& instance) override { Of(instance).updated = Of(instance).rendered = 0; }
    void UpdateEffect(Entity& owner) override {
        FakeEffect& effect = Of(owner);
        ++effect.updates;
        effect.updated = 1;
        updateOrder.push_back(&owner);
    }
    void RenderEffect(Entity& owner) override {
        FakeEffect& effect = Of(owner);
        ++effect.renders;
        effect.rendered = 1;
    }
    void ClearControllers() override { ++controllerClears; }
    void ClearParticleSets() override { ++particleClears; }
    Entity* ImportMesh(const char* fileName) override {
        // The name is noted before the callback is looked at, so an import is recorded even when
        // it yields null.
        imports.push_back(fileName);
        return importMesh ? importMesh() : nullptr;
    }

    std::deque<FakeEffect> fakes;  // stable addresses
    std::vector<IDirect3DTexture9*> textures;
    IDirect3DTexture9* markerTexture = nullptr;
    std::vector<Entity*> updateOrder;
    std::vector<std::string> imports;
    std::function<Entity*()> importMesh;
    int deleted = 0;
    int controllerClears = 0;
    int particleClears = 0;
    char token = 0;
};

struct DrawTestContext : SceneTestContext {
    orv::test::RecordingDevice device;  // declared first: the buffers and textures made on it die before it
    // Takes the address of the device pointer, not the device, because the pointer is only set in
    // the constructor body below.
    RenderStateManager manager{&currentDevice};
    FakeServices services;

    DrawTestContext() {
        currentDevice = &device;
        renderStates = &manager;
        SetHooks(services.All());
    }
    // The body runs before any member is destroyed, so the textures are released while the device
    // still exists. Each entry gives up one reference, as does markerTexture, so a texture held in
    // both places needs an extra AddRef.
    ~DrawTestContext() {
        for (IDirect3DTexture9* texture : services.textures) texture->Release();
        if (services.markerTexture) services.markerTexture->Release();
    }

    // Gives the services n resource textures made on the device.
    void MakeTextures(int n) {
        for (int i = 0; i < n; ++i) {
            IDirect3DTexture9* texture = nullptr;
            device.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
            services.textures.push_back(texture);
        }
    }

    // The draws recorded so far.
    std::vector<orv::test::RecordedCall> Draws() const { return device.CallsOf("DrawIndexedPrimitive"); }
};

// Reads back the 20-byte vertices of a vertex buffer made on the recording device.
inline std::vector<EntityGeometryVertex> ReadVertices(IDirect3DVertexBuffer9* buffer, int count) {
    // The vector starts with count value-initialized elements, so a null buffer or a failed lock
    // still returns count entries, not a shorter vector. The copy trusts count, which must not
    // exceed what the buffer holds.
    std::vector<EntityGeometryVertex> out(static_cast<size_t>(count));
    void* data = nullptr;
    if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        std::memcpy(out.data(), data, out.size() * sizeof(EntityGeometryVertex));
        buffer->Unlock();
    }
    return out;
}

// The same for 16-bit indices: count entries in every case, left at zero when the buffer is null
// or cannot be locked.
inline std::vector<uint16_t> ReadIndices(IDirect3DIndexBuffer9* buffer, int count) {
    std::vector<uint16_t> out(static_cast<size_t>(count));
    void* data = nullptr;
    if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
        buffer->Unlock();
    }
    return out;
}
