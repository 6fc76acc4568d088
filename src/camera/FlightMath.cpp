/*
 * Small helpers that carry positions between cells, evaluate splines and build rotations for
 * camera flight. Keys are first brought into one common cell, then interpolated, and the result is
 * anchored again so that coordinates stay small. Only AnchorPosition and PlaceWorldCamera take a
 * world they may change.
 */
#include "camera/FlightMath.h"

#include <cmath>

#include "base/MathHelper.h"
#include "camera/FlightPath.h"
#include "scene/World.h"

namespace {

// Below this share of |up| × |view|, the cross product of the two gives no direction worth normalising.
constexpr float kParallelShare = 1e-6f;

}  // namespace

D3DXVECTOR3 KeyPositionInCell(const World& world, const PathKey& key, int cell, bool wrap) {
    if (key.cell == cell) return key.position;
    // Positions are subtracted from cell centres, so both centres and the key meet in cell units
    // before the result is scaled back to local ones.
    D3DXVECTOR3 p =
        (world.CellCentre(cell) - (world.CellCentre(key.cell) - key.position * World::kLocalToCell)) * World::kCellToLocal;
    // With a period of 20000, an offset of 15000 becomes -5000.
    if (wrap) FlightPath::WrapOffset(&p);
    return p;
}

void AnchorPosition(World& world, int* cell, D3DXVECTOR3* position, int fromCell) {
    *cell = fromCell;
    // The sum of the components is compared, not the length: (1000, 1000, 600) gives 2600 and is
    // re-anchored.
    if (std::fabs(position->x) + std::fabs(position->y) + std::fabs(position->z) > kAnchorDistance) {
        world.RelocateToCell(cell, position, fromCell);
    }
}

void PlaceWorldCamera(World& world, int cell) {
    // A cell without a leaf leaves the world's camera where it was.
    if (cell < 0 || cell >= World::kCellCount || !world.leaves[cell]) return;
    world.currentLeaf = world.leaves[cell];
    world.currentCellCentre = world.currentLeaf->centre;
    world.currentCell = cell;
}

D3DXVECTOR3 CatmullRom(const D3DXVECTOR3 points[4], float t) {
    D3DXVECTOR3 out;
    // The curve runs from points[1] at t = 0 to points[2] at t = 1; the outer two only shape it.
    D3DXVec3CatmullRom(&out, &points[0], &points[1], &points[2], &points[3], t);
    return out;
}

bool BasisFromUpView(const D3DXVECTOR3& up, const D3DXVECTOR3& view, D3DXMATRIX* basis) {
    D3DXVECTOR3 right;
    D3DXVec3Cross(&right, &up, &view);
    const float rightLength = D3DXVec3Length(&right);
    // Written as a negation so that NaN is refused too, before the division.
    if (!(rightLength > kParallelShare * D3DXVec3Length(&up) * D3DXVec3Length(&view))) return false;
    right /= rightLength;
    D3DXVECTOR3 u;
    D3DXVec3Normalize(&u, &up);
    D3DXVECTOR3 f;
    D3DXVec3Cross(&f, &right, &u);
    D3DXVec3Normalize(&f, &f);
    MatrixFromBasis(basis, right, u, f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    return true;
}

D3DXVECTOR3 DirectionOr(const D3DXVECTOR3& v, const D3DXVECTOR3& fallback) {
    const float length = D3DXVec3Length(&v);
    return length > 0.0f ? v / length : fallback;
}

D3DXVECTOR3 EulerOf(const D3DXMATRIX& rotation) {
    MathHelper math;
    D3DXVECTOR3 out;
    math.MatrixToEuler(&out, rotation);
    return out;
}

D3DXMATRIX TurnMatrix(const D3DXVECTOR3& turn) {
    D3DXQUATERNION q;
    // The function takes yaw first, hence y before x.
    D3DXQuaternionRotationYawPitchRoll(&q, turn.y, turn.x, turn.z);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &q);
    return rotation;
}
