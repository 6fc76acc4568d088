// A device reset on real devices of the layer: the lost hook must release every default-pool resource and
// state block of that device, the effects' buffers among them (the layer refuses the reset otherwise), and the
// restored hook makes them again; every screen device draws the effects from its own buffers.
#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstring>
#include <string>
#include <vector>

#include "RealScreens.h"
#include "base/Ownership.h"
#include "base/TextureFont.h"
#include "d3d9/D3D9TestHooks.h"
#include "effects/engine/PerDeviceVertexBuffer.h"
#include "scene/RenderTargets.h"
#include "scene_block/SceneBlockWriter.h"
#include "unit/effects/EffectTestContext.h"

namespace orv::test {
namespace {

// An effect type whose Create makes a default-pool buffer of its own (one per screen device, as every effect
// buffer is) and whose Render draws sprites through the shared buffer, then two triangles from its own; each
// Render notes whether both came from the drawing device's own buffers.
class BufferEffects : public StubManager {
public:
    using StubManager::StubManager;

    void Create(Entity* entity) {
        StubCreate(entity);
        EffectInstance& instance = *entity->EffectPayload();
        instance.vertexBuffer = PerDeviceVertexBuffer::Create(*this, 6 * sizeof(EffectVertex), D3DUSAGE_WRITEONLY,
                                                              kEffectVertexFormat, D3DPOOL_DEFAULT);
        void* data = nullptr;
        if (instance.vertexBuffer && SUCCEEDED(instance.vertexBuffer->Lock(0, 0, &data, 0))) {
            std::memset(data, 0, 6 * sizeof(EffectVertex));
            instance.vertexBuffer->Unlock();
        }
    }
    void Release(Entity* entity) {
        StubRelease(entity);
        DeleteAndNull(entity->EffectPayload()->vertexBuffer);
        if (releasedNames) releasedNames->push_back(entity->name);
    }
    void Render(Entity* entity) {
        StubRender(entity);
        bool own = lastRenderDrew && StreamIsTheDevices();
        IDirect3DVertexBuffer9* buffer = entity->EffectPayload()->vertexBuffer->Current();
        own = own && buffer != nullptr && SUCCEEDED(Device()->SetStreamSource(0, buffer, 0, sizeof(EffectVertex))) &&
              SUCCEEDED(Device()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)) && StreamIsTheDevices();
        drewOwn.push_back(own);
    }
    bool StreamIsTheDevices() {
        IDirect3DVertexBuffer9* stream = nullptr;
        UINT offset = 0, stride = 0;
        Device()->GetStreamSource(0, &stream, &offset, &stride);
        IDirect3DDevice9* owner = nullptr;
        if (stream) {
            stream->GetDevice(&owner);
            stream->Release();
        }
        if (owner) owner->Release();
        return owner != nullptr && owner == Device();
    }
    static void MakeBufferType(EffectInstance& instance) {
        MakeStub(instance);
        instance.callbacks[kCreate] = static_cast<EffectCallback>(&BufferEffects::Create);
        instance.callbacks[kRelease] = static_cast<EffectCallback>(&BufferEffects::Release);
        instance.callbacks[kRender] = static_cast<EffectCallback>(&BufferEffects::Render);
    }

    std::vector<bool> drewOwn;
    std::vector<std::string>* releasedNames = nullptr;  // outlives the manager
};

class AppDeviceReset : public RealScreens {};

TEST_F(AppDeviceReset, AResetOfOneScreenRebuildsItsDeviceObjectsOnly) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen(0, 0));
    ASSERT_NO_FATAL_FAILURE(OpenScreen(1, 200));
    for (int pass = 0; pass < 3; ++pass) app->DrawAllScreens();
    app->SelectUnit(0);
    ASSERT_NE(app->renderTargets, nullptr);
    IDirect3DStateBlock9* firstScreenBlock = app->stateBlocks[0];
    IDirect3DTexture9* firstScreenTarget = app->renderTargets->targetTexture;
    IDirect3DDevice9* second = app->screens[1].device;

    d3d9test::SetDeviceLost(second, true);
    app->DrawAllScreens();  // the lost device ends the pass
    EXPECT_EQ(app->steps, 4);
    d3d9test::SetDeviceLost(second, false);
    app->DrawAllScreens();  // lost hook, reset, restored hook, then the frames
    EXPECT_EQ(app->errorPending, 0) << "the reset was refused: a default-pool object or state block lived on";
    EXPECT_EQ(app->screens[1].objectsRestored, 1);
    EXPECT_EQ(second->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(app->steps, 5);

    app->SelectUnit(1);
    for (int b = 0; b < kAppStateBlockCount; ++b) EXPECT_NE(app->stateBlocks[b], nullptr) << b;
    EXPECT_NE(app->renderTargets->targetTexture, nullptr);
    EXPECT_NE(app->font->vertexBuffer, nullptr);
    // Managed textures live through the reset.
    EXPECT_NE(app->builtinTextures[0]->texture, nullptr);
    app->SelectUnit(0);
    EXPECT_EQ(app->stateBlocks[0], firstScreenBlock);
    EXPECT_EQ(app->renderTargets->targetTexture, firstScreenTarget);

    for (int pass = 0; pass < 3; ++pass) app->DrawAllScreens();
    EXPECT_EQ(app->errorPending, 0);
    EXPECT_EQ(app->sceneLoaded, 1);
}

