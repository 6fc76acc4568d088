// A scene context over fields of the test's own, standing in for the application object's, with a camera
// at the origin of cell 6 looking along +z through a 640 x 480 perspective view, no device, no scene and no
// hooks.
#pragma once
#include <d3dx9math.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "base/CursorList.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

// Every payload hook, doing nothing and making nothing; a test's fake overrides what it watches.
class QuietHooks : public EffectHooks,
                   public SoundSourceHooks,
                   public FlightPathHooks,
                   public ControllerHooks,
                   public TextureHooks,
                   public MeshImportHooks {
public:
    EffectInstance* NewEffectInstance(Entity&) override { return nullptr; }
    void DeleteEffectInstance(EffectInstance*) override {}
    float EffectRadius(const EffectInstance&) const override { return 0.0f; }
    bool EffectCreated(const EffectInstance&) const override { return false; }
    bool EffectHasUpdate(const EffectInstance&) const override { return false; }
    bool EffectHasRender(const EffectInstance&) const override { return false; }
    void ClearEffectFlags(EffectInstance&) override {}
    void UpdateEffect(Entity&) override {}
    void RenderEffect(Entity&) override {}
    void LoadEffect(Entity&, const EffectRecordFields&) override {}
    void AddEffectLink(Entity&, const char*) override {}
    void CreateEffectAtLoad(Entity&) override {}
    SoundSource* NewSoundSource(Entity&) override { return nullptr; }
    void RemoveSoundSource(SoundSource*) override {}
    FlightPath* NewFlightPath(Entity&) override { return nullptr; }
    void DeleteFlightPath(FlightPath*) override {}
    HRESULT LoadFlightPath(Entity&, RecordCursor&) override { return E_FAIL; }
    void ReleaseController(CurveController*) override {}
    void DeleteMotionPath(MotionPath*) override {}
    void RemoveParticleSets(Entity&) override {}
    void ClearControllers() override {}
    void ClearParticleSets() override {}
    IDirect3DTexture9* ResourceTexture(int) override { return nullptr; }
    IDirect3DTexture9* MarkerTexture() override { return nullptr; }
    Entity* ImportMesh(const char*) override { return nullptr; }

    // This object as every hook of a context.
    SceneHooks All() { return {this, this, this, this, this, this}; }
};

struct SceneTestContext {
    D3DXVECTOR3 cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX cameraMatrix;
    int orthographic = 0;
    float zoom = 11.55f;
    float aspect = 640.0f / 480.0f;
    float fieldOfViewInUse = 3.14159265f / 3.0f;
    float nearPlane = 3.0f;
    float farPlane = 5000.0f;
    UINT backBufferWidth = 640;
    UINT backBufferHeight = 480;
    World* world = nullptr;  // owned; replaced by MakeWorld and by a scene load
    IDirect3DDevice9* currentDevice = nullptr;
    unsigned deviceSlot = 0;
    D3DXMATRIX viewMatrix;
    D3DXVECTOR3 cameraAxes[4] = {};  // translation, forward, up, right
    RenderStateManager* renderStates = nullptr;
    Entity* cameraEntity = nullptr;
    int quitRequested = 0;
    int warpActive = 0;
    float warpRamp = 0.0f;
    float frameTime = 0.0f;
    int frameCount = 0;
    Scene* currentScene = nullptr;
    EffectValueAccess* effectValues = nullptr;  // read when the context is wired
    float appTime = 0.0f;
    float speedFactor = 1.0f;
    float frameSpeed = 1.0f;
    float previousFrameSpeed = 0.0f;
    float turnFactor = 1.0f;
    float rotationSpeed = 1.0f;
    float baseSpeed = 100.0f;
    float frameTimeX10 = 0.0f;
    D3DXVECTOR3 moveInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 turnInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 turnVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int autopilotEnabled = 0;
    InputDevices* input = nullptr;
    Autopilot* autopilot = nullptr;
    char embeddedMessage[SceneContext::kEmbeddedMessageSize] = {};
    int messageRepeatFrequency = 100;
    RenderTargets* renderTargets = nullptr;
    SceneEntityList effects;
    SceneEntityList collidable;
    SceneEntityList dynamic;
    SceneEntityList cameraRelative;
    QuietHooks quietEffects;
    SceneContext context;

    SceneTestContext() {
        D3DXMatrixIdentity(&cameraMatrix);
        D3DXMatrixIdentity(&viewMatrix);
        cameraAxes[1] = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        cameraAxes[2] = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        cameraAxes[3] = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        SetHooks({});
        // The lists a scene would point the context at.
        context.effects = &effects;
        context.collidable = &collidable;
        context.dynamic = &dynamic;
        context.cameraRelative = &cameraRelative;
    }
    ~SceneTestContext() { delete world; }
    SceneTestContext(const SceneTestContext&) = delete;
    SceneTestContext& operator=(const SceneTestContext&) = delete;

    // Wires the context to this object's fields and the given hooks, as the application wires its own; the
    // required effect hooks are quiet ones unless given.
    void SetHooks(SceneHooks hooks) {
        if (!hooks.effects) hooks.effects = &quietEffects;
        context.Wire(Sources(), hooks);
    }

    // This object's fields as a context's sources.
    SceneSources Sources() {
        return {.cameraPosition = &cameraPosition,
                .cameraMatrix = &cameraMatrix,
                .orthographic = &orthographic,
                .zoom = &zoom,
                .aspect = &aspect,
                .fieldOfViewInUse = &fieldOfViewInUse,
                .nearPlane = &nearPlane,
                .farPlane = &farPlane,
                .backBufferWidth = &backBufferWidth,
                .backBufferHeight = &backBufferHeight,
                .world = &world,
                .device = &currentDevice,
                .deviceSlot = &deviceSlot,
                .viewMatrix = &viewMatrix,
                .cameraAxes = cameraAxes,
                .renderStates = &renderStates,
                .cameraEntity = &cameraEntity,
                .quitRequested = &quitRequested,
                .warpActive = &warpActive,
                .warpRamp = &warpRamp,
                .frameTime = &frameTime,
                .frameCount = &frameCount,
                .scene = &currentScene,
                .effectValues = effectValues,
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
                .renderTargets = &renderTargets};
    }

    // Builds the world the context points at, as the application does at every scene load.
    World& MakeWorld() {
        delete world;
        world = nullptr;
        world = new World(&context);
        world->MoveCamera(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        return *world;
    }

    // Moves the camera so that its point lands on p (cell units).
    void MoveCameraTo(const D3DXVECTOR3& p) {
        world->MoveCamera((p - world->cameraPoint) * World::kCellToLocal);
    }
};

// The index of the cell centred at centre (cell units), or -1.
inline int CellAt(const World& world, const D3DXVECTOR3& centre) {
    for (int i = 0; i < World::kCellCount; ++i) {
        if (world.leaves[i] && world.leaves[i]->centre == centre) return i;
    }
    return -1;
}

inline void PrintTo(const D3DXVECTOR3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
