/*
 * Builds six planes whose normals point into the view volume, so a positive signed distance means
 * the inner side. Build must run again whenever the camera or the cell offset changes; TestSphere
 * then only reads the planes.
 */
#include "scene/Frustum.h"

#include <cmath>

void PlaneFromPoints(D3DXPLANE* out, D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c) {
    D3DXVECTOR3 ab = b - a;
    D3DXVECTOR3 ac = c - a;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &ab, &ac);
    float length = D3DXVec3Length(&n);
    // Written as a negation so that a NaN length also ends in the zero plane instead of a
    // division.
    if (!(length > 0.0f)) {
        *out = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    n /= length;
    *out = D3DXPLANE(n.x, n.y, n.z, -D3DXVec3Dot(&n, &a));
}

Frustum::Frustum() {
    for (D3DXPLANE& plane : planes) plane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
}

void Frustum::Build(const D3DXVECTOR3& offset, const ViewParameters& view) {
    const D3DXVECTOR3 eye = -offset;
    const D3DXVECTOR3& r = view.right;
    const D3DXVECTOR3& u = view.up;
    const D3DXVECTOR3& f = view.forward;

    if (view.orthographic == 0) {
        float w = view.backBufferWidth;
        float h = view.backBufferHeight;
        // The distance at which the view is exactly h units high: h = 600 with a 90 degree field
        // of view gives 300. Corners p0 to p3 run top right, top left, bottom left, bottom right,
        // and this order turns the normals inward.
        float distance = (h * 0.5f) / std::tan(view.fieldOfViewInUse * 0.5f);
        D3DXVECTOR3 p0 = eye + f * distance + r * (w * 0.5f) + u * (h * 0.5f);
        D3DXVECTOR3 p1 = p0 - r * w;
        D3DXVECTOR3 p2 = p1 - u * h;
        D3DXVECTOR3 p3 = p2 + r * w;
        PlaneFromPoints(&planes[kTop], eye, p0, p1);
        PlaneFromPoints(&planes[kLeft], eye, p1, p2);
        PlaneFromPoints(&planes[kBottom], eye, p2, p3);
        PlaneFromPoints(&planes[kRight], eye, p3, p0);
    } else {
        float h = view.zoom;
        float w = view.aspect * h;
        D3DXVECTOR3 p0 = eye + r * (w * 0.5f) + u * (h * 0.5f);
        D3DXVECTOR3 p1 = p0 - r * w;
        D3DXVECTOR3 p2 = p1 - u * h;
        D3DXVECTOR3 p3 = p2 + r * w;
        // Only gives each side plane a third point along the view direction; its length does not
        // affect the plane.
        D3DXVECTOR3 back = f * h;
        PlaneFromPoints(&planes[kTop], p0 - back, p0, p1);
        PlaneFromPoints(&planes[kLeft], p1 - back, p1, p2);
        PlaneFromPoints(&planes[kBottom], p2 - back, p2, p3);
        PlaneFromPoints(&planes[kRight], p3 - back, p3, p0);
    }

    D3DXVECTOR3 farCentre = eye + f * view.farPlane;
    PlaneFromPoints(&planes[kFar], farCentre, farCentre + u * 10000.0f, farCentre + r * 10000.0f);
    D3DXVECTOR3 nearCentre = eye + f * view.nearPlane;
    PlaneFromPoints(&planes[kNear], nearCentre, nearCentre + r * 10000.0f, nearCentre + u * 10000.0f);
}

int Frustum::TestSphere(const D3DXVECTOR3& centre, float radius, float* distance) const {
    int inside = 0;
    for (const D3DXPLANE& plane : planes) {
        float s = plane.a * centre.x + plane.b * centre.y + plane.c * centre.z + plane.d;
        *distance = s;
        // With radius 2, a distance of -2 is outside, 2 still intersects and 3 is inside. The near
        // plane comes last, so a sphere that passes leaves its depth in distance.
        if (s <= -radius) return kOutside;
        if (s > radius) ++inside;
    }
    return inside == kPlaneCount ? kInside : kIntersecting;
}
