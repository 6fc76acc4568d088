// Random camera flights through the wrap-around world: the camera's world point moves continuously across
// every cell face and world face, and every wrapped difference is the nearest periodic image.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene/Entity.h"
#include "scene/World.h"
#include "SceneTestContext.h"

namespace {

struct Vec {
    double x, y, z;
};

double Wrap(double v) {
    double r = std::fmod(v + 2.0, 4.0);
    if (r < 0) r += 4.0;
    return r - 2.0;
}

// The shortest of q - p + 4n over every n in {-2..2}^3, and the runner-up's squared length.
Vec Nearest(const Vec& p, const Vec& q, double* bestSq, double* secondSq) {
    *bestSq = 1e30;
    *secondSq = 1e30;
    Vec best{0, 0, 0};
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            for (int k = -2; k <= 2; ++k) {
                Vec d{q.x - p.x + 4 * i, q.y - p.y + 4 * j, q.z - p.z + 4 * k};
                double lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
                if (lengthSq < *bestSq) {
                    *secondSq = *bestSq;
                    *bestSq = lengthSq;
                    best = d;
                } else if (lengthSq < *secondSq) {
                    *secondSq = lengthSq;
                }
            }
    return best;
}

Vec Of(const D3DXVECTOR3& v) { return Vec{v.x, v.y, v.z}; }

void ExpectNearestImage(const D3DXVECTOR3& actual, const Vec& p, const Vec& q, const char* what) {
    double bestSq = 0, secondSq = 0;
    Vec best = Nearest(p, q, &bestSq, &secondSq);
    double actualSq = double(actual.x) * actual.x + double(actual.y) * actual.y + double(actual.z) * actual.z;
    ASSERT_NEAR(actualSq, bestSq, 1e-4) << what;
    if (secondSq - bestSq > 1e-3) {
        ASSERT_NEAR(actual.x, best.x, 1e-5) << what;
        ASSERT_NEAR(actual.y, best.y, 1e-5) << what;
        ASSERT_NEAR(actual.z, best.z, 1e-5) << what;
    }
}

class WorldFlightTest : public ::testing::Test {
protected:
    WorldFlightTest() : world(t.MakeWorld()), a(EntityKind::Mesh, nullptr), b(EntityKind::Mesh, nullptr) {}

    // A random place: a cell and a local position inside its cube.
    void RandomPlace(std::mt19937& random, int* cell, D3DXVECTOR3* local) {
        std::uniform_int_distribution<int> cells(0, 63);
        std::uniform_real_distribution<float> inside(-2499.0f, 2499.0f);
        *cell = cells(random);
        *local = D3DXVECTOR3(inside(random), inside(random), inside(random));
    }
    Vec WorldPointOf(int cell, const D3DXVECTOR3& local) {
        D3DXVECTOR3 p = world.CellCentre(cell) + local * World::kLocalToCell;
        return Of(p);
    }

    // Every difference function against the brute-force nearest image, for random operands.
    void CheckDifferences(std::mt19937& random) {
        D3DXVECTOR3 la, lb, out;
        int ca, cb;
        RandomPlace(random, &ca, &la);
        RandomPlace(random, &cb, &lb);
        a.cell = ca;
        a.SetPosition(la);
        b.cell = cb;
        b.SetPosition(lb);
        Vec pa = WorldPointOf(ca, la);
        Vec pb = WorldPointOf(cb, lb);
        Vec camera = Of(world.cameraPoint);

        world.DeltaBetweenEntities(&out, &a, &b, 1);
        ExpectNearestImage(out, pa, pb, "between entities");
        world.DeltaEntityToCamera(&out, &a, 1);
        ExpectNearestImage(out, pa, camera, "entity to camera");
        world.DeltaPointToCamera(&out, lb.x, lb.y, lb.z, cb, 1);
        ExpectNearestImage(out, pb, camera, "point to camera");
        world.DeltaEntityToPoint(&out, &a, &lb, cb, 1);
        ExpectNearestImage(out, pa, pb, "entity to point");
        // An entity in the camera's own cell, near the camera.
        a.cell = world.currentCell;
        world.DeltaEntityToCamera(&out, &a, 1);
        ExpectNearestImage(out, WorldPointOf(world.currentCell, la), camera, "entity in the camera's cell");
    }

