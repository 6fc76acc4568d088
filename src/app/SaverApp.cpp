#include "app/SaverApp.h"

#include <commctrl.h>

#include <cstdlib>
#include <new>

#include "base/Ownership.h"
#include "base/TextureFont.h"
#include "camera/Autopilot.h"
#include "camera/FlightPath.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/SceneCatalog.h"
#include "input/InputDevices.h"
#include "scene/BuiltinSceneBlock.h"
#include "scene/ControllerSet.h"
#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/FogStates.h"
#include "scene/Frustum.h"
#include "scene/MotionPath.h"
#include "scene/PickResult.h"
#include "scene/RenderTargets.h"
#include "scene/Scene.h"
#include "scene/World.h"

SaverApp* theApp = nullptr;

namespace {

// String-table resource of the window and message-box title.
constexpr UINT WindowTitleString = 1;
// The scene drawing (counted from 0 over every screen device) that loads the built-in scene.
constexpr int SceneLoadDrawing = 5;

}  // namespace

IDirect3DTexture9* SaverAppTextures::ResourceTexture(int slot) {
    if (app_.builtinTextures == nullptr || slot < 0 || slot >= kBuiltinTextureCount) {
        return nullptr;
    }
    const ::ResourceTexture* holder = app_.builtinTextures[slot];
    return holder != nullptr ? holder->texture : nullptr;
}

void SaverAppControllers::ReleaseController(CurveController* controller) {
    if (app_.controllerSet != nullptr) {
        app_.controllerSet->Remove(controller);
    }
    delete controller;
}

void SaverAppControllers::DeleteMotionPath(MotionPath* path) { delete path; }

void SaverAppControllers::ClearControllers() {
    if (app_.controllerSet != nullptr) {
        app_.controllerSet->Clear();
    }
}

SaverApp::SaverApp()
    : sceneBlock(kBuiltinSceneBlock),
      sceneBlockSize(kBuiltinSceneBlockSize),
      screenQuad(&device),
      collisionSystem(&sceneContext),
      constellations(&sceneContext),
      sceneTextures(*this),
      effectHooks(&effectManager, &sceneCatalog),
      flightHooks(sceneContext),
      controllerHooks(*this) {
    theApp = this;
    std::srand(0);
    lstrcpynA(registryKeyPath, "Software\\QEL\\ORVANEL", sizeof(registryKeyPath));
    LoadStringA(GetModuleHandleA(nullptr), WindowTitleString, windowTitle, sizeof(windowTitle));
    InitCommonControls();
    useDepthBuffer = 1;

    // One font object per screen device, so each device has its own glyph texture and buffers.
    for (UnitObjects& unit : units) {
        unit.font = new (std::nothrow) TextureFont("Arial", 10, 0);
    }
    D3DXMatrixIdentity(&viewMatrix);
    D3DXMatrixIdentity(&projectionMatrix);
    D3DXMatrixIdentity(&worldMatrix);
    D3DXMatrixIdentity(&cameraFrame);
    D3DXMatrixIdentity(&cameraMatrix);
    // The states of the one fog object go to whichever screen device is current.
    fog = new (std::nothrow) FogStates(&device);
    pickResult = new (std::nothrow) PickResult();
    ResetView();

    static_assert(sizeof(embeddedMessage) == SceneContext::kEmbeddedMessageSize, "the effects read the whole message");
    sceneContext.Wire({.cameraPosition = &cameraPosition,
                       .cameraMatrix = &cameraMatrix,
                       .orthographic = &orthographic,
                       .zoom = &zoom,
                       .aspect = &aspect,
                       .fieldOfViewInUse = &fieldOfViewInUse,
                       .nearPlane = &nearPlane,
                       .farPlane = &farPlane,
                       .backBufferWidth = &backBufferDesc.Width,
                       .backBufferHeight = &backBufferDesc.Height,
                       .world = &world,
                       .device = &device,
                       .deviceSlot = &currentUnit,
                       .viewMatrix = &viewMatrix,
                       .cameraAxes = cameraAxes,
                       .renderStates = &renderStates,
                       .cameraEntity = &cameraEntity,
                       .quitRequested = &quitRequested,
                       .warpActive = &constellations.warpActive,
                       .warpRamp = &constellations.warpRamp,
                       .frameTime = &frameTime,
                       .frameCount = &frameCount,
                       .scene = &scene,
                       .effectValues = &effectHooks,
                       .appTime = &appTime,
                       .speedFactor = &speedFactor,
                       .frameSpeed = &frameSpeed,
                       .previousFrameSpeed = &previousFrameSpeed,
                       .turnFactor = &turnFactor,
                       .rotationSpeed = &rotationSpeed,
                       .baseSpeed = &baseSpeed,
                       .frameTimeX10 = &frameTimeX10,
                       .moveInput = &moveInput,
                       .turnInput = &turnInput,
                       .turnVelocity = &turnVelocity,
                       .autopilotEnabled = &autopilotEnabled,
                       .input = &input,
                       .autopilot = &autopilot,
                       .embeddedMessage = embeddedMessage,
                       .messageRepeatFrequency = &messageRepeatFrequency,
                       .renderTargets = &renderTargets},
                      {.effects = &effectHooks,
                       .flightPaths = &flightHooks,
                       .controllers = &controllerHooks,
                       .textures = &sceneTextures});
    sceneStream = new (std::nothrow) SceneLoader(&sceneContext, {.baseSpeed = &baseSpeed,
                                                                 .nearPlane = &nearPlane,
                                                                 .farPlane = &farPlane,
                                                                 .orthographic = &orthographic,
                                                                 .zoom = &zoom,
                                                                 .storedViews = presetViews,
                                                                 .world = &world});

    OnScreenSelected(0);
}

