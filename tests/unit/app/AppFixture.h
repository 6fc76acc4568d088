// The application object over call-recording screen devices: the devices are put into the framework's
// screen table and the hooks are run as the framework runs them when it opens and releases its screens.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SaverApp.h"
#include "scene/ResourceTexture.h"
#include "support/AppResources.h"
#include "support/RecordingDevice.h"

namespace orv::test {

// The application with a frame step that only counts, since the flight is not what most of these tests are
// about; with `realStep` set it runs the application's own frame step too.
class AppProbe : public SaverApp {
public:
    HRESULT StepFrame() override {
        ++steps;
        return realStep ? SaverApp::StepFrame() : S_OK;
    }
    int steps = 0;
    bool realStep = false;
};

// The colour of the staged texture of a slot, so a test can tell which resource a slot holds.
inline DWORD SlotColour(int slot) { return 0xFF000000u | DWORD(slot + 1) * 0x010203u; }

class AppFixture : public ::testing::Test {
protected:
    // Stages every resource texture but the listed slots' ones.
    void StageTextures(std::vector<int> missingSlots = {}) {
        for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
            bool missing = false;
            for (int m : missingSlots) missing = missing || m == slot;
            if (!missing) resources.AddDds(kBuiltinTextureResources[slot], MakeDds32(4, 4, SlotColour(slot)));
        }
        resources.Install();
    }

    // Puts count recording devices into the screen table.
    void AttachDevices(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            auto d = std::make_unique<RecordingDevice>();
            d->caps.MaxTextureWidth = 4096;
            d->caps.MaxTextureHeight = 4096;
            d->displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
            app->screens[i].device = d.get();
            devices.push_back(std::move(d));
        }
        app->screenCount = count;
    }

    // Created and restored hooks for every screen, as the framework opens them.
    void OpenScreens() {
        for (unsigned s = 0; s < app->screenCount; ++s) {
            app->SelectUnit(s);
            ASSERT_EQ(app->OnDeviceCreated(), S_OK) << s;
            app->screens[s].objectsCreated = 1;
            ASSERT_EQ(app->OnDeviceRestored(), S_OK) << s;
            app->screens[s].objectsRestored = 1;
        }
    }

    // The framework's release (one more pass, then lost and destroyed for every screen), the application's
    // end, and the check that no device keeps an object.
    void Finish() {
        if (app && app->screenCount > 0) app->ReleaseScreens();
        app.reset();
        ExpectNothingLeftOnTheDevices();
        devices.clear();
    }

    // No object the application made is alive once the devices let go of what the last drawing bound, as
    // their release does.
    void ExpectNothingLeftOnTheDevices() {
        for (const auto& d : devices) {
            d->DropBindings();
            EXPECT_EQ(d->LiveObjects(), 0) << "objects left on a device";
        }
    }

    // A new application on count new devices with their screens open.
    void Start(unsigned count) {
        Finish();
        app = std::make_unique<AppProbe>();
        AttachDevices(count);
        OpenScreens();
    }

    void TearDown() override { Finish(); }

    StagedResources resources;
    std::unique_ptr<AppProbe> app = std::make_unique<AppProbe>();
    std::vector<std::unique_ptr<RecordingDevice>> devices;
};

}  // namespace orv::test
