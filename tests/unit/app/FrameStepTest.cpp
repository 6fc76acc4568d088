// The frame step's free flight: keys and mouse to targets, the speed keys and their limits, the decay of the
// velocities, the preview reading no input, a zero frame time, rotation in camera space and translation along
// the rotated axes, the view matrix and camera axes, and the projection of the scene drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "FrameStepFixture.h"
#include "app/SaverApp.h"
#include "app/SaverAppFlight.h"
#include "input/InputDevices.h"
#include "scene/World.h"
#include "support/RecordingDevice.h"

namespace {

// Runs the application's frame step against faked keyboard and mouse states and compares the
// velocities, speeds and camera matrices with closed formulas. A test sets fields of app or holds
// keys in the fake, calls Step, which runs StepFrame with one frame time, and reads app's fields
// back. Held keys and app's state last through a test, so loops over cases reset what would
// disturb the next one. The expected decays use this frame time, which must equal the fixture's
// default step.
constexpr float kDt = 1.0f / 60.0f;

bool Finite(const D3DXMATRIX& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(m(r, c))) return false;
        }
    }
    return true;
}

// With eps 0 the elements must compare equal, which the tests use where a step may not touch a
// matrix at all. A NaN fails whatever the tolerance.
void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float eps = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), eps) << r << "," << c;
    }
}

// D3DX matrices work on row vectors, so rows 0, 1 and 2 are the right, up and forward axes and row
// 3 is the translation.
D3DXVECTOR3 Row(const D3DXMATRIX& m, int r) { return D3DXVECTOR3(m(r, 0), m(r, 1), m(r, 2)); }

using orv::test::FrameStep;

TEST_F(FrameStep, KeysAndMouseSetTheTargets) {
    // One step from rest: the velocity is target × (1 − e^−dt).
    const struct {
        const char* name;
        int key;          // -1 none
        int button;       // -1 none
        LONG dx, dy;
        D3DXVECTOR3 move, turn;
    } cases[] = {
        {"S forward", DIK_S, -1, 0, 0, {0, 0, 1}, {0, 0, 0}},
        {"keypad 5 forward", DIK_NUMPAD5, -1, 0, 0, {0, 0, 1}, {0, 0, 0}},
        {"caps lock backward", DIK_CAPITAL, -1, 0, 0, {0, 0, -1}, {0, 0, 0}},
        {"right", DIK_RIGHT, -1, 0, 0, {1, 0, 0}, {0, 0, 0}},
        {"left", DIK_NUMPAD4, -1, 0, 0, {-1, 0, 0}, {0, 0, 0}},
        {"up", DIK_UP, -1, 0, 0, {0, 1, 0}, {0, 0, 0}},
        {"down", DIK_NUMPAD2, -1, 0, 0, {0, -1, 0}, {0, 0, 0}},
        {"E rolls", DIK_E, -1, 0, 0, {0, 0, 0}, {0, 0, -1}},
        {"Q rolls back", DIK_Q, -1, 0, 0, {0, 0, 0}, {0, 0, 1}},
        {"C yaws", DIK_C, -1, 0, 0, {0, 0, 0}, {0, 1.2f, 0}},
        {"Z yaws back", DIK_Z, -1, 0, 0, {0, 0, 0}, {0, -1.2f, 0}},
        {"R pitches", DIK_R, -1, 0, 0, {0, 0, 0}, {-1.2f, 0, 0}},
        {"V pitches back", DIK_V, -1, 0, 0, {0, 0, 0}, {1.2f, 0, 0}},
        {"mouse x looks", -1, -1, 10, 0, {0, 0, 0}, {0, 0.6f, 0}},
        {"mouse y looks", -1, -1, 0, -5, {0, 0, 0}, {-0.3f, 0, 0}},
        {"left button rolls", -1, 0, 0, 0, {0, 0, 0}, {0, 0, 1}},
        {"right button rolls back", -1, 1, 0, 0, {0, 0, 0}, {0, 0, -1}},
        {"middle button forward", -1, 2, 0, 0, {0, 0, 1}, {0, 0, 0}},
        {"a key without a flight action", DIK_F1, -1, 0, 0, {0, 0, 0}, {0, 0, 0}},
    };
    // About 0.01653 for 1/60 s, so S held from rest gives a forward velocity near 0.0165 and C a
    // yaw velocity near 0.0198 (1.2 × gain).
    const float gain = 1.0f - std::exp(-kDt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Velocities carry over between steps, so a case must start from rest for the formula to
        // hold.
        app->moveVelocity = app->turnVelocity = D3DXVECTOR3(0, 0, 0);
        fake.keyboard.Reset();
        fake.mouse.Reset();
        if (c.key >= 0) fake.keyboard.Hold(c.key);
        if (c.button >= 0) fake.mouse.Button(c.button, true);
        fake.mouse.Move(c.dx, c.dy);
        Step();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(app->moveVelocity[i], c.move[i] * gain, 1e-6f) << "move " << i;
            EXPECT_NEAR(app->turnVelocity[i], c.turn[i] * gain, 1e-6f) << "turn " << i;
        }
    }
}

