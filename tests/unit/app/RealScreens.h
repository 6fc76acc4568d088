// The application on real devices of the layer: windowed devices with a depth buffer, each on a plain window
// of its own, opened as the framework opens its screens (created and restored hooks) and released as it
// releases them. Every resource texture is staged.
#pragma once
#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "support/WindowDevice.h"

namespace orv::test {

class RealScreens : public ::testing::Test {
protected:
    void SetUp() override {
        for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
            resources.AddDds(kBuiltinTextureResources[slot], MakeDds32(8, 8, SlotColour(slot)));
        }
        resources.Install();
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
    }
    void TearDown() override {
        if (app) {
            if (app->screenCount > 0) app->ReleaseScreens();
            EXPECT_EQ(app->errorPending, 0);
            app.reset();
        }
        for (HWND w : windows) DestroyWindow(w);
        if (direct3d) direct3d->Release();
    }

    // Opens a windowed device with a depth buffer on a window of its own as screen `unit`.
    void OpenScreen(unsigned unit, int x) {
        HWND window = OpenTestWindow(x, 0, 160, 120);
        const char* display = std::getenv("DISPLAY");
        ASSERT_NE(window, nullptr) << "no window: this test needs an X display (DISPLAY is "
                                   << (display ? std::string("\"") + display + "\"" : std::string("not set")) << ")";
        windows.push_back(window);
        D3DPRESENT_PARAMETERS pp = WindowedPresentParameters(window, 160, 120, D3DFMT_D24S8);
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(CreateWindowedDevice(direct3d, &pp, &device), S_OK);
        ScreenDevice& screen = app->screens[unit];
        screen.device = device;  // the framework releases it with the screen
        screen.presentParameters = pp;
        app->screenCount = unit + 1;
        app->SelectUnit(unit);
        ASSERT_EQ(app->OnDeviceCreated(), S_OK);
        screen.objectsCreated = 1;
        ASSERT_EQ(app->OnDeviceRestored(), S_OK);
        screen.objectsRestored = 1;
    }

    StagedResources resources;
    IDirect3D9* direct3d = nullptr;
    std::vector<HWND> windows;
    std::unique_ptr<AppProbe> app = std::make_unique<AppProbe>();
};

}  // namespace orv::test
