/*
 * Turns the pointers handed to Wire into the values the scene code asks for, so an accessor reads
 * its field at the moment of the call and the context keeps no copy that could go stale. Plain
 * numbers come back by value, fields the scene may change come back as references, and a pointer
 * to a pointer is followed once to the object now in use. Wire has to run before the accessors.
 * View is the exception in shape: it gathers many fields into one block that stays fixed after it
 * returns.
 */
#include "scene/SceneContext.h"

#include <cassert>

namespace {

// Debug builds stop at a field the owner did not wire.
template <class T>
T& Wired(T* field) {
    // Tests the wiring and not what the field holds: for a source that is a pointer to a pointer,
    // the inner one may still be null and is returned as such. With asserts compiled out nothing
    // stands before the dereference.
    assert(field != nullptr && "SceneContext field not wired");
    return *field;
}

}  // namespace

// Copies both structs whole, so a second call replaces all earlier pointers and hooks. The structs
// may be temporary, but the fields they point at must outlive the context's use. The four entity
// list pointers are left alone.
void SceneContext::Wire(const SceneSources& sources, const SceneHooks& hooks) {
    sources_ = sources;
    hooks_ = hooks;
    // The effect values and the autopilot are left out because both may be null. The string
    // literal is non-null, so it adds its text to the assert without changing the result.
    assert(sources.cameraPosition && sources.cameraMatrix && sources.orthographic && sources.zoom &&
           sources.aspect && sources.fieldOfViewInUse && sources.nearPlane && sources.farPlane &&
           sources.backBufferWidth && sources.backBufferHeight && sources.world && sources.device &&
           sources.deviceSlot && sources.viewMatrix && sources.cameraAxes && sources.renderStates &&
           sources.cameraEntity && sources.quitRequested && sources.warpActive && sources.warpRamp &&
           sources.frameTime && sources.frameCount && sources.scene && sources.appTime && sources.speedFactor &&
           sources.frameSpeed && sources.previousFrameSpeed && sources.turnFactor && sources.rotationSpeed &&
           sources.baseSpeed && sources.frameTimeX10 && sources.moveInput && sources.turnInput &&
           sources.turnVelocity && sources.autopilotEnabled && sources.input && sources.embeddedMessage &&
           sources.messageRepeatFrequency && sources.renderTargets &&
           "SceneContext wired without a required field");
    // The other hooks may be null, so their users test them first, as the scene loader does.
    assert(hooks.effects && "SceneContext wired without effect hooks");
}

