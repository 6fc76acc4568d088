// The scene context's wiring: a debug build stops at a field the owner left unwired, whether the context was
// never wired or wired without it; the warp alone may stay unwired and reads as no warp.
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
#endif
}

TEST(SceneContext, TheWarpMayStayUnwiredAndReadsAsNone) {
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
    noWarp.Wire(sources, {});
    EXPECT_EQ(noWarp.ActiveWarpRamp(), 0.0f);
    noWarp.RequestStop();
    EXPECT_EQ(t.quitRequested, 1);
}

}  // namespace
