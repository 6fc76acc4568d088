// The four device hooks: what each makes and releases, in which order, with one and with two screens.
#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "base/TextureFont.h"
#include "scene/Entity.h"
#include "scene/FogStates.h"
#include "scene/RenderTargets.h"
#include "scene/Scene.h"
#include "scene/World.h"

namespace orv::test {
namespace {

// The calls of a hook that mark its steps, as short strings.
std::vector<std::string> Milestones(const RecordingDevice& device) {
    // Calls of other kinds are dropped, so a test comparing the whole list pins the order and
    // number of these kinds only. Adding a kind here changes the lists that the created and
    // restored tests expect.
    std::vector<std::string> out;
    for (const RecordedCall& c : device.calls) {
        if (c.Is("CreateTexture")) {
            // For a CreateTexture record the generic index and start fields carry the width and
            // the height, so a 256 by 256 target reads "texture 256x256".
            out.push_back("texture " + std::to_string(c.index) + "x" + std::to_string(c.start));
        } else if (c.Is("BeginStateBlock") || c.Is("SetMaterial") || c.Is("SetFVF")) {
            out.push_back(c.method);
        } else if (c.Is("SetTransform")) {
            // A transform that is neither view nor world still gets an entry, so an unexpected one
            // makes a whole-list comparison fail instead of passing unnoticed.
            out.push_back(c.type == D3DTS_VIEW ? "view" : c.type == D3DTS_WORLD ? "world" : "transform");
        }
    }
    return out;
}

class AppHooks : public AppFixture {};

TEST_F(AppHooks, CreatedHookMakesTheFontTextureThenTheResourceTexturesAndTheSceneObjects) {
    StageTextures();
    AttachDevices(1);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceCreated(), S_OK);
    // The hook was called directly, not through OpenScreens, so the test sets the flag itself to
    // keep the screen table in step with what the device now holds.
    app->screens[0].objectsCreated = 1;

    const auto steps = Milestones(*devices[0]);
    // One texture for the font and one per slot; no other milestone may appear, so the created
    // hook must not record state blocks or set the material, vertex format or transforms.
    ASSERT_EQ(steps.size(), 1u + kBuiltinTextureCount);
    EXPECT_EQ(steps[0], "texture " + std::to_string(app->font->textureWidth) + "x" +
                            std::to_string(app->font->textureHeight));
    // The staged images are all 4 by 4, so this shows only that the rest are resource textures;
    // which one went to which slot is checked by colour below.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i], "texture 4x4") << i;

    ASSERT_NE(app->renderStates, nullptr);
    ASSERT_NE(app->scene, nullptr);
    ASSERT_NE(app->world, nullptr);
    EXPECT_NE(app->autopilot, nullptr);
    EXPECT_NE(app->sceneCatalog, nullptr);
    EXPECT_NE(app->effectManager, nullptr);
    EXPECT_NE(app->controllerSet, nullptr);
    ASSERT_NE(app->renderTargets, nullptr);
    EXPECT_NE(app->spareFrustum, nullptr);
    EXPECT_EQ(app->fog->device, devices[0].get());
    EXPECT_EQ(app->screenQuad.device, devices[0].get());
    EXPECT_EQ(app->font->device, devices[0].get());
    // Each slot holds its own resource.
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
        ASSERT_NE(app->builtinTextures[slot], nullptr) << slot;
        EXPECT_EQ(app->builtinTextures[slot]->resourceId, kBuiltinTextureResources[slot]);
        IDirect3DTexture9* texture = app->builtinTextures[slot]->texture;
        ASSERT_NE(texture, nullptr) << slot;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        // The first pixel identifies the resource, because SlotColour differs per slot: slot 0
        // gives 0xFF010203 and slot 1 gives 0xFF020406. A swapped pair of slots would therefore
        // fail here even though the sizes match.
        EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), SlotColour(slot)) << slot;
        texture->UnlockRect(0);
    }
    // The camera: one hidden camera entity, the scene's only one, with the camera's orientation.
    ASSERT_NE(app->cameraEntity, nullptr);
    EXPECT_EQ(app->cameraEntity->kind, EntityKind::Camera);
    EXPECT_EQ(app->cameraEntity->hidden, 1);
    EXPECT_EQ(app->scene->entityCount, 1);
    EXPECT_EQ(app->scene->all.head->item, app->cameraEntity);
    EXPECT_TRUE(app->cameraEntity->placement == app->cameraMatrix);
    EXPECT_NE(app->cameraEntity->FlightPathPayload(), nullptr);  // empty until a scene gives it a route
}

