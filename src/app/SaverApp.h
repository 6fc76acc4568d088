// The application object: derives from the framework, owns every object of the scene, fills the device hooks
// that build, restore, release and delete them, runs the per-screen frame and draws the scene. Its fields are
// the shared context that the other subsystems read directly.
//
// With several screen devices there is one set of scene objects and one simulation state, while every screen
// device has its own device resources (font texture and buffers, state blocks, resource textures, render
// targets): a Direct3D resource belongs to the device that made it. The per-device sets live in `units`;
// selecting a unit points `font`, `stateBlocks`, `builtinTextures` and `renderTargets` at its set.
//
// Other files add member functions: the frame step and camera transforms (SaverAppFlight.cpp), the overlay
// and screenshots (Overlay.cpp), the settings (Settings.cpp). Their fields are declared below
// in their groups.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "app/OverlayState.h"
#include "base/MathHelper.h"
#include "base/RenderStateManager.h"
#include "camera/CameraFlightHooks.h"
#include "camera/ConstellationTracker.h"
#include "effects/engine/EffectEngineHooks.h"
#include "saver/SaverShell.h"
#include "scene/CollisionSystem.h"
#include "scene/ControllerHooks.h"
#include "scene/ResourceTexture.h"
#include "scene/SceneContext.h"
#include "scene/SceneLoader.h"
#include "scene/ScreenQuad.h"

class Autopilot;
class ControllerSet;
class EffectManager;
class Entity;
class FogStates;
class Frustum;
class InputDevices;
class PickResult;
class RenderTargets;
class Scene;
class SceneCatalog;
class TextureFont;
class World;
// Objects of subsystems the program does not have yet: their pointers stay null.
class GuiPageTable;

class SaverApp;

// The scene's texture hooks over the application's resource textures.
class SaverAppTextures final : public TextureHooks {
public:
    explicit SaverAppTextures(SaverApp& app) : app_(app) {}
    // The current screen device's texture of the slot.
    IDirect3DTexture9* ResourceTexture(int slot) override;
    // None: the markers are flat-coloured.
    IDirect3DTexture9* MarkerTexture() override { return nullptr; }

private:
    SaverApp& app_;
};

// The scene's controller hooks over the application's controller set. The program has no particle sets, so
// there are none to remove or clear.
class SaverAppControllers final : public ControllerHooks {
public:
    explicit SaverAppControllers(SaverApp& app) : app_(app) {}
    void ReleaseController(CurveController* controller) override;
    void DeleteMotionPath(MotionPath* path) override;
    void RemoveParticleSets(Entity&) override {}
    void ClearControllers() override;
    void ClearParticleSets() override {}

private:
    SaverApp& app_;
};

class SaverApp : public SaverShell {
public:
    // The device resources of one screen device.
    struct UnitObjects {
        TextureFont* font = nullptr;
        IDirect3DStateBlock9* stateBlocks[kAppStateBlockCount] = {};
        ResourceTexture* builtinTextures[kBuiltinTextureCount] = {};
        RenderTargets* renderTargets = nullptr;
    };

    SaverApp();
    ~SaverApp() override;

    // ---- Framework hooks ----
    HRESULT OnScreenSelected(unsigned unit) override;
    HRESULT OnDeviceCreated() override;
    HRESULT OnDeviceRestored() override;
    HRESULT OnDeviceLost() override;
    HRESULT OnDeviceDestroyed() override;
    HRESULT RunScreenFrame() override;

    // ---- The scene and its frame ----
    void ResetView();
    HRESULT TextureFromResource(int resourceId, IDirect3DTexture9** texture);
    void LoadBuiltinTextures();
    // The Animate callbacks of the effects, once per pass: every shown effect whose instance is created and
    // has one, in the order of the scene's effect list.
    void AnimateEntities();
    HRESULT DrawScene();
    // A scene load: the types registered, the recorded path back to its camera and the camera target list
    // emptied, the block read (SceneLoader), then the effects linked, the cameras collected, the controller
    // set rebuilt and the constellations bound. A block the reader refuses leaves an empty scene, with no
    // constellation bound, and returns its failure.
    HRESULT LoadScene(const BYTE* data, size_t size);
    HRESULT RecordStateBlocks();
    void ReleaseStateBlocks();

    // ---- Frame step and flight (SaverAppFlight.cpp) ----
    HRESULT StepFrame() override;
    static D3DXVECTOR3 ApproachVector(const D3DXVECTOR3& current, const D3DXVECTOR3& target, float tau, float dt);
    void ApplyCameraTransforms();
    // The exit key of the input object; never held while there is none.
    bool ExitActionDown() override;

