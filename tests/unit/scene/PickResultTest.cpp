#include "scene/PickResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DrawTestContext.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"

namespace {

TEST(IntersectRayTriangle, HitsBothFacesAndEdgesButNotEdgeOn) {
    const D3DXVECTOR3 origin(0, 0, 0);
    const D3DXVECTOR3 forward(0, 0, 1);
    struct Case {
        D3DXVECTOR3 a, b, c;
        int hit;
        float t;
    } cases[] = {
        {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}, 1, 5.0f},    // in front
        {{-1, -1, 5}, {0, 1, 5}, {1, -1, 5}, 1, 5.0f},    // the other face
        {{-1, -1, -3}, {1, -1, -3}, {0, 1, -3}, 1, -3.0f},  // behind the origin counts
        {{1, -1, 5}, {3, -1, 5}, {2, 1, 5}, 0, 0.0f},      // beside the ray
        {{0, -1, 5}, {2, -1, 5}, {0, 1, 5}, 1, 5.0f},      // on the edge a-c (u = 0)
        {{-1, 0, 5}, {1, 0, 5}, {0, 2, 5}, 1, 5.0f},       // on the edge a-b (v = 0)
        {{-2, 0, 5}, {0, -2, 5}, {0, 0, 5}, 1, 5.0f},      // at corner c (u + v = 1)
        {{-1, 0, 5}, {1, 0, 5}, {0, 0, 9}, 0, 0.0f},       // seen edge-on
    };
    for (const Case& c : cases) {
        float t = 0.0f, u = 0.0f, v = 0.0f;
        EXPECT_EQ(IntersectRayTriangle(origin, forward, c.a, c.b, c.c, &t, &u, &v), c.hit) << c.a.x << c.c.z;
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
}

class PickTest : public ::testing::Test {
protected:
    // A mesh entity with the triangles, its buffers made on the test's device.
    Entity& Mesh(const std::vector<D3DXVECTOR3>& corners, D3DXVECTOR3 sphereCentre = D3DXVECTOR3(0, 0, 100)) {
        entities.push_back(std::make_unique<Entity>(EntityKind::Mesh, &t.context));
        Entity& e = *entities.back();
        e.vertexCount = int32_t(corners.size());
        e.vertices = new EntityVertex[corners.size()];
        e.indices = new uint16_t[corners.size()];
        for (size_t i = 0; i < corners.size(); ++i) {
            e.vertices[i].position = corners[i];
            e.indices[i] = uint16_t(i);
        }
        D3DXMatrixIdentity(&e.placement);
        e.sphereCentre = sphereCentre;
        renderer.RebuildBuffers(&e);
        return e;
    }

    DrawTestContext t;
    EntityRenderer renderer{&t.context, nullptr};
    PickResult pick;
    std::vector<std::unique_ptr<Entity>> entities;
};

const std::vector<D3DXVECTOR3> kBeside = {{5, 5, 100}, {7, 5, 100}, {6, 7, 100}};
const std::vector<D3DXVECTOR3> kOnAxis = {{-1, -1, 100}, {1, -1, 100}, {0, 1, 100}};

TEST_F(PickTest, ViewRayHitsTheTrianglesOnTheViewAxis) {
    std::vector<D3DXVECTOR3> both = kBeside;
    both.insert(both.end(), kOnAxis.begin(), kOnAxis.end());
    EXPECT_EQ(pick.TestViewRay(Mesh(both)), 1);
    EXPECT_FLOAT_EQ(pick.t, 100.0f);
    EXPECT_EQ(pick.TestViewRay(Mesh(kBeside)), 0);

    // The entity's transform places the triangles: here the placement moves them onto the axis.
    Entity& moved = Mesh(kBeside);
    moved.SetPosition(D3DXVECTOR3(-6, -6, 0));
    EXPECT_EQ(pick.TestViewRay(moved), 1);
    // The local transform applies before the scale: scaled four times, a shift of 0.5 becomes 2 and takes
    // the triangle off the axis (x from 1 to 3).
    Entity& scaled = Mesh(kOnAxis);
    scaled.scale = D3DXVECTOR3(4, 1, 1);
    renderer.RebuildBuffers(&scaled);
    EXPECT_EQ(pick.TestViewRay(scaled), 1);
    scaled.local._41 = 0.5f;
    EXPECT_EQ(pick.TestViewRay(scaled), 0);

    // The ray follows the camera's forward axis.
    t.cameraAxes[1] = D3DXVECTOR3(1, 0, 0);
    EXPECT_EQ(pick.TestViewRay(Mesh({{50, -1, -1}, {50, 1, -1}, {50, 0, 1}}, D3DXVECTOR3(50, 0, 0))), 1);
    EXPECT_EQ(pick.TestViewRay(Mesh(kOnAxis, D3DXVECTOR3(50, 0, 0))), 0);
}

TEST_F(PickTest, NeverPicksHiddenEntitiesOrThoseBehindTheEye) {
    Entity& hidden = Mesh(kOnAxis);
    hidden.hidden = 1;
    EXPECT_EQ(pick.TestViewRay(hidden), 0);
    // The sphere centre decides, though a triangle crosses the view axis.
    EXPECT_EQ(pick.TestViewRay(Mesh(kOnAxis, D3DXVECTOR3(0, 0, -1))), 0);
    // A triangle behind the eye still counts when the entity as a whole lies ahead.
    EXPECT_EQ(pick.TestViewRay(Mesh({{-1, -1, -20}, {1, -1, -20}, {0, 1, -20}}, D3DXVECTOR3(0, 0, 5))), 1);
    EXPECT_FLOAT_EQ(pick.t, -20.0f);
}

// Vertices are taken three at a time as a list, whatever the entity's primitive.
TEST_F(PickTest, VerticesAreReadAsATriangleList) {
    Entity& strip = Mesh({{5, -5, 100}, {-1, -1, 100}, {1, -1, 100}, {0, 1, 100}});
    strip.primitive = D3DPT_TRIANGLESTRIP;
    EXPECT_EQ(pick.TestViewRay(strip), 0);  // the strip's second triangle crosses the axis, the list has none
    EXPECT_EQ(pick.TestViewRay(Mesh({{-1, -1, 100}, {1, -1, 100}})), 0);
}

TEST_F(PickTest, WithoutAReadableBufferNothingIsPicked) {
    Entity& failing = Mesh(kOnAxis);
    t.device.FailNext("VertexBuffer::Lock", D3DERR_INVALIDCALL);
    EXPECT_EQ(pick.TestViewRay(failing), 0);
    EXPECT_EQ(pick.TestViewRay(failing), 1);

    // A vertex count beyond the buffer reads only what the buffer holds.
    failing.vertexCount = 3000;
    EXPECT_EQ(pick.TestViewRay(failing), 1);

    Entity& bare = Mesh(kOnAxis);
    for (GeometryBuffers& set : bare.buffers) set.Release();
    EXPECT_EQ(pick.TestViewRay(bare), 0);
}

}  // namespace