TEST_F(AppHooks, RestoredHookRecordsStatesThenMakesBuffersAndTargetsThenSetsTheDevice) {
    StageTextures();
    AttachDevices(1);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceCreated(), S_OK);
    app->screens[0].objectsCreated = 1;
    // Drops the created hook's calls, so that the milestones below and the indexes into CallsOf
    // start at the restore.
    devices[0]->ClearCalls();
    // Two marks with opposite fates: the restored hook must hand the view matrix to the device
    // unchanged, so the 5 has to arrive there, but must reset cameraFrame to identity, so the 7
    // has to be gone.
    app->viewMatrix._41 = 5.0f;
    app->cameraFrame._42 = 7.0f;
    ASSERT_EQ(app->OnDeviceRestored(), S_OK);
    app->screens[0].objectsRestored = 1;

    // The order matters as well as the content: all eight state blocks are recorded before any
    // target is made, and the device's own states are set last.
    const std::vector<std::string> expected = {
        // the application's six blocks, then the font's two
        "BeginStateBlock", "BeginStateBlock", "BeginStateBlock", "BeginStateBlock", "BeginStateBlock",
        "BeginStateBlock", "BeginStateBlock", "BeginStateBlock",
        // the render targets
        "texture 256x256", "texture 64x64", "texture 64x64",
        "SetMaterial", "SetFVF", "view", "world"};
    EXPECT_EQ(Milestones(*devices[0]), expected);
    for (int b = 0; b < kAppStateBlockCount; ++b) EXPECT_NE(app->stateBlocks[b], nullptr) << b;
    EXPECT_NE(app->font->vertexBuffer, nullptr);
    EXPECT_NE(app->renderTargets->targetTexture, nullptr);
    EXPECT_NE(app->scene->MarkerBuffer(), nullptr);
    EXPECT_EQ(devices[0]->CallsOf("SetFVF")[0].value, DWORD(D3DFVF_XYZ));
    const auto transforms = devices[0]->CallsOf("SetTransform");
    // Index 0 is the view transform because the milestones above already fixed view before world.
    EXPECT_EQ(transforms[0].matrix._41, 5.0f);  // the view matrix as it stands
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_TRUE(app->worldMatrix == identity);
    EXPECT_TRUE(app->cameraFrame == identity);
    EXPECT_EQ(app->material.Diffuse.r, 1.0f);
    EXPECT_EQ(app->material.Ambient.a, 1.0f);
}

TEST_F(AppHooks, LostReleasesWhatRestoredMadeAndDestroyedTheRest) {
    StageTextures();
    AttachDevices(1);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceCreated(), S_OK);
    // The baseline for both rounds: what the created hook made has to outlive every loss, so a
    // loss must bring the count back to exactly this number, neither higher (a leak) nor lower (a
    // release too many).
    const int afterCreated = devices[0]->LiveObjects();
    // The second round shows that a restore works again after a loss and that the counts do not
    // drift from one reset to the next.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(app->OnDeviceRestored(), S_OK);
        EXPECT_GT(devices[0]->LiveObjects(), afterCreated);
        ASSERT_EQ(app->OnDeviceLost(), S_OK);
        EXPECT_EQ(devices[0]->LiveObjects(), afterCreated) << round;
        for (int b = 0; b < kAppStateBlockCount; ++b) EXPECT_EQ(app->stateBlocks[b], nullptr);
        EXPECT_EQ(app->renderTargets->targetTexture, nullptr);
    }
    ASSERT_EQ(app->OnDeviceDestroyed(), S_OK);
    EXPECT_EQ(devices[0]->LiveObjects(), 0);
    EXPECT_EQ(app->scene, nullptr);
    EXPECT_EQ(app->world, nullptr);
    EXPECT_EQ(app->cameraEntity, nullptr);
    EXPECT_EQ(app->renderStates, nullptr);
    EXPECT_EQ(app->renderTargets, nullptr);
    EXPECT_EQ(app->spareFrustum, nullptr);
    EXPECT_EQ(app->autopilot, nullptr);
    EXPECT_EQ(app->sceneCatalog, nullptr);
    EXPECT_EQ(app->effectManager, nullptr);
    EXPECT_EQ(app->controllerSet, nullptr);
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot) EXPECT_EQ(app->builtinTextures[slot], nullptr);
    // The font object stays for the next device.
    ASSERT_NE(app->font, nullptr);
    EXPECT_EQ(app->font->texture, nullptr);
    // Both release hooks have already run by hand. With a count of zero Finish skips
    // ReleaseScreens, which would otherwise draw a pass and release a screen that has nothing
    // left.
    app->screenCount = 0;
}

