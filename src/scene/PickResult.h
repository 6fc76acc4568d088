// PickResult: whether the ray from the eye straight along the view direction passes through an entity's
// triangles. Meant for camera-relative entities, whose geometry is placed relative to the eye: the ray starts
// at the origin of that frame. The application owns one; the constellations ask it which of them the viewer
// looks at.
#pragma once
#include <d3dx9math.h>

class Entity;

// The ray-triangle test of Moeller and Trumbore: 1 when the ray from origin along direction meets the
// triangle a, b, c, either face, also behind the origin (t < 0); else 0. u is written for every triangle that
// is not seen edge-on, v for every one that also passes the u test, t only for a hit.
int IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                         const D3DXVECTOR3& b, const D3DXVECTOR3& c, float* t, float* u, float* v);

class PickResult {
public:
    PickResult();
    virtual ~PickResult();

    // 1 when the view ray meets at least one triangle of the entity's vertex buffer on the current device,
    // its vertices taken three at a time whatever its primitive type; 0 for a hidden entity, one whose sphere
    // centre lies behind the eye, or one without a readable buffer.
    int TestViewRay(const Entity& entity);

    float t = 0.0f;  // ray parameter of a hit
    float u = 0.0f;  // barycentric weights of the second and third corner
    float v = 0.0f;
};
