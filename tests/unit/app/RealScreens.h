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

namespace orv::test {

class RealScreens : public ::testing::Test {
protected:
    static LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefWindowProcA(w, m, wp, lp);
    }

    void SetUp() override {
        for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
            resources.AddDds(kBuiltinTextureResources[slot], MakeDds32(8, 8, SlotColour(slot)));
        }
        resources.Install();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.lpszClassName = "OrvAppRealScreen";
        RegisterClassA(&wc);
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
        HWND window = CreateWindowExA(0, "OrvAppRealScreen", "screen", WS_POPUP, x, 0, 160, 120, nullptr, nullptr,
                                      nullptr, nullptr);
        const char* display = std::getenv("DISPLAY");
        ASSERT_NE(window, nullptr) << "no window: this test needs an X display (DISPLAY is "
                                   << (display ? std::string("\"") + display + "\"" : std::string("not set")) << ")";
        ShowWindow(window, SW_SHOW);
        windows.push_back(window);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 160;
        pp.BackBufferHeight = 120;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
                  S_OK);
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
