/*
 * Checks how World::Cull turns a camera and placed entities into visible cells and render queues,
 * and how those queues fill, gather and sort. The fixture builds entities by hand, places them in
 * cells and reads the queues after Cull. One cell is 5000 local units wide, the camera position is
 * the eye's local position negated, and the view runs along +z. The slot in a queue entry is an
 * index into the visible cells, or -1 for an entity carried with the camera.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "scene/Entity.h"
#include "scene/World.h"
#include "SceneTestContext.h"

namespace {

// Effect instances as opaque tokens with a radius each.
class RadiusServices : public QuietHooks {
public:
    EffectInstance* NewEffectInstance(Entity& owner) override {
        // The token is an address used here only as a map key, not read through. Numbering goes
        // round after 16, so a seventeenth instance would reuse the first token and reset its
        // radius.
        EffectInstance* token = reinterpret_cast<EffectInstance*>(&tokens[next++ % 16]);
        radius[token] = 0.0f;
        return token;
    }
    float EffectRadius(const EffectInstance& instance) const override { return radius.at(&instance); }
    char tokens[16] = {};
    int next = 0;
    std::map<const EffectInstance*, float> radius;
};

// t is declared before world because the constructor takes the reference from t.MakeWorld().
// entities is declared last and so is destroyed first, while the context and the hooks still
// exist.
class WorldCullingTest : public ::testing::Test {
protected:
    WorldCullingTest() : world(t.MakeWorld()) { t.SetHooks(services.All()); }

    // Sets the cell and the bounding sphere but files nothing; the caller still has to run Place.
    // The returned pointer stays valid as the vector grows, because only the unique_ptrs move.
    Entity* Add(EntityKind kind, EntityPlacement placement, int cell, const D3DXVECTOR3& position, float radius) {
        entities.push_back(std::make_unique<Entity>(kind, &t.context));
        Entity* entity = entities.back().get();
        entity->placementKind = placement;
        entity->cell = cell;
        entity->SetPosition(position);
        entity->sphereCentre = position;
        entity->sphereRadius = radius;
        return entity;
    }
    Entity* AddDynamic(int cell, const D3DXVECTOR3& position, float radius) {
        Entity* entity = Add(EntityKind::Mesh, EntityPlacement::Dynamic, cell, position, radius);
        world.Place(entity, cell);
        return entity;
    }
    std::vector<QueueEntry> Entries(int queue) const {
        return std::vector<QueueEntry>(world.queues[queue].entries(),
                                       world.queues[queue].entries() + world.queues[queue].count);
    }

    SceneTestContext t;
    RadiusServices services;
    World& world;
    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(WorldCullingTest, VisibleCellsAroundTheCamera) {
    struct Image {
        D3DXVECTOR3 cellCentre;
        int image;
        D3DXVECTOR3 offset;  // local units
    };
    struct Case {
        D3DXVECTOR3 camera;
        int orthographic;
        int count;
        std::vector<Image> expected;  // checked when given
    } cases[] = {
        {D3DXVECTOR3(0.5f, 0.5f, 0.5f), 0, 1, {{D3DXVECTOR3(0.5f, 0.5f, 0.5f), 13, D3DXVECTOR3(0, 0, 0)}}},
        {D3DXVECTOR3(1, 1, 1), 0, 8, {}},
        // Near the face x = -2: the cells on the far side at x = 1.5 are seen through image (-4, 0, 0),
        // 0.6 cell units beyond the camera on its -x side.
        {D3DXVECTOR3(-1.9f, 0.5f, 0.5f), 0, 2,
         {{D3DXVECTOR3(-1.5f, 0.5f, 0.5f), 13, D3DXVECTOR3(2000, 0, 0)},
          {D3DXVECTOR3(1.5f, 0.5f, 0.5f), 12, D3DXVECTOR3(-3000, 0, 0)}}},
        {D3DXVECTOR3(0.5f, 0.98f, 0.5f), 0, 2, {}},
        // View mode 1 puts the camera at its cell's height: the cell above drops out.
        {D3DXVECTOR3(0.5f, 0.98f, 0.5f), 1, 1, {}},
    };
    for (const Case& c : cases) {
        // Placing the camera in mode 0 and switching afterwards keeps the start equal, so the last
        // two cases differ in the mode alone: 2 cells against 1.
        t.orthographic = 0;
        t.MakeWorld();
        t.MoveCameraTo(c.camera);
        t.orthographic = c.orthographic;
        t.world->Cull();
        ASSERT_EQ(t.world->visibleCount, c.count) << c.camera.x << " " << c.camera.y << " mode " << c.orthographic;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const VisibleCell& visible = t.world->visibleCells[i];
            EXPECT_EQ(visible.cell, CellAt(*t.world, c.expected[i].cellCentre));
            EXPECT_EQ(visible.image, c.expected[i].image);
            // The offset is (cell centre + image offset - camera) * 5000: (-1.5 + 1.9) * 5000 =
            // 2000 for the camera's own cell, (1.5 - 4 + 1.9) * 5000 = -3000 for the far one.
            EXPECT_NEAR(visible.offset.x, c.expected[i].offset.x, 0.05f);
            EXPECT_NEAR(visible.offset.y, c.expected[i].offset.y, 0.05f);
            EXPECT_NEAR(visible.offset.z, c.expected[i].offset.z, 0.05f);
        }
    }
    // At the corner shared by eight cells, each of them once.
    t.orthographic = 0;
    t.MakeWorld();
    t.MoveCameraTo(D3DXVECTOR3(1, 1, 1));
    t.world->Cull();
    std::vector<int> cells;
    for (int i = 0; i < t.world->visibleCount; ++i) cells.push_back(t.world->visibleCells[i].cell);
    // Sorted because the order of the visible cells is not under test. The eight around (1, 1, 1)
    // are the children of one octant of the cell tree, hence 0 to 7.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(WorldCullingTest, StaticEntityCrossingTheNearPlaneSortsAtTenOnlyInAnIntersectingNode) {
    t.cameraPosition = D3DXVECTOR3(0, 0, 2400);  // eye at local (0, 0, -2400) of cell 6
    world.MoveCamera(D3DXVECTOR3(0, 0, 0));
    Entity* big = Add(EntityKind::Mesh, EntityPlacement::Static, 6, D3DXVECTOR3(1250, 1250, 1250), 10000.0f);
    world.Place(big, 6);
    ASSERT_EQ(world.octrees[6]->root.children[0]->entityCount, 1);

    struct Case {
        float fieldOfView;
        float farPlane;
        float key;
    } cases[] = {
        {3.14159265f / 3.0f, 5000.0f, 10.0f},  // its node straddles the side planes
        {2.967f, 100000.0f, 3650.0f - 3.0f},    // a 170 degree view holds its node whole: the plain distance
    };
    // The plain key is the depth along the view axis less 3: 1250 + 2400 - 3 = 3647, not the
    // straight-line distance of about 4056. The 60 degree view only intersects the node, and there
    // an entity crossing the near plane gets the fixed key 10 instead.
    for (const Case& c : cases) {
        t.fieldOfViewInUse = c.fieldOfView;
        t.farPlane = c.farPlane;
        world.Cull();
        ASSERT_EQ(world.queues[0].count, 1);
        EXPECT_NEAR(world.queues[0][0].key, c.key, 0.01f);
        EXPECT_EQ(world.queues[0][0].entity, big);
        EXPECT_EQ(world.queues[0][0].slot, 0);
    }
}

TEST_F(WorldCullingTest, StaticEntitiesOutsideTheFrustumAreNotQueued) {
    Entity* ahead = Add(EntityKind::Mesh, EntityPlacement::Static, 6, D3DXVECTOR3(0, 0, 1000), 5.0f);
    Entity* behind = Add(EntityKind::Mesh, EntityPlacement::Static, 6, D3DXVECTOR3(0, 0, -1000), 5.0f);
    // Depth 100 is well ahead of the eye, but 2000 units to the side puts this one far beyond the
    // side planes.
    Entity* aside = Add(EntityKind::Mesh, EntityPlacement::Static, 6, D3DXVECTOR3(2000, 0, 100), 5.0f);
    for (Entity* entity : {ahead, behind, aside}) world.Place(entity, 6);
    world.Cull();
    ASSERT_EQ(world.queues[0].count, 1);
    EXPECT_EQ(world.queues[0][0].entity, ahead);
    EXPECT_NEAR(world.queues[0][0].key, 997.0f, 0.01f);
}

// The queue number is 2 * latePass + blended, so one entity per flag pair must leave exactly one
// entry in each of the four queues.
TEST_F(WorldCullingTest, FlagsChooseTheQueue) {
    struct Case {
        int latePass;
        int blended;
        int queue;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}};
    for (const Case& c : cases) {
        Entity* entity = AddDynamic(6, D3DXVECTOR3(0, 0, 500), 1.0f);
        entity->latePass = c.latePass;
        entity->blended = c.blended;
    }
    world.Cull();
    for (const Case& c : cases) {
        ASSERT_EQ(world.queues[c.queue].count, 1) << "queue " << c.queue;
        EXPECT_EQ(world.queues[c.queue][0].entity->latePass, c.latePass);
        EXPECT_EQ(world.queues[c.queue][0].entity->blended, c.blended);
        EXPECT_NEAR(world.queues[c.queue][0].key, 497.0f, 0.01f);
    }
    // Every frame starts the queues again.
    world.Cull();
    for (const Case& c : cases) EXPECT_EQ(world.queues[c.queue].count, 1);
}

TEST_F(WorldCullingTest, DynamicEntitiesAreTestedOnlyInTheirVisibleCells) {
    Entity* here = AddDynamic(6, D3DXVECTOR3(0, 0, 500), 1.0f);
    // The camera rests at the centre of cell 6 and sees that cell alone, so this entity is dropped
    // although its local position equals that of the one before.
    AddDynamic(63, D3DXVECTOR3(0, 0, 500), 1.0f);
    Entity* behind = AddDynamic(6, D3DXVECTOR3(0, 0, -50), 0.0f);
    // An effect is culled with its instance's radius, which reaches across the near plane.
    Entity* effect = Add(EntityKind::Effect, EntityPlacement::Dynamic, 6, D3DXVECTOR3(0, 0, -50), 0.0f);
    // The entity's own sphere radius stays 0, so only the instance's 100 can get the effect
    // queued; the mesh at the same place with radius 0 is rejected.
    services.radius[effect->EffectPayload()] = 100.0f;
    world.Place(effect, 6);
    world.Cull();
    std::vector<QueueEntry> queued = Entries(0);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].entity, here);
    EXPECT_EQ(queued[1].entity, effect);
    // -50 - 3 = -53: the centre is behind the near plane, but by less than the radius. It follows
    // an entry keyed 497, so Cull leaves the queue unsorted.
    EXPECT_NEAR(queued[1].key, -53.0f, 0.01f);
    EXPECT_EQ(world.IsEntityVisible(here), 1);
    EXPECT_EQ(world.IsEntityVisible(effect), 1);
    EXPECT_EQ(world.IsEntityVisible(behind), 0);
}

// Cell 40 and a depth of -9000 would rule these entities out if they were culled. Instead they get
// a fixed key, 3 in queue 0 and 20 in the others.
TEST_F(WorldCullingTest, CameraRelativeEntitiesAreAlwaysQueuedAtTheCamera) {
    struct Case {
        int latePass;
        int blended;
        int queue;
        float key;
    } cases[] = {{0, 0, 0, 3.0f}, {0, 0, 0, 3.0f}, {0, 1, 1, 20.0f}, {1, 0, 2, 20.0f}, {1, 1, 3, 20.0f}};
    for (const Case& c : cases) {
        Entity* entity = Add(EntityKind::Mesh, EntityPlacement::CameraRelative, 40, D3DXVECTOR3(0, 0, -9000), 0.0f);
        entity->latePass = c.latePass;
        entity->blended = c.blended;
        world.Place(entity, 40);
    }
    world.Cull();
    int seen[4] = {};
    for (const Case& c : cases) {
        const QueueEntry& entry = world.queues[c.queue][seen[c.queue]++];
        EXPECT_EQ(entry.key, c.key);
        EXPECT_EQ(entry.slot, -1);
    }
    EXPECT_EQ(world.queues[0].count, 2);
}

TEST_F(WorldCullingTest, SlotLookup) {
    t.MoveCameraTo(D3DXVECTOR3(1, 1, 1));
    world.Cull();
    ASSERT_EQ(world.visibleCount, 8);
    Entity* seen = Add(EntityKind::Mesh, EntityPlacement::Dynamic, world.visibleCells[5].cell, D3DXVECTOR3(0, 0, 0), 1);
    Entity* unseen = Add(EntityKind::Mesh, EntityPlacement::Dynamic, 63, D3DXVECTOR3(0, 0, 0), 1);
    int slot = -5;
    EXPECT_EQ(world.FindSlot(seen, &slot), 1);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(world.SlotOfEntity(seen), 5);
    EXPECT_EQ(world.FindSlot(unseen, &slot), 0);
    EXPECT_EQ(slot, world.visibleCount);
    // A miss returns 0 here, the same number as a hit in slot 0; only the result of FindSlot tells
    // the two apart.
    EXPECT_EQ(world.SlotOfEntity(unseen), 0);
}

TEST_F(WorldCullingTest, SlotWithoutAVisibleCellGetsTheCameraFrustum) {
    // Before the first culling there is no visible cell; a camera-relative effect is still tested.
    float distance = 0.0f;
    EXPECT_EQ(&world.FrustumOfSlot(0), &world.cameraFrustum);
    EXPECT_EQ(world.FrustumOfSlot(0).TestSphere(D3DXVECTOR3(0, 0, 0), 3.0f, &distance), Frustum::kIntersecting);

    t.cameraPosition = D3DXVECTOR3(-200, 0, 0);  // eye at local (200, 0, 0) of cell 6
    world.MoveCamera(D3DXVECTOR3(0, 0, 0));
    world.Cull();
    ASSERT_EQ(world.visibleCount, 1);
    EXPECT_EQ(&world.FrustumOfSlot(0), world.visibleCells[0].frustum);
    // With one visible cell, slot 1 is the first past the end. The camera frustum is in the local
    // space of the current cell: the eye is at (200, 0, 0), so depth 200 gives 200 - 3 = 197.
    for (int slot : {-1, 1, 8, 1000}) {
        const Frustum& frustum = world.FrustumOfSlot(slot);
        EXPECT_EQ(&frustum, &world.cameraFrustum);
        EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(200, 0, 200), 3.0f, &distance), Frustum::kInside);
        EXPECT_NEAR(distance, 197.0f, 0.01f);
        EXPECT_EQ(frustum.TestSphere(D3DXVECTOR3(200, 0, -200), 3.0f, &distance), Frustum::kOutside);
    }
}

TEST_F(WorldCullingTest, SlotOffsetPlacesEntitiesRelativeToTheEye) {
    t.MoveCameraTo(D3DXVECTOR3(-1.9f, 0.5f, 0.5f));
    world.Cull();
    ASSERT_EQ(world.visibleCount, 2);
    // An entity at local (100, 0, 0) of the cell seen through image (-4, 0, 0) lies 2900 units on the -x side.
    D3DXVECTOR3 relative = world.SlotOffset(1) + D3DXVECTOR3(100, 0, 0);
    EXPECT_NEAR(relative.x, -2900.0f, 0.05f);
    // The camera position is the negated eye, so adding a local position of the current cell to it
    // still gives a place relative to the eye.
    for (int slot : {-1, 8, -2}) EXPECT_EQ(world.SlotOffset(slot), t.cameraPosition);
}

TEST(RenderQueueTest, FullQueueDropsEntries) {
    RenderQueue queue(3, 3);
    // Pushes 0 to 2 fill the queue; 3 and 4 are refused and leave the stored entries alone, as
    // slot 2 in the last entry shows.
    for (int i = 0; i < 5; ++i) queue.Push(static_cast<float>(i), nullptr, i);
    EXPECT_EQ(queue.count, 3);
    EXPECT_EQ(queue[2].slot, 2);
    EXPECT_FALSE(queue.Push(9.0f, nullptr, 9));
}

TEST_F(WorldCullingTest, GatheringEveryFullQueueIntoQueueZeroStaysInItsRoom) {
    for (int q = 0; q < World::kQueueCount; ++q) {
        while (world.queues[q].Push(static_cast<float>(q), nullptr, q)) {}
        EXPECT_EQ(world.queues[q].count, World::kQueueCapacity[q]);
    }
    for (int q = 1; q < World::kQueueCount; ++q) {
        // Push stops queue 0 at its own capacity, yet Gather goes on into extra room sized for the
        // other three queues, 11000 entries in all. The last one gathered comes from queue 3.
        for (int i = 0; i < World::kQueueCapacity[q]; ++i) ASSERT_TRUE(world.queues[0].Gather(world.queues[q][i]));
    }
    EXPECT_EQ(world.queues[0].count, 5000 + 5000 + 500 + 500);
    EXPECT_EQ(world.queues[0][world.queues[0].count - 1].slot, 3);
    EXPECT_FALSE(world.queues[0].Gather(world.queues[1][0]));
    EXPECT_FALSE(world.queues[0].Push(0.0f, nullptr, 0));
}

struct SortCase {
    std::vector<float> keys;
    bool ascending;
    std::vector<int> order;  // the entries' original positions after the sort
};

// Tags each entry with its starting position, so that the slots read after the sort give the
// permutation. The last index is inclusive, which makes it -1 for no keys.
std::vector<int> Sorted(const SortCase& c) {
    std::vector<QueueEntry> entries(c.keys.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].key = c.keys[i];
        entries[i].slot = static_cast<int>(i);
    }
    int last = static_cast<int>(entries.size()) - 1;
    if (c.ascending) World::SortAscending(entries.data(), 0, last);
    else World::SortDescending(entries.data(), 0, last);
    std::vector<int> order;
    for (const QueueEntry& entry : entries) order.push_back(entry.slot);
    return order;
}

// The orders for equal keys pin the sort as it is, not merely as correct: two equal keys come out
// swapped, so a stable sort would fail here.
TEST(QueueSortTest, OrdersAndEqualKeys) {
    const SortCase cases[] = {
        {{5, 1, 4, 2, 3}, true, {1, 3, 4, 2, 0}},
        {{5, 1, 4, 2, 3}, false, {0, 2, 4, 3, 1}},
        {{-53, 497, 10, 10.5f}, true, {0, 2, 3, 1}},
        // Equal keys come out in the order the exchanges of the sort leave them.
        {{3, 3}, true, {1, 0}},
        {{3, 3, 3}, true, {2, 1, 0}},
        {{3, 3, 3, 3}, true, {2, 3, 0, 1}},
        {{20, 20}, false, {1, 0}},
        {{7}, true, {0}},
    };
    for (const SortCase& c : cases) EXPECT_EQ(Sorted(c), c.order);
}

TEST(QueueSortTest, LargeRangesSortCompletely) {
    SortCase c{{}, true, {}};
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        // The fixed seed and unsigned wrap-around give the same keys on each run. 2000 keys over
        // at most 500 values guarantee many duplicates.
        seed = seed * 1103515245u + 12345u;
        c.keys.push_back(static_cast<float>((seed >> 16) % 500));
    }
    for (bool ascending : {true, false}) {
        c.ascending = ascending;
        std::vector<int> order = Sorted(c);
        for (size_t i = 1; i < order.size(); ++i) {
            float before = c.keys[order[i - 1]];
            float after = c.keys[order[i]];
            EXPECT_TRUE(ascending ? before <= after : before >= after) << i;
        }
    }
}

TEST(QueueSortTest, EmptyRangeIsLeftAlone) {
    QueueEntry entry;
    entry.key = 1.0f;
    // A last index below the first means no entries, so the one entry in memory must not be
    // touched.
    World::SortAscending(&entry, 0, -1);
    World::SortDescending(&entry, 0, -1);
    EXPECT_EQ(entry.key, 1.0f);
}

}  // namespace
