// CollisionSystem: once per frame, the collidable entities are tested against each other as oriented boxes;
// an overlapping pair loses the component of its relative velocity along the line between the two entities,
// shared equally, and both get their collided flag.
//
// The box of an entity is its model-space box (boxCentre, boxHalfExtents) placed by its placement alone:
// centre at boxCentre x the placement's rotation + its position, axes the placement's rows 0-2. Scale and
// local transform take no part.
#pragma once
#include <d3dx9math.h>

#include "scene/SceneContext.h"

class Entity;

// Expresses box b in the frame of box a, given the two placements and model-space box centres. On return b
// holds b's axes in a's axes (b[j][i] = b's axis j . a's axis i) with row 3 the centre of box b relative to
// the centre of box a in a's axes, and centreB holds b's centre turned into a's axes. b and centreB are the
// caller's copies.
void BoxInFrameOf(const D3DXMATRIX& a, const D3DXVECTOR3& centreA, D3DXMATRIX* b, D3DXVECTOR3* centreB);

class CollisionSystem {
public:
    // The collidable list and the world come from the context.
    explicit CollisionSystem(SceneContext* context);
    virtual ~CollisionSystem();
    CollisionSystem(const CollisionSystem&) = delete;
    CollisionSystem& operator=(const CollisionSystem&) = delete;

    // The per-frame pass: with two collidable entities or more, every collided flag is cleared, then every
    // pair in list order is tested and, when it overlaps, answered at once, so later pairs see the changed
    // velocities.
    void CollideAll();
    // 1 when the boxes of a and b overlap (touching counts), else 0.
    int BoxesOverlap(const Entity& a, const Entity& b) const;
    // The velocity response of an overlapping pair; both get collided = 1.
    void Respond(Entity& a, Entity& b) const;

private:
    // The vector from a to b in local units of a's cell, over the nearest image of b when the two lie in
    // different cells; false when their cells differ and there is no world to relate them.
    bool Offset(const Entity& a, const Entity& b, D3DXVECTOR3* out) const;

    SceneContext* context_;
};
