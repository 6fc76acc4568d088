// FlightPath: the payload of a camera entity, a chain of keys flown along Catmull-Rom splines through the key
// positions, view directions and up vectors. Timed (mode 0), the key times say when the viewer passes each
// key; at speed (mode 1), the viewer moves the flight speed's distance along the spline every frame.
//
// An active path writes the viewer each frame: the application's camera matrix and position and the world's
// camera cell, through the scene context. It works with the autopilot (reached through the context too):
// while the viewer turns by hand it leaves the orientation alone, when the viewer starts to move by hand it
// hands its motion over as move and turn input and stops, and when it ends while the autopilot is enabled
// it hands its last keys over and asks the autopilot to switch paths; with the autopilot disabled it loops.
//
// The path owns its key list. One spline segment is kept ready in the window (four keys, the segment runs
// from the second to the third), re-expressed in the cell of the fourth key whenever the window moves on;
// positions stay small numbers relative to a cell and are re-anchored to the cell that holds them.
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>

#include "camera/PathKey.h"

class Autopilot;
class Entity;
class RecordCursor;
class World;
class SceneContext;

class FlightPath {
public:
    static constexpr int kWindowKeys = 4;
    static constexpr int kTimed = 0;
    static constexpr int kAtSpeed = 1;
    // A camera path record's key: time, position, cell, up, view.
    static constexpr size_t kRecordKeyBytes = 44;
    // Sub-steps of one frame at speed, at most; a frame normally takes about twenty.
    static constexpr int kMaxSubSteps = 4096;

    explicit FlightPath(SceneContext* context);
    virtual ~FlightPath();
    FlightPath(const FlightPath&) = delete;
    FlightPath& operator=(const FlightPath&) = delete;

    // Reads a camera path record. The key list is replaced by the record's keys; a record that does not fit
    // its block, holds a float that is not finite or a cell outside the world fails with E_FAIL and leaves
    // the path with no keys. Either way the path is inactive afterwards.
    HRESULT Load(RecordCursor& reader);

    // A path is flown only with at least the four keys of its window.
    bool CanFly() const { return keys && keys->count >= kWindowKeys; }
    // Sets active and restart, so the next update starts the path from its first key; false, and nothing
    // set, when the path cannot fly.
    bool Start();

    // One frame of flight while active: timed or at speed by the mode. The argument is not used.
    void Update(Entity* entity);
    void UpdateTimed();
    void UpdateAtSpeed();

    // The length of the spline from currentKey to the end of the path.
    float MeasureLength();

    // In place, per component: beyond 7500 local units (one and a half cells) the world's period of 20000
    // units is taken off, so a key across the world's wrap is seen on the near side.
    static void WrapOffset(D3DXVECTOR3* v);

    // ---- Fields, in their stored order ----
    float startTime = 0.0f;
    D3DXMATRIX startMatrix;
    D3DXVECTOR3 startPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 startWorldPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int32_t startCell = 6;
    float speed = 1.0f;
    float timeScale = 1.0f;
    PathKey* window[kWindowKeys] = {};
    BYTE active = 0;
    int32_t restart = 0;
    PathKeyList* keys = nullptr;  // owned
    float elapsed = 0.0f;
    float splineParameter = 0.0f;
    int32_t measurePending = 0;
    int32_t slowingDown = 0;
    int32_t easingIn = 0;
    int32_t mode = kTimed;
    PathKey* currentKey = nullptr;  // K0; null until the window is filled from the list
    int32_t keysPassed = 0;
    D3DXVECTOR3 controlPoints[kWindowKeys] = {};
    int32_t referenceCell = 0;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 previousPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX orientation;
    D3DXMATRIX lastCameraMatrix;
    D3DXVECTOR3 viewDirections[kWindowKeys] = {};
    D3DXVECTOR3 upVectors[kWindowKeys] = {};
    float segmentDuration = 0.0f;
    float slowdownDuration = 0.0f;
    float slowdownTime = 0.0f;
    // The cells position and previousPosition are relative to.
    int32_t positionCell = 6;
    int32_t previousPositionCell = 6;

private:
    // restart: the window on the first keys, the viewer at the start. false when the path cannot fly.
    bool FillWindow();
    // The window one key on; false at the end of the path (the window stays).
    bool AdvanceWindow();
    // K0..K3 from `first` on, their control points re-expressed in the cell of K3.
    void LoadWindow(PathKey* first);
    void UseKeyPlaceholders();
    // The end of the path while the autopilot is enabled: the hand-over; the path stops.
    void HandOverAtEnd();
    // The end of the path: true when it loops (the window is filled again), false when it has stopped.
    bool EndOfPath();
    // position := the spline at t, re-anchored; then orientation and camera.
    void Fly(float t, bool timed);
    void OrientAndPlace(float t, bool timed);
    // previousPosition - position, both seen from the cell of position.
    D3DXVECTOR3 LastMovement() const;
    D3DXVECTOR3 SplinePoint(float t) const;

    Autopilot* Pilot() const;
    World* CurrentWorld() const;
    bool Orthographic() const;
    bool AutopilotEnabled() const;

    SceneContext* context_;
    // The window's keys until it is first filled from the list; owned here and nowhere else.
    PathKey placeholders_[kWindowKeys];
};
