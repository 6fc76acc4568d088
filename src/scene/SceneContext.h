// SceneContext: what the entities, the world and the culling read from the application object, and the
// hooks through which the subsystems that own the entity payloads attach and detach them.
//
// The application owns every field named here; it points the context at its own fields once, so the scene
// code always sees the current values (the world writes the camera position back through it). Tests point
// a context at fields of their own.
#pragma once
#include <d3dx9math.h>

#include "saver/ScreenDevice.h"

class Entity;
class World;
class SceneEntityList;
class EffectInstance;
class SoundSource;
class FlightPath;
class MotionPath;
class CurveController;
class RenderStateManager;
struct IDirect3DDevice9;
struct IDirect3DTexture9;
// What the camera flight reaches through the context.
class Scene;
class Autopilot;
class InputDevices;

// The hooks of the subsystems that give entities their payloads. Every default does nothing and makes
// nothing, which is what an entity sees while the subsystem is not part of the program.
class SceneServices {
public:
    virtual ~SceneServices() = default;

    // A new effect instance owned by the entity, its type id 0.
    virtual EffectInstance* NewEffectInstance(Entity& owner) { return nullptr; }
    // Deletes the instance; its destructor runs the type's Release callback.
    virtual void DeleteEffectInstance(EffectInstance* instance) {}
    // The culling radius of an effect instance.
    virtual float EffectRadius(const EffectInstance& instance) const { return 0.0f; }

    // A new sound source for the entity, already listed in the scene catalogue.
    virtual SoundSource* NewSoundSource(Entity& owner) { return nullptr; }
    // Stops the source's stream, takes it out of the catalogue and deletes it.
    virtual void RemoveSoundSource(SoundSource* source) {}

    virtual FlightPath* NewFlightPath(Entity& owner) { return nullptr; }
    virtual void DeleteFlightPath(FlightPath* path) {}

    // Deletes the particle sets that belong to an anchor entity.
    virtual void RemoveParticleSets(Entity& owner) {}
    virtual void DeleteMotionPath(MotionPath* path) {}
    // Takes the controller out of the controller set, then deletes it.
    virtual void ReleaseController(CurveController* controller) {}

    // The texture of resource-texture slot 0..22, or null.
    virtual IDirect3DTexture9* ResourceTexture(int slot) { return nullptr; }
    // The texture the wireframe markers put on stage 0 (they are flat-coloured, so none will do).
    virtual IDirect3DTexture9* MarkerTexture() { return nullptr; }

    // ---- Effect dispatch of the update pass and the render passes ----
    // Whether the instance's Create has run (its state is "created").
    virtual bool EffectCreated(const EffectInstance& instance) const { return false; }
    virtual bool EffectHasUpdate(const EffectInstance& instance) const { return false; }
    virtual bool EffectHasRender(const EffectInstance& instance) const { return false; }
    // Clears the instance's updated and rendered flags.
    virtual void ClearEffectFlags(EffectInstance& instance) {}
    // Calls the Update callback of the owner's instance through the effect manager, then sets its updated
    // flag.
    virtual void UpdateEffect(Entity& owner) {}
    // Calls the Render callback of the owner's instance through the effect manager, then sets its rendered
    // flag.
    virtual void RenderEffect(Entity& owner) {}

    // ---- What a scene clear empties besides the scene ----
    // Empties the controller set's list, or gives the set a new empty one when it has none.
    virtual void ClearControllers() {}
    // Deletes every particle set.
    virtual void ClearParticleSets() {}
    // Imports a mesh file into a new entity of the scene; null when there is no mesh library.
    virtual Entity* ImportMesh(const char* fileName) { return nullptr; }
};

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

struct SceneContext {
    // Screen devices the scene keeps device objects for, one set each.
    static constexpr int kDeviceSlots = static_cast<int>(MaxScreenRecords);

    // The application's camera and projection fields.
    D3DXVECTOR3* cameraPosition = nullptr;  // negated eye position, local units of the world's current cell
    D3DXMATRIX* cameraMatrix = nullptr;     // written by the camera's flight path
    const int* orthographic = nullptr;
    const float* zoom = nullptr;
    const float* aspect = nullptr;
    const float* fieldOfViewInUse = nullptr;
    const float* nearPlane = nullptr;
    const float* farPlane = nullptr;
    const UINT* backBufferWidth = nullptr;   // the shell's back-buffer description
    const UINT* backBufferHeight = nullptr;

    // The application's world pointer; the world is replaced at every scene load.
    World* const* world = nullptr;

    // The shell's current device, the application's view matrix and camera axes (rows 3, 2, 1, 0 of the
    // camera matrix: translation, forward, up, right) and its render-state manager.
    IDirect3DDevice9* const* device = nullptr;
    // The index of the current screen device among the shell's screen devices: which of the scene's
    // per-device buffer sets the drawing uses.
    const unsigned* deviceSlot = nullptr;
    const D3DXMATRIX* viewMatrix = nullptr;
    const D3DXVECTOR3* cameraAxes = nullptr;
    RenderStateManager* const* renderStates = nullptr;
    // The application's camera entity; a scene clear deletes every entity and sets it to null.
    Entity** cameraEntity = nullptr;
    // The shell's stop request, set by a failed entity drawing.
    int* quitRequested = nullptr;
    // The constellation warp: active flag and ramp (0..1).
    const int* warpActive = nullptr;
    const float* warpRamp = nullptr;

    // The scene's entity lists (pointers only; the scene owns the entities).
    SceneEntityList* effects = nullptr;
    SceneEntityList* collidable = nullptr;
    SceneEntityList* dynamic = nullptr;
    SceneEntityList* cameraRelative = nullptr;

    SceneServices* services = nullptr;

    // ---- The camera flight: what the flight paths and the autopilot read and write besides the camera ----
    const float* appTime = nullptr;  // the shell's app time and frame time, seconds
    const float* frameTime = nullptr;
    const float* speedFactor = nullptr;  // the setting "Linear Speed Adjust"
    const float* frameSpeed = nullptr;
    const float* previousFrameSpeed = nullptr;
    const float* turnFactor = nullptr;
    const float* rotationSpeed = nullptr;
    D3DXVECTOR3* moveInput = nullptr;  // the free flight's targets and applied amounts
    D3DXVECTOR3* turnInput = nullptr;
    D3DXVECTOR3* turnVelocity = nullptr;
    const int* autopilotEnabled = nullptr;
    // The input object (null in the preview and while the devices are lost); the steering moves its mouse.
    InputDevices* const* input = nullptr;
    // The scene, whose entity list the camera target list collects from.
    Scene* const* scene = nullptr;
    Autopilot* const* autopilot = nullptr;

    // The view values of this moment; absent fields read as zero.
    ViewParameters View() const;
    World* CurrentWorld() const { return world ? *world : nullptr; }
    IDirect3DDevice9* CurrentDevice() const { return device ? *device : nullptr; }
    // The current device's slot; 0 when the context names none or one out of range.
    int CurrentDeviceSlot() const {
        return deviceSlot && *deviceSlot < static_cast<unsigned>(kDeviceSlots) ? static_cast<int>(*deviceSlot) : 0;
    }
    Entity* CameraEntity() const { return cameraEntity ? *cameraEntity : nullptr; }
    // The view direction: the forward row of the camera axes, else row 2 of the camera matrix.
    D3DXVECTOR3 Forward() const;
    // The constellation warp's ramp while the warp is active, else 0.
    float ActiveWarpRamp() const;
};
