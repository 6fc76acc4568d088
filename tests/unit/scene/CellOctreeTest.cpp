/*
 * Checks how the octree of one cell sorts entities by their bounding spheres. Most cases insert
 * through Placed, which then finds the node that took the entity with NodeOf, so depth, path and
 * list links can be compared. The centre alone picks the child, while radius over half size
 * decides how deep an entity sinks. Each test or loop case builds a fresh octree, so nodes made
 * for one case can't affect another.
 */
#include "scene/CellOctree.h"

#include <gtest/gtest.h>

#include "scene/Entity.h"
#include "SceneTestContext.h"

namespace {

// The node an entity was stored in: the one whose list holds the link after the entity's recorded one.
const OctreeNode* NodeOf(const OctreeNode& node, const Entity& entity) {
    // The list opens with a link that holds no entity, so the search starts at its successor. A
    // node's own list is searched before its children.
    if (node.head) {
        for (const OctreeEntityLink* link = node.head->next; link; link = link->next) {
            if (link->entity == &entity) return &node;
        }
    }
    for (const OctreeNode* child : node.children) {
        if (!child) continue;
        if (const OctreeNode* found = NodeOf(*child, entity)) return found;
    }
    return nullptr;
}

struct Placed {
    Placed(CellOctree& octree, D3DXVECTOR3 centre, float radius) : entity(EntityKind::Mesh, nullptr) {
        entity.sphereCentre = centre;
        entity.sphereRadius = radius;
        // Set beforehand so that a later check for 0 shows that Insert cleared it.
        entity.markerFlag = 1;
        octree.root.Insert(&entity, 0, 0, 0.0f);
        node = NodeOf(octree.root, entity);
    }
    Entity entity;
    const OctreeNode* node = nullptr;
};

TEST(CellOctreeTest, RootIsTheCellsCube) {
    CellOctree octree;
    EXPECT_EQ(octree.root.depth, 1);
    EXPECT_EQ(octree.root.halfSize, 2500.0f);
    EXPECT_EQ(octree.root.radius, 2500.0f * 2.25f);
    EXPECT_EQ(octree.root.parent, nullptr);
    // Corners are numbered like octants: 6 is the low side on all three axes, 1 is (+, -, +).
    EXPECT_EQ(octree.root.corners[6], D3DXVECTOR3(-2500, -2500, -2500));
    EXPECT_EQ(octree.root.corners[1], D3DXVECTOR3(2500, -2500, 2500));
}

TEST(CellOctreeTest, EntityStopsWhereItsRadiusOutgrowsTheNode) {
    struct Case {
        float radius;
        int depth;
        float halfSize;
    } cases[] = {
        {144.2f, 4, 312.5f},  // 144.2 / 625 <= 0.3 < 144.2 / 312.5
        {0.0f, 7, 39.0625f},  // never outgrows: down to the deepest level
        {400.0f, 2, 1250.0f},
        {20.0f, 7, 39.0625f},
    };
    // Half sizes halve from 2500 at depth 1, and an entity stops at the first node where radius /
    // half size exceeds 0.3. For 400 that is 400 / 1250 = 0.32 at depth 2; 20 gives only 0.256 at
    // 78.125, so it goes on to 39.0625.
    for (const Case& c : cases) {
        CellOctree octree;
        Placed placed(octree, D3DXVECTOR3(0, 0, 0), c.radius);
        ASSERT_NE(placed.node, nullptr);
        EXPECT_EQ(placed.node->depth, c.depth) << "radius " << c.radius;
        EXPECT_EQ(placed.node->halfSize, c.halfSize) << "radius " << c.radius;
        EXPECT_EQ(placed.entity.octreePath & 7, c.depth) << "levels descended + 1";
        EXPECT_EQ(placed.entity.markerFlag, 0);
    }
}

TEST(CellOctreeTest, PathRecordsTheOctantTakenAtEachDepth) {
    CellOctree octree;
    // The cell's centre lies on the lower faces of the root's upper children, so it takes octant 6; inside
    // that child it lies on the upper faces, which belong to octant 0.
    Placed placed(octree, D3DXVECTOR3(0, 0, 0), 144.2f);
    // The low three bits hold the depth, then come three bits per octant from the root down: 4 + 6
    // x 8 = 52. The node's centre follows as -1250 + 625 + 312.5 = -312.5.
    EXPECT_EQ(placed.entity.octreePath, 4 | 6 << 3 | 0 << 6 | 0 << 9);
    EXPECT_EQ(placed.node->centre, D3DXVECTOR3(-312.5f, -312.5f, -312.5f));
    // A centre in (+,+,+) then (-,-,-) of that child.
    CellOctree other;
    Placed second(other, D3DXVECTOR3(100, 100, 100), 144.2f);
    EXPECT_EQ(second.entity.octreePath, 4 | 0 << 3 | 6 << 6 | 6 << 9);
    EXPECT_EQ(second.node->centre, D3DXVECTOR3(312.5f, 312.5f, 312.5f));
}

TEST(CellOctreeTest, CentreOnASharedFaceGoesToTheChildBelowIt) {
    struct Case {
        D3DXVECTOR3 centre;
        uint8_t octant;
    } cases[] = {
        {D3DXVECTOR3(0, 0, 0), 6},            // every axis on the face: the lower side everywhere
        {D3DXVECTOR3(10, 0, 10), 1},          // y on the face: (+, -, +)
        {D3DXVECTOR3(1250, 1250, 1250), 0},   // the upper face of octant 0's cube is included
        {D3DXVECTOR3(2500, -2500, 0), 255},   // the lower face of the cell's cube is excluded
        {D3DXVECTOR3(2501, 0, 0), 255},
    };
    for (const Case& c : cases) {
        CellOctree octree;
        Entity entity(EntityKind::Mesh, nullptr);
        entity.sphereCentre = c.centre;
        entity.sphereRadius = 50.0f;
        D3DXVECTOR3 childCentre(0, 0, 0);
        float ratio = 0.0f;
        EXPECT_EQ(octree.root.FindChildOctant(&entity, &childCentre, &ratio), c.octant);
        // Without an octant there is no child whose centre or ratio could be compared.
        if (c.octant != OctreeNode::kNoOctant) {
            EXPECT_EQ(childCentre, OctantSigns(c.octant) * 1250.0f);
            EXPECT_FLOAT_EQ(ratio, 50.0f / 1250.0f);
        }
    }
}

TEST(CellOctreeTest, EntityOutsideTheCellStaysAtTheRoot) {
    CellOctree octree;
    Placed placed(octree, D3DXVECTOR3(3000, 0, 0), 10.0f);
    EXPECT_EQ(placed.node, &octree.root);
    // Depth 1 with no octants after it: 3000 lies beyond the half size of 2500, so no child takes
    // the centre.
    EXPECT_EQ(placed.entity.octreePath, 1);
    EXPECT_EQ(octree.root.hasChildren, 0);
}

TEST(CellOctreeTest, NodeListKeepsALeadingEmptyLinkAndRecordsThePredecessor) {
    CellOctree octree;
    Placed a(octree, D3DXVECTOR3(3000, 0, 0), 10.0f);
    Placed b(octree, D3DXVECTOR3(0, 4000, 0), 10.0f);
    const OctreeNode& root = octree.root;
    EXPECT_EQ(root.holdsEntities, 1);
    EXPECT_EQ(root.entityCount, 2);
    ASSERT_NE(root.head, nullptr);
    EXPECT_EQ(root.head->entity, nullptr);
    // octreeNode points at the link before the entity's own: the first entity records the empty
    // link, the second records the first entity's link.
    EXPECT_EQ(a.entity.octreeNode, root.head);
    EXPECT_EQ(b.entity.octreeNode, root.head->next);
    EXPECT_EQ(root.tail->entity, &b.entity);
}

TEST(CellOctreeTest, ChildrenAreMadeOnlyWhereEntitiesGo) {
    CellOctree octree;
    // 400 / 1250 exceeds 0.3, so the descent ends in octant 0 after a single new child.
    Placed placed(octree, D3DXVECTOR3(100, 100, 100), 400.0f);
    int made = 0;
    for (const OctreeNode* child : octree.root.children) made += child != nullptr;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(octree.root.hasChildren, 1);
    ASSERT_NE(octree.root.children[0], nullptr);
    EXPECT_EQ(octree.root.children[0]->parent, &octree.root);
    EXPECT_EQ(octree.root.children[0]->radius, 1250.0f * 2.25f);
}

TEST(CellOctreeTest, ContainsSphereTestsOnlyTheCentre) {
    float ratio = -1.0f;
    EXPECT_TRUE(OctreeNode::ContainsSphere(D3DXVECTOR3(10, 10, 10), 1000.0f, D3DXVECTOR3(0, 0, 0), 10.0f, &ratio));
    EXPECT_FLOAT_EQ(ratio, 100.0f);
    // Reset to a marker, because a rejected centre must leave the ratio untouched. Here x = -10
    // lies on the excluded lower face.
    ratio = -1.0f;
    EXPECT_FALSE(OctreeNode::ContainsSphere(D3DXVECTOR3(-10, 0, 0), 1.0f, D3DXVECTOR3(0, 0, 0), 10.0f, &ratio));
    EXPECT_EQ(ratio, -1.0f);
}

}  // namespace
