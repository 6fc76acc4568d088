// The camera target list: the scene's cameras in order, the next one in turn, the one nearest a cell's centre,
// and an empty list.
#include "camera/CameraTargetList.h"

#include <gtest/gtest.h>

#include "FlightRig.h"

using orv::test::FlightRig;
using orv::test::MakeKey;

namespace {

class CameraTargetListTest : public ::testing::Test {
protected:
    Entity* AddMesh() {
        Entity* mesh = new Entity(EntityKind::Mesh, &rig.context);
        rig.currentScene->AddEntity(mesh);
        return mesh;
    }
    // A camera whose path starts in `cell` (no keys) with its sphere's centre at `centre`.
    Entity* AddCamera(int cell, const D3DXVECTOR3& centre) {
        Entity* camera = rig.AddCamera({});
        rig.PathOf(camera).startCell = cell;
        camera->sphereCentre = centre;
        return camera;
    }

    FlightRig rig;
    CameraTargetList& list = rig.autopilot->targets;
};

TEST_F(CameraTargetListTest, CollectsTheScenesCamerasInOrderAndFindsTheCurrentOne) {
    Entity* a = AddCamera(6, D3DXVECTOR3(0, 0, 0));
    AddMesh();
    Entity* b = AddCamera(6, D3DXVECTOR3(0, 0, 0));
    Entity* c = AddCamera(6, D3DXVECTOR3(0, 0, 0));
    rig.cameraEntity = b;
    list.CollectCameras();
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[0], a);
    EXPECT_EQ(list.entries[1], b);
    EXPECT_EQ(list.entries[2], c);
    EXPECT_EQ(list.entries[3], nullptr);
    EXPECT_EQ(list.current, 1);

    // In turn, after the last back to the first.
    EXPECT_EQ(list.Next(), c);
    EXPECT_EQ(list.Next(), a);
    EXPECT_EQ(list.Next(), b);
    // With current out of range: the first, and current stays.
    list.current = 7;
    EXPECT_EQ(list.Next(), a);
    EXPECT_EQ(list.current, 7);

    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries[0], nullptr);
    EXPECT_EQ(list.entries[2], nullptr);
}

TEST_F(CameraTargetListTest, HoldsAtMostAHundredCameras) {
    for (int i = 0; i < CameraTargetList::kCapacity + 5; ++i) AddCamera(6, D3DXVECTOR3(0, 0, 0));
    list.CollectCameras();
    EXPECT_EQ(list.count, CameraTargetList::kCapacity);
    EXPECT_EQ(list.entries[CameraTargetList::kCapacity - 1]->kind, EntityKind::Camera);
}

TEST_F(CameraTargetListTest, AnEmptyListNamesNoCamera) {
    list.CollectCameras();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.NearestInCell(6, nullptr), nullptr);
}

TEST_F(CameraTargetListTest, NearestInCellTakesTheClosestToTheCentreWithinReach) {
    AddCamera(6, D3DXVECTOR3(3000, 3000, 0));  // beyond about 4330 units
    AddCamera(6, D3DXVECTOR3(1000, 0, 0));
    Entity* near = AddCamera(6, D3DXVECTOR3(0, 300, 0));
    Entity* other = AddCamera(15, D3DXVECTOR3(0, 0, 0));
    Entity* tie = AddCamera(6, D3DXVECTOR3(300, 0, 0));
    list.CollectCameras();
    EXPECT_EQ(list.NearestInCell(6, nullptr), near);  // the tie keeps the earlier
    EXPECT_EQ(list.NearestInCell(15, nullptr), other);
    // No camera in cell 2: the current one stays.
    EXPECT_EQ(list.NearestInCell(2, nullptr), other);

    // A camera without a path counts in its own cell.
    Entity* bare = new Entity(EntityKind::Camera, nullptr);
    bare->cell = 2;
    bare->sphereCentre = D3DXVECTOR3(0, 0, 1000);
    rig.currentScene->AddEntity(bare);
    list.CollectCameras();
    EXPECT_EQ(list.NearestInCell(2, nullptr), bare);

    // The application's camera, while it carries the autopilot's path, counts where its saved path starts.
    rig.cameraEntity = near;
    FlightPath saved(&rig.context);
    saved.startCell = 2;
    EXPECT_EQ(list.NearestInCell(6, &saved), tie);
    EXPECT_EQ(list.NearestInCell(2, &saved), near);
}

}  // namespace
