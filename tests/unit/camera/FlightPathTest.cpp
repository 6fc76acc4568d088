// Flying a path: the viewer's place and orientation against the Catmull-Rom splines of the keys, timed and at
// speed, within a cell, across a cell border and across the world's wrap; segments of no time and of no
// length; paths too short to fly; up along the view; the hand-overs to the viewer, the level-out, the end of
// a path, the length measure and the orthographic view.
#include "camera/FlightPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FlightRig.h"
#include "camera/FlightMath.h"

using orv::test::FlightRig;
using orv::test::IdentityMatrix;
using orv::test::MakeKey;

namespace {

constexpr float kWorldPeriod = 20000.0f;

float Wrapped(float x) {
    while (x >= kWorldPeriod / 2) x -= kWorldPeriod;
    while (x < -kWorldPeriod / 2) x += kWorldPeriod;
    return x;
}

// Eye points in world units (cell units x 5000) compared over the world's period.
void ExpectSameEye(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(Wrapped(actual.x - expected.x), 0.0f, tolerance) << what;
    EXPECT_NEAR(Wrapped(actual.y - expected.y), 0.0f, tolerance) << what;
    EXPECT_NEAR(Wrapped(actual.z - expected.z), 0.0f, tolerance) << what;
}

// A route given as eye points in world units; its keys stand in the cells that hold the points.
struct Route {
    const char* name;
    std::vector<D3DXVECTOR3> eyes;
    std::vector<D3DXVECTOR3> ups;
    std::vector<D3DXVECTOR3> views;
    float keySpacing = 0.5f;

    std::vector<PathKey> Keys(const World& world) const {
        std::vector<PathKey> keys;
        for (size_t i = 0; i < eyes.size(); ++i) {
            const D3DXVECTOR3 eye(Wrapped(eyes[i].x), Wrapped(eyes[i].y), Wrapped(eyes[i].z));
            for (int cell = 0; cell < World::kCellCount; ++cell) {
                const D3DXVECTOR3 centre = world.CellCentre(cell) * 5000.0f;
                const D3DXVECTOR3 d = eye - centre;
                if (std::fabs(d.x) <= 2500 && std::fabs(d.y) <= 2500 && std::fabs(d.z) <= 2500) {
                    keys.push_back(MakeKey(keySpacing * float(i), cell, centre - eye, views[i], ups[i]));
                    break;
                }
            }
        }
        return keys;
    }
    // The viewer's eye and orientation on the segment from key first + 1 to first + 2 at t: the splines of
    // the eye points, up vectors and views; the view made square to the up vector.
    D3DXVECTOR3 EyeAt(size_t first, float t) const { return Spline(eyes, first, t); }
    D3DXMATRIX OrientationAt(size_t first, float t) const {
        D3DXVECTOR3 up = Spline(ups, first, t), view = Spline(views, first, t), right;
        D3DXVec3Cross(&right, &up, &view);
        D3DXVec3Normalize(&right, &right);
        D3DXVec3Normalize(&up, &up);
        D3DXVec3Cross(&view, &right, &up);
        return D3DXMATRIX(right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, view.x, view.y, view.z, 0, 0, 0, 0, 1);
    }
    static D3DXVECTOR3 Spline(const std::vector<D3DXVECTOR3>& v, size_t first, float t) {
        D3DXVECTOR3 out;
        D3DXVec3CatmullRom(&out, &v[first], &v[first + 1], &v[first + 2], &v[first + 3], t);
        return out;
    }
};

// A gentle curve of n keys from `start`, about 100 units apart, turning its view as it goes.
Route Curve(const char* name, const D3DXVECTOR3& start, const D3DXVECTOR3& heading, int n = 9) {
    Route route{name, {}, {}, {}};
    for (int i = 0; i < n; ++i) {
        const float a = 0.15f * float(i);
        route.eyes.push_back(start + heading * (100.0f * float(i)) + D3DXVECTOR3(0.0f, 30.0f * std::sin(a), 0.0f));
        route.views.push_back(D3DXVECTOR3(std::sin(a), 0.1f, std::cos(a)));
        route.ups.push_back(D3DXVECTOR3(0.1f * std::sin(a), 1.0f, 0.0f));
    }
    return route;
}

std::vector<Route> Routes() {
    return {
        Curve("inside cell 6", D3DXVECTOR3(2200.0f, 2500.0f, 2500.0f), D3DXVECTOR3(0, 0, 1)),
        // Down through y = 0, from cell 6 into cell 15.
        Curve("across a cell border", D3DXVECTOR3(2500.0f, 400.0f, 2500.0f), D3DXVECTOR3(0, -1, 0)),
        // Out through x = 10000 and in again at x = -10000: from cell 0 into cell 27.
        Curve("across the world's wrap", D3DXVECTOR3(9600.0f, 7500.0f, 7500.0f), D3DXVECTOR3(1, 0, 0)),
    };
}

// A straight line of keys a second and 100 units apart, the eye going along -z from cell 6 on; beyond its
// face, the keys stand in the next cell.
std::vector<PathKey> Line(World& world, int n, float startZ = 2000.0f) {
    std::vector<PathKey> keys;
    for (int i = 0; i < n; ++i) {
        PathKey key = MakeKey(float(i), 6, D3DXVECTOR3(0, 0, startZ + 100.0f * float(i)));
        AnchorPosition(world, &key.cell, &key.position, 6);
        keys.push_back(key);
    }
    return keys;
}

void ExpectOrientation(const D3DXMATRIX& actual, const D3DXMATRIX& expected, const char* what) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4f) << what << " " << r << c;
    }
}

