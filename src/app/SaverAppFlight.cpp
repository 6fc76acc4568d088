// The frame step and the free flight: polls the input, runs the constellations, the curve controllers and the
// camera flight (the autopilot and the camera's flight path), turns keys and mouse into smoothed translation
// and rotation of the camera, moves it through the world and derives the view matrix and camera axes the rest
// of the frame reads. Also the projection and view transforms of the scene drawing, and the run loop's exit
// key.
#include "app/SaverAppFlight.h"

#include <cmath>

#include "app/SaverApp.h"
#include "base/MathHelper.h"
#include "camera/Autopilot.h"
#include "camera/FlightPath.h"
#include "input/InputDevices.h"
#include "scene/ControllerSet.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {

// Units per second of a mouse count, of a key turn, and of mouse look per scaled count.
constexpr float kMouseScale = 0.02f;
constexpr float kMouseLook = 3.0f;
constexpr float kKeyTurn = 1.2f;
// The speed keys change a speed by this share per second held.
constexpr float kSpeedRate = 0.2f;
constexpr float kMaxBaseSpeed = 150.0f;
constexpr float kMinBaseSpeed = 0.1f;
// The rotation speed is kept finite and above zero: it divides the autopilot's hand-over and at 0 the
// camera could never turn again.
constexpr float kMaxRotationSpeed = 100.0f;
constexpr float kMinRotationSpeed = 0.01f;
constexpr float kSmoothingTau = 2.0f;
constexpr float kMinZoom = 1.92f;

float Held(const InputDevices* input, int action) { return input && input->ActionDown(action) ? 1.0f : 0.0f; }

}  // namespace

D3DXVECTOR3 VelocityOfApplied(const D3DXVECTOR3& applied, float perStep) {
    if (!(perStep > 0.0f) || !std::isfinite(perStep)) {
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    return applied / perStep;
}

void HandOverVelocities(const Autopilot* pilot, const D3DXVECTOR3& move, const D3DXVECTOR3& turn, float speed,
                        float turnRate, float dt, D3DXVECTOR3* moveVelocity, D3DXVECTOR3* turnVelocity) {
    if (!pilot) return;
    if (pilot->translateStarted) {
        // A view the viewer turns or that levels out keeps its own turning.
        if (!pilot->rotateLatch && !pilot->levelOut) *turnVelocity = VelocityOfApplied(turn, turnRate * dt);
        *moveVelocity = VelocityOfApplied(move, speed * dt);
    }
    if (pilot->rotateStarted) *turnVelocity = VelocityOfApplied(turn, turnRate * dt);
}

void TurnAndMoveCamera(const D3DXVECTOR3& move, const D3DXVECTOR3& turn, bool orthographic, D3DXMATRIX* cameraMatrix,
                       World* world, D3DXMATRIX* viewMatrix, D3DXVECTOR3 cameraAxes[4]) {
    // Rotation in camera space: pre-multiplied.
    if (!orthographic) {
        D3DXQUATERNION q;
        D3DXQuaternionRotationYawPitchRoll(&q, turn.y, turn.x, turn.z);
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &q);
        *cameraMatrix = rotation * *cameraMatrix;
    }

    // Translation along the rotated axes.
    D3DXVECTOR3 delta;
    MultiplyVectorByMatrix3(&delta, *cameraMatrix, move);
    if (world != nullptr) {
        world->MoveCamera(delta);
    }

    const D3DXMATRIX& m = *cameraMatrix;
    D3DXMatrixInverse(viewMatrix, nullptr, &m);
    cameraAxes[0] = D3DXVECTOR3(m._41, m._42, m._43);
    cameraAxes[1] = D3DXVECTOR3(m._31, m._32, m._33);
    cameraAxes[2] = D3DXVECTOR3(m._21, m._22, m._23);
    cameraAxes[3] = D3DXVECTOR3(m._11, m._12, m._13);
}

