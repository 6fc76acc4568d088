/*
 * Finds overlapping pairs of oriented boxes and takes out their relative motion along the line
 * joining the entities. CollideAll walks the context's collidable list, BoxesOverlap tests a pair
 * in the frame of its first box, and Respond changes the velocities. Both get the vector between
 * the entities from Offset, which hides whether the two share a cell. Positions are not changed
 * here, so a pair can still overlap in the next frame.
 */
#include "scene/CollisionSystem.h"

#include <cmath>

#include "base/CursorList.h"
#include "base/MathHelper.h"
#include "scene/Entity.h"
#include "scene/World.h"

// The transpose serves as the inverse of a's rotation, so rows 0-2 of a must be orthonormal. The
// translation is taken first because b is overwritten at the end.
void BoxInFrameOf(const D3DXMATRIX& a, const D3DXVECTOR3& centreA, D3DXMATRIX* b, D3DXVECTOR3* centreB) {
    const D3DXVECTOR3 translation = MatrixRow(*b, 3) - MatrixRow(a, 3);
    D3DXMATRIX aTransposed;
    D3DXMatrixTranspose(&aTransposed, &a);
    D3DXMATRIX r;
    // The full 4x4 product also mixes the translations into the fourth row and column; only the
    // 3x3 part is wanted, and t then replaces the first three elements of that row.
    D3DXMatrixMultiply(&r, b, &aTransposed);
    D3DXVECTOR3 translationInA;
    MultiplyVectorByMatrix3(&translationInA, aTransposed, translation);
    D3DXVECTOR3 turnedCentre;
    MultiplyVectorByMatrix3(&turnedCentre, r, *centreB);
    const D3DXVECTOR3 t = translationInA + turnedCentre - centreA;
    r._41 = t.x;
    r._42 = t.y;
    r._43 = t.z;
    *b = r;
    *centreB = turnedCentre;
}

CollisionSystem::CollisionSystem(SceneContext* context) : context_(context) {}

CollisionSystem::~CollisionSystem() = default;

bool CollisionSystem::Offset(const Entity& a, const Entity& b, D3DXVECTOR3* out) const {
    if (a.cell == b.cell) {
        *out = b.Position() - a.Position();
        return true;
    }
    const World* world = context_ ? context_->CurrentWorld() : nullptr;
    if (!world) return false;
    world->DeltaBetweenEntities(out, &a, &b, 1);
    *out *= World::kCellToLocal;
    return true;
}

int CollisionSystem::BoxesOverlap(const Entity& a, const Entity& b) const {
    // Entities in different cells are compared across the cell boundary: b's box is put where the wrapped
    // difference between the two places it relative to a.
    D3DXVECTOR3 offset;
    if (!Offset(a, b, &offset)) return 0;
    D3DXMATRIX frame = b.placement;
    if (a.cell != b.cell) {
        // BoxInFrameOf subtracts a's position again, so adding it here leaves just the wrapped
        // offset.
        frame._41 = a.placement._41 + offset.x;
        frame._42 = a.placement._42 + offset.y;
        frame._43 = a.placement._43 + offset.z;
    }
    D3DXVECTOR3 centreB = b.boxCentre;
    BoxInFrameOf(a.placement, a.boxCentre, &frame, &centreB);

    const float t[3] = {frame._41, frame._42, frame._43};
    const float alpha[3] = {a.boxHalfExtents.x, a.boxHalfExtents.y, a.boxHalfExtents.z};
    const float beta[3] = {b.boxHalfExtents.x, b.boxHalfExtents.y, b.boxHalfExtents.z};
    // r[j][i] = b's axis j . a's axis i.
    float r[3][3];
    float absR[3][3];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            r[j][i] = frame.m[j][i];
            absR[j][i] = std::fabs(r[j][i]);
        }
    }

    // The separating-axis test on 15 axes; the first axis that separates them ends it, and equality is
    // overlap.
    for (int i = 0; i < 3; ++i) {
        const float rb = beta[0] * absR[0][i] + beta[1] * absR[1][i] + beta[2] * absR[2][i];
        // With half extents 1 and 2 on aligned axes, a distance of 3 is not greater than 3 and
        // counts as touching; 3.1 separates the boxes.
        if (std::fabs(t[i]) > alpha[i] + rb) return 0;
    }
    for (int j = 0; j < 3; ++j) {
        const float projection = t[0] * r[j][0] + t[1] * r[j][1] + t[2] * r[j][2];
        const float ra = alpha[0] * absR[j][0] + alpha[1] * absR[j][1] + alpha[2] * absR[j][2];
        if (std::fabs(projection) > ra + beta[j]) return 0;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The axis is the cross product of a's axis i and b's axis j. When the two are exactly
            // parallel, both sides come to zero, and the strict comparison keeps this empty axis
            // from reporting a separation.
            const float projection = t[i2] * r[j][i1] - t[i1] * r[j][i2];
            const float ra = alpha[i1] * absR[j][i2] + alpha[i2] * absR[j][i1];
            const float rb = beta[j1] * absR[j2][i] + beta[j2] * absR[j1][i];
            if (std::fabs(projection) > ra + rb) return 0;
        }
    }
    return 1;
}

void CollisionSystem::Respond(Entity& a, Entity& b) const {
    a.collided = 1;
    b.collided = 1;
    // Two entities at one point give no direction to push along: they count as collided and keep their
    // velocities.
    D3DXVECTOR3 d;
    if (!Offset(a, b, &d)) return;
    const float length = D3DXVec3Length(&d);
    if (!(length > 0.0f)) return;
    const D3DXVECTOR3 n = d / length;
    const D3DXVECTOR3 relative = a.velocity - b.velocity;
    // Each entity takes half of the difference: speeds of 4 and -2 along n differ by 6, so both
    // end at 1 and their sum stays 2.
    const D3DXVECTOR3 j = n * D3DXVec3Dot(&relative, &n);
    a.velocity -= j * 0.5f;
    b.velocity += j * 0.5f;
}

void CollisionSystem::CollideAll() {
    const SceneEntityList* list = context_ ? context_->collidable : nullptr;
    // With fewer than two entities the pass ends before the flags are cleared, so they keep their
    // earlier values.
    if (!list || list->count < 2) return;
    ForEachItem<Entity>(*list, [](Entity* entity) { entity->collided = 0; });
    const CursorListNode* node = list->head;
    for (int i = 0; i < list->count && node; ++i, node = node->next) {
        Entity* a = static_cast<Entity*>(node->item);
        const CursorListNode* other = node->next;
        for (int j = i + 1; j < list->count && other; ++j, other = other->next) {
            Entity* b = static_cast<Entity*>(other->item);
            if (a && b && BoxesOverlap(*a, *b)) Respond(*a, *b);
        }
    }
}