class FlightPathTest : public ::testing::Test {
protected:
    FlightPath& Fly(const std::vector<PathKey>& keys, int mode = FlightPath::kTimed, float timeScale = 1.0f) {
        camera = rig.AddCamera(keys, mode, timeScale);
        FlightPath& path = rig.PathOf(camera);
        EXPECT_TRUE(path.Start());
        // The first update starts the path: its time 0.
        rig.appTime = kStart;
        path.Update(camera);
        return path;
    }
    // One update at the given path time (seconds since the start).
    void At(FlightPath& path, float time) {
        rig.appTime = kStart + time;
        path.Update(camera);
    }

    static constexpr float kStart = 100.0f;
    FlightRig rig;
    Entity* camera = nullptr;
};

TEST_F(FlightPathTest, TimedFlightFollowsTheSplinesOfTheKeys) {
    for (float timeScale : {1.0f, 2.0f}) {
        for (const Route& route : Routes()) {
            SCOPED_TRACE(route.name);
            FlightRig fresh;
            Entity* cam = fresh.AddCamera(route.Keys(*fresh.world), FlightPath::kTimed, timeScale);
            FlightPath& path = fresh.PathOf(cam);
            ASSERT_TRUE(path.Start());
            fresh.appTime = kStart;
            path.Update(cam);
            // Before key 1's time the viewer waits at key 1.
            ExpectSameEye(fresh.Eye(), route.eyes[1], 0.05f, "at the start");
            for (float time : {0.3f, 0.62f, 1.0f, 1.7f, 2.05f, 3.4f}) {
                fresh.appTime = kStart + time * timeScale;
                path.Update(cam);
                // Key k is reached at k x 0.5 s of path time; the viewer is on the segment from key first + 1
                // to first + 2, and waits at key 1 before its time.
                const float keyTime = time / route.keySpacing;
                const size_t first = static_cast<size_t>(std::max(0.0f, std::ceil(keyTime) - 2.0f));
                const float t = std::max(0.0f, keyTime - float(first + 1));
                ExpectSameEye(fresh.Eye(), route.EyeAt(first, t), 0.05f, "eye");
                ExpectOrientation(fresh.cameraMatrix, route.OrientationAt(first, t), "orientation");
                // The viewer's cell is the one that holds it.
                EXPECT_LE(std::fabs(fresh.cameraPosition.x), 2500.0f);
                EXPECT_LE(std::fabs(fresh.cameraPosition.y), 2500.0f);
                EXPECT_LE(std::fabs(fresh.cameraPosition.z), 2500.0f);
                EXPECT_EQ(fresh.world->currentLeaf, fresh.world->leaves[fresh.world->currentCell]);
            }
        }
    }
}