SaverApp::~SaverApp() {
    for (UnitObjects& unit : units) {
        DeleteAndNull(unit.font);
    }
    font = nullptr;
    DeleteAndNull(fog);
    DeleteAndNull(pickResult);
    DeleteAndNull(sceneStream);
    if (theApp == this) {
        theApp = nullptr;
    }
}

void SaverApp::ResetView() {
    orthographic = 0;
    zoom = 11.55f;
    cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMatrixIdentity(&cameraMatrix);
}

HRESULT SaverApp::OnScreenSelected(unsigned unit) {
    currentUnit = unit < MaxScreenRecords ? unit : 0;
    UnitObjects& objects = units[currentUnit];
    font = objects.font;
    stateBlocks = objects.stateBlocks;
    builtinTextures = objects.builtinTextures;
    renderTargets = objects.renderTargets;
    return S_OK;
}

// The scene objects are made by the first device-created call and shared by every screen device; the
// device resources are made for each device.
HRESULT SaverApp::OnDeviceCreated() {
    if (device == nullptr) {
        return S_OK;
    }
    UnitObjects& objects = units[currentUnit];
    if (objects.font != nullptr) {
        objects.font->BuildGlyphTexture(device);
    }
    screenQuad.SetDevice(device);
    if (renderStates == nullptr) {
        renderStates = new (std::nothrow) RenderStateManager(&device);
    }
    if (autopilot == nullptr) {
        autopilot = new (std::nothrow) Autopilot(&sceneContext);
    }
    LoadBuiltinTextures();
    const bool newScene = scene == nullptr;
    if (newScene) {
        scene = new (std::nothrow) Scene(&sceneContext);
    }
    DeleteAndNull(objects.renderTargets);
    objects.renderTargets = new (std::nothrow) RenderTargets(device);
    renderTargets = objects.renderTargets;
    if (spareFrustum == nullptr) {
        spareFrustum = new (std::nothrow) Frustum();
    }
    if (world == nullptr) {
        world = new (std::nothrow) World(&sceneContext);
    }
    if (sceneCatalog == nullptr) {
        sceneCatalog = new (std::nothrow) SceneCatalog();
    }
    if (effectManager == nullptr) {
        effectManager = new (std::nothrow) EffectManager(&sceneContext);
    }
    if (controllerSet == nullptr) {
        controllerSet = new (std::nothrow) ControllerSet();
    }
    if (fog != nullptr) {
        fog->AttachDevice(device);
    }
    if (newScene && scene != nullptr) {
        cameraEntity = new (std::nothrow) Entity(EntityKind::Camera, &sceneContext);
        if (cameraEntity != nullptr) {
            cameraEntity->hidden = 1;
            cameraEntity->placement = cameraMatrix;
            scene->AddEntity(cameraEntity);
        }
    }
    OnScreenSelected(currentUnit);
    ++createdUnits_;
    return S_OK;
}

