// What the per-screen frame runs of the scene's simulation: the box collisions and the curve controllers
// once per pass however many screens draw it, the constellations' gaze after a binding through the
// application and their letting go of a scene the devices take with them, and the warp in the frame step:
// it changes the flight speed within the frame step's limits, freezes the input poll, runs on without an
// input object, and reaches the scene context.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AppFixture.h"
#include "FrameStepFixture.h"
#include "base/Ownership.h"
#include "input/InputDevices.h"
#include "scene/CollisionSystem.h"
#include "scene/ControllerSet.h"
#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/Scene.h"
#include "scene/World.h"
#include "scene_block/SceneBlockWriter.h"
#include "support/InputFakeBackend.h"
#include "unit/camera/ConstellationMesh.h"
#include "unit/scene/SceneTestContext.h"

namespace orv::test {
namespace {

constexpr float kDt = 1.0f / 64.0f;

// Three unit boxes that overlap pairwise, moving so that every pair's response changes the others': one
// round of responses differs from two.
struct BoxStart {
    D3DXVECTOR3 position;
    D3DXVECTOR3 velocity;
};
const BoxStart kBoxes[] = {
    {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}},
    {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.25f}},
    {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.5f}},
};

Entity* MakeBox(SceneContext* context, const BoxStart& start) {
    auto* entity = new Entity(EntityKind::Mesh, context);
    D3DXMatrixIdentity(&entity->placement);
    entity->SetPosition(start.position);
    entity->cell = World::kStartCell;
    entity->boxHalfExtents = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    entity->velocity = start.velocity;
    entity->collidable = 1;
    return entity;
}

class FrameSimulation : public AppFixture {
protected:
    void Pass() {
        for (unsigned s = 0; s < app->screenCount; ++s) {
            app->SelectUnit(s);
            app->RunScreenFrame();
        }
    }
    // A new application on count screens past the sixth drawing, whose load read an empty scene: the
    // entities a test adds after it stay.
    void StartOnEmptyScene(unsigned count) {
        Start(count);
        app->sceneBlock = emptyBlock.data();
        app->sceneBlockSize = emptyBlock.size();
        while (!app->sceneLoaded) Pass();
    }

    const sceneblock::Bytes emptyBlock = sceneblock::WriteSceneBlock({});

    inputfake::InputFakeBackend fake;  // before the screens open, so their input object reads it
};

TEST_F(FrameSimulation, CollisionsRunOncePerPass) {
    // The velocities after one and after two rounds of the pass, on boxes of their own.
    std::vector<std::vector<D3DXVECTOR3>> rounds;
    {
        SceneTestContext reference;
        CollisionSystem collisions(&reference.context);
        std::vector<std::unique_ptr<Entity>> boxes;
        for (const BoxStart& start : kBoxes) {
            boxes.emplace_back(MakeBox(&reference.context, start));
            reference.collidable.Append(boxes.back().get());
        }
        for (int round = 0; round < 2; ++round) {
            collisions.CollideAll();
            rounds.emplace_back();
            for (const auto& box : boxes) rounds.back().push_back(box->velocity);
        }
    }
    ASSERT_NE(rounds[0], rounds[1]);

    Start(2);
    std::vector<Entity*> boxes;
    for (const BoxStart& start : kBoxes) {
        boxes.push_back(MakeBox(&app->sceneContext, start));
        app->scene->AddEntity(boxes.back());
        app->scene->collidable.Append(boxes.back());
    }
    for (int pass = 0; pass < 2; ++pass) {
        Pass();
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i]->velocity, rounds[pass][i]) << "pass " << pass << ", box " << i;
            EXPECT_EQ(boxes[i]->collided, 1);
        }
    }
}

TEST_F(FrameSimulation, ControllersPlayOncePerPassWhileActive) {
    StartOnEmptyScene(2);
    app->realStep = true;
    app->frameTime = kDt;
    ASSERT_NE(app->controllerSet, nullptr) << "the device hooks make the set";

    auto* entity = new Entity(EntityKind::Mesh, &app->sceneContext);
    entity->surfaces[0] = new EntitySurface();
    entity->surfaceCount = 1;
    app->scene->AddEntity(entity);
    // A looping hue curve from 0 to 1 over 4 s, started.
    auto* controller = new CurveController(0, entity, CurveController::kHue | (CurveController::kLooping << 8));
    for (int k = 0; k < 4; ++k) {
        controller->keys.AddKey(D3DXVECTOR2(float(k), float(k) / 3.0f), D3DXVECTOR2(1.0f, 1.0f / 3.0f));
    }
    entity->controllers[0] = controller;
    entity->hasControllers = 1;
    app->controllerSet->Rebuild(app->scene->all);
    controller->Restart();

    Pass();
    EXPECT_EQ(controller->clock, kDt);
    Pass();
    EXPECT_EQ(controller->clock, 2.0f * kDt);
    EXPECT_GT(entity->surfaces[0]->hsl.x, 0.0f);
    app->controllersActive = 0;
    Pass();
    EXPECT_EQ(controller->clock, 2.0f * kDt);
    // The entity's controller goes with the scene, through the application's controller hooks.
}

