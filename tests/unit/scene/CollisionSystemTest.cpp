#include "scene/CollisionSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "scene/Entity.h"
#include "scene/World.h"
#include "SceneTestContext.h"

namespace {

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// An entity's box in world space, in double precision: its eight corners and its three axes.
struct WorldBox {
    std::array<Vec, 8> corners;
    std::array<Vec, 3> axes;
};

WorldBox BoxOf(const Entity& e) {
    WorldBox box;
    const D3DXMATRIX& m = e.placement;
    for (int r = 0; r < 3; ++r) box.axes[r] = {m.m[r][0], m.m[r][1], m.m[r][2]};
    const double c[3] = {e.boxCentre.x, e.boxCentre.y, e.boxCentre.z};
    const double h[3] = {e.boxHalfExtents.x, e.boxHalfExtents.y, e.boxHalfExtents.z};
    Vec centre = {m._41, m._42, m._43};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) centre[k] += c[r] * box.axes[r][k];
    }
    for (int i = 0; i < 8; ++i) {
        Vec p = centre;
        for (int r = 0; r < 3; ++r) {
            const double sign = (i >> r) & 1 ? 1.0 : -1.0;
            for (int k = 0; k < 3; ++k) p[k] += sign * h[r] * box.axes[r][k];
        }
        box.corners[i] = p;
    }
    return box;
}

// The reference: the gap between the two boxes' corner shadows on every candidate axis (positive where the
// axis separates them), normalised. Axes 0-5 are the faces, 6-14 the edge crosses (nan when degenerate).
std::array<double, 15> Gaps(const Entity& a, const Entity& b) {
    const WorldBox A = BoxOf(a);
    const WorldBox B = BoxOf(b);
    std::array<Vec, 15> axes;
    for (int i = 0; i < 3; ++i) {
        axes[i] = A.axes[i];
        axes[3 + i] = B.axes[i];
        for (int j = 0; j < 3; ++j) axes[6 + 3 * i + j] = Cross(A.axes[i], B.axes[j]);
    }
    std::array<double, 15> gaps;
    for (int k = 0; k < 15; ++k) {
        const double length = std::sqrt(Dot(axes[k], axes[k]));
        if (length < 1e-6) {
            gaps[k] = NAN;
            continue;
        }
        double loA = INFINITY, hiA = -INFINITY, loB = INFINITY, hiB = -INFINITY;
        for (const Vec& p : A.corners) {
            loA = std::fmin(loA, Dot(p, axes[k]) / length);
            hiA = std::fmax(hiA, Dot(p, axes[k]) / length);
        }
        for (const Vec& p : B.corners) {
            loB = std::fmin(loB, Dot(p, axes[k]) / length);
            hiB = std::fmax(hiB, Dot(p, axes[k]) / length);
        }
        gaps[k] = std::fmax(loB - hiA, loA - hiB);
    }
    return gaps;
}

class CollisionTest : public ::testing::Test {
protected:
    CollisionTest() { t.MakeWorld(); }

    // A collidable entity with a box of the half extents, listed in the collidable list.
    Entity& Box(const D3DXVECTOR3& position, const D3DXVECTOR3& half = D3DXVECTOR3(1, 1, 1), int cell = 6) {
        entities.push_back(std::make_unique<Entity>(EntityKind::Mesh, &t.context));
        Entity& e = *entities.back();
        e.SetPosition(position);
        e.boxHalfExtents = half;
        e.cell = cell;
        e.collidable = 1;
        t.collidable.Append(&e);
        return e;
    }

