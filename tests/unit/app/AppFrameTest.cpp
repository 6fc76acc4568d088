// The per-screen frame: one simulation step per pass, the scene drawing's states and clear, and the scene
// load in the sixth scene drawing counted over every screen.
#include <gtest/gtest.h>

#include <utility>

#include "AppFixture.h"
#include "scene/Entity.h"
#include "scene/FogStates.h"
#include "scene/Scene.h"
#include "scene/World.h"

namespace orv::test {
namespace {

class AppFrame : public AppFixture {
protected:
    // One pass as the framework runs it: a frame for every screen in order.
    void Pass() {
        for (unsigned s = 0; s < app->screenCount; ++s) {
            app->SelectUnit(s);
            app->RunScreenFrame();
        }
    }
};

TEST_F(AppFrame, TheSceneLoadsInTheSixthDrawingOverAllScreens) {
    struct Case {
        unsigned screens;
        int pass;       // 1-based
        unsigned unit;  // the screen whose drawing loads
    };
    for (const Case& c : {Case{1, 6, 0}, Case{2, 3, 1}, Case{3, 2, 2}}) {
        Start(c.screens);
        std::pair<int, unsigned> loadedAt{0, 0};
        for (int pass = 1; pass <= 7; ++pass) {
            for (unsigned s = 0; s < c.screens; ++s) {
                app->SelectUnit(s);
                app->RunScreenFrame();
                if (app->sceneLoaded && loadedAt.first == 0) loadedAt = {pass, s};
            }
        }
        EXPECT_EQ(loadedAt, std::make_pair(c.pass, c.unit)) << c.screens << " screens";
        EXPECT_EQ(app->sceneDrawCount, int(7 * c.screens));
    }
}

TEST_F(AppFrame, ADrawingWhoseSceneCannotBeginIsNotCounted) {
    AttachDevices(1);
    OpenScreens();
    devices[0]->FailNext("BeginScene", D3DERR_INVALIDCALL, 2);
    for (int pass = 1; pass <= 6; ++pass) {
        Pass();
        EXPECT_EQ(app->sceneLoaded, 0) << pass;
    }
    Pass();
    EXPECT_EQ(app->sceneLoaded, 1);
    EXPECT_EQ(devices[0]->CallsOf("EndScene").size(), 6u);
}

TEST_F(AppFrame, TheSimulationStepsOncePerPassWhateverTheNumberOfScreens) {
    for (unsigned screens : {1u, 2u, 3u}) {
        Start(screens);
        for (int pass = 0; pass < 4; ++pass) app->DrawAllScreens();
        EXPECT_EQ(app->steps, 4) << screens;
        for (const auto& d : devices) EXPECT_EQ(d->CallsOf("BeginScene").size(), 4u) << screens;
    }
}

TEST_F(AppFrame, APassWithoutAFrameOnTheFirstScreenStillStepsOnce) {
    AttachDevices(2);
    OpenScreens();
    app->DrawAllScreens();
    // The first screen's reset fails, so it gets no frame in this pass.
    devices[0]->FailNext("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    devices[0]->FailNext("Reset", D3DERR_INVALIDCALL);
    app->DrawAllScreens();
    EXPECT_EQ(app->steps, 2);
    EXPECT_EQ(devices[1]->CallsOf("BeginScene").size(), 2u);
}

TEST_F(AppFrame, TheDrawingClearsToTheFogColourAndAppliesTheFirstStateBlock) {
    AttachDevices(1);
    OpenScreens();
    RecordingDevice& d = *devices[0];
    d.ClearCalls();
    app->farPlane = 10.0f;
    app->nearPlane = 8.0f;
    Pass();
    const auto clears = d.CallsOf("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].value, 0u);  // the first clear: colour 0
    EXPECT_EQ(clears[0].type, DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(app->farPlane, 15.0f);
    EXPECT_EQ(app->nearPlane, 7.0f);
    EXPECT_EQ(d.CurrentRenderState(D3DRS_ZENABLE), DWORD(TRUE));
    EXPECT_EQ(d.CurrentRenderState(D3DRS_DITHERENABLE), DWORD(TRUE));
    EXPECT_EQ(d.CurrentRenderState(D3DRS_SPECULARENABLE), DWORD(TRUE));
    EXPECT_EQ(d.CurrentRenderState(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(d.CurrentRenderState(D3DRS_AMBIENT), 0x00FFFFFFu);
    EXPECT_EQ(d.CurrentRenderState(D3DRS_SHADEMODE), DWORD(D3DSHADE_GOURAUD));

    // The order: fog, clear, scene begun, state block 0, then the drawing states; the scene ends last.
    std::vector<std::string> order;
    for (const auto& c : d.calls) {
        if (c.Is("SetRenderState") && c.type == D3DRS_FOGENABLE) order.push_back("fog");
        if (c.Is("Clear") || c.Is("BeginScene") || c.Is("EndScene")) order.push_back(c.method);
        if (c.Is("StateBlock::Apply")) {
            EXPECT_EQ(c.object, app->stateBlocks[0]);
            order.push_back("block");
        }
        if (c.Is("SetMaterial")) order.push_back("material");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"fog", "Clear", "BeginScene", "block", "material", "EndScene"}));

    d.ClearCalls();
    Pass();
    EXPECT_EQ(d.CallsOf("Clear")[0].value, 0xFF000000u);  // later clears: opaque black
}

TEST_F(AppFrame, TheCameraEntityFollowsTheCamera) {
    AttachDevices(1);
    OpenScreens();
    app->cameraPosition = D3DXVECTOR3(100.0f, -20.0f, 3.0f);
    D3DXMatrixRotationY(&app->cameraMatrix, 0.5f);
    app->world->currentCell = 9;
    Pass();
    Entity* camera = app->cameraEntity;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Position(), D3DXVECTOR3(-100.0f, 20.0f, -3.0f));
    EXPECT_EQ(camera->placement._11, app->cameraMatrix._11);
    EXPECT_EQ(camera->placement._13, app->cameraMatrix._13);
    EXPECT_EQ(camera->cell, 9);
}

TEST_F(AppFrame, EveryScreenDrawsTheSceneFromItsOwnCulling) {
    AttachDevices(2);
    OpenScreens();
    // A blended entity drawn at the viewer: the blended pass gathers it behind the opaque queue, so a second
    // drawing from the same queues would draw it twice.
    auto* entity = new Entity(EntityKind::Mesh, &app->sceneContext);
    app->scene->AddEntity(entity);
    app->scene->renderer.MakeMarkerMesh(entity);
    entity->blended = 1;
    entity->placementKind = EntityPlacement::CameraRelative;
    app->scene->cameraRelative.Append(entity);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& d : devices) d->ClearCalls();
        Pass();
        for (const auto& d : devices) EXPECT_EQ(d->CallsOf("DrawIndexedPrimitive").size(), 1u) << pass;
    }
    // The entity's buffers and texture were made on one device and bound on both; both let go of them.
    app->scene->cameraRelative.Remove(entity);
    app->scene->all.Remove(entity);
    delete entity;
    for (const auto& d : devices) {
        d->SetStreamSource(0, nullptr, 0, 0);
        d->SetIndices(nullptr);
        d->SetTexture(0, nullptr);
    }
}

TEST_F(AppFrame, EveryScreenCullsForItsOwnShape) {
    AttachDevices(2);
    OpenScreens();
    // The scene load, which would empty the scene, is behind.
    app->sceneDrawCount = 6;
    // An orthographic view is as wide as the zoom times the screen's aspect: an entity 15 units right of the
    // view axis lies inside a 4:1 screen's view and outside a 4:3 one's.
    app->orthographic = 1;
    Pass();  // the first drawing sets the clip planes of the view
    auto* entity = new Entity(EntityKind::Mesh, &app->sceneContext);
    app->scene->AddEntity(entity);
    app->scene->renderer.MakeMarkerMesh(entity);
    entity->SetPosition(D3DXVECTOR3(15.0f, 0.0f, 500.0f));
    entity->sphereRadius = 1.0f;
    entity->placementKind = EntityPlacement::Dynamic;
    app->world->Place(entity, app->world->currentCell);
    const UINT sizes[2][2] = {{640, 480}, {1600, 400}};
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned s = 0; s < 2; ++s) {
            app->SelectUnit(s);
            app->backBufferDesc.Width = sizes[s][0];
            app->backBufferDesc.Height = sizes[s][1];
            app->RunScreenFrame();
            // After the passes queue 0 holds every entry drawn in this drawing.
            EXPECT_EQ(app->world->queues[0].count, s == 1 ? 1 : 0) << "pass " << pass << ", screen " << s;
        }
    }
    app->scene->dynamic.Remove(entity);
    app->scene->all.Remove(entity);
    delete entity;
    for (const auto& d : devices) {
        d->SetStreamSource(0, nullptr, 0, 0);
        d->SetIndices(nullptr);
        d->SetTexture(0, nullptr);
    }
}

}  // namespace
}  // namespace orv::test
