// The camera flight on a bench: the scene tests' context with the application's fields the flight paths and
// the autopilot read and write, a world, a scene whose camera entities carry real flight paths, the
// autopilot, and an input object over the fake DirectInput. Frame() runs one frame step in the application's order (input poll, autopilot, the
// camera's path, the toggle) followed by the free flight, as the frame step does it.
#pragma once
#include <d3dx9math.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "app/SaverAppFlight.h"
#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "camera/Autopilot.h"
#include "camera/CameraFlightHooks.h"
#include "camera/FlightPath.h"
#include "camera/PathKey.h"
#include "scene/RecordCursor.h"
#include "input/InputDevices.h"
#include "scene/Entity.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"
#include "scene/World.h"
#include "support/InputFakeBackend.h"
#include "unit/scene/SceneTestContext.h"

namespace orv::test {

// A camera path record, composed byte by byte in the scene data's layout.
class PathRecord {
public:
    PathRecord& Int(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(u >> (8 * i)));
        return *this;
    }
    PathRecord& Float(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return Int(static_cast<int32_t>(u));
    }
    PathRecord& Vec(const D3DXVECTOR3& v) { return Float(v.x).Float(v.y).Float(v.z); }
    PathRecord& Matrix(const D3DXMATRIX& m) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) Float(m.m[r][c]);
        }
        return *this;
    }
    // Everything before the keys: unused word, speed, start position, world point, cell, matrix, mode, count.
    PathRecord& Head(const D3DXVECTOR3& start, int cell, const D3DXMATRIX& matrix, int mode, int count,
                     float speed = 7.0f) {
        return Int(0).Float(speed).Vec(start).Vec(D3DXVECTOR3(0.5f, 0.5f, 0.5f)).Int(cell).Matrix(matrix).Int(mode).Int(
            count);
    }
    PathRecord& Key(const PathKey& k) { return Float(k.time).Vec(k.position).Int(k.cell).Vec(k.up).Vec(k.view); }

    std::vector<BYTE> bytes;
};

inline PathKey MakeKey(float time, int cell, const D3DXVECTOR3& position,
                       const D3DXVECTOR3& view = D3DXVECTOR3(0.0f, 0.0f, 1.0f),
                       const D3DXVECTOR3& up = D3DXVECTOR3(0.0f, 1.0f, 0.0f)) {
    PathKey key;
    key.time = time;
    key.cell = cell;
    key.position = position;
    key.up = up;
    key.view = view;
    return key;
}

inline D3DXMATRIX IdentityMatrix() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

struct FlightRig : SceneTestContext {
    static constexpr float kDt = 1.0f / 60.0f;

    // ---- The application's fields besides the context's ----
    float rotationFactor = 1.0f;
    D3DXVECTOR3 moveVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);

    // Every camera entity gets a real path.
    CameraFlightHooks services{context};
    inputfake::InputFakeBackend fake;
    HWND window = reinterpret_cast<HWND>(0x1);

    FlightRig() {
        frameTime = kDt;
        frameSpeed = previousFrameSpeed = baseSpeed;
        SetHooks({.flightPaths = &services});
        MakeWorld();
        currentScene = new Scene(&context);
        autopilot = new Autopilot(&context);
        input = new InputDevices(window);
    }
    ~FlightRig() {
        // The recorded path goes back to its camera before the scene and its entities go.
        autopilot->ReturnSavedPath();
        DeleteAndNull(currentScene);
        DeleteAndNull(autopilot);
        DeleteAndNull(input);
    }

    // A camera entity of the scene whose path holds the keys (not loaded: the constructor's time scale).
    Entity* AddCamera(const std::vector<PathKey>& keys, int mode = FlightPath::kTimed, float timeScale = 1.0f) {
        Entity* camera = new Entity(EntityKind::Camera, &context);
        currentScene->AddEntity(camera);
        FlightPath* path = camera->FlightPathPayload();
        for (const PathKey& k : keys) path->keys->Append(k.cell, k.position, k.up, k.view, k.time);
        path->mode = mode;
        path->timeScale = timeScale;
        if (!keys.empty()) {
            path->startCell = keys[0].cell;
            path->startPosition = keys[0].position;
            path->startWorldPoint = world->CellCentre(keys[0].cell) - keys[0].position * World::kLocalToCell;
        }
        if (!cameraEntity) cameraEntity = camera;
        return camera;
    }
    FlightPath& PathOf(Entity* camera) { return *camera->FlightPathPayload(); }

    // The viewer's eye in world units (cell units x 5000), for comparisons across cells.
    D3DXVECTOR3 Eye() const { return (world->currentCellCentre - cameraPosition * World::kLocalToCell) * 5000.0f; }
    // A key's place in the same units.
    D3DXVECTOR3 EyeOf(int cell, const D3DXVECTOR3& position) const {
        return (world->CellCentre(cell) - position * World::kLocalToCell) * 5000.0f;
    }

    // One frame step.
    void Frame() {
        appTime += frameTime;
        input->Update(window, 0, false);
        if (autopilotEnabled) autopilot->Update();
        if (cameraEntity && cameraEntity->FlightPathPayload()) cameraEntity->FlightPathPayload()->Update(cameraEntity);
        if (autopilot->toggleRequest) autopilot->Toggle();
        FreeFlight();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / frameTime))); }

    // The free flight of the frame step, without the speed keys and the orthographic zoom.
    void FreeFlight() {
        const float dt = frameTime;
        frameSpeed = baseSpeed;
        frameTimeX10 = dt * 10.0f;
        HandOverVelocities(autopilot, moveInput, turnInput, baseSpeed, turnFactor * rotationSpeed, dt, &moveVelocity,
                           &turnVelocity);
        moveInput = turnInput = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        turnInput.x += static_cast<float>(input->MouseDelta(MouseY)) * 0.02f * 3.0f;
        turnInput.y += static_cast<float>(input->MouseDelta(MouseX)) * 0.02f * 3.0f;
        auto held = [&](int action) { return input->ActionDown(action) ? 1.0f : 0.0f; };
        moveInput.x += held(ActionMoveRight) - held(ActionMoveLeft);
        moveInput.y += held(ActionMoveUp) - held(ActionMoveDown);
        moveInput.z += held(ActionMoveForward) - held(ActionMoveBackward);
        turnInput.y += 1.2f * held(ActionYawOne) - 1.2f * held(ActionYawOther);
        for (int i = 0; i < 3; ++i) {
            (&moveVelocity.x)[i] = ApproachExponential((&moveVelocity.x)[i], (&moveInput.x)[i], 2.0f, dt);
            (&turnVelocity.x)[i] = ApproachExponential((&turnVelocity.x)[i], (&turnInput.x)[i], 2.0f, dt);
        }
        moveInput = moveVelocity * (frameSpeed * speedFactor * dt);
        turnInput = turnVelocity * (turnFactor * rotationFactor * rotationSpeed * dt);
        previousFrameSpeed = frameSpeed;
        TurnAndMoveCamera(moveInput, turnInput, orthographic != 0, &cameraMatrix, world, &viewMatrix, cameraAxes);
    }
};

}  // namespace orv::test