TEST_F(FlightPathTest, FlightAtSpeedCoversTheFlightSpeedsDistanceAlongTheSplineEachFrame) {
    for (const Route& route : Routes()) {
        SCOPED_TRACE(route.name);
        FlightRig fresh;
        Entity* cam = fresh.AddCamera(route.Keys(*fresh.world), FlightPath::kAtSpeed);
        FlightPath& path = fresh.PathOf(cam);
        ASSERT_TRUE(path.Start());
        const float perFrame = fresh.previousFrameSpeed * fresh.frameTime;
        path.Update(cam);
        D3DXVECTOR3 last = fresh.Eye();
        // About 480 units: across the border or the wrap on the way.
        for (int frame = 0; frame < 290; ++frame) {
            fresh.appTime += fresh.frameTime;
            path.Update(cam);
            ASSERT_EQ(path.active, 1);
            ExpectSameEye(fresh.Eye(), route.EyeAt(size_t(path.keysPassed), path.splineParameter), 0.05f, "on the spline");
            const D3DXVECTOR3 step = fresh.Eye() - last;
            const float moved = std::hypot(Wrapped(step.x), std::hypot(Wrapped(step.y), Wrapped(step.z)));
            // At least the frame's distance, at most one sub-step more.
            EXPECT_GT(moved, 0.95f * perFrame);
            EXPECT_LT(moved, 1.1f * perFrame);
            last = fresh.Eye();
        }
        EXPECT_GE(path.keysPassed, 4);
    }
}

TEST_F(FlightPathTest, KeysOfOneTimePassAtOnceAndKeysAtOnePlaceRest) {
    const D3DXVECTOR3 rest(0.0f, 0.0f, -300.0f);
    FlightPath& path = Fly({MakeKey(0.0f, 6, D3DXVECTOR3(0, 0, 0)), MakeKey(0.0f, 6, D3DXVECTOR3(0, 0, -100)),
                            MakeKey(1.0f, 6, D3DXVECTOR3(0, 0, -200)), MakeKey(1.0f, 6, rest),
                            MakeKey(2.0f, 6, rest), MakeKey(3.0f, 6, D3DXVECTOR3(0, 50, -400)),
                            MakeKey(4.0f, 6, D3DXVECTOR3(0, 0, -500)), MakeKey(5.0f, 6, D3DXVECTOR3(0, 0, -600))});
    At(path, 0.0f);
    EXPECT_EQ(rig.cameraPosition, D3DXVECTOR3(0, 0, -100));
    // Keys 2 and 3 share time 1: just past it the window has moved beyond both.
    At(path, 1.0001f);
    EXPECT_EQ(path.window[1]->position, rest);
    // Without resting, the spline through the neighbours would swing out by units here.
    for (float time : {1.25f, 1.5f, 1.99f}) {
        At(path, time);
        EXPECT_LT(Length(rig.cameraPosition - rest), 1e-3f) << time;
    }
}

TEST_F(FlightPathTest, ASegmentOfNoTimeLastsNoTime) {
    FlightPath& path = Fly({MakeKey(0.0f, 6, D3DXVECTOR3(0, 0, 0)), MakeKey(0.0f, 6, D3DXVECTOR3(0, 0, -100)),
                            MakeKey(0.0f, 6, D3DXVECTOR3(0, 0, -200)), MakeKey(1.0f, 6, D3DXVECTOR3(0, 0, -300)),
                            MakeKey(2.0f, 6, D3DXVECTOR3(0, 0, -400))});
    At(path, 0.0f);
    EXPECT_FLOAT_EQ(path.segmentDuration, 1e-7f);
    EXPECT_EQ(rig.autopilot->segmentDuration, 0.0f);
    EXPECT_EQ(rig.cameraPosition, D3DXVECTOR3(0, 0, -100));
    At(path, 0.5f);
    EXPECT_NEAR(rig.cameraPosition.z, -250.0f, 0.01f);
}

TEST_F(FlightPathTest, PathsOfFewerThanFourKeysNeverFly) {
    for (int count = 0; count < FlightPath::kWindowKeys; ++count) {
        std::vector<PathKey> keys;
        for (int i = 0; i < count; ++i) keys.push_back(MakeKey(float(i), 6, D3DXVECTOR3(0, 0, -100.0f * float(i))));
        FlightRig fresh;
        Entity* cam = fresh.AddCamera(keys);
        FlightPath& path = fresh.PathOf(cam);
        EXPECT_FALSE(path.Start()) << count;
        EXPECT_EQ(path.active, 0);
        // Made active by hand, it still refuses to fly and switches itself off.
        const D3DXVECTOR3 before = fresh.cameraPosition;
        for (int mode : {FlightPath::kTimed, FlightPath::kAtSpeed}) {
            path.mode = mode;
            path.active = 1;
            path.restart = 1;
            fresh.appTime += 5.0f;
            path.Update(cam);
            EXPECT_EQ(path.active, 0) << count;
            EXPECT_EQ(fresh.cameraPosition, before);
        }
    }
}