// A failure of the render targets is passed on, so the framework records and shows it; the other steps
// leave what they could not make null.
HRESULT SaverApp::OnDeviceRestored() {
    if (device == nullptr) {
        return S_OK;
    }
    UnitObjects& objects = units[currentUnit];
    RecordStateBlocks();
    if (objects.font != nullptr) {
        objects.font->CreateDeviceResources();
    }
    // Every screen device has its own set of the scene's device objects (the markers' buffer, the
    // entities' buffers) and of the effects' (the shared buffer, the buffers the effects made).
    if (scene != nullptr) {
        scene->RestoreDeviceObjects();
    }
    if (effectManager != nullptr) {
        effectManager->OnDeviceRestored();
    }
    if (objects.renderTargets != nullptr) {
        const HRESULT hr = objects.renderTargets->Restore();
        if (FAILED(hr)) {
            return hr;
        }
    }
    // The preview never reads input.
    if (input == nullptr && mode != ModePreview) {
        input = new (std::nothrow) InputDevices(mainWindow);
    }
    InitMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
    device->SetMaterial(&material);
    device->SetFVF(D3DFVF_XYZ);
    device->SetTransform(D3DTS_VIEW, &viewMatrix);
    D3DXMatrixIdentity(&worldMatrix);
    D3DXMatrixIdentity(&cameraFrame);
    device->SetTransform(D3DTS_WORLD, &worldMatrix);
    return S_OK;
}

HRESULT SaverApp::OnDeviceLost() {
    UnitObjects& objects = units[currentUnit];
    if (objects.font != nullptr) {
        objects.font->ReleaseDeviceResources();
    }
    if (scene != nullptr) {
        scene->InvalidateDeviceObjects();
    }
    if (effectManager != nullptr) {
        effectManager->OnDeviceLost();
    }
    if (objects.renderTargets != nullptr) {
        objects.renderTargets->Invalidate();
    }
    ReleaseStateBlocks();
    // A new input object after every loss starts with every key at rest, so keys held across a reset read
    // as newly pressed.
    DeleteAndNull(input);
    return S_OK;
}

// The scene goes first: the recorded path the autopilot holds goes back to its camera before, so that each
// path is deleted once (the camera's with the camera, the autopilot's own with the autopilot), and the
// entities' destructors release effects, controllers and sound sources through the effect manager, the
// scene catalogue and the controller set, which go after it.
HRESULT SaverApp::OnDeviceDestroyed() {
    UnitObjects& objects = units[currentUnit];
    for (ResourceTexture*& holder : objects.builtinTextures) {
        if (holder != nullptr) {
            holder->ReleaseTexture();
            DeleteAndNull(holder);
        }
    }
    const bool lastUnit = createdUnits_ <= 1;
    if (lastUnit) {
        if (autopilot != nullptr) {
            autopilot->ReturnSavedPath();
        }
        DeleteAndNull(scene);
        cameraEntity = nullptr;
        // The constellations let go of the entities that went with the scene.
        constellations.BindConstellations();
        DeleteAndNull(effectManager);
        DeleteAndNull(sceneCatalog);
        DeleteAndNull(world);
        DeleteAndNull(spareFrustum);
        DeleteAndNull(controllerSet);
        DeleteAndNull(autopilot);
    }
    // Whatever a failed restore left behind goes with the device.
    DeleteUnitObjects(objects);
    if (lastUnit) {
        DeleteAndNull(renderStates);
    }
    if (createdUnits_ > 0) {
        --createdUnits_;
    }
    OnScreenSelected(currentUnit);
    return S_OK;
}

void SaverApp::DeleteUnitObjects(UnitObjects& objects) {
    DeleteAndNull(objects.renderTargets);
    ReleaseAppStateBlocks(objects.stateBlocks);
    if (objects.font != nullptr) {
        objects.font->Release();
    }
    if (scene != nullptr) {
        scene->InvalidateDeviceObjects();
    }
    if (effectManager != nullptr) {
        effectManager->OnDeviceLost();
    }
}

HRESULT SaverApp::TextureFromResource(int resourceId, IDirect3DTexture9** texture) {
    return LoadResourceTexture(device, resourceId, texture);
}

void SaverApp::LoadBuiltinTextures() {
    ResourceTexture** slots = units[currentUnit].builtinTextures;
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
        if (slots[slot] != nullptr) {
            slots[slot]->ReleaseTexture();
            DeleteAndNull(slots[slot]);
        }
        slots[slot] = new (std::nothrow) ResourceTexture(kBuiltinTextureResources[slot], device);
    }
}