TEST_F(AppHooks, AMissingTextureResourceLeavesItsSlotEmptyAndTheHookSucceeds) {
    StageTextures({5, 13});
    AttachDevices(1);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceCreated(), S_OK);
    app->screens[0].objectsCreated = 1;
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
        // The slot's object exists even when its resource is missing; only the texture inside it
        // is null, so code using a slot has to check that inner pointer.
        ASSERT_NE(app->builtinTextures[slot], nullptr) << slot;
        const bool missing = slot == 5 || slot == 13;
        EXPECT_EQ(app->builtinTextures[slot]->texture == nullptr, missing) << slot;
        EXPECT_EQ(app->sceneTextures.ResourceTexture(slot) == nullptr, missing) << slot;
    }
    // The lookup accepts slots from 0 to kBuiltinTextureCount - 1; the two nearest values outside
    // that range give null.
    EXPECT_EQ(app->sceneTextures.ResourceTexture(-1), nullptr);
    EXPECT_EQ(app->sceneTextures.ResourceTexture(kBuiltinTextureCount), nullptr);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(app->TextureFromResource(kBuiltinTextureResources[5], &texture), E_FAIL);
    EXPECT_EQ(texture, nullptr);
    // Empty slots must not stop the restore either.
    ASSERT_EQ(app->OnDeviceRestored(), S_OK);
    app->screens[0].objectsRestored = 1;
}

TEST_F(AppHooks, ARenderTargetFailureIsPassedOnAndNothingLeaks) {
    StageTextures();
    AttachDevices(1);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceCreated(), S_OK);
    app->screens[0].objectsCreated = 1;
    // The second texture of the restore is small texture A.
    devices[0]->FailNext("CreateTexture", E_OUTOFMEMORY, 1);
    // The device's own error code must come back, not a general failure. objectsRestored stays 0,
    // and the leak half of the test is the live object count that Finish checks in TearDown.
    EXPECT_EQ(app->OnDeviceRestored(), E_OUTOFMEMORY);
    // As after a failed restore, the framework destroys the objects without a loss first.
}

TEST_F(AppHooks, TwoScreensShareTheSceneObjectsAndOwnTheirDeviceResources) {
    StageTextures();
    AttachDevices(2);
    OpenScreens();
    // SelectUnit changes which screen's objects the application's members refer to, so the first
    // screen's pointers are saved now and compared after the switch to unit 1.
    app->SelectUnit(0);
    Scene* scene = app->scene;
    World* world = app->world;
    ResourceTexture* firstTexture = app->builtinTextures[0];
    TextureFont* firstFont = app->font;
    RenderTargets* firstTargets = app->renderTargets;
    IDirect3DStateBlock9* firstBlock = app->stateBlocks[0];
    app->SelectUnit(1);
    EXPECT_EQ(app->scene, scene);
    EXPECT_EQ(app->world, world);
    EXPECT_EQ(app->scene->entityCount, 1);  // one camera for both
    EXPECT_NE(app->builtinTextures[0], firstTexture);
    EXPECT_NE(app->font, firstFont);
    EXPECT_NE(app->renderTargets, firstTargets);
    EXPECT_NE(app->stateBlocks[0], firstBlock);
    EXPECT_EQ(app->font->device, devices[1].get());
    EXPECT_EQ(app->scene->renderer.Device(), devices[1].get());
    // Each device records the full set itself, six blocks for the application and two for its
    // font, since a state block belongs to the device that made it.
    for (const auto& d : devices) EXPECT_EQ(d->CallsOf("BeginStateBlock").size(), 8u);

    // Losing and destroying the second screen leaves the first one's objects and the scene.
    ASSERT_EQ(app->OnDeviceLost(), S_OK);
    ASSERT_EQ(app->OnDeviceDestroyed(), S_OK);
    // The hooks were run by hand, so both flags are cleared by hand too; left at 1 they would
    // claim objects that the screen no longer has.
    app->screens[1].objectsCreated = app->screens[1].objectsRestored = 0;
    EXPECT_EQ(devices[1]->LiveObjects(), 0);
    EXPECT_EQ(app->scene, scene);
    app->SelectUnit(0);
    EXPECT_EQ(app->builtinTextures[0], firstTexture);
    EXPECT_NE(app->builtinTextures[0]->texture, nullptr);
    EXPECT_NE(app->stateBlocks[0], nullptr);
    EXPECT_NE(app->scene->MarkerBuffer(), nullptr);
}

