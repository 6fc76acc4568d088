// The constellation tracker on the flight rig, with constellations drawn one triangle each on a recording
// device: binding by name, the glow of looking, the steering that starts a warp in the home cell, the warp's
// timeline (channel 3, ramp, dim, fade, the jump onto the target cell's route, the fade-in), the speeds and
// turns during a warp, and the constellations while the autopilot is off.
#include "camera/ConstellationTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConstellationMesh.h"
#include "FlightRig.h"
#include "scene/ControllerSet.h"
#include "scene/PickResult.h"
#include "support/RecordingDevice.h"

namespace orv::test {
namespace {

// An exact binary step, so the clocks land on the times the rules name.
constexpr float kStep = 1.0f / 64.0f;
constexpr int kFramesPerSecond = 64;

const D3DXVECTOR3 kAhead(0.0f, 0.0f, 1.0f);
const D3DXVECTOR3 kAside(1.0f, 0.0f, 0.0f);

struct TrackerRig : FlightRig {
    RecordingDevice device;
    PickResult pick;
    ControllerSet controllers;
    ConstellationTracker tracker{&context};

    TrackerRig() {
        frameTime = kStep;
        currentDevice = &device;
        autopilotEnabled = 1;
    }
    // The entities' buffers go before the device.
    ~TrackerRig() {
        autopilot->ReturnSavedPath();
        DeleteAndNull(currentScene);
    }

    Entity* Constellation(const char* name, EntityPlacement placement = EntityPlacement::CameraRelative) {
        return MakeConstellation(&context, *currentScene, name, placement);
    }
    // A camera in the cell whose route the warp can jump onto.
    Entity* RouteIn(int cell) {
        std::vector<PathKey> keys;
        for (int i = 0; i < 6; ++i) {
            keys.push_back(MakeKey(0.5f * float(i), cell, D3DXVECTOR3(0, 0, -50.0f * float(i))));
        }
        Entity* camera = AddCamera(keys);
        autopilot->targets.CollectCameras();
        return camera;
    }

