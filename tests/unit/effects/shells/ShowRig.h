// The show's effects on a real device of the layer: a window device with the program's resource textures and
// its render targets (textures A and B), a scene context over it, the scene with its world, the engine and
// the registry. A show test places the camera, runs its frames, reads the picture back and writes it as a
// PNG file under the build folder (test-images/) to be looked at.
#pragma once
#include <d3d9.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effects/engine/EffectManager.h"
#include "effects/engine/EffectRegistry.h"
#include "scene/RenderTargets.h"
#include "scene/ResourceTexture.h"
#include "support/PngFile.h"
#include "support/WindowDevice.h"
#include "unit/effects/EffectTestContext.h"

namespace show {

struct ShowRig {
    orv::test::WindowDevice window;  // first: it outlives what is made on it
    SceneTestContext t;
    RenderStateManager states{&t.currentDevice};
    EngineServices services;
    std::unique_ptr<EffectManager> manager;
    std::unique_ptr<RenderTargets> targets;
    std::unique_ptr<Scene> scene;
    EffectRegistry registry;

    // The window device of width x height and everything on it, with the given frame time; the generator
    // seeded with 0 first, as the application seeds it, so the pictures do not depend on what ran before.
    void Open(UINT width, UINT height, float frameTime) {
        std::srand(0);
        ASSERT_EQ(window.Create(width, height), S_OK);
        t.currentDevice = window.device;
        t.backBufferWidth = width;
        t.backBufferHeight = height;
        t.aspect = float(width) / float(height);
        t.renderStates = &states;
        t.frameTime = frameTime;
        t.SetHooks(services.All());
        manager = std::make_unique<EffectManager>(&t.context);
        services.manager = manager.get();
        services.deviceSlot = &t.deviceSlot;
        for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
            IDirect3DTexture9* texture = nullptr;
            LoadResourceTexture(window.device, kBuiltinTextureResources[slot], &texture);
            services.textures[0].push_back(texture);
        }
        targets = std::make_unique<RenderTargets>(window.device);
        ASSERT_EQ(targets->Restore(), S_OK);
        t.renderTargets = targets.get();
        scene = std::make_unique<Scene>(&t.context);
        t.currentScene = scene.get();
        t.MakeWorld();
        ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
        ASSERT_EQ(manager->OnDeviceRestored(), S_OK);
        registry.RegisterAll(nullptr);
    }
    // The scene and its instances go before the manager, the textures after both.
    ~ShowRig() {
        scene.reset();
        t.currentScene = nullptr;
        manager.reset();
        t.renderTargets = nullptr;
        targets.reset();
        for (IDirect3DTexture9* texture : services.textures[0]) {
            if (texture) texture->Release();
        }
    }

    // The back buffer's picture.
    std::vector<DWORD> Picture() {
        std::vector<DWORD> pixels;
        EXPECT_EQ(window.ReadBackBuffer(&pixels), S_OK);
        return pixels;
    }
    // The back buffer's picture, also written as test-images/<name>.png.
    std::vector<DWORD> Shot(const char* name) {
        std::vector<DWORD> pixels = Picture();
        const std::filesystem::path folder = std::filesystem::path(ORV_BINARY_DIR) / "test-images";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / (std::string(name) + ".png")).string();
        EXPECT_TRUE(orv::test::WritePng(path, pixels, window.width, window.height)) << path;
        return pixels;
    }
};

}  // namespace show
