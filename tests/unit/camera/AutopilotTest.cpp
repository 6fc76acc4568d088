// The autopilot over a recorded route, driven frame by frame with the fake input: the latches of hand input,
// the take-over 20 s after one key tap, the approach back to key 1 after a route ends, the level-out after a
// hand turn, the steering, the jump onto a recorded path, and the cases without a usable target, turn, key
// interval or frame time; and giving the recorded path back before the scene goes.
#include "camera/Autopilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FlightRig.h"
#include "camera/FlightMath.h"

using orv::test::FlightRig;
using orv::test::MakeKey;

namespace {

const D3DXVECTOR3 kCellSixCentre(2500.0f, 2500.0f, 2500.0f);  // world units

// A recorded route in cell 6: keys 50 units apart on an arc of radius 800 about the cell's centre, looking
// along the arc, `turn` radians of it; at 100 units a second with keys 0.5 s apart.
std::vector<PathKey> Arc(const FlightRig& rig, float turn, float keySeconds = 0.5f) {
    std::vector<PathKey> keys;
    const float step = 50.0f / 800.0f;
    for (int i = 0; float(i) * step <= turn; ++i) {
        const float a = float(i) * step;
        const D3DXVECTOR3 eye = kCellSixCentre + D3DXVECTOR3(800.0f * std::cos(a), 0.0f, 800.0f * std::sin(a));
        const D3DXVECTOR3 view(-std::sin(a), 0.0f, std::cos(a));
        // Keys 0 and 1 share time 0, as the recorded routes do.
        const float time = i == 0 ? 0.0f : keySeconds * float(i - 1);
        keys.push_back(MakeKey(time, 6, kCellSixCentre - eye, view));
    }
    return keys;
}

D3DXVECTOR3 EyeOfKey(const FlightRig& rig, const PathKey& key) { return rig.EyeOf(key.cell, key.position); }

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVec3Dot(&a, &b); }

