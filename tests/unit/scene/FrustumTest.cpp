/*
 * Checks the plane maths and sphere culling of the frustum against positions worked out by hand.
 * Each frustum test either builds the six planes from an eye offset and a view or writes them
 * directly, then asks for a sphere's class and a signed distance. That distance comes from the
 * near plane when the sphere is kept and from the rejecting plane when it is not. Kept points have
 * positive distances, so the normals point inward. The expected numbers follow from the shared
 * view, so changing it changes them.
 */
#include "scene/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestContext.h"

namespace {

// An eye looking along +z with a vertical angle of 60 degrees on a 640 by 480 image, keeping
// depths from 3 to 5000. The orthographic flag is left at its default here, and the orthographic
// test switches it on.
ViewParameters PerspectiveView() {
    ViewParameters view{};
    view.right = D3DXVECTOR3(1, 0, 0);
    view.up = D3DXVECTOR3(0, 1, 0);
    view.forward = D3DXVECTOR3(0, 0, 1);
    view.backBufferWidth = 640;
    view.backBufferHeight = 480;
    view.fieldOfViewInUse = 3.14159265f / 3.0f;
    view.aspect = 640.0f / 480.0f;
    view.zoom = 100.0f;
    view.nearPlane = 3.0f;
    view.farPlane = 5000.0f;
    return view;
}

TEST(PlaneFromPointsTest, NormalisedPlaneThroughThePoints) {
    D3DXPLANE plane;
    // The edges (3, 0, 0) and (0, 7, 0) have the cross product (0, 0, 21), which normalises to (0,
    // 0, 1); d is then -5. Swapping two of the points would flip all the signs, so the order of
    // the points decides which side is kept.
    PlaneFromPoints(&plane, D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(3, 0, 5), D3DXVECTOR3(0, 7, 5));
    EXPECT_FLOAT_EQ(plane.a, 0.0f);
    EXPECT_FLOAT_EQ(plane.b, 0.0f);
    EXPECT_FLOAT_EQ(plane.c, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -5.0f);
}

TEST(PlaneFromPointsTest, CollinearPointsGiveTheZeroPlane) {
    const D3DXVECTOR3 cases[][3] = {
        {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(2, 2, 2)},
        {D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(4, 5, 6)},
    };
    for (const auto& points : cases) {
        // Filled with nines so that the zeros must have been written by the call. The second case
        // has three equal points, which span no plane either.
        D3DXPLANE plane(9, 9, 9, 9);
        PlaneFromPoints(&plane, points[0], points[1], points[2]);
        EXPECT_EQ(plane, D3DXPLANE(0, 0, 0, 0));
    }
}

TEST(FrustumTest, PerspectiveSphereTests) {
    Frustum frustum;
    frustum.Build(D3DXVECTOR3(0, 0, 0), PerspectiveView());
    struct Case {
        D3DXVECTOR3 centre;
        float radius;
        int result;
    } cases[] = {
        {D3DXVECTOR3(0, 0, 100), 1.0f, Frustum::kInside},
        {D3DXVECTOR3(0, 0, -100), 1.0f, Frustum::kOutside},     // behind the eye
        {D3DXVECTOR3(0, 0, 6000), 1.0f, Frustum::kOutside},     // beyond the far plane
        {D3DXVECTOR3(0, 0, 4999), 5.0f, Frustum::kIntersecting},
        {D3DXVECTOR3(0, 500, 100), 1.0f, Frustum::kOutside},    // far above the 60 degree view
        {D3DXVECTOR3(0, 0, 2.5f), 1.0f, Frustum::kIntersecting},  // crossing the near plane
    };
    // At z = 4999 the far plane is 1 away, less than the radius of 5, so the sphere intersects. At
    // z = 2.5 the near distance is -0.5, still above -1, so it intersects too.
    for (const Case& c : cases) {
        float distance = 0.0f;
        EXPECT_EQ(frustum.TestSphere(c.centre, c.radius, &distance), c.result) << c.centre.z << " " << c.centre.y;
        // Only kept spheres report the near plane's distance, for example 100 - 3 = 97. A rejected
        // one reports another value, which has its own test below.
        if (c.result != Frustum::kOutside) {
            EXPECT_NEAR(distance, c.centre.z - 3.0f, 1e-3f);
        }
    }
}

TEST(FrustumTest, SidePlanesMeetTheImageRectangle) {
    // The top plane passes through the eye and the top edge of the image at distance (H / 2) / tan(fov / 2).
    Frustum frustum;
    frustum.Build(D3DXVECTOR3(0, 0, 0), PerspectiveView());
    // 240 / tan(30 degrees) is about 415.7, the depth at which one unit equals one pixel. The half
    // width of 320 at the same depth therefore also checks the aspect ratio.
    float d = 240.0f / std::tan(3.14159265f / 6.0f);
    D3DXVECTOR3 topEdge(0, 240.0f, d);
    D3DXVECTOR3 rightEdge(320.0f, 0, d);
    EXPECT_NEAR(D3DXPlaneDotCoord(&frustum.planes[Frustum::kTop], &topEdge), 0.0f, 1e-2f);
    EXPECT_NEAR(D3DXPlaneDotCoord(&frustum.planes[Frustum::kRight], &rightEdge), 0.0f, 1e-2f);
    // Unit normals make the plane equation a true distance, which is what lets it be compared with
    // a sphere's radius.
    for (const D3DXPLANE& plane : frustum.planes) {
        EXPECT_NEAR(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c, 1.0f, 1e-5f);
    }
}

TEST(FrustumTest, BoundaryOfAPlane) {
    // A single meaningful plane (the near plane at z = 3), the others far away on the kept side.
    Frustum frustum;
    // These give s = z + 1000, at least 1001 for the cases below, so they can never decide the
    // result against a radius of 2.
    for (D3DXPLANE& plane : frustum.planes) plane = D3DXPLANE(0, 0, 1, 1000);
    frustum.planes[Frustum::kNear] = D3DXPLANE(0, 0, 1, -3);
    struct Case {
        float z;
        int result;
    } cases[] = {
        {3.0f + 2.0f, Frustum::kIntersecting},  // touching from inside: s = radius
        {3.0f - 2.0f, Frustum::kOutside},       // s = -radius
        {3.0f + 2.5f, Frustum::kInside},
        {3.0f - 1.5f, Frustum::kIntersecting},
    };
    // Both limits are inclusive: s = 2 is not yet inside and s = -2 is already outside. The
    // distance is z - 3 in all four cases, whatever the class.
    for (const Case& c : cases) {
        float distance = 0.0f;
        EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(0, 0, c.z), 2.0f, &distance), c.result) << "z " << c.z;
        EXPECT_FLOAT_EQ(distance, c.z - 3.0f);
    }
}

