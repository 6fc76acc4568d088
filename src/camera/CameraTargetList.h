// CameraTargetList: the scene's camera entities, as the autopilot chooses among them: the next camera in
// turn, or the camera nearest the centre of a cell. The list points at entities the scene owns; the scene
// load empties it before the scene is cleared and collects the cameras again after the load.
#pragma once
#include <cstdint>

class Entity;
class FlightPath;
class SceneContext;

class CameraTargetList {
public:
    static constexpr int kCapacity = 100;
    // The squared distance from a cell's centre within which a camera counts as near it (about 4330 units).
    static constexpr float kNearestDistanceSq = 1.875e7f;

    explicit CameraTargetList(SceneContext* context);
    virtual ~CameraTargetList();
    CameraTargetList(const CameraTargetList&) = delete;
    CameraTargetList& operator=(const CameraTargetList&) = delete;

    void Clear();
    // Every camera entity of the scene, in the scene's order, up to the capacity; current becomes the index
    // of the application's camera entity when it is among them.
    void CollectCameras();
    // The entry after the current one (after the last, the first), which becomes current; with current not
    // a valid index, the first entry, current unchanged. Null when the list is empty.
    Entity* Next();
    // Among the entries whose path starts in `cell` (an entry without a path: whose own cell it is), the one
    // nearest the cell's centre becomes current; the current entry is returned, also when none matched.
    // savedPath, when given, is taken as the path of the application's camera entity (which then carries
    // the autopilot's own path).
    Entity* NearestInCell(int cell, const FlightPath* savedPath);

    Entity* entries[kCapacity] = {};
    int32_t count = 0;
    int32_t current = 0;

private:
    SceneContext* context_;
};
