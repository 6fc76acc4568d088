// What the flight path and the autopilot share: keys re-expressed in other cells, splines through four keys,
// viewer bases from an up and a view vector, turns, and the world's camera cell.
#pragma once
#include <d3dx9math.h>

#include "camera/PathKey.h"

class World;

// A position beyond this many local units (|x| + |y| + |z|) from its cell's centre is re-anchored.
constexpr float kAnchorDistance = 2500.0f;

// The key's position in local units of `cell` (camera convention). With wrap, a component more than one
// and a half cells away is moved by the world's period, so that a spline takes the short way.
D3DXVECTOR3 KeyPositionInCell(const World& world, const PathKey& key, int cell, bool wrap);

// position (camera convention, relative to fromCell) re-expressed in the cell that holds it once it lies
// beyond kAnchorDistance; *cell receives that cell, else fromCell and position stays.
void AnchorPosition(World& world, int* cell, D3DXVECTOR3* position, int fromCell);

// The world's camera now stands in `cell`: its current leaf, cell centre and cell.
void PlaceWorldCamera(World& world, int cell);

D3DXVECTOR3 CatmullRom(const D3DXVECTOR3 points[4], float t);

// Rows right = normalise(up × view), up = normalise(up), view = normalise(right × up), row 3 (0, 0, 0, 1).
// false, with *basis unchanged, when up and view are parallel or either is zero.
bool BasisFromUpView(const D3DXVECTOR3& up, const D3DXVECTOR3& view, D3DXMATRIX* basis);

// v / |v|, or the fallback when v has no length.
D3DXVECTOR3 DirectionOr(const D3DXVECTOR3& v, const D3DXVECTOR3& fallback);

// The Euler angles (pitch, yaw, roll) of a rotation matrix.
D3DXVECTOR3 EulerOf(const D3DXMATRIX& rotation);
// The rotation of a turn (x pitch, y yaw, z roll).
D3DXMATRIX TurnMatrix(const D3DXVECTOR3& turn);

inline float Length(const D3DXVECTOR3& v) { return D3DXVec3Length(&v); }
