// The frame step on its own: the application with a world and an input object over the fake DirectInput,
// no screen devices.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/SaverApp.h"
#include "base/Ownership.h"
#include "input/InputDevices.h"
#include "scene/World.h"
#include "support/InputFakeBackend.h"

namespace orv::test {

class FrameStep : public ::testing::Test {
protected:
    static constexpr float kStepTime = 1.0f / 60.0f;

    void SetUp() override {
        app = std::make_unique<SaverApp>();
        app->mode = ModeFullScreen;
        app->world = new World(&app->sceneContext);
        app->input = new InputDevices(reinterpret_cast<HWND>(0x1));
    }
    void TearDown() override {
        DeleteAndNull(app->input);
        DeleteAndNull(app->world);
        app->device = nullptr;
    }
    void Step(int steps = 1, float dt = kStepTime) {
        app->frameTime = dt;
        for (int i = 0; i < steps; ++i) app->StepFrame();
    }

    inputfake::InputFakeBackend fake;
    std::unique_ptr<SaverApp> app;
};

}  // namespace orv::test
