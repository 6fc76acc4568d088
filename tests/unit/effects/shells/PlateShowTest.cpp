// The beams and plates on the real layer: the built-in scene's "pictures shell" entity (and the same values
// as a "plate shell"), with the program's own textures, seen by a camera that flies from the scene's start
// towards it for eight simulated seconds. The last frame is read back, checked, and written as a PNG under
// the build folder (test-images/) to be looked at.
#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstdio>
#include <string>
#include <vector>

#include "unit/effects/ShowEntities.h"
#include "ShowRig.h"

namespace {

constexpr UINT kWidth = 512, kHeight = 384;

struct Lit {
    int count = 0;                  // pixels brighter than the threshold
    int warm = 0;                   // of them, red over green over blue (the orange sprites)
    double x = 0.0, y = 0.0;        // their centroid
};

Lit Measure(const std::vector<DWORD>& pixels) {
    Lit lit;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            const DWORD p = pixels[size_t(y) * kWidth + x];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (r + g + b < 60) continue;
            ++lit.count;
            lit.warm += r > g + 16 && g > b;
            lit.x += x;
            lit.y += y;
        }
    }
    if (lit.count > 0) {
        lit.x /= lit.count;
        lit.y /= lit.count;
    }
    return lit;
}

class PlateShowTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rig.Open(kWidth, kHeight, 0.02f));
        device = rig.window.device;
        // The scene's start view.
        const sceneblock::SceneBlock& block = show::BuiltinBlock();
        t.cameraMatrix = block.header.cameraOrientation;
        SetTranslation(t.cameraMatrix, D3DXVECTOR3(0, 0, 0));
        D3DXMatrixInverse(&t.viewMatrix, nullptr, &t.cameraMatrix);
        t.cameraAxes[1] = MatrixRow(t.cameraMatrix, 2);
        t.cameraAxes[2] = MatrixRow(t.cameraMatrix, 1);
        t.cameraAxes[3] = MatrixRow(t.cameraMatrix, 0);
        t.world->MoveCamera(-block.header.cameraPosition);
        D3DXMatrixPerspectiveFovLH(&projection, t.fieldOfViewInUse, t.aspect, t.nearPlane, t.farPlane);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // The effects carry the view in their world transform, as in the scene's render passes.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_VIEW, &identity);
    }

    // Where the entity's position lands on the screen, in pixels.
    D3DXVECTOR2 OnScreen(const Entity* entity) const {
        const D3DXVECTOR3 eyeRelative = entity->Position() + scene->renderer.SlotOffset(t.world->SlotOfEntity(entity));
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &t.viewMatrix, &projection);
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &eyeRelative, &viewProjection);
        return D3DXVECTOR2((clip.x + 1.0f) * 0.5f * kWidth, (1.0f - clip.y) * 0.5f * kHeight);
    }

    // One simulated pass: the camera flies on, the world culls, the effect steps.
    void Fly(Entity* entity, float speed) {
        ++t.frameCount;
        t.world->MoveCamera(t.cameraAxes[1] * speed * t.frameTime);
        t.world->Cull();
        manager->UpdateEffect(*entity);
    }
    // The effect drawn alone and read back; with a name also written as test-images/<name>.png.
    std::vector<DWORD> Draw(Entity* entity, const char* name = nullptr) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        manager->RenderEffect(*entity);
        device->EndScene();
        return name ? rig.Shot(name) : rig.Picture();
    }

    show::ShowRig rig;
    SceneTestContext& t = rig.t;
    std::unique_ptr<EffectManager>& manager = rig.manager;
    std::unique_ptr<Scene>& scene = rig.scene;
    IDirect3DDevice9* device = nullptr;
    D3DXMATRIX projection;
};

TEST_P(PlateShowTest, BeamsAndPlatesFillTheMiddleOfTheViewAsTheCameraFliesIn) {
    const int32_t type = GetParam();
    Entity* entity =
        show::BuildEffectEntity(t.context, *scene, rig.registry, show::BuiltinRecord("pictures shell"), type);
    t.world->Place(entity, entity->cell);
    manager->CreateEffect(entity);
    EffectInstance& instance = *entity->EffectPayload();
    ASSERT_TRUE(instance.Created());

    Fly(entity, 100.0f);
    const Lit first = Measure(Draw(entity));
    EXPECT_EQ(first.count, 0) << "no beam before its first interval";

    for (int i = 0; i < 400; ++i) Fly(entity, 100.0f);
    ASSERT_GT(instance.plateCount, 0);
    const std::vector<DWORD> pixels = Draw(entity, type == 40 ? "plate_shell" : "pictures_shell");

    const Lit lit = Measure(pixels);
    std::printf("type %d: %d lit pixels, %d warm, centroid (%.0f, %.0f), %d plates, %d sprites\n", type, lit.count,
                lit.warm, lit.x, lit.y, instance.plateCount, instance.elementCount);
    EXPECT_GT(lit.count, int(kWidth * kHeight / 400)) << "plates and beams cover a part of the view";
    EXPECT_GT(lit.warm, 20) << "the orange sprites";
    // The beams leave the entity every way: what they draw gathers around where it stands on the screen.
    const D3DXVECTOR2 centre = OnScreen(entity);
    std::printf("the entity stands at (%.0f, %.0f)\n", centre.x, centre.y);
    EXPECT_NEAR(lit.x, centre.x, kWidth / 4.0);
    EXPECT_NEAR(lit.y, centre.y, kHeight / 4.0);
}

INSTANTIATE_TEST_SUITE_P(PlateTypes, PlateShowTest, ::testing::Values(40, 42),
                         [](const ::testing::TestParamInfo<int32_t>& param) {
                             return param.param == 40 ? std::string("PlateShell") : std::string("PicturesShell");
                         });

}  // namespace