// The method is const because the context's pointer does not change; the field behind the
// reference can be written.
D3DXVECTOR3& SceneContext::CameraPosition() const { return Wired(sources_.cameraPosition); }
D3DXMATRIX& SceneContext::CameraMatrix() const { return Wired(sources_.cameraMatrix); }
int SceneContext::Orthographic() const { return Wired(sources_.orthographic); }
float SceneContext::Zoom() const { return Wired(sources_.zoom); }
float SceneContext::FarPlane() const { return Wired(sources_.farPlane); }
World* SceneContext::CurrentWorld() const { return Wired(sources_.world); }
IDirect3DDevice9* SceneContext::CurrentDevice() const { return Wired(sources_.device); }
const D3DXMATRIX& SceneContext::ViewMatrix() const { return Wired(sources_.viewMatrix); }
RenderStateManager* SceneContext::RenderStates() const { return Wired(sources_.renderStates); }
Entity* SceneContext::CameraEntity() const { return Wired(sources_.cameraEntity); }
void SceneContext::SetCameraEntity(Entity* camera) const { Wired(sources_.cameraEntity) = camera; }
void SceneContext::RequestStop() const { Wired(sources_.quitRequested) = 1; }
float SceneContext::FrameTime() const { return Wired(sources_.frameTime); }
int SceneContext::FrameCount() const { return Wired(sources_.frameCount); }
Scene* SceneContext::CurrentScene() const { return Wired(sources_.scene); }
float SceneContext::AppTime() const { return Wired(sources_.appTime); }
float SceneContext::SpeedFactor() const { return Wired(sources_.speedFactor); }
float SceneContext::FrameSpeed() const { return Wired(sources_.frameSpeed); }
float SceneContext::PreviousFrameSpeed() const { return Wired(sources_.previousFrameSpeed); }
float SceneContext::TurnFactor() const { return Wired(sources_.turnFactor); }
float& SceneContext::RotationSpeed() const { return Wired(sources_.rotationSpeed); }
float& SceneContext::BaseSpeed() const { return Wired(sources_.baseSpeed); }
float SceneContext::FrameTimeX10() const { return Wired(sources_.frameTimeX10); }
D3DXVECTOR3& SceneContext::MoveInput() const { return Wired(sources_.moveInput); }
D3DXVECTOR3& SceneContext::TurnInput() const { return Wired(sources_.turnInput); }
D3DXVECTOR3& SceneContext::TurnVelocity() const { return Wired(sources_.turnVelocity); }
bool SceneContext::AutopilotEnabled() const { return Wired(sources_.autopilotEnabled) != 0; }
InputDevices* SceneContext::CurrentInput() const { return Wired(sources_.input); }
// Bypasses Wired because null is allowed at both levels, the source pointer and the pointer it
// holds.
Autopilot* SceneContext::CurrentAutopilot() const { return sources_.autopilot ? *sources_.autopilot : nullptr; }
RenderTargets* SceneContext::CurrentRenderTargets() const { return Wired(sources_.renderTargets); }
// Wired checks the pointer and yields the first character; taking its address gives back the start
// of the buffer.
const char* SceneContext::EmbeddedMessage() const { return &Wired(sources_.embeddedMessage); }
int SceneContext::MessageRepeatFrequency() const { return Wired(sources_.messageRepeatFrequency); }

// Kept in range because the result indexes per-device arrays such as the scene's marker buffers. A
// slot equal to kDeviceSlots is already one too many and gives 0.
int SceneContext::CurrentDeviceSlot() const {
    const unsigned slot = Wired(sources_.deviceSlot);
    return slot < static_cast<unsigned>(kDeviceSlots) ? static_cast<int>(slot) : 0;
}

// Reads the three axes from the rows of the camera matrix; its translation row is not part of the
// result.
ViewParameters SceneContext::View() const {
    const D3DXMATRIX& camera = CameraMatrix();
    ViewParameters view{};
    view.right = D3DXVECTOR3(camera._11, camera._12, camera._13);
    view.up = D3DXVECTOR3(camera._21, camera._22, camera._23);
    view.forward = D3DXVECTOR3(camera._31, camera._32, camera._33);
    view.orthographic = Orthographic();
    view.backBufferWidth = static_cast<float>(Wired(sources_.backBufferWidth));
    view.backBufferHeight = static_cast<float>(Wired(sources_.backBufferHeight));
    view.fieldOfViewInUse = Wired(sources_.fieldOfViewInUse);
    view.zoom = Zoom();
    view.aspect = Wired(sources_.aspect);
    view.nearPlane = Wired(sources_.nearPlane);
    view.farPlane = FarPlane();
    return view;
}

// The source must point at the first of four consecutive vectors: 0 translation, 1 forward, 2 up,
// 3 right. They are fields apart from the camera matrix that View reads, so they are as current as
// their owner's last update.
D3DXVECTOR3 SceneContext::Forward() const { return (&Wired(sources_.cameraAxes))[1]; }
D3DXVECTOR3 SceneContext::Up() const { return (&Wired(sources_.cameraAxes))[2]; }
D3DXVECTOR3 SceneContext::Right() const { return (&Wired(sources_.cameraAxes))[3]; }

// The ramp is read only while the warp is active, so a value left in the field afterwards does not
// show.
float SceneContext::ActiveWarpRamp() const { return Wired(sources_.warpActive) ? Wired(sources_.warpRamp) : 0.0f; }
