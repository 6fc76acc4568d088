/*
 * Files static entities by bounding sphere into a tree of nested cubes, and frees that tree again.
 * Insert asks FindChildOctant which child cube holds the sphere's centre, creates that child on
 * demand and descends until the sphere is large for the cube, no child holds it or the depth limit
 * is reached; Store then links the entity there. The tree owns its nodes and links, not the
 * entities.
 */
#include "scene/CellOctree.h"

#include "base/Ownership.h"
#include "scene/Entity.h"

D3DXVECTOR3 OctantSigns(int octant) {
    static const D3DXVECTOR3 kSigns[8] = {
        D3DXVECTOR3(1, 1, 1),   D3DXVECTOR3(1, -1, 1),   D3DXVECTOR3(-1, -1, 1),  D3DXVECTOR3(-1, 1, 1),
        D3DXVECTOR3(1, 1, -1),  D3DXVECTOR3(1, -1, -1),  D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(-1, 1, -1),
    };
    return kSigns[octant & 7];
}

OctreeNode::OctreeNode(const D3DXVECTOR3& nodeCentre, float nodeHalfSize, uint8_t nodeDepth, OctreeNode* parentNode)
    : depth(nodeDepth), halfSize(nodeHalfSize), centre(nodeCentre), radius(nodeHalfSize * kRadiusFactor),
      parent(parentNode) {
    for (int k = 0; k < 8; ++k) corners[k] = centre + OctantSigns(k) * halfSize;
}

// The low three bits of path count the nodes visited, which fits because there are at most seven
// levels; each chosen octant takes the next three bits above. From path 0, octants 2 and 5 give 1
// | 2 << 3 = 17, then 18 | 5 << 6 = 338, and the storing node makes it 339.
void OctreeNode::Insert(Entity* entity, int levelsAbove, int32_t path, float ratio) {
    ++path;
    entity->markerFlag = 0;
    // The ratio is already relative to this cube: a radius of 300 gives 0.24 at half size 1250 and
    // goes on, then 0.48 at 625 and stops.
    if (levelsAbove >= kMaxDepth - 1 || ratio > kStoreRatio) {
        Store(entity, path);
        return;
    }
    D3DXVECTOR3 childCentre;
    float childRatio = 0.0f;
    uint8_t octant = FindChildOctant(entity, &childCentre, &childRatio);
    if (octant == kNoOctant) {
        Store(entity, path);
        return;
    }
    if (!children[octant]) {
        children[octant] = new OctreeNode(childCentre, halfSize * 0.5f, static_cast<uint8_t>(depth + 1), this);
    }
    hasChildren = 1;
    int32_t childPath = path | (static_cast<int32_t>(octant) << (3 * (levelsAbove + 1)));
    children[octant]->Insert(entity, levelsAbove + 1, childPath, childRatio);
}

uint8_t OctreeNode::FindChildOctant(const Entity* entity, D3DXVECTOR3* childCentre, float* ratio) const {
    float childHalf = halfSize * 0.5f;
    for (int k = 0; k < 8; ++k) {
        D3DXVECTOR3 candidate = centre + (corners[k] - centre) * 0.5f;
        if (ContainsSphere(entity->sphereCentre, entity->sphereRadius, candidate, childHalf, ratio)) {
            *childCentre = candidate;
            return static_cast<uint8_t>(k);
        }
    }
    return kNoOctant;
}

bool OctreeNode::ContainsSphere(const D3DXVECTOR3& sphereCentre, float sphereRadius, const D3DXVECTOR3& childCentre,
                                float childHalfSize, float* ratio) {
    // Half-open ranges give a centre on a shared face to one child only; one on the parent's own
    // lower face fits none and stays in the parent.
    if (!(childCentre.x - childHalfSize < sphereCentre.x && sphereCentre.x <= childCentre.x + childHalfSize)) return false;
    if (!(childCentre.y - childHalfSize < sphereCentre.y && sphereCentre.y <= childCentre.y + childHalfSize)) return false;
    if (!(childCentre.z - childHalfSize < sphereCentre.z && sphereCentre.z <= childCentre.z + childHalfSize)) return false;
    *ratio = sphereRadius / childHalfSize;
    return true;
}

void OctreeNode::Store(Entity* entity, int32_t path) {
    holdsEntities = 1;
    if (!head) {
        head = new OctreeEntityLink;
        tail = head;
    }
    OctreeEntityLink* link = new OctreeEntityLink;
    link->entity = entity;
    entity->octreePath = path;
    // tail is still the preceding link here, so the entity remembers its predecessor; the leading
    // empty link gives even the first entity one.
    entity->octreeNode = tail;
    tail->next = link;
    tail = link;
    ++entityCount;
}

void OctreeNode::Reset() {
    hasChildren = 0;
    holdsEntities = 0;
    parent = nullptr;
    head = nullptr;
    tail = nullptr;
    entityCount = 0;
    for (OctreeNode*& child : children) child = nullptr;
}

CellOctree::CellOctree() : root(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kCellHalfSize, 1, nullptr) {}

CellOctree::~CellOctree() {
    DeleteSubtree(&root);
    root.Reset();
}

// Deleting a node frees neither its children nor its links, so both must go before the node does.
void CellOctree::DeleteSubtree(OctreeNode* node) {
    for (OctreeNode*& child : node->children) {
        if (!child) continue;
        DeleteSubtree(child);
        DeleteAndNull(child);
    }
    OctreeEntityLink* link = node->head;
    while (link) {
        OctreeEntityLink* next = link->next;
        delete link;
        link = next;
    }
    node->head = nullptr;
    node->tail = nullptr;
}
