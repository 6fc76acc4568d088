// The scene context's wiring: a debug build stops at a field the owner left unwired, whether the context was
// never wired or wired without it; the warp and the effect values alone may stay unwired, reading as no warp
// and no access.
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

    // The frame's time and count and the scene are required like the camera.
    using Unwire = void (*)(SceneSources&);
    const Unwire unwiredFields[] = {
        [](SceneSources& s) { s.frameTime = nullptr; },
        [](SceneSources& s) { s.frameCount = nullptr; },
        [](SceneSources& s) { s.scene = nullptr; },
    };
    for (Unwire unwire : unwiredFields) {
        SceneSources sources = t.Sources();
        unwire(sources);
        SceneContext context;
        EXPECT_DEATH(context.Wire(sources, {}), "without a required field");
    }
#endif
}

TEST(SceneContext, TheWarpAndTheEffectValuesMayStayUnwiredAndReadAsNone) {
    SceneTestContext t;
    t.warpActive = 1;
    t.warpRamp = 0.25f;
    EXPECT_EQ(t.context.ActiveWarpRamp(), 0.25f);
    t.warpActive = 0;
    EXPECT_EQ(t.context.ActiveWarpRamp(), 0.0f);

    SceneContext noWarp;
    SceneSources sources = t.Sources();
    sources.warpActive = nullptr;
    sources.warpRamp = nullptr;
    sources.effectValues = nullptr;
    noWarp.Wire(sources, {});
    EXPECT_EQ(noWarp.ActiveWarpRamp(), 0.0f);
    EXPECT_EQ(noWarp.EffectValues(), nullptr);
    noWarp.RequestStop();
    EXPECT_EQ(t.quitRequested, 1);
}

}  // namespace
