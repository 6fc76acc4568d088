// The shell and the glyph columns of the built-in scene on a real device of the layer: the camera flies in
// from the scene's start view, the frame runs as the application's (animate, the effect update pass,
// culling, the scene's render passes), and the pictures are read back and written as PNG files under the
// build folder (test-images/). The glyph rain spreads over the view within seconds; once the viewer has
// stood inside the shell's range for its ten seconds the cone's violet covers the view, which it does not
// while the shell is closed.
#include <gtest/gtest.h>

#include <d3d9.h>

#include <memory>
#include <vector>

#include "effects/engine/ShellOpenness.h"
#include "scene_block/CameraRoute.h"
#include "unit/effects/ShowEntities.h"
#include "ShowRig.h"

namespace {

constexpr UINT kWidth = 640, kHeight = 480;
constexpr float kStep = 0.04f;

bool Glyph(DWORD p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return g >= 60 && g > r + 20 && g > b + 10;
}
bool Violet(DWORD p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return b >= 50 && b > g + 20 && r > g;
}

class ShowPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rig.Open(kWidth, kHeight, kStep));
        show::LookAlong(t, sceneblock::StartView());
        show::PlaceEye(t, sceneblock::StartEye());
        glyphs = show::MakeEffectEntity(t.context, *scene, *manager, rig.registry, show::BuiltinRecord("hText shell"));
        shell = show::MakeEffectEntity(t.context, *scene, *manager, rig.registry, show::BuiltinRecord("shell"));
        ASSERT_TRUE(glyphs->EffectPayload()->Created());
        ASSERT_TRUE(shell->EffectPayload()->Created());
        t.world->Cull();
    }

    // Passes of the frame for `seconds`, the eye moving along the view at `speed` units a second.
    void Fly(float seconds, float speed) {
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) {
            t.frameCount += 1;
            t.appTime += kStep;
            t.world->MoveCamera(t.cameraAxes[1] * (speed * kStep));
            ForEachItem<Entity>(scene->effects, [&](Entity* entity) { manager->AnimateEffect(*entity); });
            scene->UpdateEffects();
            t.world->Cull();
        }
    }
    // The scene drawn as the application draws it, read back and written as test-images/<name>.png.
    std::vector<DWORD> Shot(const char* name) {
        IDirect3DDevice9* device = rig.window.device;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, t.fieldOfViewInUse, t.aspect, t.nearPlane, t.farPlane);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        scene->Render();
        device->EndScene();
        return rig.Shot(name);
    }
    // Of the 3 x 3 tiles of the picture, those with at least `least` pixels that pass the test.
    template <class Test>
    static int Tiles(const std::vector<DWORD>& pixels, Test&& test, int least) {
        int tiles = 0;
        for (UINT ty = 0; ty < 3; ++ty) {
            for (UINT tx = 0; tx < 3; ++tx) {
                int n = 0;
                for (UINT y = ty * kHeight / 3; y < (ty + 1) * kHeight / 3; ++y) {
                    for (UINT x = tx * kWidth / 3; x < (tx + 1) * kWidth / 3; ++x) n += test(pixels[y * kWidth + x]);
                }
                tiles += n >= least;
            }
        }
        return tiles;
    }

    show::ShowRig rig;
    SceneTestContext& t = rig.t;
    std::unique_ptr<EffectManager>& manager = rig.manager;
    std::unique_ptr<Scene>& scene = rig.scene;
    Entity* glyphs = nullptr;
    Entity* shell = nullptr;
};

TEST_F(ShowPictureTest, TheGlyphRainFillsTheViewAndTheOpenShellSurroundsTheViewer) {
    const float flightSpeed = show::BuiltinBlock().header.flightSpeed;
    Fly(3.0f, flightSpeed);
    const std::vector<DWORD> rain = Shot("show_glyphs_3s");
    EXPECT_GE(Tiles(rain, Glyph, 20), 6) << "green glyphs over most of the view";
    EXPECT_LE(Tiles(rain, Violet, 200), 1) << "the shell is closed";
    EXPECT_EQ(shell->EffectPayload()->stateBlock->current, kShellClosed);

    // Into the shell's range, then standing there while it opens.
    Fly(11.0f, flightSpeed);
    EXPECT_EQ(shell->EffectPayload()->stateBlock->current, kShellOpening);
    Fly(11.0f, 0.0f);
    EXPECT_EQ(shell->EffectPayload()->stateBlock->floats[kShellOpenness], 1.0f);
    const std::vector<DWORD> open = Shot("show_shell_open");
    EXPECT_GE(Tiles(open, Violet, 200), 6) << "the cone's violet around the viewer";
    EXPECT_GE(Tiles(open, Glyph, 20), 4) << "the glyphs fall on inside the shell";
}

}  // namespace
