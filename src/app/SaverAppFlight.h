// Helpers of the frame step (SaverAppFlight.cpp) that the camera subsystems share.
#pragma once
#include <d3dx9math.h>

class Autopilot;
class World;

// The velocity that applied `applied` in one step: applied / perStep, where perStep is the step's speed
// times its frame time. 0 when perStep is not a positive finite number (a frame time of 0 among them), so
// handing the flight over never divides by zero.
D3DXVECTOR3 VelocityOfApplied(const D3DXVECTOR3& applied, float perStep);

// The autopilot's hand-over to the free flight, in the step the viewer starts to move or to turn by hand: the
// velocities become those that applied the flight's last amounts (`move`, `turn`) at the step's speed and turn
// rate, so the free flight goes on as the path flew. Nothing without an autopilot.
void HandOverVelocities(const Autopilot* pilot, const D3DXVECTOR3& move, const D3DXVECTOR3& turn, float speed,
                        float turnRate, float dt, D3DXVECTOR3* moveVelocity, D3DXVECTOR3* turnVelocity);

// The end of the free flight's step: turns the camera matrix by the applied `turn` in camera space (x pitch,
// y yaw, z roll; not in an orthographic view), moves the camera through the world (when there is one) by the
// applied `move` along the turned axes, and derives the view matrix and the camera axes (translation,
// forward, up, right) the rest of the frame reads.
void TurnAndMoveCamera(const D3DXVECTOR3& move, const D3DXVECTOR3& turn, bool orthographic, D3DXMATRIX* cameraMatrix,
                       World* world, D3DXMATRIX* viewMatrix, D3DXVECTOR3 cameraAxes[4]);
