/*
 * Carries an entity's vertices into the frame of the eye and tests each triangle against the view
 * direction. TestViewRay settles the cheap refusals before it locks the vertex buffer, then lets
 * IntersectRayTriangle write into its own t, u and v. Those fields are working values shared by
 * the whole loop, so the return value is what tells a hit.
 */
#include "scene/PickResult.h"

#include "scene/Entity.h"
#include "scene/EntityRenderer.h"

namespace {

constexpr float kEdgeOn = 0.0001f;

}  // namespace

int IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                         const D3DXVECTOR3& b, const D3DXVECTOR3& c, float* t, float* u, float* v) {
    const D3DXVECTOR3 e1 = b - a;
    const D3DXVECTOR3 e2 = c - a;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    // det approaches zero as the ray becomes parallel to the triangle's plane, and the division
    // below needs it away from zero. It also scales with the triangle's size and the direction's
    // length.
    if (det > -kEdgeOn && det < kEdgeOn) return 0;
    const float inv = 1.0f / det;
    const D3DXVECTOR3 s = origin - a;
    *u = D3DXVec3Dot(&s, &p) * inv;
    if (*u < 0.0f || *u > 1.0f) return 0;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &s, &e1);
    *v = D3DXVec3Dot(&direction, &q) * inv;
    // u = 0.6 and v = 0.5 each lie within 0..1, but their sum of 1.1 is past the edge between b
    // and c.
    if (*v < 0.0f || *u + *v > 1.0f) return 0;
    *t = D3DXVec3Dot(&e2, &q) * inv;
    return 1;
}

PickResult::PickResult() = default;

PickResult::~PickResult() = default;

int PickResult::TestViewRay(const Entity& entity) {
    const SceneContext* context = entity.context;
    if (!context || entity.hidden) return 0;
    const D3DXVECTOR3 forward = context->Forward();
    if (D3DXVec3Dot(&forward, &entity.sphereCentre) < 0.0f) return 0;
    if (entity.vertexCount < 3) return 0;
    IDirect3DVertexBuffer9* buffer = entity.buffers[context->CurrentDeviceSlot()].vertexBuffer;
    if (!buffer) return 0;

    D3DXMATRIX scaling;
    D3DXMATRIX transform;
    D3DXMatrixScaling(&scaling, entity.scale.x, entity.scale.y, entity.scale.z);
    // Row vectors apply the left matrix first: local, then scale, then placement.
    D3DXMatrixMultiply(&transform, &entity.local, &scaling);
    D3DXMatrixMultiply(&transform, &transform, &entity.placement);

    // Never read past the buffer, whatever the vertex count says.
    D3DVERTEXBUFFER_DESC desc{};
    if (FAILED(buffer->GetDesc(&desc))) return 0;
    const UINT held = desc.Size / EntityRenderer::kVertexStride;
    const UINT vertices = UINT(entity.vertexCount) < held ? UINT(entity.vertexCount) : held;

    void* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) return 0;
    const auto* records = static_cast<const EntityGeometryVertex*>(data);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    int hit = 0;
    // Eight vertices give triangles at 0 and 3; the last two are left out.
    for (UINT k = 0; k + 3 <= vertices; k += 3) {
        D3DXVECTOR3 corners[3];
        for (UINT c = 0; c < 3; ++c) {
            const EntityGeometryVertex& record = records[k + c];
            corners[c] = TransformPoint(D3DXVECTOR3(record.x, record.y, record.z), transform);
        }
        if (IntersectRayTriangle(origin, forward, corners[0], corners[1], corners[2], &t, &u, &v)) hit = 1;
    }
    // The loop has no early return, so a successful lock is matched here.
    buffer->Unlock();
    return hit;
}