class AutopilotTest : public ::testing::Test {
protected:
    // The route's camera, its path flown with the autopilot on, as after the scene load.
    void StartRoute(float turn, float keySeconds = 0.5f) {
        keys = Arc(rig, turn, keySeconds);
        camera = rig.AddCamera(keys);
        recorded = &rig.PathOf(camera);
        pilot.targets.CollectCameras();
        rig.autopilotEnabled = 1;
        ASSERT_TRUE(recorded->Start());
        rig.Frame();
        last = rig.Eye();
    }
    // One frame, noting how far the viewer moved in it.
    void Frame() {
        lastView = MatrixRow(rig.cameraMatrix, 2);
        rig.Frame();
        lastStep = Length(rig.Eye() - last);
        maxStep = std::max(maxStep, lastStep);
        last = rig.Eye();
    }
    // Frames until done() holds or the time runs out.
    template <class Done>
    bool FlyUntil(float seconds, Done done) {
        for (int frame = 0; frame < int(seconds / rig.frameTime); ++frame) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    // One frame with the forward key down.
    void TapKey() {
        rig.fake.keyboard.Hold(DIK_S);
        Frame();
        rig.fake.keyboard.Hold(DIK_S, false);
    }
    FlightPath* CameraPath() const { return camera->FlightPathPayload(); }

    FlightRig rig;
    Autopilot& pilot = *rig.autopilot;
    std::vector<PathKey> keys;
    Entity* camera = nullptr;
    FlightPath* recorded = nullptr;
    D3DXVECTOR3 last;
    D3DXVECTOR3 lastView;  // the view before the last frame
    float lastStep = 0.0f;  // how far the viewer moved in the last frame
    float maxStep = 0.0f;
};

// The flight speed covers 1.67 units a frame; anything much beyond it is a jump.
constexpr float kMaxFrameStep = 2.0f;

TEST_F(AutopilotTest, OneKeyTapAnd20SecondsLaterTheAutopilotTakesTheViewerBackOntoTheRoute) {
    StartRoute(6.0f);
    FlyUntil(5.0f, [] { return false; });
    ASSERT_EQ(recorded->active, 1);

    // One frame with the forward key down: the path hands over and the viewer flies by hand.
    TapKey();
    EXPECT_EQ(pilot.translateStarted, 1);
    EXPECT_EQ(recorded->active, 0);
    EXPECT_EQ(pilot.translateLatch, 1);
    // The viewer goes on the way it went: along the route's heading.
    const D3DXVECTOR3 heading = MatrixRow(rig.cameraMatrix, 2);
    const D3DXVECTOR3 before = rig.Eye();
    Frame();
    EXPECT_GT(Dot(heading, rig.Eye() - before), 1.0f);

    // Nothing for 20 seconds: the viewer drifts to a stop.
    ASSERT_FALSE(FlyUntil(19.9f, [&] { return pilot.savedPath != nullptr; }));
    EXPECT_EQ(CameraPath(), recorded);
    const D3DXVECTOR3 stopped = rig.Eye();
    ASSERT_TRUE(FlyUntil(0.2f, [&] { return pilot.savedPath != nullptr; }));
    EXPECT_EQ(pilot.savedPath, recorded);
    EXPECT_EQ(CameraPath(), pilot.ownPath);
    EXPECT_EQ(pilot.ownPath->mode, FlightPath::kAtSpeed);
    EXPECT_EQ(pilot.ownPath->active, 1);
    EXPECT_EQ(pilot.steering, 1);
    EXPECT_EQ(pilot.translateLatch, 0);
    // Standing still, it sets off along the view from where the viewer is.
    EXPECT_LT(Length(rig.Eye() - stopped), 1.0f);
    const D3DXVECTOR3 view = MatrixRow(rig.cameraMatrix, 2);
    const D3DXVECTOR3 start = rig.Eye();
    ASSERT_FALSE(FlyUntil(1.0f, [&] { return pilot.savedPath == nullptr; }));
    EXPECT_GT(Dot(view, rig.Eye() - start), 5.0f);

    // The path joins the route's beginning, and the route starts again from its first key.
    ASSERT_TRUE(FlyUntil(120.0f, [&] { return pilot.savedPath == nullptr; }));
    EXPECT_EQ(CameraPath(), recorded);
    EXPECT_EQ(recorded->active, 1);
    EXPECT_EQ(recorded->currentKey, recorded->keys->head);
    EXPECT_LT(Length(rig.Eye() - EyeOfKey(rig, keys[1])), 2.0f);
    EXPECT_LT(maxStep, kMaxFrameStep);
    // And it flies on along the route.
    ASSERT_FALSE(FlyUntil(2.0f, [&] { return recorded->active == 0; }));
    EXPECT_LT(Length(rig.Eye() - EyeOfKey(rig, keys[5])), 2.0f);
    EXPECT_LT(maxStep, kMaxFrameStep);
}

TEST_F(AutopilotTest, AtTheEndOfTheRouteTheAutopilotApproachesKeyOneAgain) {
    // Half a circle: the route ends across the circle from where it began, heading the other way.
    StartRoute(3.1f);
    ASSERT_TRUE(FlyUntil(30.0f, [&] { return CameraPath() != recorded; }));
    // The end switched onto an approach path, which leads to the same camera's route (the only one).
    EXPECT_EQ(pilot.savedPath, recorded);
    EXPECT_EQ(CameraPath(), pilot.ownPath);
    EXPECT_EQ(pilot.steering, 1);
    EXPECT_EQ(pilot.toggleRequest, 0);
    EXPECT_EQ(recorded->active, 0);
    EXPECT_EQ(pilot.handoverKeys[1].next, nullptr);
    ASSERT_TRUE(FlyUntil(120.0f, [&] { return CameraPath() == recorded; }));
    EXPECT_EQ(pilot.savedPath, nullptr);
    EXPECT_EQ(pilot.steering, 0);
    EXPECT_EQ(recorded->currentKey, recorded->keys->head);
    EXPECT_LT(Length(rig.Eye() - EyeOfKey(rig, keys[1])), 2.0f);
    EXPECT_LT(maxStep, kMaxFrameStep);
    // The approach came round: on its last frame the viewer looked along the route's start.
    EXPECT_GT(Dot(lastView, keys[1].view), 0.99f);
}

TEST_F(AutopilotTest, TheApproachSlowsToTheRoutesOwnSpeedWhereItJoins) {
    // A route at 50 units a second, approached at the flight speed of 100.
    StartRoute(3.1f, 1.0f);
    ASSERT_TRUE(FlyUntil(60.0f, [&] { return CameraPath() != recorded; }));
    std::vector<float> steps;
    ASSERT_TRUE(FlyUntil(120.0f, [&] {
        steps.push_back(lastStep);
        return CameraPath() == recorded;
    }));
    const float flight = rig.baseSpeed * rig.frameTime;
    const float route = 50.0f * rig.frameTime;
    ASSERT_GT(steps.size(), 600u);
    EXPECT_NEAR(steps[steps.size() / 2], flight, 0.1f * flight);
    // Over the last frames of the approach the viewer arrives at the route's speed, and goes on at it.
    EXPECT_NEAR(steps[steps.size() - 2], route, 0.15f * route);
    FlyUntil(1.0f, [] { return false; });
    EXPECT_NEAR(lastStep, route, 0.02f * route);
}

TEST_F(AutopilotTest, ThreeSecondsAfterAHandTurnTheViewLevelsBackOntoThePath) {
    StartRoute(6.0f);
    FlyUntil(1.0f, [] { return false; });
    // Half a second of mouse movement turns the view by hand.
    for (int frame = 0; frame < 30; ++frame) {
        rig.fake.mouse.Move(60, 0);
        Frame();
        EXPECT_EQ(pilot.rotateStarted, frame == 0 ? 1 : 0);
        EXPECT_EQ(pilot.rotateLatch, 1);
    }
    EXPECT_EQ(recorded->active, 1);
    // The position stays on the route while the view is the viewer's.
    const D3DXVECTOR3 onRoute = MatrixRow(recorded->orientation, 2);
    EXPECT_LT(Dot(onRoute, MatrixRow(rig.cameraMatrix, 2)), 0.95f);
    bool levelled = false;
    ASSERT_TRUE(FlyUntil(40.0f, [&] {
        levelled = levelled || pilot.levelOut;
        return levelled && !pilot.levelOut && !pilot.rotateLatch;
    }));
    const D3DXMATRIX& path = recorded->orientation;
    for (int r = 0; r < 3; ++r) EXPECT_GT(Dot(MatrixRow(path, r), MatrixRow(rig.cameraMatrix, r)), 0.9999f) << r;
    EXPECT_EQ(recorded->active, 1);
}

TEST_F(AutopilotTest, LatchesFollowTheHandInput) {
    StartRoute(6.0f);
    struct Step {
        const char* what;
        bool key, mouse;
        float seconds;
        int translateLatch, rotateLatch, levelOut;
    } steps[] = {
        {"key held", true, false, 0.5f, 1, 0, 0},
        {"released", false, false, 1.0f, 1, 0, 0},
        {"mouse moved", false, true, 0.5f, 1, 1, 0},
        {"mouse still for 3 s", false, false, 3.05f, 1, 0, 1},
        {"levelling for 10 s", false, false, 9.9f, 1, 0, 1},
        {"levelled", false, false, 0.2f, 1, 0, 0},
    };
    for (const Step& s : steps) {
        for (int frame = 0; frame < int(std::lround(s.seconds / rig.frameTime)); ++frame) {
            rig.fake.keyboard.Hold(DIK_S, s.key);
            if (s.mouse) rig.fake.mouse.Move(1, 1);
            rig.Frame();
        }
        EXPECT_EQ(pilot.translateLatch, s.translateLatch) << s.what;
        EXPECT_EQ(pilot.rotateLatch, s.rotateLatch) << s.what;
        EXPECT_EQ(pilot.levelOut, s.levelOut) << s.what;
        EXPECT_LE(pilot.steerRamp, Autopilot::kSteerDelay) << s.what;
    }
    EXPECT_NEAR(pilot.takeOverTimer, 14.65f, 0.05f);
    rig.fake.keyboard.Hold(DIK_S, false);
}

TEST_F(AutopilotTest, SteeringTurnsTheViewTowardsTheCamerasTarget) {
    const struct {
        const char* what;
        int32_t targetCell;
        D3DXVECTOR3 offset;
        int dx, dy;  // signs of the mouse movement
    } cases[] = {
        {"up and to the right", 6, D3DXVECTOR3(300, 400, 1000), 1, -1},
        {"down and to the left", 6, D3DXVECTOR3(-300, -400, 1000), -1, 1},
        {"no target", Entity::kNoTargetCell, D3DXVECTOR3(300, 400, 1000), 0, 0},
    };
    for (const auto& c : cases) {
        FlightRig fresh;
        Entity* cam = fresh.AddCamera({});
        cam->targetCell = c.targetCell;
        cam->targetOffset = c.offset;
        Autopilot& a = *fresh.autopilot;
        a.steerEntity = cam;
        a.steerRamp = Autopilot::kSteerDelay;
        a.steerGain = 1.0f;
        fresh.input->Update(fresh.window, 0, false);
        a.Steer();
        const int dx = fresh.input->MouseDelta(MouseX), dy = fresh.input->MouseDelta(MouseY);
        EXPECT_EQ((dx > 0) - (dx < 0), c.dx) << c.what;
        EXPECT_EQ((dy > 0) - (dy < 0), c.dy) << c.what;
        // Full gain is 50 counts for the whole direction: the sideways share of it.
        if (c.dx) {
            EXPECT_EQ(std::abs(dx), int(50.0f * 300.0f / Length(c.offset))) << c.what;
        }
    }
}

TEST_F(AutopilotTest, TheSteeringGainRisesOverFourSecondsOnceTheViewerHasLeftTheControls) {
    FlightRig fresh;
    Entity* cam = fresh.AddCamera({});
    cam->targetCell = 6;
    cam->targetOffset = D3DXVECTOR3(1000, 0, 1000);
    Autopilot& a = *fresh.autopilot;
    a.savedPath = &fresh.PathOf(cam);  // as while it flies its own path
    fresh.frameTime = 0.5f;
    const float expected[] = {0, 0, 0, 0, 0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1, 1, 1};
    for (float gain : expected) {
        fresh.input->Update(fresh.window, 0, false);
        a.Update();
        EXPECT_FLOAT_EQ(a.steerGain, gain) << a.steerRamp;
    }
    a.savedPath = nullptr;
}

TEST_F(AutopilotTest, WithoutCamerasInTheListTheTakeOverLeadsBackToTheCurrentCamerasRoute) {
    StartRoute(6.0f);
    pilot.targets.Clear();
    TapKey();
    ASSERT_TRUE(FlyUntil(21.0f, [&] { return pilot.savedPath != nullptr; }));
    EXPECT_EQ(rig.cameraEntity, camera);
    EXPECT_EQ(pilot.savedPath, recorded);
}

TEST_F(AutopilotTest, ACameraWhoseRouteCannotFlyIsNeverApproached) {
    StartRoute(6.0f);
    Entity* shortRoute = rig.AddCamera({keys[0], keys[1], keys[2]});
    pilot.targets.CollectCameras();
    TapKey();
    FlyUntil(21.0f, [] { return false; });
    // The take-over picked the next camera, whose three keys cannot be flown: nothing flies, nothing is held.
    EXPECT_EQ(rig.cameraEntity, shortRoute);
    EXPECT_EQ(pilot.savedPath, nullptr);
    EXPECT_EQ(rig.PathOf(shortRoute).active, 0);
    EXPECT_EQ(CameraPath(), recorded);
}

TEST_F(AutopilotTest, ApproachKeysWithoutATurnOrAMovementTakeNoTurn) {
    rig.AddCamera({});
    PathKey& h1 = pilot.handoverKeys[1];
    h1 = MakeKey(2.0f, 6, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0.6f, 0.0f, 0.8f));
    pilot.handoverKeys[2] = MakeKey(2.5f, 6, D3DXVECTOR3(0, 0, -50));
    rig.turnInput = rig.moveInput = D3DXVECTOR3(0, 0, 0);
    pilot.BuildApproachKeys();
    const PathKeyList& list = *pilot.ownPath->keys;
    ASSERT_EQ(list.count, Autopilot::kApproachKeys);
    for (const PathKey* key = list.head; key; key = key->next) {
        EXPECT_TRUE(std::isfinite(key->position.x) && std::isfinite(key->view.x) && std::isfinite(key->up.y));
        EXPECT_NEAR(key->view.x, 0.6f, 1e-6f);
        EXPECT_NEAR(key->view.z, 0.8f, 1e-6f);
    }
    EXPECT_NEAR(list.tail->time, 0.5f * 7.0f, 1e-5f);
}

