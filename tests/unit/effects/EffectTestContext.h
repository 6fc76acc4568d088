// The effect engine over a scene context of the test's own: two recording screen devices, a real scene and
// world, an effect manager whose stub callbacks count what runs, and effect hooks that reach the manager as
// the application's will.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <memory>
#include <vector>

#include "base/MathHelper.h"
#include "base/RenderStateManager.h"
#include "effects/engine/EffectBatch.h"
#include "effects/engine/EffectEngineHooks.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "support/RecordingDevice.h"
#include "unit/scene/SceneTestContext.h"

// An effect manager with a stub effect type: each callback counts its calls; Render draws `sprites` sprites
// at the entity's origin through the shared buffer.
class StubManager : public EffectManager {
public:
    using EffectManager::EffectManager;

    void StubCreate(Entity* entity) {
        ++creates;
        permittedInCreate.push_back(createPermitted);
    }
    void StubRelease(Entity* entity) { released.push_back(entity); }
    void StubUpdate(Entity*) { ++updates; }
    void StubAnimate(Entity*) { ++animates; }
    void StubRender(Entity* entity) {
        ++renders;
        SetEffectWorldTransform(entity);
        SetEffectRenderStates(entity);
        lastRenderDrew = false;
        EffectBatch batch(*this);
        if (!batch.Begin()) return;
        for (int i = 0; i < sprites; ++i) {
            if (!batch.AddSprite(D3DXVECTOR3(float(i), 0.0f, 0.0f), 5.0f, entity, scratchMatrix, 0xFF102030)) return;
        }
        lastRenderDrew = batch.End();
    }

    // Gives the instance the stub type's callbacks.
    static void MakeStub(EffectInstance& instance) {
        instance.callbacks[kCreate] = static_cast<EffectCallback>(&StubManager::StubCreate);
        instance.callbacks[kRelease] = static_cast<EffectCallback>(&StubManager::StubRelease);
        instance.callbacks[kUpdate] = static_cast<EffectCallback>(&StubManager::StubUpdate);
        instance.callbacks[kRender] = static_cast<EffectCallback>(&StubManager::StubRender);
        instance.callbacks[kAnimate] = static_cast<EffectCallback>(&StubManager::StubAnimate);
    }

    int creates = 0, updates = 0, renders = 0, animates = 0;
    std::vector<int> permittedInCreate;
    std::vector<Entity*> released;
    int sprites = 0;
    bool lastRenderDrew = false;  // the last Render's batches were all drawn
};

// The engine's own effect hooks over the test's manager (and catalogue, when it gives one), and texture hooks
// with a list of resource textures per device.
class EngineServices : public EffectEngineHooks, public TextureHooks {
public:
    EngineServices() : EffectEngineHooks(&manager, &catalog) {}
    IDirect3DTexture9* ResourceTexture(int slot) override {
        return slot >= 0 && slot < int(textures[*deviceSlot].size()) ? textures[*deviceSlot][size_t(slot)] : nullptr;
    }
    IDirect3DTexture9* MarkerTexture() override { return nullptr; }

    // This object as the effect and texture hooks of a context.
    SceneHooks All() { return {.effects = this, .textures = this}; }

    EffectManager* manager = nullptr;
    SceneCatalog* catalog = nullptr;
    const unsigned* deviceSlot = nullptr;
    std::vector<IDirect3DTexture9*> textures[2];
};

struct EffectTestContext : SceneTestContext {
    orv::test::RecordingDevice devices[2];  // first: what is made on them dies before them
    RenderStateManager states{&currentDevice};
    EngineServices services;
    std::unique_ptr<StubManager> manager;
    std::unique_ptr<Scene> scene;

    EffectTestContext() {
        currentDevice = &devices[0];
        renderStates = &states;
        frameTime = 0.02f;
        SetHooks(services.All());
        manager = std::make_unique<StubManager>(&context);
        services.manager = manager.get();
        services.deviceSlot = &deviceSlot;
        scene = std::make_unique<Scene>(&context);
        currentScene = scene.get();
        MakeWorld();
    }
    // The scene and its instances go before the manager.
    ~EffectTestContext() {
        scene.reset();
        currentScene = nullptr;
        manager.reset();
        for (auto& set : services.textures) {
            for (IDirect3DTexture9* texture : set) texture->Release();
        }
    }

    void Select(int d) {
        currentDevice = &devices[d];
        deviceSlot = unsigned(d);
    }
    // Restores every device: the scene's and the manager's objects.
    void RestoreAll() {
        for (int d = 0; d < 2; ++d) {
            Select(d);
            scene->RestoreDeviceObjects();
            manager->OnDeviceRestored();
        }
        Select(0);
    }

    // A new effect entity of the scene with the stub type and one surface, as the loader leaves one.
    Entity* AddEffect(const char* name = "") {
        auto* entity = new Entity(EntityKind::Effect, &context);
        scene->AddEntity(entity);
        CopyStringN(entity->name, name, Entity::kNameLength);
        entity->surfaces[0] = new EntitySurface(0, &services);
        entity->surfaceCount = 1;
        StubManager::MakeStub(*entity->EffectPayload());
        return entity;
    }
    Entity* AddMesh(const char* name) {
        auto* entity = new Entity(EntityKind::Mesh, &context);
        scene->AddEntity(entity);
        CopyStringN(entity->name, name, Entity::kNameLength);
        return entity;
    }
    static EffectInstance& InstanceOf(Entity* entity) { return *entity->EffectPayload(); }
};