// The simulation (the frame step, the collisions and the effects' update) advances once per pass, in the
// pass's first frame; every screen device then culls and draws the same state. Culling is the device's view,
// and the render passes consume the queues it fills, so it runs for every drawing.
HRESULT SaverApp::RunScreenFrame() {
    const bool newPass = currentUnit <= lastFrameUnit_;
    lastFrameUnit_ = currentUnit;
    if (newPass) {
        StepFrame();
        collisionSystem.CollideAll();
        AnimateEntities();
        if (scene != nullptr) {
            scene->UpdateEffects();
        }
    }
    if (world != nullptr) {
        // The camera transforms set this device's aspect only inside the drawing; the culling before it
        // would otherwise build its frustums for the previous screen's shape.
        if (backBufferDesc.Height != 0) {
            aspect = static_cast<float>(backBufferDesc.Width) / static_cast<float>(backBufferDesc.Height);
        }
        world->Cull();
    }
    DrawScene();
    return S_OK;
}

void SaverApp::AnimateEntities() {
    if (scene == nullptr || effectManager == nullptr) {
        return;
    }
    ForEachItem<Entity>(scene->effects, [this](Entity* entity) { effectManager->AnimateEffect(*entity); });
}

HRESULT SaverApp::DrawScene() {
    IDirect3DDevice9* d = device;
    if (d == nullptr) {
        return E_FAIL;
    }
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    if (fog != nullptr) {
        fog->Apply(orthographic);
    }
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, fog != nullptr ? fog->colour : 0, 1.0f, 0);
    HRESULT hr = d->BeginScene();
    if (FAILED(hr)) {
        return hr;
    }
    if (stateBlocks != nullptr && stateBlocks[0] != nullptr) {
        stateBlocks[0]->Apply();
    }
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetMaterial(&material);
    d->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d->SetTransform(D3DTS_WORLD, &worldMatrix);
    ApplyCameraTransforms();
    if (scene != nullptr) {
        scene->Render();
    }
    if (cameraEntity != nullptr) {
        cameraEntity->placement = cameraMatrix;
        cameraEntity->SetPosition(-cameraPosition);
        if (world != nullptr) {
            cameraEntity->cell = world->currentCell;
        }
    }
    if (sceneDrawCount == SceneLoadDrawing) {
        // This frame still shows the empty world. The autopilot runs only over a camera path that can fly.
        if (SUCCEEDED(LoadScene(sceneBlock, sceneBlockSize))) {
            FlightPath* path = cameraEntity != nullptr ? cameraEntity->FlightPathPayload() : nullptr;
            if (path != nullptr && path->Start()) {
                autopilotEnabled = 1;
            }
        }
        sceneLoaded = 1;
    }
    ++sceneDrawCount;
    if (fog != nullptr) {
        fog->PerFrame(&nearPlane, &farPlane);
    }
    DrawOverlay();
    return d->EndScene();
}

HRESULT SaverApp::LoadScene(const BYTE* data, size_t size) {
    if (sceneStream == nullptr || scene == nullptr) {
        return E_FAIL;
    }
    if (sceneCatalog != nullptr && sceneCatalog->registry != nullptr) {
        sceneCatalog->registry->RegisterAll(font);
    }
    // Nothing may keep an entity of the scene the load empties.
    if (autopilot != nullptr) {
        autopilot->ReturnSavedPath();
        autopilot->targets.Clear();
    }
    const HRESULT hr = sceneStream->Load(data, size);
    if (SUCCEEDED(hr)) {
        if (effectManager != nullptr) {
            effectManager->LinkEffects(*scene);
        }
        if (autopilot != nullptr) {
            autopilot->targets.CollectCameras();
        }
        if (controllerSet != nullptr) {
            controllerSet->Rebuild(scene->all);
        }
    }
    // Also after a refused block: the reader cleared the scene the tracker was bound to.
    constellations.BindConstellations();
    return hr;
}

HRESULT SaverApp::RecordStateBlocks() {
    if (device == nullptr || stateBlocks == nullptr) {
        return E_FAIL;
    }
    ReleaseAppStateBlocks(stateBlocks);
    return RecordAppStateBlocks(device, stateBlocks);
}

void SaverApp::ReleaseStateBlocks() {
    if (stateBlocks != nullptr) {
        ReleaseAppStateBlocks(stateBlocks);
    }
}