TEST_F(FrameStep, SpeedKeysChangeTheBaseSpeedWithinItsLimits) {
    const struct {
        int key;
        float dt;
        float want;
    } cases[] = {{DIK_PRIOR, kDt, 150.0f}, {DIK_EQUALS, 0.5f, 150.0f}, {DIK_NEXT, kDt, 0.1f},
                 {DIK_MINUS, 10.0f, 0.1f}};  // one long frame does not go below zero
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        app->baseSpeed = 100.0f;
        fake.keyboard.Reset();
        fake.keyboard.Hold(c.key);
        // 3000 steps of 1/60 s are 50 s. At 20 % per second the rise from 100 to 150 takes about 2
        // s and the fall to 0.1 about 35 s, so both end on their limits.
        Step(3000, c.dt);
        EXPECT_FLOAT_EQ(app->baseSpeed, c.want);
    }
    // About 20 % per second held.
    app->baseSpeed = 100.0f;
    fake.keyboard.Reset();
    fake.keyboard.Hold(DIK_PRIOR);
    Step(1, 0.1f);
    // The rise is linear within a step: 100 × (1 + 0.2 × 0.1) = 102. An exponential rise would
    // give about 102.02, outside the tolerance.
    EXPECT_NEAR(app->baseSpeed, 102.0f, 1e-4f);
    EXPECT_FLOAT_EQ(app->frameSpeed, 100.0f);  // the step flies at the speed it started with
}

TEST_F(FrameStep, RotationSpeedStaysFiniteAndAboveZero) {
    for (int key : {DIK_DIVIDE, DIK_9, DIK_MULTIPLY, DIK_0}) {
        SCOPED_TRACE(key);
        app->rotationSpeed = 1.0f;
        fake.keyboard.Reset();
        fake.keyboard.Hold(key);
        // The speed is not reset between the frame times. At 50 s a frame, unlimited growth of 20
        // % per second would be a factor of 11 a step and overflow a float within 40 steps, and an
        // unlimited linear fall would change sign.
        for (float dt : {kDt, 1.0f, 50.0f}) {
            Step(20000, dt);
            EXPECT_TRUE(std::isfinite(app->rotationSpeed));
            EXPECT_GT(app->rotationSpeed, 0.0f);
            EXPECT_TRUE(Finite(app->cameraMatrix));
        }
    }
    app->rotationSpeed = 1.0f;
    fake.keyboard.Reset();
    fake.keyboard.Hold(DIK_0);
    Step(1, 0.1f);
    EXPECT_NEAR(app->rotationSpeed, 1.02f, 1e-6f);
}

