/*
 * Makes and frees flight paths, and after a successful load puts the owner at the path's start; a
 * failed load leaves the owner's placement, position and cell alone.
 */
#include "camera/CameraFlightHooks.h"

#include "camera/FlightPath.h"
#include "scene/Entity.h"

FlightPath* CameraFlightHooks::NewFlightPath(Entity&) { return new FlightPath(&context_); }

void CameraFlightHooks::DeleteFlightPath(FlightPath* path) { delete path; }

HRESULT CameraFlightHooks::LoadFlightPath(Entity& owner, RecordCursor& cursor) {
    FlightPath* path = owner.FlightPathPayload();
    if (!path) return E_FAIL;
    const HRESULT hr = path->Load(cursor);
    if (FAILED(hr)) return hr;
    owner.placement = path->startMatrix;
    // Path positions carry the opposite sign to entity positions.
    owner.SetPosition(-path->startPosition);
    owner.cell = path->startCell;
    return S_OK;
}
