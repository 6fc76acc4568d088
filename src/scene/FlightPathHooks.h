// FlightPathHooks: the flight path a camera entity carries. Implemented by the camera flight; while the
// program has none the context's pointer is null and camera entities carry no path.
#pragma once

class Entity;
class FlightPath;

class FlightPathHooks {
public:
    virtual ~FlightPathHooks() = default;

    virtual FlightPath* NewFlightPath(Entity& owner) = 0;
    virtual void DeleteFlightPath(FlightPath* path) = 0;
};
