// FlightPathHooks: the flight path a camera entity carries. Implemented by the camera flight; while a context
// has none its pointer is null, camera entities carry no path and the scene reader steps over their camera
// path records.
#pragma once
#include <windows.h>

class Entity;
class FlightPath;
class RecordCursor;

class FlightPathHooks {
public:
    virtual ~FlightPathHooks() = default;

    virtual FlightPath* NewFlightPath(Entity& owner) = 0;
    virtual void DeleteFlightPath(FlightPath* path) = 0;
    // The scene reader's camera path record at the cursor into the path the owner carries, after which the
    // owner stands at the path's start (its placement the start matrix, its position the negated start
    // position, its cell the start cell). A record that is not well formed fails (E_FAIL) and leaves the
    // path without keys and the owner where it was.
    virtual HRESULT LoadFlightPath(Entity& owner, RecordCursor& cursor) = 0;
};