TEST_F(AppHooks, EveryScreenKeepsItsOwnSceneDeviceObjectsThroughAnothersLoss) {
    AttachDevices(2);
    OpenScreens();
    // Taken with both screens restored; the second device must show this same count after the
    // other screen's loss and after its own loss and restore.
    const int before = devices[1]->LiveObjects();
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceLost(), S_OK);
    app->screens[0].objectsRestored = 0;
    // MarkerBuffer answers for the selected unit, so it is null here and yet not null as soon as
    // unit 1 is selected.
    EXPECT_EQ(app->scene->MarkerBuffer(), nullptr);
    app->SelectUnit(1);
    EXPECT_NE(app->scene->MarkerBuffer(), nullptr);
    EXPECT_EQ(devices[1]->LiveObjects(), before);
    ASSERT_EQ(app->OnDeviceLost(), S_OK);
    EXPECT_EQ(app->scene->MarkerBuffer(), nullptr);
    // The second screen is restored while the first is still lost, so neither depends on the
    // other's state or on the order of the restores.
    ASSERT_EQ(app->OnDeviceRestored(), S_OK);
    EXPECT_NE(app->scene->MarkerBuffer(), nullptr);
    EXPECT_EQ(devices[1]->LiveObjects(), before);
    app->SelectUnit(0);
    ASSERT_EQ(app->OnDeviceRestored(), S_OK);
    app->screens[0].objectsRestored = 1;
}

TEST_F(AppHooks, TheInputObjectLivesFromRestoreToLossAndNeverInThePreview) {
    struct Case {
        int mode;
        bool input;
    };
    for (const Case& c : {Case{ModePreview, false}, Case{ModeFullScreen, true}, Case{ModeTest, true}}) {
        // Starting with no devices gives a new application on which no hook has run. The mode has
        // to be set before OpenScreens, because the restored hook decides by it whether to make
        // the input object.
        Start(0);
        app->mode = c.mode;
        AttachDevices(2);
        OpenScreens();
        EXPECT_EQ(app->input != nullptr, c.input) << c.mode;
        // Any screen's loss ends it; the next restore makes a new one.
        app->SelectUnit(1);
        // The input object is shared by the screens, so losing the second one ends it although the
        // first is still restored.
        ASSERT_EQ(app->OnDeviceLost(), S_OK);
        EXPECT_EQ(app->input, nullptr) << c.mode;
        ASSERT_EQ(app->OnDeviceRestored(), S_OK);
        EXPECT_EQ(app->input != nullptr, c.input) << c.mode;
        // A pass and the release never make one in the preview either.
        app->DrawAllScreens();
        EXPECT_EQ(app->input != nullptr, c.input) << c.mode;
    }
}

TEST_F(AppHooks, DevicesMadeAgainAfterAllWereDestroyedGetANewEmptyScene) {
    // As after a refused password: every screen released, then every device created and restored again.
    StageTextures();
    AttachDevices(2);
    OpenScreens();
    // With two screens the sixth drawing falls in the third pass, so after six passes, twelve
    // drawings, the scene is certainly past its load.
    for (int pass = 0; pass < 6; ++pass) app->DrawAllScreens();
    ASSERT_EQ(app->sceneLoaded, 1);
    for (unsigned s = 0; s < 2; ++s) {
        app->SelectUnit(s);
        ASSERT_EQ(app->OnDeviceLost(), S_OK);
        ASSERT_EQ(app->OnDeviceDestroyed(), S_OK);
        // After the first screen is destroyed the second still uses the shared scene, so it must
        // stay; the pointer may be null only after the second round.
        EXPECT_EQ(app->scene == nullptr, s == 1) << "the scene goes with the last screen";
    }
    ExpectNothingLeftOnTheDevices();
    OpenScreens();
    ASSERT_NE(app->scene, nullptr);
    // Only the new camera entity is counted, so nothing of the scene loaded before has carried
    // over.
    EXPECT_EQ(app->scene->entityCount, 1);
    ASSERT_NE(app->cameraEntity, nullptr);
    // The count is compared with its value before the pass, so the test does not depend on whether
    // new devices restart it; one pass adds one drawing for each of the two screens.
    const int drawings = app->sceneDrawCount;
    app->DrawAllScreens();
    EXPECT_EQ(app->sceneDrawCount, drawings + 2);
}

}  // namespace
}  // namespace orv::test