TEST_F(FrameSimulation, ABoundConstellationGlowsWhileTheFrameStepLooksAtIt) {
    StartOnEmptyScene(1);
    app->realStep = true;
    app->frameTime = kDt;
    app->autopilotEnabled = 1;
    Entity* orion = MakeConstellation(&app->sceneContext, *app->scene, "Orion");
    ASSERT_NE(orion->buffers[0].vertexBuffer, nullptr);
    app->constellations.BindConstellations();
    ASSERT_EQ(app->constellations.slots[35].entity, orion);

    Pass();  // the first step sets the view direction the gaze looks along
    orion->surfaces[0]->material->Diffuse.a = 0.0f;
    app->constellations.slots[35].lookTimer = 0.0f;
    for (int frame = 0; frame < 128; ++frame) Pass();
    EXPECT_FLOAT_EQ(orion->surfaces[0]->material->Diffuse.a, 0.3f);
}

TEST_F(FrameSimulation, TheConstellationsLetGoOfTheSceneTheLastDeviceTakesWithIt) {
    // As after a refused password: the screen destroyed and made again, with an empty scene.
    StartOnEmptyScene(1);
    app->realStep = true;
    app->frameTime = kDt;
    app->autopilotEnabled = 1;
    MakeConstellation(&app->sceneContext, *app->scene, "orion");
    app->constellations.BindConstellations();
    const int steps = app->steps;
    Pass();
    ASSERT_NE(app->constellations.slots[35].entity, nullptr);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceLost(), S_OK);
    ASSERT_EQ(app->OnDeviceDestroyed(), S_OK);
    for (const auto& slot : app->constellations.slots) EXPECT_EQ(slot.entity, nullptr);
    OpenScreens();
    Pass();  // the gaze reaches no deleted entity
    EXPECT_EQ(app->steps, steps + 2);
}

class WarpStep : public FrameStep {
protected:
    // A warp as the gaze starts it, at the speeds of this moment.
    void BeginWarp() {
        ConstellationTracker& t = app->constellations;
        t.warpActive = 1;
        t.warpClock = 0.0f;
        t.savedBaseSpeed = app->baseSpeed;
        t.savedRotationSpeed = app->rotationSpeed;
    }
    void Steps(int count) { Step(count, kDt); }
};

TEST_F(WarpStep, TheWarpChangesTheFlightSpeedAndFreezesTheInput) {
    BeginWarp();
    app->constellations.warpClock = 6.0f;
    Steps(1);
    // The scene context sees the warp's ramp.
    EXPECT_FLOAT_EQ(app->sceneContext.ActiveWarpRamp(), app->constellations.warpRamp);
    EXPECT_GT(app->constellations.warpRamp, 0.0f);

    // In the home cell the speed rises by 1.1 per tenth of a second, up to the frame step's limit; the step
    // flies at the speed the warp gave it before the limit.
    const float perStep = std::pow(1.1f, 10.0f * kDt);
    Steps(1);
    EXPECT_NEAR(app->baseSpeed, 100.0f * perStep, 1e-3f);
    Steps(64);
    EXPECT_EQ(app->baseSpeed, 150.0f);
    EXPECT_NEAR(app->frameSpeed, 150.0f * perStep, 1e-3f);
    // The forward key, pressed during the warp, is not seen.
    fake.keyboard.Hold(DIK_S);
    Steps(8);
    EXPECT_EQ(app->moveVelocity, D3DXVECTOR3(0, 0, 0));
    // Outside the home cell the flight falls to the slowest speed the frame step allows.
    app->world->MoveCamera(D3DXVECTOR3(5000.0f, 0.0f, 0.0f));
    ASSERT_NE(app->world->currentCell, World::kStartCell);
    Steps(1);
    EXPECT_EQ(app->baseSpeed, 0.1f);
    // After 14 s the speed is given back and the key is read.
    Steps(7 * 64);
    EXPECT_EQ(app->constellations.warpActive, 0);
    EXPECT_EQ(app->baseSpeed, 100.0f);
    EXPECT_EQ(app->sceneContext.ActiveWarpRamp(), 0.0f);
    EXPECT_GT(app->moveVelocity.z, 0.0f);
}

TEST_F(WarpStep, TheWarpRunsWithoutAnInputObjectButNotInThePreviewOrWithInputDisabled) {
    const struct {
        const char* name;
        bool preview, inputDisabled, withoutInput;
        bool runs;
    } cases[] = {
        {"input object lost", false, false, true, true},
        {"preview", true, false, true, false},
        {"input disabled", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        app->mode = c.preview ? ModePreview : ModeFullScreen;
        app->inputDisabled = c.inputDisabled ? 1 : 0;
        if (c.withoutInput) DeleteAndNull(app->input);
        BeginWarp();
        Steps(10);
        EXPECT_EQ(app->constellations.warpClock, c.runs ? 10.0f * kDt : 0.0f);
    }
}

}  // namespace
}  // namespace orv::test
