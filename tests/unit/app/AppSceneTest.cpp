// The application's scene: the built-in scene loaded in the sixth drawing with the camera flying its route
// under the autopilot; a refused block leaving an empty scene, the autopilot off and the program running
// without a camera entity; the Animate pass; the view switch; and each camera path deleted once whatever the
// autopilot holds when the scene goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "base/Ownership.h"
#include "camera/Autopilot.h"
#include "camera/FlightPath.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "scene/BuiltinSceneBlock.h"
#include "scene/Entity.h"
#include "scene/Scene.h"
#include "scene/World.h"
#include "scene_block/SceneBlockWriter.h"
#include "sound/SoundSystem.h"
#include "unit/effects/EffectTestContext.h"

namespace orv::test {
namespace {

using namespace sceneblock;

constexpr float kStep = 0.02f;

Bytes BuiltinBlock() { return Bytes(kBuiltinSceneBlock, kBuiltinSceneBlock + kBuiltinSceneBlockSize); }

class AppScene : public AppFixture {
protected:
    // A flying application on `screens` devices, its scene to come from `block` (the built-in one when
    // empty).
    void Open(unsigned screens, const Bytes& block = {}) {
        Unbind();
        Start(screens);
        app->realStep = true;
        ownBlock = block;
        if (!ownBlock.empty()) {
            app->sceneBlock = ownBlock.data();
            app->sceneBlockSize = ownBlock.size();
        }
    }
    // Passes of drawing kStep apart, every screen a frame.
    void Passes(int count) {
        for (int i = 0; i < count; ++i) {
            app->appTime += kStep;
            app->frameTime = kStep;
            for (unsigned s = 0; s < app->screenCount; ++s) {
                app->SelectUnit(s);
                app->RunScreenFrame();
            }
        }
    }
    // Passes until the sixth drawing has loaded the scene.
    void PassesUntilLoaded() {
        while (!app->sceneLoaded) Passes(1);
    }
    // The devices let go of what the drawing bound, as a real device does when it is released; the
    // entities are hidden first, so the framework's last pass binds nothing again.
    void Unbind() {
        if (app && app->scene) ForEachItem<Entity>(app->scene->all, [](Entity* e) { e->hidden = 1; });
        for (const auto& d : devices) {
            d->SetStreamSource(0, nullptr, 0, 0);
            d->SetIndices(nullptr);
            d->SetTexture(0, nullptr);
        }
    }
    void TearDown() override {
        Unbind();
        AppFixture::TearDown();
    }
    FlightPath* CameraPath() const { return app->cameraEntity ? app->cameraEntity->FlightPathPayload() : nullptr; }
    // The eye in world units, for distances across cells.
    D3DXVECTOR3 Eye() const {
        return (app->world->currentCellCentre - app->cameraPosition * World::kLocalToCell) * World::kCellToLocal;
    }

    Bytes ownBlock;
};

TEST_F(AppScene, TheSixthDrawingLoadsTheBuiltInSceneAndTheCameraFliesItsRoute) {
    Open(2);
    Passes(2);
    EXPECT_EQ(app->sceneLoaded, 0);
    EXPECT_EQ(app->scene->entityCount, 1);  // the camera of the empty world
    Passes(1);
    ASSERT_EQ(app->sceneLoaded, 1);
    ASSERT_EQ(app->scene->entityCount, 4);
    ASSERT_NE(app->cameraEntity, nullptr);
    EXPECT_STREQ(app->cameraEntity->name, "cam1");
    EXPECT_EQ(app->autopilotEnabled, 1);
    EXPECT_EQ(app->baseSpeed, 68.913376f);
    EXPECT_EQ(app->autopilot->targets.count, 1);
    FlightPath* route = CameraPath();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->active, 1);

