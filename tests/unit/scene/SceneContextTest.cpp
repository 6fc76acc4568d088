// The scene context's wiring: a debug build stops at a field the owner left unwired, whether the context was
// never wired or wired without it, and at a context wired without the effect hooks; the effect values and
// the autopilot alone may stay unwired, reading as no access and no autopilot. The warp's ramp reads as 0
// while no warp is active.
#include "scene/SceneContext.h"

#include <gtest/gtest.h>

#include "SceneTestContext.h"

namespace {

TEST(SceneContextDeathTest, AnUnwiredFieldStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are asserts";
#else
    SceneContext unwired;
    EXPECT_DEATH(unwired.CameraPosition(), "not wired");
    EXPECT_DEATH(unwired.View(), "not wired");
    EXPECT_DEATH(unwired.RequestStop(), "not wired");

    SceneTestContext t;
    SceneContext partly;
    EXPECT_DEATH(partly.Wire({.cameraPosition = &t.cameraPosition, .cameraMatrix = &t.cameraMatrix}, {}),
                 "without a required field");

    // What the effects, the controllers, the camera flight and the constellations read is required like the
    // camera: the message settings and the render targets too.
    using Unwire = void (*)(SceneSources&);
    const Unwire unwiredFields[] = {
        [](SceneSources& s) { s.warpActive = nullptr; },
        [](SceneSources& s) { s.warpRamp = nullptr; },
        [](SceneSources& s) { s.frameTime = nullptr; },
        [](SceneSources& s) { s.frameCount = nullptr; },
        [](SceneSources& s) { s.scene = nullptr; },
        [](SceneSources& s) { s.appTime = nullptr; },
        [](SceneSources& s) { s.speedFactor = nullptr; },
        [](SceneSources& s) { s.frameSpeed = nullptr; },
        [](SceneSources& s) { s.previousFrameSpeed = nullptr; },
        [](SceneSources& s) { s.turnFactor = nullptr; },
        [](SceneSources& s) { s.rotationSpeed = nullptr; },
        [](SceneSources& s) { s.baseSpeed = nullptr; },
        [](SceneSources& s) { s.frameTimeX10 = nullptr; },
        [](SceneSources& s) { s.moveInput = nullptr; },
        [](SceneSources& s) { s.turnInput = nullptr; },
        [](SceneSources& s) { s.turnVelocity = nullptr; },
        [](SceneSources& s) { s.autopilotEnabled = nullptr; },
        [](SceneSources& s) { s.input = nullptr; },
        [](SceneSources& s) { s.embeddedMessage = nullptr; },
        [](SceneSources& s) { s.messageRepeatFrequency = nullptr; },
        [](SceneSources& s) { s.renderTargets = nullptr; },
    };
    for (Unwire unwire : unwiredFields) {
        SceneSources sources = t.Sources();
        unwire(sources);
        SceneContext context;
        EXPECT_DEATH(context.Wire(sources, {.effects = &t.quietEffects}), "without a required field");
    }
    // The effect engine's hooks are required too.
    SceneContext withoutEffects;
    EXPECT_DEATH(withoutEffects.Wire(t.Sources(), {.textures = &t.quietEffects}), "without effect hooks");
#endif
}

TEST(SceneContext, TheWarpRampReadsAsZeroWhileNoWarpIsActive) {
    SceneTestContext t;
    t.warpActive = 1;
    t.warpRamp = 0.25f;
    EXPECT_EQ(t.context.ActiveWarpRamp(), 0.25f);
    t.warpActive = 0;
    EXPECT_EQ(t.context.ActiveWarpRamp(), 0.0f);
}

TEST(SceneContext, TheEffectValuesAndTheAutopilotMayStayUnwiredAndReadAsNone) {
    SceneTestContext t;
    SceneContext withoutOptional;
    SceneSources sources = t.Sources();
    sources.effectValues = nullptr;
    sources.autopilot = nullptr;
    withoutOptional.Wire(sources, {.effects = &t.quietEffects});
    EXPECT_EQ(withoutOptional.EffectValues(), nullptr);
    EXPECT_EQ(withoutOptional.CurrentAutopilot(), nullptr);
    withoutOptional.RequestStop();
    EXPECT_EQ(t.quitRequested, 1);
}

}  // namespace