    SceneTestContext t;
    CollisionSystem collisions{&t.context};
    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(CollisionTest, UnitBoxesTouchingAtTwoOverlapAndApartByMoreDoNot) {
    for (int axis = 0; axis < 3; ++axis) {
        for (float distance : {2.0f, 2.0001f}) {
            D3DXVECTOR3 offset(0, 0, 0);
            (&offset.x)[axis] = distance;
            Entity& a = Box(D3DXVECTOR3(100, 200, 300));
            Entity& b = Box(D3DXVECTOR3(100, 200, 300) + offset);
            EXPECT_EQ(collisions.BoxesOverlap(a, b), distance == 2.0f ? 1 : 0) << axis << " " << distance;
            EXPECT_EQ(collisions.BoxesOverlap(b, a), distance == 2.0f ? 1 : 0) << axis << " " << distance;
        }
    }
}

// Two cubes turned 45 degrees about different axes, edge to edge along the diagonal: every face axis shows
// them overlapping, only the cross of two edges separates them.
TEST_F(CollisionTest, AnEdgeCrossAxisAloneSeparates) {
    for (float distance : {2.7f, 2.8f}) {
        Entity& a = Box(D3DXVECTOR3(0, 0, 0));
        D3DXMatrixRotationZ(&a.placement, 0.78539816f);
        const float along = distance / std::sqrt(3.0f);
        Entity& b = Box(D3DXVECTOR3(0, 0, 0));
        D3DXMatrixRotationX(&b.placement, 0.78539816f);
        b.SetPosition(D3DXVECTOR3(along, along, along));
        const std::array<double, 15> gaps = Gaps(a, b);
        for (int k = 0; k < 6; ++k) ASSERT_LT(gaps[k], 0.0) << k;
        EXPECT_EQ(collisions.BoxesOverlap(a, b), distance == 2.7f ? 1 : 0) << distance;
    }
}

// Random pairs of turned, offset boxes against the corner shadows on the fifteen axes; pairs that lie
// within a hair of touching on some axis are left out, as rounding may decide them either way.
TEST_F(CollisionTest, BoxTestAgreesWithCornerShadowsOnRandomPairs) {
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> extent(0.2f, 3.0f);
    int compared = 0, overlapping = 0, onlyByEdges = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        entities.clear();
        Entity* pair[2];
        for (Entity*& e : pair) {
            e = &Box(D3DXVECTOR3(unit(random), unit(random), unit(random)) * 4.0f,
                     D3DXVECTOR3(extent(random), extent(random), extent(random)));
            D3DXQUATERNION q(unit(random), unit(random), unit(random), unit(random));
            D3DXQuaternionNormalize(&q, &q);
            const D3DXVECTOR3 position = e->Position();
            D3DXMatrixRotationQuaternion(&e->placement, &q);
            e->SetPosition(position);
            e->boxCentre = D3DXVECTOR3(unit(random), unit(random), unit(random));
        }
        const std::array<double, 15> gaps = Gaps(*pair[0], *pair[1]);
        bool ambiguous = false, separate = false, separateByFace = false;
        for (int k = 0; k < 15; ++k) {
            if (std::isnan(gaps[k])) continue;
            if (std::fabs(gaps[k]) < 1e-3) ambiguous = true;
            if (gaps[k] > 0.0) {
                separate = true;
                if (k < 6) separateByFace = true;
            }
        }
        if (ambiguous) continue;
        ++compared;
        overlapping += separate ? 0 : 1;
        onlyByEdges += separate && !separateByFace ? 1 : 0;
        ASSERT_EQ(collisions.BoxesOverlap(*pair[0], *pair[1]), separate ? 0 : 1) << "trial " << trial;
    }
    t.collidable.Clear();
    // The sample holds every kind of pair.
    EXPECT_GT(compared, 3000);
    EXPECT_GT(overlapping, 500);
    EXPECT_GT(onlyByEdges, 10);
}

TEST_F(CollisionTest, TestingLeavesTheBoxesAsTheyAre) {
    Entity& a = Box(D3DXVECTOR3(0, 0, 0));
    Entity& b = Box(D3DXVECTOR3(1, 0.5f, 0));
    D3DXMatrixRotationYawPitchRoll(&b.placement, 0.3f, 0.6f, 0.9f);
    b.SetPosition(D3DXVECTOR3(1, 0.5f, 0));
    b.boxCentre = D3DXVECTOR3(0.5f, -0.25f, 0.75f);
    const D3DXMATRIX placement = b.placement;
    for (int frame = 0; frame < 3; ++frame) {
        collisions.CollideAll();
        EXPECT_EQ(a.collided, 1);
    }
    EXPECT_EQ(b.boxCentre, D3DXVECTOR3(0.5f, -0.25f, 0.75f));
    EXPECT_EQ(b.placement, placement);
}

// The response takes the relative velocity along the line between the two away, half from each.
TEST_F(CollisionTest, OverlappingPairsLoseTheirRelativeVelocityAlongTheLineBetweenThem) {
    struct Case {
        D3DXVECTOR3 va, vb, expectA, expectB;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}},           // approaching
        {{-2, 1, 0}, {1, 0, 3}, {-0.5f, 1, 0}, {-0.5f, 0, 3}},        // moving apart, with sideways motion kept
        {{0, 5, 0}, {0, -5, 0}, {0, 5, 0}, {0, -5, 0}},               // nothing along the line
    };
    for (const Case& c : cases) {
        Entity& a = Box(D3DXVECTOR3(0, 0, 0));
        Entity& b = Box(D3DXVECTOR3(1.5f, 0, 0));
        a.velocity = c.va;
        b.velocity = c.vb;
        collisions.Respond(a, b);
        EXPECT_EQ(a.velocity, c.expectA);
        EXPECT_EQ(b.velocity, c.expectB);
        EXPECT_EQ(a.collided + b.collided, 2);
    }
}