TEST_F(FrameStep, AZeroFrameTimeLeavesTheCameraFinite) {
    fake.keyboard.Hold(DIK_S);
    fake.keyboard.Hold(DIK_C);
    fake.keyboard.Hold(DIK_PRIOR);
    fake.mouse.Move(50, 50);
    Step(10);
    const D3DXMATRIX camera = app->cameraMatrix;
    const D3DXVECTOR3 position = app->cameraPosition;
    Step(5, 0.0f);
    EXPECT_TRUE(Finite(app->cameraMatrix));
    EXPECT_TRUE(Finite(app->viewMatrix));
    // Compared without tolerance: the keys are still held and the velocities are not zero, yet a
    // step of no length may not move a single element.
    ExpectNear(app->cameraMatrix, camera, 0.0f);
    EXPECT_EQ(app->cameraPosition, position);
    EXPECT_TRUE(std::isfinite(app->turnVelocity.y) && std::isfinite(app->moveVelocity.z));
}

TEST_F(FrameStep, WithoutInputTheVelocityDecaysAndTheCameraStops) {
    app->moveVelocity = D3DXVECTOR3(0.5f, -0.25f, 1.0f);
    app->turnVelocity = D3DXVECTOR3(0.1f, 0.2f, -0.3f);
    Step();
    EXPECT_NEAR(app->moveVelocity.z, std::exp(-kDt), 1e-6f);  // shrinks by e^−dt per step
    // With the step above this makes 900 steps, so the velocity shrinks by e^−15, about 3.1e−7.
    // The starting length of 1.146 ends near 3.5e−7, under the limit.
    Step(60 * 15 - 1);  // 15 seconds
    EXPECT_LT(D3DXVec3Length(&app->moveVelocity), 1e-6f);
    EXPECT_LT(D3DXVec3Length(&app->turnVelocity), 1e-6f);
    const D3DXVECTOR3 before = app->cameraPosition;
    const D3DXMATRIX orientation = app->cameraMatrix;
    Step(60);
    const D3DXVECTOR3 moved = app->cameraPosition - before;
    EXPECT_LT(D3DXVec3Length(&moved), 1e-3f);
    ExpectNear(app->cameraMatrix, orientation, 1e-6f);
}

TEST_F(FrameStep, ThePreviewReadsNoInput) {
    app->mode = ModePreview;
    // A velocity set beforehand shows that the step still runs in the preview: over 600 steps it
    // decays by e^−10 to about 4.5e−5 instead of being fed by S.
    app->moveVelocity = D3DXVECTOR3(0, 0, 1);
    fake.keyboard.Hold(DIK_S);
    fake.keyboard.Hold(DIK_PRIOR);
    fake.keyboard.Hold(DIK_HOME);
    fake.mouse.Move(40, 40);
    fake.mouse.Button(0, true);
    const int reads = fake.keyboard.reads + fake.mouse.reads;
    Step(600);
    EXPECT_EQ(fake.keyboard.reads + fake.mouse.reads, reads);
    EXPECT_EQ(app->quitRequested, 0);
    EXPECT_FLOAT_EQ(app->baseSpeed, 100.0f);
    EXPECT_LT(app->moveVelocity.z, 1e-4f);
    EXPECT_EQ(app->turnVelocity, D3DXVECTOR3(0, 0, 0));
}

TEST_F(FrameStep, DisabledInputIsNotPolled) {
    // The mode stays full screen, so this flag alone must stop the polling. The reads are compared
    // with zero, so creating the input object may not read the keyboard either.
    app->inputDisabled = 1;
    fake.keyboard.Hold(DIK_HOME);
    Step(3);
    EXPECT_EQ(fake.keyboard.reads, 0);
    EXPECT_EQ(app->quitRequested, 0);
}