HRESULT SaverApp::StepFrame() {
    const float dt = frameTime;
    const bool preview = mode == ModePreview;

    // The input poll, frozen while a constellation warp runs; the warp runs on while there is no input object
    // (a lost device).
    if (!inputDisabled && !preview) {
        const int frozen = constellations.UpdateWarp(controllerSet);
        if (input != nullptr && input->Update(mainWindow, frozen, interruptOnAnyInput != 0)) {
            quitRequested = 1;
        }
    }
    constellations.UpdateGaze(pickResult);
    if (controllersActive && controllerSet != nullptr) {
        controllerSet->UpdateAll();
    }

    // The camera flight: the autopilot watches the hand input, the camera's path flies, and a path that
    // ended switches to the next.
    if (autopilotEnabled && !preview && autopilot != nullptr) autopilot->Update();
    if (FlightPath* path = cameraEntity != nullptr ? cameraEntity->FlightPathPayload() : nullptr) {
        path->Update(cameraEntity);
    }
    if (autopilot != nullptr && autopilot->toggleRequest) autopilot->Toggle();

    // This step flies at the speed it starts with.
    frameSpeed = baseSpeed;
    frameTimeX10 = dt * 10.0f;

    // The inputs still hold the amounts the flight applied, which the hand-over turns into velocities.
    HandOverVelocities(autopilot, moveInput, turnInput, baseSpeed, turnFactor * rotationSpeed, dt, &moveVelocity,
                       &turnVelocity);

    // The targets are rebuilt from zero: x right, y up, z forward; x pitch, y yaw, z roll.
    moveInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    turnInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);

    // Mouse counts, scaled.
    const InputDevices* in = preview ? nullptr : input;
    const float mx = in ? static_cast<float>(in->MouseDelta(MouseX)) * kMouseScale : 0.0f;
    const float my = in ? static_cast<float>(in->MouseDelta(MouseY)) * kMouseScale : 0.0f;

    // Keys and mouse set this step's targets; the speed keys change the speeds by about 20 % a second.
    if (!preview) {
        turnInput.x += my * kMouseLook;
        turnInput.y += mx * kMouseLook;
        if (in && in->MouseDown(MouseRight)) turnInput.z -= 1.0f;
        if (in && in->MouseDown(MouseLeft)) turnInput.z += 1.0f;
        if (in && in->MouseDown(MouseMiddle)) moveInput.z += 1.0f;

        moveInput.x += Held(in, ActionMoveRight) - Held(in, ActionMoveLeft);
        moveInput.y += Held(in, ActionMoveUp) - Held(in, ActionMoveDown);
        moveInput.z += Held(in, ActionMoveForward) - Held(in, ActionMoveBackward);
        turnInput.z += Held(in, ActionRollOther) - Held(in, ActionRollOne);
        turnInput.x += kKeyTurn * Held(in, ActionPitchOther) - kKeyTurn * Held(in, ActionPitchOne);
        turnInput.y += kKeyTurn * Held(in, ActionYawOne) - kKeyTurn * Held(in, ActionYawOther);

        baseSpeed *= 1.0f + Held(in, ActionSpeedUp) * dt * kSpeedRate;
        baseSpeed -= Held(in, ActionSpeedDown) * baseSpeed * dt * kSpeedRate;
        Clamp(baseSpeed, kMaxBaseSpeed, kMinBaseSpeed);

        rotationSpeed *= 1.0f + Held(in, ActionTurnSpeedUp) * dt * kSpeedRate;
        rotationSpeed -= Held(in, ActionTurnSpeedDown) * rotationSpeed * dt * kSpeedRate;
        if (std::isnan(rotationSpeed)) rotationSpeed = 1.0f;
        Clamp(rotationSpeed, kMaxRotationSpeed, kMinRotationSpeed);

        // In an orthographic view forward zooms, and the sideways steps scale with the zoom.
        if (orthographic != 0) {
            zoom -= zoom * 0.001f * moveInput.z * frameSpeed * dt;
            if (zoom < kMinZoom) zoom = kMinZoom;
            moveInput.z = 0.0f;
            moveInput.x *= zoom * 0.001f;
            moveInput.y *= zoom * 0.001f;
        }
    }

    // A first-order lag: the velocities approach the targets with a time constant of one second.
    moveVelocity = ApproachVector(moveVelocity, moveInput, kSmoothingTau, dt);
    turnVelocity = ApproachVector(turnVelocity, turnInput, kSmoothingTau, dt);

    // The amounts applied in this step.
    moveInput = moveVelocity * (frameSpeed * speedFactor * dt);
    turnInput = turnVelocity * (turnFactor * rotationFactor * rotationSpeed * dt);
    previousFrameSpeed = frameSpeed;

    TurnAndMoveCamera(moveInput, turnInput, orthographic != 0, &cameraMatrix, world, &viewMatrix, cameraAxes);
    // The position in the camera frame, which the rest of the frame reads too.
    cameraFrame._41 = cameraPosition.x;
    cameraFrame._42 = cameraPosition.y;
    cameraFrame._43 = cameraPosition.z;
    return S_OK;
}

D3DXVECTOR3 SaverApp::ApproachVector(const D3DXVECTOR3& current, const D3DXVECTOR3& target, float tau, float dt) {
    return D3DXVECTOR3(ApproachExponential(current.x, target.x, tau, dt),
                       ApproachExponential(current.y, target.y, tau, dt),
                       ApproachExponential(current.z, target.z, tau, dt));
}

void SaverApp::ApplyCameraTransforms() {
    aspect = static_cast<float>(backBufferDesc.Width) / static_cast<float>(backBufferDesc.Height);
    if (orthographic == 0) {
        fieldOfViewInUse = fieldOfView;
        D3DXMatrixPerspectiveFovLH(&projectionMatrix, fieldOfView, aspect, nearPlane, farPlane);
    } else {
        nearPlane = 1.0f;
        farPlane = 10000.0f;
        D3DXMatrixOrthoLH(&projectionMatrix, zoom * aspect, zoom, nearPlane, farPlane);
    }
    if (device != nullptr) {
        device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
        device->SetTransform(D3DTS_VIEW, &viewMatrix);
    }
}

bool SaverApp::ExitActionDown() { return input != nullptr && input->ActionDown(ActionExit); }