TEST_F(CollisionTest, CoincidentEntitiesCollideWithoutAPush) {
    Entity& a = Box(D3DXVECTOR3(7, 7, 7));
    Entity& b = Box(D3DXVECTOR3(7, 7, 7));
    a.velocity = D3DXVECTOR3(1, 2, 3);
    b.velocity = D3DXVECTOR3(-1, 0, 0);
    collisions.CollideAll();
    EXPECT_EQ(a.collided + b.collided, 2);
    EXPECT_EQ(a.velocity, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(b.velocity, D3DXVECTOR3(-1, 0, 0));
}

// Pairs are answered in list order, each at once, so later pairs see the velocities earlier ones left.
TEST_F(CollisionTest, ThreeOverlappingEntitiesAreAnsweredPairByPairInListOrder) {
    Entity& a = Box(D3DXVECTOR3(0, 0, 0));
    Entity& b = Box(D3DXVECTOR3(1, 0, 0));
    Entity& c = Box(D3DXVECTOR3(2, 0, 0));
    Entity& far = Box(D3DXVECTOR3(50, 0, 0));
    far.collided = 1;
    a.velocity = D3DXVECTOR3(1, 0, 0);
    c.velocity = D3DXVECTOR3(-1, 0, 0);
    collisions.CollideAll();
    // (a, b): 0.5, 0.5; (a, c): a -0.25, c -0.25; (b, c): 0.125 each.
    EXPECT_EQ(a.velocity, D3DXVECTOR3(-0.25f, 0, 0));
    EXPECT_EQ(b.velocity, D3DXVECTOR3(0.125f, 0, 0));
    EXPECT_EQ(c.velocity, D3DXVECTOR3(0.125f, 0, 0));
    EXPECT_EQ(a.collided + b.collided + c.collided, 3);
    EXPECT_EQ(far.collided, 0);
}

TEST_F(CollisionTest, FewerThanTwoCollidableEntitiesLeaveTheFlagsAlone) {
    collisions.CollideAll();
    Entity& only = Box(D3DXVECTOR3(0, 0, 0));
    only.collided = 1;
    collisions.CollideAll();
    EXPECT_EQ(only.collided, 1);
}

// Entities of different cells are compared by where they are in the world, over the nearest image.
TEST_F(CollisionTest, PairsInDifferentCellsMeetAcrossTheCellBoundary) {
    const int home = CellAt(*t.world, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    const int east = CellAt(*t.world, D3DXVECTOR3(1.5f, 0.5f, 0.5f));
    const int west = CellAt(*t.world, D3DXVECTOR3(-1.5f, 0.5f, 0.5f));
    ASSERT_GE(east, 0);
    ASSERT_GE(west, 0);
    struct Case {
        int cellA;
        D3DXVECTOR3 a;
        int cellB;
        D3DXVECTOR3 b;
        int overlap;
    } cases[] = {
        {home, {0, 0, 0}, east, {0, 0, 0}, 0},              // the same local place, 5000 units apart
        {home, {2499.5f, 0, 0}, east, {-2499.5f, 0, 0}, 1},  // one unit apart across the boundary
        {home, {2499.5f, 0, 0}, east, {-2497.0f, 0, 0}, 0},  // three units apart
        {west, {-2499.5f, 0, 0}, east, {2499.5f, 0, 0}, 1},  // one unit apart across the wrap of the world
    };
    for (const Case& c : cases) {
        Entity& a = Box(c.a, D3DXVECTOR3(1, 1, 1), c.cellA);
        Entity& b = Box(c.b, D3DXVECTOR3(1, 1, 1), c.cellB);
        EXPECT_EQ(collisions.BoxesOverlap(a, b), c.overlap) << c.cellA << " " << c.cellB << " " << c.a.x;
    }

    // Across the wrap, b lies one unit to a's -x side.
    Entity& a = Box(D3DXVECTOR3(-2499.5f, 0, 0), D3DXVECTOR3(1, 1, 1), west);
    Entity& b = Box(D3DXVECTOR3(2499.5f, 0, 0), D3DXVECTOR3(1, 1, 1), east);
    a.velocity = D3DXVECTOR3(-1, 0.5f, 0);
    collisions.Respond(a, b);
    EXPECT_NEAR(a.velocity.x, -0.5f, 1e-4f);
    EXPECT_NEAR(b.velocity.x, -0.5f, 1e-4f);
    EXPECT_NEAR(a.velocity.y, 0.5f, 1e-4f);
}

}  // namespace