TEST(FrustumTest, OutsideReportsTheRejectingPlanesDistance) {
    Frustum frustum;
    frustum.Build(D3DXVECTOR3(0, 0, 0), PerspectiveView());
    float distance = 0.0f;
    EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(0, 0, 6000), 1.0f, &distance), Frustum::kOutside);
    // The near plane would have given 5997; the expected -1000 belongs to the far plane.
    EXPECT_NEAR(distance, 5000.0f - 6000.0f, 1e-2f);
}

TEST(FrustumTest, OffsetMovesTheEye) {
    // A cell whose centre lies 2000 units ahead of the eye: the eye sits at z = -2000 in its frame.
    Frustum frustum;
    frustum.Build(D3DXVECTOR3(0, 0, 2000), PerspectiveView());
    float distance = 0.0f;
    EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(0, 0, 0), 1.0f, &distance), Frustum::kInside);
    EXPECT_NEAR(distance, 2000.0f - 3.0f, 1e-2f);
    // This sphere lies 100 units behind the eye, which sits at z = -2000 in the cell's frame.
    EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(0, 0, -2100), 1.0f, &distance), Frustum::kOutside);
}

TEST(FrustumTest, OrthographicSidePlanesAreParallelToTheView) {
    ViewParameters view = PerspectiveView();
    view.orthographic = 1;
    view.zoom = 100.0f;  // 133.3 wide, 100 high
    view.nearPlane = 1.0f;
    view.farPlane = 10000.0f;
    Frustum frustum;
    // The half extents are 66.7 and 50 at every depth. The sphere at y = 45 is 5 inside the top
    // plane even at z = 9000, while the one at y = 60 is 10 outside it.
    frustum.Build(D3DXVECTOR3(0, 0, 0), view);
    struct Case {
        D3DXVECTOR3 centre;
        int result;
        int rejectingPlane;  // -1 when not rejected
    } cases[] = {
        {D3DXVECTOR3(0, 45, 9000), Frustum::kInside, -1},     // no widening with distance, none narrowing
        {D3DXVECTOR3(60, 0, 20), Frustum::kInside, -1},
        {D3DXVECTOR3(0, 60, 9000), Frustum::kOutside, Frustum::kTop},
        {D3DXVECTOR3(0, 0, -500), Frustum::kOutside, Frustum::kNear},  // behind: only the near plane rejects
    };
    for (const Case& c : cases) {
        float distance = 0.0f;
        EXPECT_EQ(frustum.TestSphere(c.centre, 1.0f, &distance), c.result) << c.centre.y << " " << c.centre.z;
        // The loop does not run for kept spheres. For a rejected one, exactly the named plane must
        // reach -1, the negated radius, and no other.
        for (int p = 0; p < Frustum::kPlaneCount && c.rejectingPlane >= 0; ++p) {
            float s = D3DXPlaneDotCoord(&frustum.planes[p], &c.centre);
            EXPECT_EQ(s <= -1.0f, p == c.rejectingPlane) << "plane " << p;
        }
    }
    for (int p = Frustum::kTop; p <= Frustum::kRight; ++p) EXPECT_NEAR(frustum.planes[p].c, 0.0f, 1e-6f);
}

TEST(FrustumTest, TurnedCameraKeepsInwardNormals) {
    // Looking along +x (right = -z, up = +y), a point ahead on +x is inside and one on +z is not.
    ViewParameters view = PerspectiveView();
    D3DXMATRIX camera;
    D3DXMatrixRotationY(&camera, 3.14159265f / 2.0f);
    // A rotation matrix holds the turned axes in its rows, so a quarter turn about y gives right
    // (0, 0, -1) and forward (1, 0, 0).
    view.right = D3DXVECTOR3(camera._11, camera._12, camera._13);
    view.up = D3DXVECTOR3(camera._21, camera._22, camera._23);
    view.forward = D3DXVECTOR3(camera._31, camera._32, camera._33);
    Frustum frustum;
    frustum.Build(D3DXVECTOR3(0, 0, 0), view);
    float distance = 0.0f;
    EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(300, 0, 0), 1.0f, &distance), Frustum::kInside);
    EXPECT_NEAR(distance, 297.0f, 1e-2f);
    EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(0, 0, 300), 1.0f, &distance), Frustum::kOutside);
}

}  // namespace
