// CellOctree: the loose octree that holds the static entities of one cell of the world, so culling can
// accept or reject whole groups of them with one sphere test.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

class Entity;

// One link of a node's entity list. The first entity stored in a node makes a leading empty link.
struct OctreeEntityLink {
    Entity* entity = nullptr;
    OctreeEntityLink* next = nullptr;
};

// Octant k of a cube: the signs of (x, y, z) of its centre's offset from the cube's centre.
// 0 (+,+,+), 1 (+,-,+), 2 (-,-,+), 3 (-,+,+), 4 (+,+,-), 5 (+,-,-), 6 (-,-,-), 7 (-,+,-).
D3DXVECTOR3 OctantSigns(int octant);

class OctreeNode {
public:
    static constexpr int kMaxDepth = 7;
    static constexpr float kStoreRatio = 0.3f;   // radius / half size beyond which an entity stops here
    static constexpr float kRadiusFactor = 2.25f;  // node sphere = half size x this (loose bound)
    static constexpr uint8_t kNoOctant = 255;

    OctreeNode() = default;
    OctreeNode(const D3DXVECTOR3& centre, float halfSize, uint8_t depth, OctreeNode* parent);

    // Files a static entity in this subtree. depth: levels above this node (0 at the root); path: the
    // octree path so far; ratio: the entity's radius over this node's half size (0 at the root).
    void Insert(Entity* entity, int depth, int32_t path, float ratio);

    // The first octant whose child cube holds the entity's sphere centre, with that child's centre and
    // the entity's radius over the child's half size; kNoOctant when none does.
    uint8_t FindChildOctant(const Entity* entity, D3DXVECTOR3* childCentre, float* ratio) const;

    // Whether a child cube (lower faces excluded, upper faces included) holds the sphere centre; if so,
    // ratio = radius / childHalfSize.
    static bool ContainsSphere(const D3DXVECTOR3& sphereCentre, float radius, const D3DXVECTOR3& childCentre,
                               float childHalfSize, float* ratio);

    // Flags, parent and list pointers back to zero; frees nothing.
    void Reset();

    uint8_t depth = 1;
    float halfSize = 0.0f;
    D3DXVECTOR3 corners[8] = {};
    D3DXVECTOR3 centre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;
    OctreeNode* children[8] = {};
    OctreeNode* parent = nullptr;
    uint8_t hasChildren = 0;
    uint8_t holdsEntities = 0;
    OctreeEntityLink* head = nullptr;
    OctreeEntityLink* tail = nullptr;
    int32_t entityCount = 0;

private:
    void Store(Entity* entity, int32_t path);
};

class CellOctree {
public:
    static constexpr float kCellHalfSize = 2500.0f;

    CellOctree();
    virtual ~CellOctree();
    CellOctree(const CellOctree&) = delete;
    CellOctree& operator=(const CellOctree&) = delete;

    // Deletes node's children and their entity lists, then node's own list (not node itself).
    static void DeleteSubtree(OctreeNode* node);

    OctreeNode root;
    D3DXVECTOR3 cellCentre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // cell units, filled by the world
};