    void Look(const D3DXVECTOR3& forward) { cameraAxes[1] = forward; }
    // The frame step's order: the warp, the input poll it freezes, the gaze; the frame time x 10 comes after.
    void Step() {
        const int frozen = tracker.UpdateWarp(&controllers);
        input->Update(window, frozen, false);
        tracker.UpdateGaze(&pick);
        frameTimeX10 = frameTime * 10.0f;
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // Steps until a warp starts; the frames it took, or -1 within limit frames.
    int StepsUntilWarp(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (tracker.warpActive) return frame;
        }
        return -1;
    }
    // Looks at the constellation and steers at it until the warp starts, then lets go of the controls.
    void StartWarp() {
        Look(kAhead);
        fake.keyboard.Hold(DIK_Q);
        ASSERT_GT(StepsUntilWarp(7 * kFramesPerSecond), 0);
        fake.keyboard.Hold(DIK_Q, false);
    }
    // Leaves the home cell for the cell next to it along +x.
    void LeaveHomeCell() {
        MoveCameraTo(world->cameraPoint + D3DXVECTOR3(1.0f, 0.0f, 0.0f));
        ASSERT_NE(world->currentCell, World::kStartCell);
    }
};

float Glow(const Entity* entity) { return entity->surfaces[0]->material->Diffuse.a; }

TEST(ConstellationNames, EveryTableNameFindsItsSlotInAnyCase) {
    for (int slot = 0; slot < ConstellationTracker::kSlotCount; ++slot) {
        std::string name = ConstellationTracker::SlotName(slot);
        EXPECT_EQ(ConstellationTracker::SlotOfName(name.c_str(), name.size()), slot) << name;
        for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        EXPECT_EQ(ConstellationTracker::SlotOfName(name.c_str(), name.size()), slot) << name;
    }
    const struct {
        const char* name;
        int slot;
    } cases[] = {
        {"ORION", 35},          {"Casiopia", 13},      {"argo-navis", 4},  {"piscesaustrinas", 39},
        {"sagita", 40},         {"sagittarius", 41},   {"leominor", 27},   {"cassiopeia", -1},
        {"argonavis", -1},      {"orio", -1},          {"orionx", -1},     {"", -1},
        {"ophiuchus", -1},      {"camelopardalis", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ConstellationTracker::SlotOfName(c.name, 20), c.slot) << c.name;
    // A name that fills its field without an end is read no further than the field.
    const char full[4] = {'l', 'e', 'o', 'x'};
    EXPECT_EQ(ConstellationTracker::SlotOfName(full, 3), 26);
    EXPECT_EQ(ConstellationTracker::SlotOfName(nullptr, 20), -1);
    EXPECT_EQ(ConstellationTracker::TargetCellOfSlot(22), 29);  // gemini
    EXPECT_EQ(ConstellationTracker::TargetCellOfSlot(35), 63);
}

TEST(ConstellationBinding, CameraRelativeEntitiesBindByNameAndGetTheConstellationColour) {
    TrackerRig rig;
    Entity* orion = rig.Constellation("ORION");
    Entity* fixedOrion = rig.Constellation("orion", EntityPlacement::Static);
    Entity* gemini = rig.Constellation("Gemini");
    Entity* firstLyra = rig.Constellation("lyra");
    Entity* secondLyra = rig.Constellation("LYRA");
    Entity* stranger = rig.Constellation("nebula");
    Entity* bare = rig.Constellation("draco");
    DeleteAndNull(bare->surfaces[0]);
    bare->surfaceCount = 0;
    Entity* unlit = rig.Constellation("hydra");
    delete unlit->surfaces[0]->material;
    unlit->surfaces[0]->material = nullptr;
    const D3DXVECTOR3 unlitHsl = unlit->surfaces[0]->hsl;
    rig.tracker.slots[0].lookTimer = 2.0f;  // a binding starts every slot afresh

    rig.tracker.BindConstellations();
    const ConstellationTracker::Slot* slots = rig.tracker.slots;
    EXPECT_EQ(slots[35].entity, orion);
    EXPECT_EQ(slots[35].bound, 1);
    EXPECT_EQ(slots[35].targetCell, 63);
    EXPECT_EQ(slots[22].entity, gemini);
    EXPECT_EQ(slots[22].targetCell, 29);
    EXPECT_EQ(slots[32].entity, secondLyra);  // the later one of a name
    EXPECT_EQ(slots[21].entity, nullptr);     // without surfaces
    EXPECT_EQ(slots[21].targetCell, 6);
    EXPECT_EQ(slots[24].entity, unlit);       // bound, its surface left alone
    EXPECT_EQ(unlit->surfaces[0]->hsl, unlitHsl);
    EXPECT_EQ(slots[0].lookTimer, 0.0f);
    for (const auto& slot : rig.tracker.slots) {
        EXPECT_NE(slot.entity, fixedOrion);
        EXPECT_NE(slot.entity, stranger);
    }
    const EntitySurface& surface = *orion->surfaces[0];
    EXPECT_EQ(surface.hsl, D3DXVECTOR3(0.65f, 0.65f, 0.6f));
    EXPECT_FLOAT_EQ(surface.material->Diffuse.a, 0.7f);
    EXPECT_FLOAT_EQ(surface.material->Ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(Glow(fixedOrion), 1.0f);
    EXPECT_FLOAT_EQ(Glow(firstLyra), 0.7f);  // coloured when it was bound, then replaced

    // The gaze passes over the slot whose surface has no material without touching it.
    rig.Steps(kFramesPerSecond);
    EXPECT_GT(Glow(orion), 0.0f);
    EXPECT_EQ(slots[24].lookTimer, 1.0f);
}

TEST(ConstellationGaze, LookingGlowsAndLookingAwayFadesAtTheSameRate) {
    TrackerRig rig;
    Entity* orion = rig.Constellation("orion");
    Entity* leo = rig.Constellation("leo");
    leo->hidden = 1;  // never looked at
    rig.tracker.BindConstellations();
    rig.Look(kAhead);
    rig.Steps(2 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(Glow(orion), 0.3f);
    EXPECT_EQ(Glow(leo), 0.0f);
    rig.Look(kAside);
    rig.Steps(kFramesPerSecond);
    EXPECT_FLOAT_EQ(Glow(orion), 0.15f);
    rig.Steps(2 * kFramesPerSecond);
    EXPECT_EQ(Glow(orion), 0.0f);
    EXPECT_EQ(rig.tracker.slots[35].lookTimer, 0.0f);
}

TEST(ConstellationGaze, WithoutSteeringOrOutsideTheHomeCellTheGlowHoldsAndNoWarpStarts) {
    for (bool steer : {false, true}) {
        SCOPED_TRACE(steer);
        TrackerRig rig;
        Entity* orion = rig.Constellation("orion");
        rig.tracker.BindConstellations();
        if (steer) {
            rig.fake.keyboard.Hold(DIK_Q);
            rig.LeaveHomeCell();
        }
        rig.Look(kAhead);
        EXPECT_EQ(rig.StepsUntilWarp(10 * kFramesPerSecond), -1);
        EXPECT_EQ(rig.tracker.slots[35].lookTimer, 3.0f);
        EXPECT_FLOAT_EQ(Glow(orion), 0.45f);
    }
}

TEST(ConstellationGaze, SteeringAtOneInTheHomeCellStartsTheWarpAsItsTimerPassesSixSeconds) {
    const struct {
        const char* name;
        std::vector<int> keys;
        std::vector<int> buttons;
        bool warps;
    } cases[] = {
        {"roll key 7", {DIK_Q}, {}, true},
        {"roll key 6 with forward", {DIK_E, DIK_S}, {}, true},
        {"left and middle buttons", {}, {0, 2}, true},
        {"right and middle buttons", {}, {1, 2}, true},
        {"roll key 6 alone", {DIK_E}, {}, false},
        {"middle button alone", {}, {2}, false},
        {"left and right buttons", {}, {0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig rig;
        rig.Constellation("orion");
        rig.tracker.BindConstellations();
        rig.rotationSpeed = 2.0f;
        rig.turnInput = rig.turnVelocity = D3DXVECTOR3(1, 1, 1);
        for (int key : c.keys) rig.fake.keyboard.Hold(key);
        for (int button : c.buttons) rig.fake.mouse.Button(button, true);
        rig.Look(kAhead);
        // The timer reaches 6 s in frame 384 and passes it in frame 385.
        const int frame = rig.StepsUntilWarp(7 * kFramesPerSecond);
        if (!c.warps) {
            EXPECT_EQ(frame, -1);
            continue;
        }
        EXPECT_EQ(frame, 6 * kFramesPerSecond + 1);
        const ConstellationTracker& t = rig.tracker;
        EXPECT_EQ(t.warpSlot, 35);
        EXPECT_EQ(t.slots[35].lookTimer, 3.0f);
        EXPECT_EQ(t.warpClock, 0.0f);
        EXPECT_EQ(t.savedBaseSpeed, 100.0f);
        EXPECT_EQ(t.savedRotationSpeed, 2.0f);
        EXPECT_EQ(rig.turnInput, D3DXVECTOR3(0, 0, 1));  // pitch and yaw stop, roll stays
        EXPECT_EQ(rig.turnVelocity, D3DXVECTOR3(0, 0, 1));
    }
}

TEST(ConstellationWarp, RunsItsTimelineAndEndsOnTheTargetCellsRoute) {
    const struct {
        const char* name;
        int targetCell;
    } cases[] = {{"orion", 63}, {"gemini", 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig rig;
        Entity* home = rig.RouteIn(6);
        Entity* route63 = rig.RouteIn(63);
        Entity* route29 = rig.RouteIn(29);
        Entity* target = c.targetCell == 63 ? route63 : route29;
        ASSERT_EQ(rig.cameraEntity, home);
        Entity* constellation = rig.Constellation(c.name);
        Entity* other = rig.Constellation("virgo");
        other->hidden = 1;  // never looked at
        rig.tracker.BindConstellations();
        rig.StartWarp();
        ConstellationTracker& t = rig.tracker;
        float* channel = &rig.controllers.triggerChannels[3];

        rig.Steps(2 * kFramesPerSecond);  // 2 s: the channel fires just after
        EXPECT_EQ(*channel, 0.0f);
        rig.Step();
        EXPECT_EQ(*channel, 0.5f);
        rig.LeaveHomeCell();
        rig.Steps(3 * kFramesPerSecond - 1);  // 5 s: the ramp starts
        EXPECT_EQ(t.warpClock, 5.0f);
        EXPECT_EQ(t.warpRamp, 0.0f);
        EXPECT_EQ(t.dim, 1.0f);
        rig.Steps(2 * kFramesPerSecond);  // 7 s
        EXPECT_NEAR(t.warpRamp, 0.008f, 1e-6f);
        EXPECT_EQ(t.dim, 1.0f);
        rig.Steps(5 * kFramesPerSecond / 2);  // 9.5 s: dimmed by half, and so is the glow of the one looked at
        EXPECT_FLOAT_EQ(t.dim, 0.5f);
        EXPECT_FLOAT_EQ(Glow(constellation), 0.45f * 0.5f);
        EXPECT_FLOAT_EQ(Glow(other), 0.0f);
        rig.Steps(kFramesPerSecond / 2);  // 10 s
        EXPECT_FLOAT_EQ(t.warpRamp, 0.125f);
        rig.Steps(2 * kFramesPerSecond);  // 12 s: dark, and the star field begins to fade
        EXPECT_EQ(t.dim, 0.0f);
        EXPECT_EQ(Glow(constellation), 0.0f);
        EXPECT_EQ(t.fade, 1.0f);
        rig.Steps(kFramesPerSecond);  // 13 s
        EXPECT_FLOAT_EQ(t.fade, 0.5f);
        EXPECT_EQ(*channel, 0.5f);
        rig.Steps(kFramesPerSecond);  // 14 s: still on
        EXPECT_EQ(t.fade, 0.0f);
        EXPECT_EQ(t.warpActive, 1);
        EXPECT_EQ(rig.cameraEntity, home);

        rig.Step();  // past 14 s: the jump
        EXPECT_EQ(t.warpActive, 0);
        EXPECT_EQ(t.warpClock, 0.0f);
        EXPECT_EQ(t.warpRamp, 0.0f);
        EXPECT_EQ(rig.baseSpeed, 100.0f);
        EXPECT_EQ(rig.cameraEntity, target);
        EXPECT_EQ(rig.PathOf(target).active, 1);
        EXPECT_EQ(t.fadeInActive, 1);
        EXPECT_FLOAT_EQ(t.fade, 0.5f * kStep);  // the gaze of the same frame began the fade-in
        rig.Steps(kFramesPerSecond);
        EXPECT_FLOAT_EQ(t.fade, 0.5f + 0.5f * kStep);
        rig.Steps(kFramesPerSecond);
        EXPECT_EQ(t.fade, 1.0f);
        rig.Step();
        EXPECT_EQ(t.fadeInActive, 0);
        // Away from the home cell the glows stay dark after the warp.
        EXPECT_EQ(Glow(constellation), 0.0f);
    }
}

TEST(ConstellationWarp, InsideTheHomeCellTheSpeedRisesAndTheGlowsDoNotDim) {
    TrackerRig rig;
    Entity* orion = rig.Constellation("orion");
    rig.tracker.BindConstellations();
    rig.StartWarp();
    const float speed = rig.baseSpeed;
    rig.Steps(kFramesPerSecond);
    // A factor of 1.1 per tenth of a second.
    EXPECT_NEAR(rig.baseSpeed / speed, std::pow(1.1f, 10.0f), 1e-3f);
    rig.Steps(9 * kFramesPerSecond);  // 10 s
    EXPECT_EQ(rig.tracker.dim, 1.0f);
    EXPECT_FLOAT_EQ(Glow(orion), 0.45f);
    EXPECT_GT(rig.baseSpeed, 1e6f);
    // Each frame of the warp stops the viewer's pitch and yaw.
    rig.turnInput = rig.turnVelocity = D3DXVECTOR3(0.5f, 0.5f, 0.5f);
    rig.rotationSpeed = 7.0f;
    rig.Step();
    EXPECT_EQ(rig.turnInput, D3DXVECTOR3(0, 0, 0.5f));
    EXPECT_EQ(rig.turnVelocity, D3DXVECTOR3(0, 0, 0.5f));
    // Outside it the flight all but stops; at the end both speeds are given back.
    rig.LeaveHomeCell();
    rig.Step();
    EXPECT_EQ(rig.baseSpeed, 0.001f);
    rig.Steps(4 * kFramesPerSecond);
    EXPECT_EQ(rig.tracker.warpActive, 0);
    EXPECT_EQ(rig.baseSpeed, 100.0f);
    EXPECT_EQ(rig.rotationSpeed, 1.0f);
}

TEST(ConstellationWarp, FiresChannelThreeOnceInEveryWarpTheFirstToo) {
    TrackerRig rig;
    rig.Constellation("orion");
    rig.tracker.BindConstellations();
    float& channel = rig.controllers.triggerChannels[3];
    for (int warp = 0; warp < 2; ++warp) {
        SCOPED_TRACE(warp);
        channel = 0.0f;
        rig.StartWarp();
        rig.Steps(3 * kFramesPerSecond);
        EXPECT_EQ(channel, 0.5f);
        channel = 0.0f;
        rig.Steps(12 * kFramesPerSecond);
        EXPECT_EQ(channel, 0.0f);
        EXPECT_EQ(rig.tracker.warpActive, 0);
        // Back in the home cell the fade-in runs again after the second warp too.
        rig.Look(kAside);
        rig.Steps(2 * kFramesPerSecond + 1);
        EXPECT_EQ(rig.tracker.fade, 1.0f);
        EXPECT_EQ(rig.tracker.fadeInActive, 0);
        EXPECT_EQ(rig.tracker.dim, 1.0f);
    }
    // Without a controller set the warp runs all the same.
    rig.StartWarp();
    for (int i = 0; i < 15 * kFramesPerSecond; ++i) rig.tracker.UpdateWarp(nullptr);
    EXPECT_EQ(rig.tracker.warpActive, 0);
}

TEST(ConstellationGaze, WhileTheAutopilotIsOffEveryConstellationShinesOnceAndNothingElseRuns) {
    TrackerRig rig;
    Entity* orion = rig.Constellation("orion");
    Entity* virgo = rig.Constellation("virgo");
    rig.tracker.BindConstellations();
    rig.Look(kAhead);
    rig.Steps(kFramesPerSecond);
    const float timer = rig.tracker.slots[35].lookTimer;

    rig.autopilotEnabled = 0;
    rig.Step();
    EXPECT_EQ(Glow(orion), 1.0f);
    EXPECT_EQ(Glow(virgo), 1.0f);
    // Set once as it goes off, then left alone; the timers stand still.
    orion->surfaces[0]->material->Diffuse.a = 0.2f;
    rig.Steps(kFramesPerSecond);
    EXPECT_EQ(Glow(orion), 0.2f);
    EXPECT_EQ(rig.tracker.slots[35].lookTimer, timer);

    rig.autopilotEnabled = 1;
    rig.Step();
    EXPECT_FLOAT_EQ(rig.tracker.slots[35].lookTimer, timer + kStep);
    EXPECT_FLOAT_EQ(Glow(orion), (timer + kStep) * 0.15f);
}

}  // namespace
}  // namespace orv::test