TEST_F(FrameStep, RotationIsAppliedInCameraSpace) {
    // Facing along +x (a quarter turn of yaw), a pure pitch turns about the camera's own right axis, so
    // that axis stays where it was; a turn applied in world space would move it.
    D3DXMatrixRotationY(&app->cameraMatrix, D3DX_PI / 2);
    const D3DXMATRIX start = app->cameraMatrix;
    app->turnVelocity = D3DXVECTOR3(1.0f, 0, 0);
    Step();
    // The angle is read back from what the step applied. The assertion below keeps a zero angle
    // from passing the test for nothing.
    const float pitch = app->turnInput.x;
    ASSERT_GT(pitch, 0.0f);
    D3DXMATRIX r;
    D3DXMatrixRotationX(&r, pitch);
    // With row vectors the left factor acts first, so r * start pitches in camera space, while
    // start * r would pitch in world space. Row 0 of r is (1, 0, 0), which leaves the right axis
    // unchanged.
    ExpectNear(app->cameraMatrix, r * start);
    const D3DXVECTOR3 right = Row(app->cameraMatrix, 0) - Row(start, 0);
    EXPECT_LT(D3DXVec3Length(&right), 1e-6f);
}

TEST_F(FrameStep, TranslationGoesAlongTheRotatedAxes) {
    D3DXMatrixRotationY(&app->cameraMatrix, D3DX_PI / 2);  // forward is +x
    app->moveVelocity = D3DXVECTOR3(0, 0, 1);
    Step();
    const float forward = app->moveInput.z;
    // The velocity decays before it is applied: 100 × 0.98347 / 60 is about 1.639 units, not
    // 1.667.
    EXPECT_NEAR(forward, 100.0f * std::exp(-kDt) * kDt, 1e-4f);
    // The position is the negated eye: moving the eye along +x lowers x.
    EXPECT_NEAR(app->cameraPosition.x, -forward, 1e-4f);
    EXPECT_NEAR(app->cameraPosition.y, 0.0f, 1e-5f);
    EXPECT_NEAR(app->cameraPosition.z, 0.0f, 1e-4f);
    EXPECT_EQ(app->cameraFrame._41, app->cameraPosition.x);
    EXPECT_EQ(app->cameraFrame._43, app->cameraPosition.z);
}

TEST_F(FrameStep, TheViewIsTheInverseOfTheCameraAndTheAxesItsRows) {
    fake.keyboard.Hold(DIK_C);
    fake.keyboard.Hold(DIK_R);
    fake.keyboard.Hold(DIK_Q);
    Step(30);
    D3DXMATRIX product = app->viewMatrix * app->cameraMatrix;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectNear(product, identity, 1e-5f);
    for (int i = 0; i < 4; ++i) {
        // The axes are kept in reverse row order: index 0 is the translation row, then forward, up
        // and right.
        EXPECT_EQ(app->cameraAxes[i], Row(app->cameraMatrix, 3 - i)) << i;
    }
}

TEST_F(FrameStep, ApproachVectorShrinksTheGapByExpOfMinusTwoDtOverTau) {
    const struct {
        float tau, dt;
    } cases[] = {{2.0f, 0.5f}, {2.0f, 0.0f}, {1.0f, 0.25f}, {4.0f, 3.0f}};
    const D3DXVECTOR3 current(1.0f, -2.0f, 4.0f), target(3.0f, 0.0f, -4.0f);
    for (const auto& c : cases) {
        const D3DXVECTOR3 v = SaverApp::ApproachVector(current, target, c.tau, c.dt);
        // For tau 2 and dt 0.5, k is about 0.6065, so x goes from 1 to 3 − 2 × 0.6065 ≈ 1.787.
        // With dt 0, k is 1 and current comes back.
        const float k = std::exp(-2.0f * c.dt / c.tau);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], target[i] + (current[i] - target[i]) * k, 1e-6f);
    }
}

TEST(HandOver, VelocityOfAppliedUndoesOneStepAndNeverDividesByZero) {
    const D3DXVECTOR3 applied(0.5f, -1.0f, 2.0f);
    const struct {
        float perStep;
        float scale;  // expected velocity = applied * scale
    } cases[] = {{100.0f * kDt, 1.0f / (100.0f * kDt)}, {0.5f, 2.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f},
                 {INFINITY, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perStep);
        // The divisor is the distance that one unit of velocity covers in a step: 0.5 turns (0.5,
        // −1, 2) into (1, −2, 4). For a zero, negative, infinite or NaN divisor the result must be
        // the zero vector.
        const D3DXVECTOR3 v = VelocityOfApplied(applied, c.perStep);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(v[i]));
            EXPECT_NEAR(v[i], applied[i] * c.scale, 1e-4f);
        }
    }
}