TEST_F(AutopilotTest, TheBridgeStaysBoundedWithoutAKeyIntervalOrAFrameTime) {
    const struct {
        const char* what;
        float keyInterval, frameTime;
    } cases[] = {{"keys at one time", 0.0f, 1.0f / 60.0f}, {"no frame time", 0.5f, 0.0f}, {"neither", 0.0f, 0.0f}};
    for (const auto& c : cases) {
        FlightRig fresh;
        Autopilot& a = *fresh.autopilot;
        fresh.frameTime = c.frameTime;
        for (int i = 0; i < 4; ++i) {
            a.targetKeys[i] = MakeKey(c.keyInterval * float(i), 6, D3DXVECTOR3(0, 0, -1000.0f - 50.0f * float(i)));
        }
        a.targetCell = 6;
        a.targetTimeScale = 1.0f;
        a.handoverKeys[0] = MakeKey(0.0f, 6, D3DXVECTOR3(500, 0, 0));
        a.handoverKeys[1] = MakeKey(0.5f, 6, D3DXVECTOR3(500, 0, -50));
        a.continuationLength = 300.0f;
        a.FrameDistance();
        a.BuildTransition();
        a.RetimeByArcLength();
        const PathKeyList& list = *a.ownPath->keys;
        EXPECT_GE(list.count, 8) << c.what;
        EXPECT_LE(list.count, 2000 + 8) << c.what;
        for (const PathKey* key = list.head; key; key = key->next) {
            ASSERT_TRUE(std::isfinite(key->time) && std::isfinite(key->position.x) && std::isfinite(key->view.z))
                << c.what;
        }
        EXPECT_TRUE(std::isfinite(a.endSpeed)) << c.what;
    }
}