TEST_F(FlightPathTest, UpAlongTheViewKeepsThePreviousOrientation) {
    const D3DXVECTOR3 up(0, 1, 0);
    std::vector<PathKey> keys;
    for (int i = 0; i < 8; ++i) {
        // From key 3 on up and view are the same vector.
        const D3DXVECTOR3 view = i < 3 ? D3DXVECTOR3(0.3f, 0.0f, 1.0f) : up;
        keys.push_back(MakeKey(float(i), 6, D3DXVECTOR3(0, 0, -100.0f * float(i)), view, up));
    }
    FlightPath& path = Fly(keys);
    At(path, 1.2f);
    const D3DXMATRIX before = rig.cameraMatrix;
    // From 4.5 s on the window holds only keys whose up is their view.
    for (float time : {4.5f, 5.0f, 5.5f}) {
        At(path, time);
        ExpectOrientation(rig.cameraMatrix, before, "kept");
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(rig.cameraMatrix.m[r][c]));
        }
    }
    EXPECT_NEAR(rig.cameraPosition.z, -550.0f, 1.0f);
}

TEST_F(FlightPathTest, KeysAtOnePlaceAtSpeedCannotHoldTheFrame) {
    std::vector<PathKey> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(MakeKey(float(i), 6, D3DXVECTOR3(10, 20, 30)));
    for (int enabled : {0, 1}) {
        FlightRig fresh;
        fresh.autopilotEnabled = enabled;
        Entity* cam = fresh.AddCamera(keys, FlightPath::kAtSpeed);
        FlightPath& path = fresh.PathOf(cam);
        ASSERT_TRUE(path.Start());
        for (int frame = 0; frame < 3; ++frame) {
            fresh.appTime += fresh.frameTime;
            path.Update(cam);
        }
        EXPECT_EQ(fresh.cameraPosition, D3DXVECTOR3(10, 20, 30));
        // Enabled, the autopilot is asked to take the viewer on; disabled, the path loops.
        EXPECT_EQ(path.active, enabled ? 0 : 1);
        EXPECT_EQ(fresh.autopilot->toggleRequest, enabled);
    }
}

TEST_F(FlightPathTest, ASpeedTooSmallToMoveCannotHoldTheFrame) {
    FlightPath& path = Fly(Line(*rig.world, 6, 0.0f), FlightPath::kAtSpeed);
    // Half way along a segment, a sub-step of this speed no longer changes the spline parameter: the
    // distance would never add up.
    for (int frame = 1; frame <= 30; ++frame) At(path, rig.frameTime * float(frame));
    ASSERT_GT(path.splineParameter, 0.4f);
    const float z = rig.cameraPosition.z;
    rig.previousFrameSpeed = 1e-6f;
    At(path, 1.0f);
    EXPECT_EQ(path.active, 1);
    EXPECT_NEAR(rig.cameraPosition.z, z, 0.01f);
}

TEST_F(FlightPathTest, KeyTimesThatNeverPassTheStartCannotHoldTheFrame) {
    std::vector<PathKey> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(MakeKey(-10.0f + float(i), 6, D3DXVECTOR3(0, 0, -100.0f * float(i))));
    FlightPath& path = Fly(keys);
    for (int frame = 0; frame < 3; ++frame) At(path, float(frame));
    EXPECT_EQ(path.active, 1);
    EXPECT_TRUE(std::isfinite(rig.cameraPosition.z));
}

TEST_F(FlightPathTest, AKeyAcrossTheWorldsWrapIsSeenOnTheNearSide) {
    const struct {
        D3DXVECTOR3 in, out;
    } cases[] = {
        {D3DXVECTOR3(7500, -7500, 0), D3DXVECTOR3(7500, -7500, 0)},
        {D3DXVECTOR3(7501, -7501, 15000), D3DXVECTOR3(-12499, 12499, -5000)},
        {D3DXVECTOR3(-8000, 20000, -20000), D3DXVECTOR3(12000, 0, 0)},
    };
    for (const auto& c : cases) {
        D3DXVECTOR3 v = c.in;
        FlightPath::WrapOffset(&v);
        EXPECT_EQ(v, c.out);
    }
}

