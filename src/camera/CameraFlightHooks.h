// CameraFlightHooks: the camera flight's side of the scene. Every camera entity carries a flight path made
// here, on the scene context the hooks were made with, and deleted here; the scene reader hands the camera
// path record of a camera entity to its path.
#pragma once
#include "scene/FlightPathHooks.h"

class SceneContext;

class CameraFlightHooks : public FlightPathHooks {
public:
    explicit CameraFlightHooks(SceneContext& context) : context_(context) {}

    FlightPath* NewFlightPath(Entity& owner) override;
    void DeleteFlightPath(FlightPath* path) override;
    HRESULT LoadFlightPath(Entity& owner, RecordCursor& cursor) override;

private:
    SceneContext& context_;
};
