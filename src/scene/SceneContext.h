// SceneContext: what the entities, the world, the culling, the effects, the curve controllers and the camera
// flight read from the application object (and the few fields they write back), and the hooks of the
// subsystems that own the entity payloads.
//
// The application and its shell own every field named here. `SceneContext::Wire`, the one way to wire a
// context (the application's constructor and every test context call it), points the context at those
// fields once, so the scene code always sees the current values (the world writes the camera position back
// through it). Debug builds assert that every field the scene reads is wired.
#pragma once
#include <d3dx9math.h>

#include "saver/ScreenDevice.h"
#include "scene/ControllerHooks.h"
#include "scene/EffectHooks.h"
#include "scene/FlightPathHooks.h"
#include "scene/MeshImportHooks.h"
#include "scene/SoundSourceHooks.h"
#include "scene/TextureHooks.h"

class Entity;
class Scene;
class World;
class SceneEntityList;
class RenderStateManager;
class EffectValueAccess;
class Autopilot;
class InputDevices;
class RenderTargets;
struct IDirect3DDevice9;

// The camera and projection values one frustum is built from, copied once per frame.
struct ViewParameters {
    D3DXVECTOR3 right;    // row 0 of the camera matrix
    D3DXVECTOR3 up;       // row 1
    D3DXVECTOR3 forward;  // row 2, the view direction
    int orthographic;     // view mode: 0 perspective, 1..3 orthographic
    float backBufferWidth;
    float backBufferHeight;
    float fieldOfViewInUse;
    float zoom;
    float aspect;
    float nearPlane;
    float farPlane;
};

// The owner's fields a context points at. Every one is required but the effect values' and the autopilot's.
struct SceneSources {
    // The application's camera and projection fields.
    D3DXVECTOR3* cameraPosition;  // negated eye position, local units of the world's current cell
    D3DXMATRIX* cameraMatrix;     // written by the camera's flight path
    const int* orthographic;
    const float* zoom;
    const float* aspect;
    const float* fieldOfViewInUse;
    const float* nearPlane;
    const float* farPlane;
    const UINT* backBufferWidth;  // the shell's back-buffer description
    const UINT* backBufferHeight;
    // The application's world pointer; the world is replaced at every scene load.
    World* const* world;
    // The shell's current device, and its index among the shell's screen devices: which of the scene's
    // per-device buffer sets the drawing uses.
    IDirect3DDevice9* const* device;
    const unsigned* deviceSlot;
    // The application's view matrix, camera axes (rows 3, 2, 1, 0 of the camera matrix: translation, forward,
    // up, right) and render-state manager.
    const D3DXMATRIX* viewMatrix;
    const D3DXVECTOR3* cameraAxes;
    RenderStateManager* const* renderStates;
    // The application's camera entity; a scene clear deletes every entity and sets it to null.
    Entity** cameraEntity;
    // The shell's stop request, set by a failed entity drawing.
    int* quitRequested;
    // The constellation warp: active flag and ramp (0..1).
    const int* warpActive;
    const float* warpRamp;
    // The shell's frame time (seconds) and count of drawing passes.
    const float* frameTime;
    const int* frameCount;
    // The application's scene: its renderer (which rewrites scrolled texture coordinates), triangle counter,
    // marker alpha.
    Scene* const* scene;
    // The effect engine's access to the parameter values of effect instances, which curve controllers drive.
    // Null reads as no access (a test's context without the engine).
    EffectValueAccess* effectValues;
    // ---- The camera flight: what the flight paths and the autopilot read and write besides the camera ----
    const float* appTime;      // the shell's app time, seconds
    const float* speedFactor;  // the setting "Linear Speed Adjust"
    const float* frameSpeed;
    const float* previousFrameSpeed;
    const float* turnFactor;
    float* rotationSpeed;  // the constellation warp changes the speeds and gives them back
    float* baseSpeed;
    const float* frameTimeX10;  // this frame time x 10, as the last frame step set it
    D3DXVECTOR3* moveInput;  // the free flight's targets and applied amounts
    D3DXVECTOR3* turnInput;
    D3DXVECTOR3* turnVelocity;
    const int* autopilotEnabled;
    // The input object (null in the preview and while the devices are lost); the steering moves its mouse.
    InputDevices* const* input;
    // The application's autopilot pointer. Null (a test's context without one), or pointing at null while
    // no device has made it, which reads as none.
    Autopilot* const* autopilot;
    // ---- The settings the glyph columns spell ----
    const char* embeddedMessage;         // the setting "EmbeddedMessage", kEmbeddedMessageSize bytes
    const int* messageRepeatFrequency;   // the setting "Message Repeat Frequency"
    // The application's render targets of the current screen device (textures A and B, which the plate
    // effect animates); the pointer it holds is null while the device has none.
    RenderTargets* const* renderTargets;
};

