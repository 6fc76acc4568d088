// Helpers of the frame step (SaverAppFlight.cpp) that the camera subsystems share.
#pragma once
#include <d3dx9math.h>

// The velocity that applied `applied` in one step: applied / perStep, where perStep is the step's speed
// times its frame time. 0 when perStep is not a positive finite number (a frame time of 0 among them), so
// handing the flight over never divides by zero.
D3DXVECTOR3 VelocityOfApplied(const D3DXVECTOR3& applied, float perStep);