    // Flies from the camera's place by steps of up to maxStep local units per axis along drift plus noise,
    // checking continuity after every step and the differences every few steps.
    void Fly(std::mt19937& random, int steps, const D3DXVECTOR3& drift, float maxStep) {
        std::uniform_real_distribution<float> noise(-maxStep, maxStep);
        Vec reference = Of(CameraWorldPoint());
        for (int s = 0; s < steps; ++s) {
            D3DXVECTOR3 before = CameraWorldPoint();
            D3DXVECTOR3 step = drift + D3DXVECTOR3(noise(random), noise(random), noise(random));
            world.MoveCamera(step);
            D3DXVECTOR3 after = CameraWorldPoint();

            // Continuous: the world point moved by the step, modulo the period.
            Vec moved{Wrap(double(after.x) - before.x), Wrap(double(after.y) - before.y),
                      Wrap(double(after.z) - before.z)};
            ASSERT_NEAR(moved.x, step.x * 0.0002, 5e-6) << "step " << s;
            ASSERT_NEAR(moved.y, step.y * 0.0002, 5e-6) << "step " << s;
            ASSERT_NEAR(moved.z, step.z * 0.0002, 5e-6) << "step " << s;
            // No drift from the exact flight.
            reference = Vec{reference.x + step.x * 0.0002, reference.y + step.y * 0.0002,
                            reference.z + step.z * 0.0002};
            ASSERT_NEAR(Wrap(after.x - reference.x), 0.0, 1e-3) << "step " << s;
            ASSERT_NEAR(Wrap(after.y - reference.y), 0.0, 1e-3) << "step " << s;
            ASSERT_NEAR(Wrap(after.z - reference.z), 0.0, 1e-3) << "step " << s;
            // The eye stays inside the world and inside (or on) the cube of its current cell.
            ASSERT_TRUE(World::PointInBox(world.currentLeaf->centre, 0.5f + 1e-5f, after)) << "step " << s;
            ASSERT_EQ(world.currentCell, world.currentLeaf->index);
            cellsVisited[world.currentCell] = true;
            if (s % 7 == 0) CheckDifferences(random);
        }
    }

    D3DXVECTOR3 CameraWorldPoint() const {
        return world.CellCentre(world.currentCell) - t.cameraPosition * World::kLocalToCell;
    }

    SceneTestContext t;
    World& world;
    Entity a;
    Entity b;
    bool cellsVisited[World::kCellCount] = {};
};

TEST_F(WorldFlightTest, RandomFlightsStayContinuousAndFindTheNearestImages) {
    std::mt19937 random(20261221u);
    std::uniform_real_distribution<float> direction(-300.0f, 300.0f);
    for (int flight = 0; flight < 24; ++flight) {
        D3DXVECTOR3 drift(direction(random), direction(random), direction(random));
        Fly(random, 600, drift, 400.0f);
        if (HasFatalFailure()) return;
    }
    int visited = 0;
    for (bool v : cellsVisited) visited += v;
    EXPECT_GT(visited, 40);
}

TEST_F(WorldFlightTest, FlightFromCellSixtyThreeWrapsIntoCellZero) {
    t.MoveCameraTo(D3DXVECTOR3(-1.5f, 1.5f, -1.5f));
    ASSERT_EQ(world.currentCell, 63);
    std::mt19937 random(7u);
    // One cell unit along (-1, 0, -1) crosses the faces x = -2 and z = -2 at once.
    Fly(random, 100, D3DXVECTOR3(-50.0f, 0.0f, -50.0f), 0.0f);
    EXPECT_EQ(world.currentCell, 0);
    EXPECT_NEAR(world.cameraPoint.x, 1.5f, 1e-4f);
    EXPECT_NEAR(world.cameraPoint.z, 1.5f, 1e-4f);
}

}  // namespace
