// The engine on real devices of the layer: the lost hook releases every default-pool object of its device,
// so the device's reset succeeds, and two screen devices each draw from their own buffers (the layer refuses
// another device's).
#include <gtest/gtest.h>

#include <d3d9.h>

#include <memory>
#include <vector>

#include "effects/engine/PerDeviceVertexBuffer.h"
#include "support/WindowDevice.h"
#include "EffectTestContext.h"

namespace {

class EffectRealDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.renderStates = &states;
        t.SetHooks(services.All());
        manager = std::make_unique<StubManager>(&t.context);
        services.manager = manager.get();
        services.deviceSlot = &t.deviceSlot;
        scene = std::make_unique<Scene>(&t.context);
        t.currentScene = scene.get();
        t.MakeWorld();
    }
    void TearDown() override {
        delete buffer;
        scene.reset();
        t.currentScene = nullptr;
        manager.reset();
    }

    void Open() {
        auto& window = windows.emplace_back(std::make_unique<orv::test::WindowDevice>());
        ASSERT_EQ(window->Create(64, 64), S_OK);
        devices.push_back(window->device);
    }
    // Resets device d with the parameters it was made with.
    HRESULT Reset(int d) {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = windows[size_t(d)]->window;
        pp.Windowed = TRUE;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return devices[size_t(d)]->Reset(&pp);
    }
    void Select(int d) {
        t.currentDevice = devices[size_t(d)];
        t.deviceSlot = unsigned(d);
    }
    void Restore(int d) {
        Select(d);
        ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
        ASSERT_EQ(manager->OnDeviceRestored(), S_OK);
    }
    void Lose(int d) {
        Select(d);
        manager->OnDeviceLost();
        scene->InvalidateDeviceObjects();
    }
    // Draws the effect on device d; true when every batch was drawn from that device's own buffer.
    bool Draw(int d, Entity* entity) {
        Select(d);
        IDirect3DDevice9* current = t.currentDevice;
        current->BeginScene();
        manager->RenderEffect(*entity);
        IDirect3DVertexBuffer9* stream = nullptr;
        UINT offset = 0, stride = 0;
        current->GetStreamSource(0, &stream, &offset, &stride);
        IDirect3DDevice9* owner = nullptr;
        if (stream) {
            stream->GetDevice(&owner);
            stream->Release();
        }
        if (owner) owner->Release();
        current->EndScene();
        return manager->lastRenderDrew && owner == current;
    }
    Entity* AddEffect() {
        auto* entity = new Entity(EntityKind::Effect, &t.context);
        scene->AddEntity(entity);
        entity->surfaces[0] = new EntitySurface();
        entity->surfaceCount = 1;
        StubManager::MakeStub(*entity->EffectPayload());
        manager->sprites = 200;
        return entity;
    }

    std::vector<std::unique_ptr<orv::test::WindowDevice>> windows;  // first: they outlive what is made on them
    std::vector<IDirect3DDevice9*> devices;
    SceneTestContext t;
    RenderStateManager states{&t.currentDevice};
    EngineServices services;
    std::unique_ptr<StubManager> manager;
    std::unique_ptr<Scene> scene;
    PerDeviceVertexBuffer* buffer = nullptr;
};

TEST_F(EffectRealDeviceTest, ADeviceResetWithLiveEffectsSucceedsOnceTheLostHookRan) {
    Open();
    Restore(0);
    Entity* entity = AddEffect();
    // An effect buffer in the default pool, which blocks a reset as long as it lives on the device.
    buffer = PerDeviceVertexBuffer::Create(*manager, 240, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(Draw(0, entity));

    EXPECT_EQ(Reset(0), D3DERR_INVALIDCALL) << "the shared buffer still lives";
    Lose(0);
    EXPECT_EQ(Reset(0), S_OK);
    Restore(0);
    EXPECT_NE(buffer->Current(), nullptr);
    EXPECT_TRUE(Draw(0, entity));
}

TEST_F(EffectRealDeviceTest, TwoScreenDevicesDrawFromTheirOwnBuffersAndResetApart) {
    Open();
    Open();
    Restore(0);
    Restore(1);
    Entity* entity = AddEffect();
    buffer = PerDeviceVertexBuffer::Create(*manager, 240, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(Draw(0, entity));
    EXPECT_TRUE(Draw(1, entity));

    // A's loss and reset leave B's objects alone; B draws on meanwhile.
    Lose(0);
    EXPECT_EQ(Reset(0), S_OK);
    EXPECT_TRUE(Draw(1, entity));
    Select(1);
    EXPECT_NE(buffer->Current(), nullptr);
    Restore(0);
    EXPECT_TRUE(Draw(0, entity));
    EXPECT_TRUE(Draw(1, entity));
}

TEST_F(EffectRealDeviceTest, ASpriteCoversItsSquareOnScreenInItsColour) {
    Open();
    Restore(0);
    Entity* entity = AddEffect();
    entity->SetPosition(D3DXVECTOR3(0, 0, 0.5f));
    RenderStateRecord& record = *entity->surfaces[0]->renderStates;
    RenderStateManager::FillEffectDefaults(&record);
    record.alphaBlendEnable = FALSE;
    record.fogEnable = FALSE;
    manager->sprites = 1;  // at the entity's origin, half-size 5
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, 64.0f, 64.0f, 0.0f, 1.0f);
    devices[0]->SetTransform(D3DTS_VIEW, &t.viewMatrix);
    devices[0]->SetTransform(D3DTS_PROJECTION, &projection);
    devices[0]->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(Draw(0, entity));

    std::vector<DWORD> pixels;
    ASSERT_EQ(windows[0]->ReadBackBuffer(&pixels), S_OK);
    auto at = [&](int x, int y) { return pixels[size_t(y) * 64 + size_t(x)] | 0xFF000000u; };
    // Both triangles: every quadrant of the square, and nothing beyond its half-size.
    for (int dx : {-4, -1, 0, 3}) {
        for (int dy : {-4, -1, 0, 3}) EXPECT_EQ(at(32 + dx, 32 + dy), 0xFF102030u) << dx << ", " << dy;
    }
    for (int d : {-7, 6}) {
        EXPECT_EQ(at(32 + d, 32), 0xFF000000u) << d;
        EXPECT_EQ(at(32, 32 + d), 0xFF000000u) << d;
    }
}

}  // namespace