TEST_F(FlightPathTest, MeasureLengthSumsTheSegmentsStillAhead) {
    for (int n : {4, 5, 12}) {
        FlightRig fresh;
        Entity* cam = fresh.AddCamera(Line(*fresh.world, n));
        FlightPath& path = fresh.PathOf(cam);
        ASSERT_TRUE(path.Start());
        path.Update(cam);
        // Every window whose fourth key has a follower adds the segment between its middle keys.
        EXPECT_NEAR(path.MeasureLength(), 100.0f * float(n > 4 ? n - 4 : 0), 0.05f) << n;
    }
    // The twelve keys cross into another cell on the way.
    FlightRig fresh;
    std::vector<PathKey> keys = Line(*fresh.world, 12);
    EXPECT_NE(keys.front().cell, keys.back().cell);
}

TEST_F(FlightPathTest, WhenTheViewerMovesByHandThePathHandsItsMotionOverAndStops) {
    FlightPath& path = Fly(Line(*rig.world, 8, 0.0f));
    At(path, 1.5f);
    const D3DXVECTOR3 position = rig.cameraPosition;
    rig.autopilot->translateStarted = 1;
    D3DXMatrixRotationY(&rig.viewMatrix, 0.5f);
    At(path, 1.6f);
    EXPECT_EQ(path.active, 0);
    EXPECT_EQ(rig.cameraPosition, position);
    // The last frame's step of 0.1 s at 100 units a second, in view axes; the path's turn onto the view.
    D3DXVECTOR3 expected;
    MultiplyVectorByMatrix3(&expected, rig.viewMatrix, D3DXVECTOR3(0, 0, -10));
    EXPECT_NEAR(rig.moveInput.x, expected.x, 1e-3f);
    EXPECT_NEAR(rig.moveInput.z, expected.z, 1e-3f);
    EXPECT_NEAR(rig.turnInput.y, 0.5f, 1e-5f);
}

TEST_F(FlightPathTest, WhileTheViewerTurnsThePathLeavesTheOrientationAlone) {
    FlightPath& path = Fly(Line(*rig.world, 8, 0.0f));
    At(path, 1.2f);
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 0.7f);
    rig.cameraMatrix = turned;
    rig.autopilot->rotateLatch = 1;
    rig.autopilot->rotateStarted = 1;
    rig.autopilot->levelOut = 1;
    At(path, 1.4f);
    EXPECT_TRUE(rig.cameraMatrix == turned);
    EXPECT_NEAR(rig.cameraPosition.z, 140.0f, 0.01f);
    // The turn of the last frame goes on as hand input; the level-out stops.
    EXPECT_NEAR(rig.turnInput.y, 0.7f, 1e-4f);
    EXPECT_EQ(rig.autopilot->levelOut, 0);
}

TEST_F(FlightPathTest, TheLevelOutSwingsTheViewBackOntoThePathUnlessTheViewerStillTurns) {
    const struct {
        float offAngle;
        bool yields;
    } cases[] = {{0.04f, false}, {0.3f, true}};
    for (const auto& c : cases) {
        FlightRig fresh;
        Entity* cam = fresh.AddCamera(Line(*fresh.world, 8, 0.0f));
        FlightPath& path = fresh.PathOf(cam);
        ASSERT_TRUE(path.Start());
        fresh.appTime = 1.0f;
        path.Update(cam);
        // The viewer is off the path's orientation (the identity) by a turn about y.
        D3DXMATRIX off;
        D3DXMatrixRotationY(&off, c.offAngle);
        fresh.cameraMatrix = off;
        D3DXMatrixInverse(&fresh.viewMatrix, nullptr, &off);
        Autopilot& pilot = *fresh.autopilot;
        D3DXQuaternionRotationMatrix(&pilot.levelOutStart, &off);
        pilot.levelOut = 1;
        pilot.levelOutTimer = 5.0f;  // half way: the blend is one half
        pilot.steerRamp = 2.0f;
        fresh.appTime = 1.1f;
        path.Update(cam);
        if (c.yields) {
            EXPECT_EQ(pilot.rotateLatch, 1);
            EXPECT_EQ(pilot.rotateStarted, 1);
            EXPECT_EQ(pilot.levelOut, 0);
            EXPECT_EQ(pilot.steerRamp, 0.0f);
            ExpectOrientation(fresh.cameraMatrix, off, "the viewer keeps turning");
        } else {
            D3DXMATRIX half;
            D3DXMatrixRotationY(&half, c.offAngle / 2);
            ExpectOrientation(fresh.cameraMatrix, half, "half way back");
            EXPECT_EQ(pilot.levelOut, 1);
        }
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(Length(MatrixRow(fresh.cameraMatrix, r)), 1.0f, 1e-6f);
    }
}