TEST_F(AppDeviceReset, RepeatedResetsOfTheOnlyScreenKeepSucceeding) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen(0, 0));
    IDirect3DDevice9* device = app->screens[0].device;
    for (int round = 0; round < 3; ++round) {
        app->DrawAllScreens();
        d3d9test::SetDeviceLost(device, true);
        app->DrawAllScreens();
        d3d9test::SetDeviceLost(device, false);
        app->DrawAllScreens();
        ASSERT_EQ(app->errorPending, 0) << round;
    }
    EXPECT_EQ(app->steps, 6);
}

TEST_F(AppDeviceReset, AResetWithLiveEffectsSucceedsAndEveryScreenDrawsFromItsOwnBuffers) {
    // Two effects ahead of the camera of an id no type has; the test gives them the buffer type.
    sceneblock::SceneBlock b;
    for (float x : {-60.0f, 60.0f}) {
        b.entities.push_back(sceneblock::EffectEntity(43, x < 0 ? "left" : "right", D3DXVECTOR3(x, 0.0f, 400.0f)));
    }
    const sceneblock::Bytes block = sceneblock::WriteSceneBlock(b);
    app->sceneBlock = block.data();
    app->sceneBlockSize = block.size();
    auto* effects = new BufferEffects(&app->sceneContext);
    effects->sprites = 200;  // two batches
    app->effectManager = effects;  // the created hook keeps it, the destroyed hook deletes it
    ASSERT_NO_FATAL_FAILURE(OpenScreen(0, 0));
    ASSERT_NO_FATAL_FAILURE(OpenScreen(1, 200));
    for (int pass = 0; pass < 3; ++pass) app->DrawAllScreens();
    ASSERT_EQ(app->sceneLoaded, 1);
    ASSERT_EQ(app->scene->effects.count, 2);
    ForEachItem<Entity>(app->scene->effects, [&](Entity* e) {
        BufferEffects::MakeBufferType(*e->EffectPayload());
        effects->CreateEffect(e);
    });
    ASSERT_EQ(effects->creates, 2);

    // Each screen device drew both effects from its own shared buffer and its own copy of their buffers.
    app->DrawAllScreens();
    ASSERT_EQ(effects->drewOwn, std::vector<bool>(4, true));
    IDirect3DVertexBuffer9* shared[2] = {};
    for (unsigned unit = 0; unit < 2; ++unit) {
        app->SelectUnit(unit);
        shared[unit] = effects->SharedBuffer()->buffer;
        ASSERT_NE(shared[unit], nullptr) << unit;
        EXPECT_EQ(effects->RestoredDevice(int(unit)), app->screens[unit].device) << unit;
    }
    EXPECT_NE(shared[0], shared[1]);

    // The second device is lost and reset while the effects and their buffers live.
    IDirect3DDevice9* second = app->screens[1].device;
    d3d9test::SetDeviceLost(second, true);
    app->DrawAllScreens();
    d3d9test::SetDeviceLost(second, false);
    effects->drewOwn.clear();
    app->DrawAllScreens();
    EXPECT_EQ(app->errorPending, 0) << "the reset was refused: an effect's default-pool buffer lived on";
    EXPECT_EQ(second->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(effects->drewOwn, std::vector<bool>(4, true));
    app->SelectUnit(0);
    EXPECT_EQ(effects->SharedBuffer()->buffer, shared[0]) << "the first device kept its buffer";

    // At the end each instance is released once, through the manager, which goes after the scene.
    std::vector<std::string> released;
    effects->releasedNames = &released;
    app->ReleaseScreens();
    EXPECT_EQ(released, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(app->effectManager, nullptr);
}

}  // namespace
}  // namespace orv::test