    // Ten seconds on, the camera is where its route says, about ten seconds of cruise from the start.
    const D3DXVECTOR3 start = Eye();
    Passes(500);
    EXPECT_EQ(CameraPath(), route);
    EXPECT_NEAR(route->elapsed, 10.0f, 0.05f);
    EXPECT_EQ(app->cameraPosition, route->position);
    EXPECT_EQ(app->world->currentCell, route->positionCell);
    const D3DXVECTOR3 travelled = Eye() - start;
    EXPECT_GT(D3DXVec3Length(&travelled), 300.0f);
    EXPECT_LT(D3DXVec3Length(&travelled), 2000.0f);
}

TEST_F(AppScene, ARefusedBlockLeavesAnEmptySceneWithoutACameraAndTheAutopilotOff) {
    Bytes cut = BuiltinBlock();
    cut.resize(30000);
    Open(1, cut);
    PassesUntilLoaded();
    EXPECT_EQ(app->scene->entityCount, 0);
    EXPECT_EQ(app->cameraEntity, nullptr);
    EXPECT_EQ(app->autopilotEnabled, 0);
    EXPECT_EQ(app->autopilot->targets.count, 0);

    // The program goes on drawing, and neither the frames nor the view switch need a camera.
    const size_t scenes = devices[0]->CallsOf("EndScene").size();
    const D3DXVECTOR3 position = app->cameraPosition;
    const int32_t cell = app->world->currentCell;
    Passes(50);
    app->SwitchView();
    Passes(1);
    EXPECT_EQ(devices[0]->CallsOf("EndScene").size(), scenes + 51);
    EXPECT_EQ(app->cameraPosition, position);
    EXPECT_EQ(app->world->currentCell, cell);
}

TEST_F(AppScene, TheAutopilotStaysOffWithoutARouteThatCanFly) {
    const std::vector<int> keyCounts = {-1, 0, 3};  // -1: no camera at all
    for (int keys : keyCounts) {
        SceneBlock b;
        if (keys >= 0) {
            std::vector<PathKeyRecord> route(static_cast<size_t>(keys));
            for (int k = 0; k < keys; ++k) route[size_t(k)].time = float(k);
            b.entities.push_back(CameraEntity("short", route));
        }
        b.entities.push_back(MeshEntity("box", CubeVertices(10.0f)));
        Open(1, WriteSceneBlock(b));
        PassesUntilLoaded();
        EXPECT_EQ(app->scene->entityCount, keys >= 0 ? 2 : 1) << keys;
        EXPECT_EQ(app->autopilotEnabled, 0) << keys;
        EXPECT_EQ(app->cameraEntity != nullptr, keys >= 0) << keys;
        if (CameraPath()) {
            EXPECT_EQ(CameraPath()->active, 0) << keys;
        }
        Passes(10);
    }
}

TEST_F(AppScene, SoundRecordsRaiseNoStreamCountWithoutAStream) {
    SceneBlock b;
    for (const char* name : {"one", "two"}) {
        EntityRecord sound = MeshEntity(name, CubeVertices(10.0f));
        sound.kind = EntityKind::Sound;
        sound.sound.waveName = std::string(name) + ".wav";
        b.entities.push_back(sound);
    }
    Open(1);
    theSoundSystem = new SoundSystem();
    const Bytes block = WriteSceneBlock(b);
    EXPECT_EQ(app->LoadScene(block.data(), block.size()), S_OK);
    EXPECT_EQ(app->scene->entityCount, 2);
    EXPECT_EQ(theSoundSystem->streamCount.load(), 0);
    DeleteAndNull(theSoundSystem);
}

TEST_F(AppScene, EachCameraPathIsDeletedOnceWhateverTheAutopilotHoldsWhenTheSceneGoes) {
    // The autopilot flies its own path on the camera and holds the camera's route, first at a second load,
    // then at the end of the run; the sanitizers watch the deletes.
    Open(1);
    PassesUntilLoaded();
    Passes(100);
    app->autopilot->TakeOver();
    ASSERT_NE(app->autopilot->savedPath, nullptr);
    EXPECT_EQ(CameraPath(), app->autopilot->ownPath);
    Passes(50);

    const Bytes block = BuiltinBlock();
    ASSERT_EQ(app->LoadScene(block.data(), block.size()), S_OK);
    EXPECT_EQ(app->autopilot->savedPath, nullptr);
    ASSERT_NE(CameraPath(), nullptr);
    EXPECT_NE(CameraPath(), app->autopilot->ownPath);
    EXPECT_EQ(CameraPath()->keys->count, 1530);

    ASSERT_TRUE(CameraPath()->Start());
    Passes(100);
    app->autopilot->TakeOver();
    ASSERT_EQ(CameraPath(), app->autopilot->ownPath);
    Passes(50);
    // The framework's last pass must not fly the path to its end.
    app->realStep = false;
    Unbind();
    Finish();
}

TEST_F(AppScene, TheViewSwitchPutsTheCameraBackOnTheRouteOfTheHomeCell) {
    Open(1);
    PassesUntilLoaded();
    FlightPath* route = CameraPath();
    const D3DXVECTOR3 start = Eye();
    Passes(1500);  // 30 s along the route
    const D3DXVECTOR3 away = Eye() - start;
    ASSERT_GT(D3DXVec3Length(&away), 1000.0f);
    app->autopilot->TakeOver();
    Passes(10);

    app->SwitchView();
    EXPECT_EQ(CameraPath(), route);
    EXPECT_EQ(app->autopilot->savedPath, nullptr);
    EXPECT_EQ(route->active, 1);
    EXPECT_EQ(app->world->currentCell, 6);
    const D3DXVECTOR3 back = Eye() - start;
    EXPECT_LT(D3DXVec3Length(&back), 200.0f);
    Passes(10);
    EXPECT_EQ(CameraPath(), route);
}

TEST_F(AppScene, EveryShownCreatedEffectAnimatesOncePerPassInTheOrderOfTheEffectList) {
    // Three effects of an id no type has, so they load inert and the test gives them the stub type.
    SceneBlock b;
    for (const char* name : {"first", "second", "third"}) b.entities.push_back(EffectEntity(43, name, D3DXVECTOR3(0, 0, 300)));
    Open(0, WriteSceneBlock(b));
    // The stub type's manager stands in for the application's, which the created hook then keeps.
    auto* stub = new StubManager(&app->sceneContext);
    app->effectManager = stub;
    AttachDevices(2);
    OpenScreens();
    PassesUntilLoaded();
    std::vector<Entity*> effects;
    ForEachItem<Entity>(app->scene->effects, [&](Entity* e) { effects.push_back(e); });
    ASSERT_EQ(effects.size(), 3u);
    for (Entity* e : effects) StubManager::MakeStub(*e->EffectPayload());
    stub->CreateEffect(effects[0]);
    stub->CreateEffect(effects[2]);
    effects[2]->hidden = 1;  // created, but hidden
    Passes(4);
    // Only the first: the second is not created, the third is hidden; once per pass over two screens.
    EXPECT_EQ(stub->animates, 4);
    effects[2]->hidden = 0;
    Passes(1);
    EXPECT_EQ(stub->animates, 6);
}

}  // namespace
}  // namespace orv::test
