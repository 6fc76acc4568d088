// CameraRoute: the recorded route of the built-in camera "cam1", 1,530 timed keys (CameraRoute.cpp says how
// it is laid out and why).
#pragma once
#include <vector>

#include "scene_block/SceneBlockWriter.h"

namespace sceneblock {

// The keys of the route, from the start in cell 6 to the last key in cell 2.
std::vector<PathKeyRecord> BuildCameraRoute();

// The view of the camera at key 1 (the first frame of the route): eye in cell 6's local units and the
// direction it looks.
D3DXVECTOR3 StartEye();
D3DXVECTOR3 StartView();

}  // namespace sceneblock