TEST_F(AutopilotTest, TheViewSwitchJumpsOntoTheRouteOfTheCameraNearestTheCell) {
    StartRoute(6.0f);
    TapKey();
    ASSERT_TRUE(FlyUntil(21.0f, [&] { return pilot.savedPath != nullptr; }));
    FlyUntil(2.0f, [] { return false; });
    pilot.rotateLatch = 1;
    pilot.JumpToRecordedPath(6);
    EXPECT_EQ(pilot.savedPath, nullptr);
    EXPECT_EQ(CameraPath(), recorded);
    EXPECT_EQ(recorded->active, 1);
    EXPECT_EQ(recorded->currentKey, recorded->keys->head);
    EXPECT_EQ(pilot.rotateLatch, 0);
    EXPECT_EQ(rig.cameraPosition, keys[1].position);

    // With no camera in the cell, the current camera's route starts again.
    FlyUntil(1.0f, [] { return false; });
    pilot.JumpToRecordedPath(15);
    EXPECT_EQ(recorded->currentKey, recorded->keys->head);
    EXPECT_EQ(rig.cameraPosition, keys[1].position);

    // A camera whose route cannot fly is not jumped onto.
    FlightRig fresh;
    Entity* shortRoute = fresh.AddCamera({keys[0], keys[1], keys[2]});
    fresh.autopilot->targets.CollectCameras();
    fresh.autopilot->JumpToRecordedPath(6);
    EXPECT_EQ(fresh.PathOf(shortRoute).active, 0);
    EXPECT_EQ(fresh.autopilot->savedPath, nullptr);
}

