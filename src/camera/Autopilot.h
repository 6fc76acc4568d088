// Autopilot: keeps the camera flying without the viewer. It watches the hand input every frame; 20 seconds
// after the viewer last moved by hand it takes over with a path of its own, flown at speed, that carries the
// present motion on and bends into the beginning of a recorded camera path. When a path ends it switches:
// from its own path back to the recorded path it led to, or from the end of a recorded path onto an approach
// towards the beginning of the next camera's path. While it flies its own path it steers the view towards
// the camera's look-at target with synthetic mouse movement; 3 seconds after the viewer last turned by hand
// it has the path level the view back onto the route over 10 seconds.
//
// The autopilot owns its own path and the target list; a recorded path belongs to its camera entity. While
// the camera entity carries the autopilot's path, savedPath holds the camera's recorded path: before the
// scene is cleared or deleted, ReturnSavedPath must give it back, so that each path is deleted exactly once
// (the camera's with the camera, the autopilot's own with the autopilot).
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>

#include "camera/CameraTargetList.h"
#include "camera/PathKey.h"

class Entity;
class FlightPath;
class InputDevices;
class World;
class SceneContext;

class Autopilot {
public:
    static constexpr float kTakeOverDelay = 20.0f;
    static constexpr float kSteerDelay = 3.0f;
    static constexpr float kRotationRelease = 3.0f;
    static constexpr float kLevelOutTime = 10.0f;
    static constexpr int kApproachKeys = 7;
    static constexpr int kTransitionKeys = 9;

    explicit Autopilot(SceneContext* context);
    virtual ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Once per frame step after the input poll, while the autopilot is enabled.
    void Update();
    // After the camera's path update when toggleRequest is set: a path has ended; switches paths.
    void Toggle();

    // ---- The switches ----
    void TakeOver();
    // The approach from the end of a recorded path; false, with nothing built, when no camera's path can be
    // approached.
    bool StartApproach();
    void EngageOwnPath();
    void RestoreSavedPath();
    // Picks the recorded path to lead to; false when there is none the camera could fly.
    bool PrimeFromPath();
    // Gives the recorded path the autopilot holds back to the camera entity (which then no longer carries
    // the autopilot's own path); savedPath becomes null.
    void ReturnSavedPath();
    // The view switch and the end of a constellation warp: the viewer onto the recorded path of the camera
    // nearest the centre of the cell, from its start. False, with the viewer left alone, when that camera
    // has no path that can fly.
    bool JumpToRecordedPath(int cell);

    // ---- The keys of the autopilot's own path ----
    void BuildContinuationPath();
    void BuildApproachKeys();
    void BuildTransition();
    void RetimeByArcLength();
    // The vector between two keys of any cells, local units.
    D3DXVECTOR3 KeyOffset(const PathKey& a, const PathKey& b) const;
    // frameDistance := the flight speed's distance in this frame; returned.
    float FrameDistance();

    void ResetLatches();
    void BeginSteering();
    void StartSteering();
    void Steer();

    // ---- Fields, in their stored order ----
    float takeOverTimer = 0.0f;
    float rotationReleaseTimer = 0.0f;
    float steerRamp = 0.0f;
    int32_t translateLatch = 0;
    int32_t translating = 0;
    int32_t rotateLatch = 0;
    int32_t levelOut = 0;
    float levelOutTimer = 0.0f;
    D3DXQUATERNION levelOutStart = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    int32_t steering = 0;
    Entity* steerEntity = nullptr;
    int32_t translateStarted = 0;
    int32_t rotateStarted = 0;
    float frameDistance = 0.05f;
    int32_t toggleRequest = 0;
    float startSpeed = 0.0f;
    float endSpeed = 0.0f;
    FlightPath* ownPath = nullptr;  // owned
    CameraTargetList targets;
    PathKey handoverKeys[4];
    PathKey targetKeys[4];
    int32_t targetCell = 0;
    float targetTimeScale = 0.0f;
    PathKey transitionKeys[kTransitionKeys];
    float continuationLength = 0.0f;
    float transitionLength = 0.0f;
    float resumeTime = 0.0f;
    float segmentDuration = 0.0f;
    int32_t resuming = 0;
    FlightPath* savedPath = nullptr;
    // The steering's gain ramp, 0 to 1 over the 4 seconds after the steer delay.
    float steerGain = 0.0f;

private:
    // A new own path at speed, the old one deleted.
    void ReplaceOwnPath(int cell, float scale);
    // The seven keys of the continuation (take-over) or of the approach (end of a path).
    void AppendMotionKeys(float keySpacing, bool approach);

    Entity* Camera() const;
    World* CurrentWorld() const;
    InputDevices* Input() const;
    float FrameTime() const;

    SceneContext* context_;
};
