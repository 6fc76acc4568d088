/*
 * Checks the geometry of World: a cube 4 cell units a side that repeats in all directions, cut
 * into 64 cells of 5000 local units each. The tests give places as a cell number plus a local
 * position and compare the difference, wrap and rebase functions with hand-worked numbers. The
 * camera position is the eye's local position negated; MoveCamera brings the camera point, the
 * current cell and its centre in line with it. Differences come out in cell units, rebased
 * positions in local units.
 */
#include "scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene/Entity.h"
#include "SceneTestContext.h"

namespace {

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : world(t.MakeWorld()) {}

    // An entity at a local position of a cell, without the context (it only carries a place).
    std::unique_ptr<Entity> At(int cell, const D3DXVECTOR3& local) {
        auto entity = std::make_unique<Entity>(EntityKind::Mesh, nullptr);
        entity->cell = cell;
        entity->SetPosition(local);
        return entity;
    }
    int Cell(float x, float y, float z) { return CellAt(world, D3DXVECTOR3(x, y, z)); }

    SceneTestContext t;
    World& world;
};

// A cell number is 8 * outer octant + inner octant. 15 = 8 * 1 + 7 is the outer octant centred on
// (1, -1, 1) plus the inner step (-0.5, 0.5, -0.5), which gives (0.5, -0.5, 0.5).
TEST_F(WorldTest, CellTreeNumbersCellsByOctant) {
    struct Case {
        int index;
        D3DXVECTOR3 centre;
    } cases[] = {
        {0, D3DXVECTOR3(1.5f, 1.5f, 1.5f)},
        {6, D3DXVECTOR3(0.5f, 0.5f, 0.5f)},
        {15, D3DXVECTOR3(0.5f, -0.5f, 0.5f)},
        {63, D3DXVECTOR3(-1.5f, 1.5f, -1.5f)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(world.leaves[c.index], nullptr);
        EXPECT_EQ(world.leaves[c.index]->centre, c.centre) << "cell " << c.index;
        EXPECT_EQ(world.leaves[c.index]->index, c.index);
        EXPECT_EQ(world.leaves[c.index]->depth, 3);
        // 0.95 covers the half diagonal of a unit cube, about 0.866, with some slack; the cube one
        // level up is twice as wide and has 1.9.
        EXPECT_FLOAT_EQ(world.leaves[c.index]->radius, 0.95f);
    }
    std::vector<int> central;
    for (int i = 0; i < World::kCellCount; ++i) {
        EXPECT_EQ(world.octrees[i]->cellCentre, world.leaves[i]->centre);
        // One central cell falls in each run of eight numbers, such as 6 and 15, whose centres lie
        // half a unit from the origin on each axis.
        if (world.leaves[i]->central) central.push_back(i);
    }
    EXPECT_EQ(central, (std::vector<int>{6, 15, 20, 29, 34, 43, 48, 57}));
    EXPECT_EQ(world.cellTree->depth, 1);
    EXPECT_FLOAT_EQ(world.cellTree->children[0]->radius, 1.9f);
}

// Offsets are whole periods of 4 with x running fastest, so image 12 is one step in x before 13,
// the zero offset that stands for the world itself.
TEST_F(WorldTest, ImageTableOffsets) {
    EXPECT_EQ(world.images[0].offset, D3DXVECTOR3(-4, -4, -4));
    EXPECT_EQ(world.images[13].offset, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(world.images[12].offset, D3DXVECTOR3(-4, 0, 0));
    EXPECT_EQ(world.images[26].offset, D3DXVECTOR3(4, 4, 4));
}

TEST_F(WorldTest, FirstMoveFindsCellSix) {
    EXPECT_EQ(world.currentCell, 6);
    EXPECT_EQ(world.currentLeaf, world.leaves[6]);
    EXPECT_EQ(t.cameraPosition, D3DXVECTOR3(0, 0, 0));
    // The camera point is the cell centre less the camera position times 0.0002, so a zero
    // position puts it exactly on the centre of cell 6.
    EXPECT_EQ(world.cameraPoint, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(world.currentCellCentre, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
}

TEST_F(WorldTest, DeltaFunctions) {
    auto a0 = At(0, D3DXVECTOR3(0, 0, 0));
    auto b63 = At(63, D3DXVECTOR3(0, 0, 0));
    auto e6 = At(6, D3DXVECTOR3(2400, 0, 0));
    int c30 = Cell(-1.5f, 0.5f, 0.5f);
    auto d30 = At(c30, D3DXVECTOR3(0, 0, 0));
    auto d30beyond = At(c30, D3DXVECTOR3(-500, 0, 0));
    auto a6 = At(6, D3DXVECTOR3(0, 0, 0));
    D3DXVECTOR3 out;

    for (int wrap = 0; wrap < 2; ++wrap) {
        // Same cell: the plain difference of the local positions, whatever wrap says.
        world.DeltaEntityToCamera(&out, e6.get(), wrap);
        // Differences run from the first operand to the second: 0 - 2400 * 0.0002 = -0.48.
        ExpectNear(out, D3DXVECTOR3(-0.48f, 0, 0), 1e-6f, "entity to camera, same cell");
    }
    world.DeltaBetweenEntities(&out, a0.get(), b63.get(), 0);
    ExpectNear(out, D3DXVECTOR3(-3, 0, -3), 1e-6f, "cell 0 to cell 63 without wrap");
    world.DeltaBetweenEntities(&out, a0.get(), b63.get(), 1);
    // The centres (1.5, 1.5, 1.5) and (-1.5, 1.5, -1.5) are -3 apart in x and z; adding one period
    // of 4 to both gives the shorter (1, 0, 1).
    ExpectNear(out, D3DXVECTOR3(1, 0, 1), 1e-6f, "cell 0 to cell 63 with wrap");
    // |d|^2 exactly 4: no search; the image (2, 0, 0) is no shorter anyway.
    world.DeltaBetweenEntities(&out, a6.get(), d30.get(), 1);
    EXPECT_EQ(out, D3DXVECTOR3(-2, 0, 0));
    world.DeltaBetweenEntities(&out, a6.get(), d30beyond.get(), 1);
    // The -500 local units add -0.1, and -2.1 is longer than half the period, so -2.1 + 4 = 1.9 is
    // taken.
    ExpectNear(out, D3DXVECTOR3(1.9f, 0, 0), 1e-6f, "just beyond two cell units");
    world.DeltaBetweenEntities(&out, a6.get(), d30beyond.get(), 0);
    ExpectNear(out, D3DXVECTOR3(-2.1f, 0, 0), 1e-6f, "the same without wrap");

    D3DXVECTOR3 centre63(0, 0, 0);
    world.DeltaEntityToPoint(&out, a0.get(), &centre63, 63, 0);
    ExpectNear(out, D3DXVECTOR3(-3, 0, -3), 1e-6f, "entity to point without wrap");
    world.DeltaEntityToPoint(&out, a0.get(), &centre63, 63, 1);
    ExpectNear(out, D3DXVECTOR3(1, 0, 1), 1e-6f, "entity to point with wrap");
    D3DXVECTOR3 local(100, 200, -300);
    world.DeltaEntityToPoint(&out, e6.get(), &local, 6, 1);
    // In cell units the entity is at x 0.48 and the point at (0.02, 0.04, -0.06), so x gives 0.02
    // - 0.48 = -0.46.
    ExpectNear(out, D3DXVECTOR3(-0.46f, 0.04f, -0.06f), 1e-6f, "entity to point, same cell");

    // The camera at local (1000, 0, 1000) of cell 6: camera point (0.7, 0.5, 0.7).
    t.cameraPosition = D3DXVECTOR3(-1000, 0, -1000);
    // The zero step makes the world take over the position written just above, which moves the
    // camera point without any further travel.
    world.MoveCamera(D3DXVECTOR3(0, 0, 0));
    world.DeltaPointToCamera(&out, 0, 0, 0, 63, 0);
    ExpectNear(out, D3DXVECTOR3(2.2f, -1, 2.2f), 1e-6f, "point to camera without wrap");
    world.DeltaPointToCamera(&out, 0, 0, 0, 63, 1);
    ExpectNear(out, D3DXVECTOR3(-1.8f, -1, -1.8f), 1e-6f, "point to camera with wrap");
    world.DeltaPointToCamera(&out, 500, 0, 0, 6, 1);
    ExpectNear(out, D3DXVECTOR3(0.1f, 0, 0.2f), 1e-6f, "point to camera, same cell");
}

// In these cases the lowest octant is the side with the larger coordinate: x = 1 goes to the cell
// at 1.5, and x = -1 to the one at -0.5.
TEST_F(WorldTest, CameraPointOnASharedFaceTakesTheLowestOctant) {
    struct Case {
        D3DXVECTOR3 point;
        D3DXVECTOR3 cellCentre;
    } cases[] = {
        {D3DXVECTOR3(1, 0.5f, 0.5f), D3DXVECTOR3(1.5f, 0.5f, 0.5f)},
        {D3DXVECTOR3(0, 0.5f, 0.5f), D3DXVECTOR3(0.5f, 0.5f, 0.5f)},
        {D3DXVECTOR3(0.5f, 0.5f, 0), D3DXVECTOR3(0.5f, 0.5f, 0.5f)},
        {D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1.5f, 1.5f, 1.5f)},
        {D3DXVECTOR3(-1, 1, 1), D3DXVECTOR3(-0.5f, 1.5f, 1.5f)},
    };
    for (const Case& c : cases) {
        // Setting the point directly and running the search alone puts it exactly on the face,
        // with no rounding from local units.
        world.cameraPoint = c.point;
        world.LocateCameraCell(world.cellTree);
        EXPECT_EQ(world.currentLeaf->centre, c.cellCentre) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST_F(WorldTest, CrossingACellFaceRebasesTheCameraContinuously) {
    struct Case {
        D3DXVECTOR3 start;
        D3DXVECTOR3 step;  // cell units
        D3DXVECTOR3 endCentre;
    } cases[] = {
        {D3DXVECTOR3(0.99f, 0.5f, 0.5f), D3DXVECTOR3(0.02f, 0, 0), D3DXVECTOR3(1.5f, 0.5f, 0.5f)},
        {D3DXVECTOR3(0.5f, 0.01f, 0.5f), D3DXVECTOR3(0, -0.02f, 0), D3DXVECTOR3(0.5f, -0.5f, 0.5f)},
        {D3DXVECTOR3(1.99f, 0.5f, 0.5f), D3DXVECTOR3(0.02f, 0, 0), D3DXVECTOR3(-1.5f, 0.5f, 0.5f)},
        {D3DXVECTOR3(0.5f, 0.5f, -1.99f), D3DXVECTOR3(0, 0, -0.02f), D3DXVECTOR3(0.5f, 0.5f, 1.5f)},
    };
    for (const Case& c : cases) {
        t.MakeWorld();
        World& w = *t.world;
        t.MoveCameraTo(c.start);
        ExpectNear(w.cameraPoint, c.start, 2e-6f, "start");
        w.MoveCamera(c.step * World::kCellToLocal);
        EXPECT_EQ(w.currentLeaf->centre, c.endCentre);
        EXPECT_EQ(w.currentCell, w.currentLeaf->index);
        EXPECT_EQ(w.currentCellCentre, c.endCentre);
        D3DXVECTOR3 expected = c.start + c.step;
        D3DXVECTOR3 wrapped;
        // Past the world's face the expected point wraps too: 1.99 + 0.02 = 2.01 becomes -1.99.
        // That is local -2450 in the cell at -1.5, so the camera position there reads 2450.
        w.WrapVector(&wrapped, expected);
        ExpectNear(w.cameraPoint, wrapped, 2e-6f, "camera point after the crossing");
        // The eye re-expressed relative to the new cell's centre.
        ExpectNear(w.currentCellCentre - t.cameraPosition * World::kLocalToCell, wrapped, 2e-6f, "eye");
    }
}

TEST_F(WorldTest, WrapThroughTheFaceKeepsNearbyEntitiesContinuous) {
    int beyond = Cell(-1.5f, 0.5f, 0.5f);
    auto entity = At(beyond, D3DXVECTOR3(-2400, 0, 0));  // world x -1.98, just across the face x = 2
    t.MoveCameraTo(D3DXVECTOR3(1.99f, 0.5f, 0.5f));
    D3DXVECTOR3 before;
    world.DeltaEntityToCamera(&before, entity.get(), 1);
    world.MoveCamera(D3DXVECTOR3(100, 0, 0));  // 0.02 cell units along +x
    EXPECT_EQ(world.currentCell, beyond);
    D3DXVECTOR3 after;
    world.DeltaEntityToCamera(&after, entity.get(), 1);
    // Camera minus entity is 1.99 + 1.98 = 3.97, which wraps to -0.03. After the crossing the
    // camera is at -1.99 and the difference is -0.01: it changed by the step of 0.02, without a
    // jump of 4.
    ExpectNear(before, D3DXVECTOR3(-0.03f, 0, 0), 1e-5f, "before");
    ExpectNear(after, D3DXVECTOR3(-0.01f, 0, 0), 1e-5f, "after");
}

// At most one period is added or taken off per axis: 2.5 - 4 = -1.5 fits, while 9 - 4 = 5 is still
// outside, so that vector stays as it was.
TEST_F(WorldTest, WrapVector) {
    struct Case {
        D3DXVECTOR3 in;
        D3DXVECTOR3 out;
    } cases[] = {
        {D3DXVECTOR3(1.9f, -1.9f, 0), D3DXVECTOR3(1.9f, -1.9f, 0)},
        {D3DXVECTOR3(2.5f, 0, 0), D3DXVECTOR3(-1.5f, 0, 0)},
        {D3DXVECTOR3(-2.5f, 3, -2.25f), D3DXVECTOR3(1.5f, -1, 1.75f)},
        {D3DXVECTOR3(-2, 0, 0), D3DXVECTOR3(-2, 0, 0)},  // on the face: no image is strictly inside
        {D3DXVECTOR3(9, 0, 0), D3DXVECTOR3(9, 0, 0)},    // beyond one period: left as it is
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        world.WrapVector(&out, c.in);
        EXPECT_EQ(out, c.out) << c.in.x;
    }
}

// With the camera's sign, -3000 in cell 6 is an eye at local 3000, or 0.5 + 0.6 = 1.1. That lies
// in the cell centred on 1.5 at local -2000, so the position comes out as 2000.
TEST_F(WorldTest, RelocateToCell) {
    int c5 = Cell(1.5f, 0.5f, 0.5f);
    int c30 = Cell(-1.5f, 0.5f, 0.5f);
    struct Case {
        int cell;
        D3DXVECTOR3 position;  // camera convention
        int expectedCell;
        D3DXVECTOR3 expectedPosition;
    } cases[] = {
        {6, D3DXVECTOR3(-1000, 200, 300), 6, D3DXVECTOR3(-1000, 200, 300)},
        {6, D3DXVECTOR3(-3000, 0, 0), c5, D3DXVECTOR3(2000, 0, 0)},
        {c5, D3DXVECTOR3(-3000, 0, 0), c30, D3DXVECTOR3(2000, 0, 0)},  // through the face x = 2
        {6, D3DXVECTOR3(-50000, 0, 0), 6, D3DXVECTOR3(-50000, 0, 0)},  // beyond one period: unchanged
    };
    for (const Case& c : cases) {
        // No cell has the number -7, so the check also shows that the output is written when the
        // position stays in its cell.
        int outCell = -7;
        D3DXVECTOR3 position = c.position;
        world.RelocateToCell(&outCell, &position, c.cell);
        EXPECT_EQ(outCell, c.expectedCell);
        ExpectNear(position, c.expectedPosition, 0.01f, "relocated position");
    }
}

TEST_F(WorldTest, RebaseToCell) {
    int c5 = Cell(1.5f, 0.5f, 0.5f);
    int c30 = Cell(-1.5f, 0.5f, 0.5f);
    struct Case {
        int source;
        int target;
        D3DXVECTOR3 point;
        D3DXVECTOR3 expected;
    } cases[] = {
        {c5, c5, D3DXVECTOR3(2400, -10, 5), D3DXVECTOR3(2400, -10, 5)},
        {6, c5, D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(-4900, 0, 0)},
        {c5, c30, D3DXVECTOR3(2400, 0, 0), D3DXVECTOR3(-2600, 0, 0)},  // wrapped through x = 2
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 point = c.point;
        world.RebaseToCell(&c.target, &point, c.source);
        ExpectNear(point, c.expected, 0.01f, "rebased point");
    }
}

TEST_F(WorldTest, NearCameraLooksThroughNearImages) {
    t.MoveCameraTo(D3DXVECTOR3(1.9f, 0.5f, 0.5f));
    struct Case {
        D3DXVECTOR3 point;
        float radius;
        int expected;
    } cases[] = {
        {D3DXVECTOR3(1.6f, 0.5f, 0.5f), 0.5f, 1},
        {D3DXVECTOR3(1.3f, 0.5f, 0.5f), 0.5f, 0},
        {D3DXVECTOR3(-1.9f, 0.5f, 0.5f), 0.5f, 1},  // 0.2 away through the face x = 2
        {D3DXVECTOR3(-1.0f, 0.5f, 0.5f), 0.5f, 0},
    };
    for (const Case& c : cases) {
        // The distances from x = 1.9 are 0.3, 0.6, 0.2 and 1.1; the third would be 3.8 without the
        // images.
        EXPECT_EQ(world.NearCamera(c.point, c.radius), c.expected) << c.point.x;
    }
}

TEST_F(WorldTest, UpdateImagesMarksTheNearOnes) {
    t.MoveCameraTo(D3DXVECTOR3(1.9f, 0.5f, 0.5f));
    for (const CellImage& image : world.images) {
        D3DXVECTOR3 relative = world.cameraPoint - image.offset;
        EXPECT_EQ(image.cameraRelative, relative);
        float lengthSq = D3DXVec3LengthSq(&relative);
        // The limit is 3.55 squared. Image 14 gives (-2.1, 0.5, 0.5) with a squared length of 4.91
        // and is near; image 12 has x 5.9 and is not.
        EXPECT_EQ(image.nearCamera, lengthSq < 12.6025f ? 1 : 0);
    }
    EXPECT_EQ(world.images[14].nearCamera, 1);  // offset (4, 0, 0): the camera seen from beyond x = 2
    EXPECT_EQ(world.images[12].nearCamera, 0);
}

TEST_F(WorldTest, PlaceFilesEntitiesByPlacement) {
    Entity still(EntityKind::Mesh, &t.context);
    still.sphereRadius = 100.0f;
    Entity moving(EntityKind::Mesh, &t.context);
    moving.placementKind = EntityPlacement::Dynamic;
    Entity attached(EntityKind::Mesh, &t.context);
    attached.placementKind = EntityPlacement::CameraRelative;
    Entity stray(EntityKind::Mesh, &t.context);

    world.Place(&still, 40);
    world.Place(&moving, 40);
    world.Place(&attached, 40);
    world.Place(&stray, 64);  // no such cell: never filed

    EXPECT_EQ(still.cell, 40);
    EXPECT_NE(still.octreePath, 0);
    EXPECT_EQ(world.octrees[40]->root.hasChildren, 1);
    // The 40 passed to Place is not stored in a moving entity, whereas the static one above takes
    // it over.
    EXPECT_EQ(moving.cell, 6);
    EXPECT_EQ(t.dynamic.count, 1);
    EXPECT_EQ(t.dynamic.head->item, &moving);
    EXPECT_EQ(t.cameraRelative.count, 1);
    EXPECT_EQ(t.cameraRelative.head->item, &attached);
    // Filing a static entity gives it a nonzero path, so 0 shows that Place kept this one out of
    // the octrees. Valid cells run from 0 to 63.
    EXPECT_EQ(stray.octreePath, 0);
}

TEST_F(WorldTest, OutOfRangeCellReadsAsTheOrigin) {
    EXPECT_EQ(world.CellCentre(-1), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(world.CellCentre(64), D3DXVECTOR3(0, 0, 0));
    auto stray = At(1000, D3DXVECTOR3(0, 0, 0));
    D3DXVECTOR3 out;
    // With its cell read as the origin, the entity sits at (0, 0, 0) and the difference is the
    // camera point itself, (0.5, 0.5, 0.5), too short for wrapping to change it.
    world.DeltaEntityToCamera(&out, stray.get(), 1);
    ExpectNear(out, world.cameraPoint, 1e-6f, "from the origin to the camera");
}

}  // namespace