    // ---- Flight and camera ----
    D3DXMATRIX viewMatrix;
    D3DXMATRIX projectionMatrix;
    D3DXMATRIX worldMatrix;
    D3DXVECTOR3 cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // negated eye, local units of the current cell
    D3DXMATRIX cameraFrame;
    int orthographic = 0;  // 0 perspective, 1 to 3 orthographic views
    D3DXMATRIX cameraMatrix;
    D3DXVECTOR3 cameraAxes[4] = {};  // rows 3, 2, 1 (up) and 0 (right) of the camera matrix
    float zoom = 11.55f;
    StoredView presetViews[SceneHeaderLayout::kStoredViewCount] = {};
    float frameTimeX10 = 0.0f;
    float baseSpeed = 100.0f;
    float frameSpeed = 1.0f;
    float previousFrameSpeed = 0.0f;
    float rotationSpeed = 1.0f;
    float turnFactor = 1.0f;
    D3DXVECTOR3 moveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 turnVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 moveInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 turnInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float farPlane = 5000.0f;
    float nearPlane = 3.0f;
    float fieldOfViewInUse = 0.0f;
    float aspect = 0.0f;
    Autopilot* autopilot = nullptr;
    int autopilotEnabled = 0;  // set once, by the scene load
    ControllerSet* controllerSet = nullptr;
    int controllersActive = 1;
    float controllerRadius = 0.8f;
    InputDevices* input = nullptr;  // null in the preview and while the device objects are lost

    // ---- Overlay ----
    int helpPage = 0;
    OverlayState overlay;
    // The end of every scene drawing outside the preview (Overlay.cpp).
    void DrawOverlay();
    // The screenshot key: the click, then the front buffer to a file on the desktop.
    void TakeScreenshot();
    // The view-switch key: back to the camera of the home cell.
    void SwitchView();

    // ---- Settings ----
    char embeddedMessage[256] = {};
    int messageRepeatFrequency = 100;
    float speedFactor = 1.0f;
    float rotationFactor = 1.0f;
    DWORD showExitMessage = 1;
    DWORD interruptOnAnyInput = 0;
    // The settings store and the settings dialog (Settings.cpp).
    void ShowSettings() override;
    void OnReady(int adapterIndex) override;
    HRESULT LoadSettings();
    // The first write that failed, as HRESULT_FROM_WIN32 of its code; S_OK when everything was stored.
    HRESULT SaveSettings();
    static INT_PTR CALLBACK StaticSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void ToggleExitMessage(HWND dialog);
    void ToggleInterruptOnInput(HWND dialog);
    void StoreEmbeddedMessage(HWND dialog);
    void StoreRepeatFrequency(HWND dialog);
    void OpenWebPage();

    // ---- Scene objects: one set for every screen device ----
    Scene* scene = nullptr;
    World* world = nullptr;
    Entity* cameraEntity = nullptr;  // hidden, in the scene's entity list
    Frustum* spareFrustum = nullptr;  // made and deleted with the scene objects; nothing uses it
    SceneLoader* sceneStream = nullptr;
    // The block the sixth scene drawing loads: the built-in one (the test build may name another).
    const BYTE* sceneBlock;
    size_t sceneBlockSize;
    int sceneLoaded = 0;
    SceneCatalog* sceneCatalog = nullptr;
    EffectManager* effectManager = nullptr;
    GuiPageTable* guiPages = nullptr;
    PickResult* pickResult = nullptr;  // the constellations' view ray; made by the constructor
    int markersOff = 1;  // shell effects skip their marker drawing
    RenderStateManager* renderStates = nullptr;
    FogStates* fog = nullptr;
    // Embedded parts.
    ScreenQuad screenQuad;
    CollisionSystem collisionSystem;
    MathHelper mathHelper;
    ConstellationTracker constellations;
    D3DMATERIAL9 material = {};
    // What the scene code reads of this object, and the hooks of the payload subsystems; wired once by the
    // constructor.
    SceneContext sceneContext;
    SaverAppTextures sceneTextures;
    EffectEngineHooks effectHooks;
    CameraFlightHooks flightHooks;
    SaverAppControllers controllerHooks;

    // ---- Device objects of the selected screen device ----
    TextureFont* font = nullptr;
    IDirect3DStateBlock9** stateBlocks = nullptr;  // six
    ResourceTexture** builtinTextures = nullptr;   // slots 0 to 22
    RenderTargets* renderTargets = nullptr;
    UnitObjects units[MaxScreenRecords];
    unsigned currentUnit = 0;

    // Scene drawings so far, over every screen device; the sixth loads the built-in scene.
    int sceneDrawCount = 0;

private:
    void DeleteUnitObjects(UnitObjects& objects);

    // Screen devices whose device objects are created.
    unsigned createdUnits_ = 0;
    // The unit of the last per-screen frame; a frame on a unit not after it starts a new pass.
    unsigned lastFrameUnit_ = MaxScreenRecords;
};

// The one application object; the same object as theShell.
extern SaverApp* theApp;