TEST_F(FrameStep, OrthographicForwardZoomsAndNeverBelowItsLimit) {
    app->orthographic = 1;
    const D3DXMATRIX start = app->cameraMatrix;
    fake.keyboard.Hold(DIK_S);
    fake.keyboard.Hold(DIK_C);
    Step(60);
    // The zoom runs at full key speed from the first step and is not eased in like moveVelocity:
    // 11.55 × 0.99833^60 ≈ 10.45. Without a limit it would pass 1.92 after about 1076 steps, so
    // the 2000 steps below are enough.
    EXPECT_NEAR(app->zoom, 11.55f * std::pow(1.0f - 0.1f * kDt, 60.0f), 1e-3f);  // 0.1 % per unit of speed and second
    Step(2000);
    EXPECT_FLOAT_EQ(app->zoom, 1.92f);
    EXPECT_NEAR(app->cameraPosition.z, 0.0f, 1e-6f);
    ExpectNear(app->cameraMatrix, start, 0.0f);  // no rotation in these views
}

TEST_F(FrameStep, CameraTransformsSetProjectionAndView) {
    orv::test::RecordingDevice recorder;
    app->device = &recorder;
    app->backBufferDesc.Width = 800;
    app->backBufferDesc.Height = 600;
    fake.keyboard.Hold(DIK_C);
    Step(5);
    app->ApplyCameraTransforms();
    D3DXMATRIX perspective;
    D3DXMatrixPerspectiveFovLH(&perspective, D3DX_PI / 3, 800.0f / 600.0f, 3.0f, 5000.0f);
    EXPECT_FLOAT_EQ(app->aspect, 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(app->fieldOfViewInUse, app->fieldOfView);
    ExpectNear(app->projectionMatrix, perspective);

    app->orthographic = 2;
    app->zoom = 20.0f;
    app->ApplyCameraTransforms();
    D3DXMATRIX ortho;
    // Here zoom is the visible height in world units: 20 high and 20 × 4/3 ≈ 26.67 wide. The near
    // and far planes change with the projection, from 3 and 5000 to 1 and 10000.
    D3DXMatrixOrthoLH(&ortho, 20.0f * 800.0f / 600.0f, 20.0f, 1.0f, 10000.0f);
    ExpectNear(app->projectionMatrix, ortho);
    EXPECT_EQ(app->nearPlane, 1.0f);
    EXPECT_EQ(app->farPlane, 10000.0f);

    int projections = 0, views = 0;
    for (const orv::test::RecordedCall& call : recorder.calls) {
        if (!call.Is("SetTransform")) continue;
        if (call.type == D3DTS_PROJECTION) ++projections;
        if (call.type == D3DTS_VIEW) {
            ++views;
            ExpectNear(D3DXMATRIX(call.matrix), app->viewMatrix, 0.0f);
        }
    }
    // ApplyCameraTransforms ran twice and uploads each matrix once per call; the five steps before
    // it must add none.
    EXPECT_EQ(projections, 2);
    EXPECT_EQ(views, 2);
}

TEST_F(FrameStep, TheExitKeyIsReadThroughTheInputObject) {
    EXPECT_FALSE(app->ExitActionDown());
    fake.keyboard.Hold(DIK_SPACE);
    Step();
    EXPECT_TRUE(app->ExitActionDown());
    // The pointer is cleared along with the object, because the call below must cope with no input
    // object and TearDown deletes whatever the pointer still holds.
    delete app->input;
    app->input = nullptr;
    EXPECT_FALSE(app->ExitActionDown());
}

}  // namespace