// The payload subsystems' hooks, one pointer each; null for a subsystem the program does not have. The
// effect hooks are required.
struct SceneHooks {
    EffectHooks* effects = nullptr;
    SoundSourceHooks* soundSources = nullptr;
    FlightPathHooks* flightPaths = nullptr;
    ControllerHooks* controllers = nullptr;
    TextureHooks* textures = nullptr;
    MeshImportHooks* meshImport = nullptr;
};

class SceneContext {
public:
    // Screen devices the scene keeps device objects for, one set each.
    static constexpr int kDeviceSlots = static_cast<int>(MaxScreenRecords);
    // Bytes of the "EmbeddedMessage" setting; a message fills at most all but the last.
    static constexpr int kEmbeddedMessageSize = 256;

    // Points the context at the owner's fields and hooks (again, for a test that swaps its hooks).
    void Wire(const SceneSources& sources, const SceneHooks& hooks);

    // ---- What the scene reads ----
    D3DXVECTOR3& CameraPosition() const;
    D3DXMATRIX& CameraMatrix() const;
    int Orthographic() const;
    float Zoom() const;
    float FarPlane() const;
    // The view values of this moment.
    ViewParameters View() const;
    World* CurrentWorld() const;
    IDirect3DDevice9* CurrentDevice() const;
    // The current device's slot; 0 for a slot out of range.
    int CurrentDeviceSlot() const;
    const D3DXMATRIX& ViewMatrix() const;
    RenderStateManager* RenderStates() const;
    Entity* CameraEntity() const;
    void SetCameraEntity(Entity* camera) const;
    // Sets the shell's stop request.
    void RequestStop() const;
    // The view direction, the camera's up and its right: the forward, up and right rows of the camera axes.
    D3DXVECTOR3 Forward() const;
    D3DXVECTOR3 Up() const;
    D3DXVECTOR3 Right() const;
    // The constellation warp's ramp while the warp is active, else 0.
    float ActiveWarpRamp() const;
    float FrameTime() const;
    int FrameCount() const;
    Scene* CurrentScene() const;
    // The effect instances' parameter values, or null for no access.
    EffectValueAccess* EffectValues() const { return sources_.effectValues; }
    const SceneHooks& Hooks() const { return hooks_; }

    // ---- What the camera flight reads and writes ----
    float AppTime() const;
    float SpeedFactor() const;
    float FrameSpeed() const;
    float PreviousFrameSpeed() const;
    float TurnFactor() const;
    float& RotationSpeed() const;
    float& BaseSpeed() const;
    float FrameTimeX10() const;
    D3DXVECTOR3& MoveInput() const;
    D3DXVECTOR3& TurnInput() const;
    D3DXVECTOR3& TurnVelocity() const;
    bool AutopilotEnabled() const;
    // The input object, or null.
    InputDevices* CurrentInput() const;
    // The autopilot, or null.
    Autopilot* CurrentAutopilot() const;
    // The current screen device's render targets, or null while it has none.
    RenderTargets* CurrentRenderTargets() const;

    // ---- The settings ----
    // The user's message: kEmbeddedMessageSize bytes, ending at its first zero byte or at the last byte.
    const char* EmbeddedMessage() const;
    int MessageRepeatFrequency() const;

    // The scene's entity lists (pointers only; the scene owns the entities), set by the scene while it
    // lives. A test without a scene points them at lists of its own.
    SceneEntityList* effects = nullptr;
    SceneEntityList* collidable = nullptr;
    SceneEntityList* dynamic = nullptr;
    SceneEntityList* cameraRelative = nullptr;

private:
    SceneSources sources_{};
    SceneHooks hooks_;
};