TEST_F(FlightPathTest, WithoutTheAutopilotAPathLoopsToItsStart) {
    std::vector<PathKey> keys = Line(*rig.world, 6, 0.0f);
    FlightPath& path = Fly(keys);
    At(path, 0.0f);
    At(path, 3.9f);
    EXPECT_NEAR(rig.cameraPosition.z, 390.0f, 0.01f);
    // Key 4's time passes with no key after key 5: the path starts again from its first keys.
    At(path, 4.2f);
    EXPECT_EQ(path.active, 1);
    EXPECT_EQ(path.currentKey, path.keys->head);
    EXPECT_EQ(rig.cameraPosition, keys[1].position);
    At(path, 4.2f + 1.5f);
    EXPECT_NEAR(rig.cameraPosition.z, 150.0f, 0.01f);
}

TEST_F(FlightPathTest, WithTheAutopilotAPathHandsItsLastKeysOverAtItsEnd) {
    rig.autopilotEnabled = 1;
    std::vector<PathKey> keys = Line(*rig.world, 6, 0.0f);
    FlightPath& path = Fly(keys);
    At(path, 0.0f);
    At(path, 3.9f);
    At(path, 3.95f);
    const D3DXVECTOR3 position = rig.cameraPosition;
    const D3DXVECTOR3 step = path.previousPosition - path.position;
    At(path, 4.05f);
    EXPECT_EQ(path.active, 0);
    EXPECT_EQ(rig.cameraPosition, position);
    Autopilot& pilot = *rig.autopilot;
    EXPECT_EQ(pilot.toggleRequest, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pilot.handoverKeys[i].position, keys[size_t(i) + 3].position) << i;
        EXPECT_EQ(pilot.handoverKeys[i].next, nullptr);
    }
    EXPECT_NEAR(pilot.resumeTime, 0.05f, 1e-4f);
    EXPECT_NEAR(rig.moveInput.z, step.z, 1e-3f);
}

TEST_F(FlightPathTest, AMovementAcrossACellFaceIsMeasuredInOneCell) {
    // Down z at 100 units a second through the face of cell 6, which the viewer reaches at 2 s.
    FlightPath& path = Fly(Line(*rig.world, 8, 2300.0f));
    At(path, 1.0f);
    At(path, 1.95f);
    rig.autopilot->translateStarted = 1;
    At(path, 2.05f);
    ASSERT_NE(path.previousPositionCell, path.positionCell);
    EXPECT_GT(Length(path.previousPosition - path.position), 4000.0f);
    // The hand-over sees the frame's step, not the jump between the two cells' frames.
    EXPECT_NEAR(Length(rig.moveInput), 10.0f, 0.01f);
}

TEST_F(FlightPathTest, InAnOrthographicViewTheCameraEntityMovesAndTheViewerStays) {
    FlightPath& path = Fly(Line(*rig.world, 8, 0.0f));
    rig.orthographic = 1;
    rig.cameraPosition = D3DXVECTOR3(1, 2, 3);
    At(path, 0.0f);
    At(path, 2.5f);
    EXPECT_EQ(rig.cameraPosition, D3DXVECTOR3(1, 2, 3));
    EXPECT_TRUE(rig.cameraMatrix == IdentityMatrix());
    EXPECT_NEAR(camera->Position().z, -250.0f, 0.01f);
    EXPECT_EQ(camera->cell, 6);
    EXPECT_EQ(rig.world->currentCell, 6);
}

}  // namespace