TEST_F(AutopilotTest, TheRecordedPathGoesBackToItsCameraBeforeTheSceneGoes) {
    StartRoute(6.0f);
    TapKey();
    ASSERT_TRUE(FlyUntil(21.0f, [&] { return pilot.savedPath != nullptr; }));
    ASSERT_EQ(CameraPath(), pilot.ownPath);
    pilot.ReturnSavedPath();
    EXPECT_EQ(CameraPath(), recorded);
    EXPECT_EQ(pilot.savedPath, nullptr);
    // The scene deletes the recorded path with its camera; the autopilot keeps and deletes its own.
    delete rig.currentScene;
    rig.currentScene = nullptr;
    EXPECT_EQ(rig.cameraEntity, nullptr);
    delete rig.autopilot;
    rig.autopilot = new Autopilot(&rig.context);
}

TEST_F(AutopilotTest, AnAutopilotDeletedFirstLeavesTheCameraItsRecordedPath) {
    StartRoute(6.0f);
    TapKey();
    ASSERT_TRUE(FlyUntil(21.0f, [&] { return pilot.savedPath != nullptr; }));
    delete rig.autopilot;
    rig.autopilot = nullptr;
    EXPECT_EQ(CameraPath(), recorded);
    rig.autopilot = new Autopilot(&rig.context);
}

}  // namespace
