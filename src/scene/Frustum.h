// Frustum: the six planes of the camera's view volume in the local frame of one visible cell, and the
// sphere test that culls against them and yields the render-queue sort key.
#pragma once
#include <d3dx9math.h>

#include "scene/SceneContext.h"

// Plane through A, B and C: normal = normalise((B - A) x (C - A)), d = -normal . A. Three collinear (or
// coincident) points span no plane; they give the zero plane (0, 0, 0, 0), which rejects no sphere of
// positive radius.
void PlaneFromPoints(D3DXPLANE* out, D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c);

class Frustum {
public:
    enum Plane { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3, kFar = 4, kNear = 5, kPlaneCount = 6 };
    enum Result { kOutside = 0, kIntersecting = 1, kInside = 2 };

    Frustum();
    virtual ~Frustum() = default;

    // Rebuilds the planes for the camera of view, seen from a cell whose centre lies at offset from the
    // eye (local units), so the eye sits at -offset in the cell's frame.
    void Build(const D3DXVECTOR3& offset, const ViewParameters& view);

    // 0 outside, 1 intersecting, 2 inside. distance receives the signed distance from the last plane
    // tested: from the near plane for any result but 0.
    int TestSphere(const D3DXVECTOR3& centre, float radius, float* distance) const;

    D3DXPLANE planes[kPlaneCount];
};
