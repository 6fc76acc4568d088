/*
 * Keeps a wrapping world of cells and the camera's place in it. The constructor builds a
 * three-level tree whose leaves are the cells, and a table of shifted copies of the world, four
 * cell units apart, which the distance and wrap functions search. Positions are stored relative to
 * a cell's centre in local units and scaled to cell units before they are compared. MoveCamera
 * keeps the camera's position, world point and cell in step, and the camera distances and
 * NearCamera rely on that state. Place files entities into a cell's octree or a list of the
 * context.
 */
#include "scene/World.h"

#include "base/Ownership.h"
#include "base/CursorList.h"
#include "scene/Entity.h"

namespace {

// A cube's corner lies about 1.732 half sizes from its centre, so a sphere of 1.9 half sizes
// encloses the whole cube with some slack.
constexpr float kBlockOrCellRadiusFactor = 1.9f;
constexpr float kNearImageDistanceSq = 12.6025f;  // 3.55 cell units
constexpr float kWrapSearchDistanceSq = 4.0f;      // two cell units
const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);

float LengthSq(const D3DXVECTOR3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

World::World(SceneContext* sceneContext)
    : queues{RenderQueue(kQueueCapacity[0], kGatheredRoom), RenderQueue(kQueueCapacity[1], kQueueCapacity[1]),
             RenderQueue(kQueueCapacity[2], kQueueCapacity[2]), RenderQueue(kQueueCapacity[3], kQueueCapacity[3])},
      context_(sceneContext) {
    // The octrees must exist before the tree is built, because BuildCellTree writes the cell
    // centre into the octree of every leaf it makes.
    for (CellOctree*& octree : octrees) octree = new CellOctree;
    cellTree = BuildCellTree(kOrigin, kWorldHalfSize, 0, 0, 0);
    BuildImageTable();
    visibleCount = 0;
    currentCellCentre = D3DXVECTOR3(0.5f, 0.5f, 0.5f);
    currentCell = kStartCell;
    // The camera position is stored negated, hence the subtraction; cameraPoint must be set before
    // LocateCameraCell, which searches with it.
    cameraPoint = currentCellCentre - CameraPosition() * kLocalToCell;
    LocateCameraCell(cellTree);
    locatedCell = 0;
    for (VisibleCell& visible : visibleCells) {
        visible.cell = 0;
        visible.offset = kOrigin;
        visible.frustum = new Frustum;
        visible.image = kHomeImage;
    }
}

// The leaves table holds borrowed pointers to nodes of the tree, so deleting the tree frees them
// too; currentLeaf and previousCameraLeaf point into it as well and are cleared with it.
World::~World() {
    DeleteCellTree(cellTree);
    cellTree = nullptr;
    currentLeaf = nullptr;
    previousCameraLeaf = nullptr;
    for (CellOctree*& octree : octrees) DeleteAndNull(octree);
    for (VisibleCell& visible : visibleCells) DeleteAndNull(visible.frustum);
}

// Returns a reference to the live position, in the context if there is one and otherwise in the
// world itself, so MoveCamera's writes through it move the camera.
D3DXVECTOR3& World::CameraPosition() const {
    return context_ ? context_->CameraPosition() : ownCameraPosition_;
}

D3DXVECTOR3 World::CameraLocal() const { return -CameraPosition(); }

// An index outside the world yields the origin, so callers then treat the position as measured
// from the world's middle.
const D3DXVECTOR3& World::CellCentre(int cell) const {
    if (cell < 0 || cell >= kCellCount || !leaves[cell]) return kOrigin;
    return leaves[cell]->centre;
}

// ---- The cell tree and the images ----

CellNode* World::BuildCellTree(const D3DXVECTOR3& centre, float halfSize, int depth, int octant, int parentIndex) {
    // The root is called with depth 0 and becomes level 1; a call below level 3 returns null,
    // which ends the recursion and leaves the children of a cell null.
    int nodeDepth = depth + 1;
    if (nodeDepth > 3) return nullptr;
    CellNode* node = new CellNode;
    node->depth = static_cast<uint8_t>(nodeDepth);
    // A cell's index packs its block and its octant: octant 5 in block 3 gives 5 + 24 = 29. This
    // index selects both the octree and the leaves entry.
    node->index = nodeDepth == 3 ? octant + (parentIndex << 3) : octant;
    if (nodeDepth == 3) {
        octrees[node->index]->cellCentre = centre;
        leaves[node->index] = node;
        node->central = (centre.x == 0.5f || centre.x == -0.5f) && (centre.y == 0.5f || centre.y == -0.5f) &&
                        (centre.z == 0.5f || centre.z == -0.5f);
    }
    node->centre = centre;
    node->radius = halfSize * kBlockOrCellRadiusFactor;
    node->halfSize = halfSize;
    for (int k = 0; k < 8; ++k) node->corners[k] = centre + OctantSigns(k) * halfSize;
    for (int k = 0; k < 8; ++k) {
        // A child's centre lies halfway from this centre to the corner of the same octant, so
        // child k fills the part of the cube at corner k.
        node->children[k] =
            BuildCellTree(centre + (node->corners[k] - centre) * 0.5f, halfSize * 0.5f, nodeDepth, k, node->index);
    }
    return node;
}

void World::DeleteCellTree(CellNode* node) {
    if (!node) return;
    for (CellNode*& child : node->children) {
        DeleteCellTree(child);
        child = nullptr;
    }
    delete node;
}

void World::BuildImageTable() {
    for (int k = 0; k < kImageCount; ++k) {
        // k counts in base 3 with x fastest: 13 gives offset (0, 0, 0), the world itself, and 14
        // gives (4, 0, 0).
        images[k].offset = D3DXVECTOR3(-4.0f + 4.0f * static_cast<float>(k % 3),
                                       -4.0f + 4.0f * static_cast<float>((k / 3) % 3),
                                       -4.0f + 4.0f * static_cast<float>(k / 9));
        images[k].cameraRelative = kOrigin;
        images[k].nearCamera = 0;
    }
}

void World::UpdateImages() {
    for (CellImage& image : images) {
        // Moving the camera back by the offset equals moving the world forward by it, so
        // NearCamera can test unshifted points against this value.
        image.cameraRelative = cameraPoint - image.offset;
        image.nearCamera = LengthSq(image.cameraRelative) < kNearImageDistanceSq ? 1 : 0;
    }
}

// ---- Wrapped differences ----

bool World::Inside(const D3DXVECTOR3& v) {
    // The comparisons are strict, so a point exactly on the border counts as outside.
    return v.x > -kWorldHalfSize && v.x < kWorldHalfSize && v.y > -kWorldHalfSize && v.y < kWorldHalfSize &&
           v.z > -kWorldHalfSize && v.z < kWorldHalfSize;
}

// d = q - p; with wrap and |d| beyond two cell units, the nearest of the 26 neighbouring images of q.
void World::NearestImage(D3DXVECTOR3* out, const D3DXVECTOR3& p, const D3DXVECTOR3& q, int wrap) const {
    D3DXVECTOR3 d = q - p;
    float best = LengthSq(d);
    // Images lie at least four units apart, so a difference of two or less is already the
    // shortest. With p.x = -1.5 and q.x = 1.5 the plain difference is 3, and the image at -4 gives
    // -1, which wins.
    if (wrap && best > kWrapSearchDistanceSq) {
        for (int k = 0; k < kImageCount; ++k) {
            if (k == kHomeImage) continue;
            D3DXVECTOR3 candidate = (q + images[k].offset) - p;
            float lengthSq = LengthSq(candidate);
            if (lengthSq < best) {
                best = lengthSq;
                d = candidate;
            }
        }
    }
    *out = d;
}

// The result points from a to b in cell units. Within one cell the centres cancel, so the
// difference is taken directly and wrap has no effect.
void World::DeltaBetweenEntities(D3DXVECTOR3* out, const Entity* a, const Entity* b, int wrap) const {
    D3DXVECTOR3 pa = a->Position() * kLocalToCell;
    D3DXVECTOR3 pb = b->Position() * kLocalToCell;
    if (a->cell == b->cell) {
        *out = pb - pa;
        return;
    }
    NearestImage(out, CellCentre(a->cell) + pa, CellCentre(b->cell) + pb, wrap);
}

// The result points from the given point to the camera. In the camera's own cell both are
// cell-relative and CameraLocal undoes the stored negation; otherwise both are taken as world
// points.
void World::DeltaPointToCamera(D3DXVECTOR3* out, float x, float y, float z, int cell, int wrap) const {
    D3DXVECTOR3 point = D3DXVECTOR3(x, y, z) * kLocalToCell;
    if (cell == currentCell) {
        *out = CameraLocal() * kLocalToCell - point;
        return;
    }
    NearestImage(out, CellCentre(cell) + point, cameraPoint, wrap);
}

void World::DeltaEntityToCamera(D3DXVECTOR3* out, const Entity* entity, int wrap) const {
    D3DXVECTOR3 position = entity->Position() * kLocalToCell;
    if (entity->cell == currentCell) {
        *out = CameraLocal() * kLocalToCell - position;
        return;
    }
    NearestImage(out, CellCentre(entity->cell) + position, cameraPoint, wrap);
}

void World::DeltaEntityToPoint(D3DXVECTOR3* out, const Entity* entity, const D3DXVECTOR3* point, int cell,
                               int wrap) const {
    D3DXVECTOR3 position = entity->Position() * kLocalToCell;
    D3DXVECTOR3 target = *point * kLocalToCell;
    if (entity->cell == cell) {
        *out = target - position;
        return;
    }
    NearestImage(out, CellCentre(entity->cell) + position, CellCentre(cell) + target, wrap);
}

// ---- Positions across cells ----

void World::WrapVector(D3DXVECTOR3* out, const D3DXVECTOR3& v) const {
    // The output is written once, after the last read of v, so LocatePointCell can pass one vector
    // as both. A single image shift is tried: 2.5 less 4 gives -1.5, while a point too far out for
    // one shift comes back unchanged.
    if (Inside(v)) {
        *out = v;
        return;
    }
    for (int k = 0; k < kImageCount; ++k) {
        if (k == kHomeImage) continue;
        D3DXVECTOR3 candidate = v - images[k].offset;
        if (Inside(candidate)) {
            *out = candidate;
            return;
        }
    }
    *out = v;
}

// Changes cameraPoint alone; the stored position still refers to the old cell until MoveCamera
// rebases it.
void World::WrapCamera() {
    D3DXVECTOR3 point = currentCellCentre - CameraPosition() * kLocalToCell;
    if (Inside(point)) return;
    for (int k = 0; k < kImageCount; ++k) {
        if (k == kHomeImage) continue;
        D3DXVECTOR3 candidate = point - images[k].offset;
        if (Inside(candidate)) {
            cameraPoint = candidate;
            return;
        }
    }
}

void World::RebaseToCell(const int* targetCell, D3DXVECTOR3* point, int sourceCell) const {
    // Re-expresses the point relative to the target cell's centre. From a source centre at x = 1.5
    // to a target at -1.5, a point at 0 becomes 3, which the image shift below turns into -1, the
    // short way across the border.
    D3DXVECTOR3 p = *point * kLocalToCell + CellCentre(sourceCell) - CellCentre(*targetCell);
    bool outside = p.x >= kWorldHalfSize || p.x <= -kWorldHalfSize || p.y >= kWorldHalfSize ||
                   p.y <= -kWorldHalfSize || p.z >= kWorldHalfSize || p.z <= -kWorldHalfSize;
    if (outside) {
        for (int k = 0; k < kImageCount; ++k) {
            if (k == kHomeImage) continue;
            D3DXVECTOR3 candidate = p - images[k].offset;
            if (Inside(candidate)) p = candidate;
        }
    }
    *point = p * kCellToLocal;
}

bool World::CameraInBox(const D3DXVECTOR3& centre, float halfSize) const {
    return PointInBox(centre, halfSize, cameraPoint);
}

// Faces count as inside, so a point on a face shared by two children goes to whichever comes first
// in octant order.
bool World::PointInBox(const D3DXVECTOR3& centre, float halfSize, const D3DXVECTOR3& p) {
    return p.x >= centre.x - halfSize && p.x <= centre.x + halfSize && p.y >= centre.y - halfSize &&
           p.y <= centre.y + halfSize && p.z >= centre.z - halfSize && p.z <= centre.z + halfSize;
}

// Descends by the box that holds cameraPoint. If no child holds it, currentLeaf keeps its previous
// value.
void World::LocateCameraCell(CellNode* root) {
    CellNode* node = root;
    while (node) {
        if (node->depth == 3) {
            currentLeaf = node;
            return;
        }
        CellNode* next = nullptr;
        for (CellNode* child : node->children) {
            if (child && CameraInBox(child->centre, child->halfSize)) {
                next = child;
                break;
            }
        }
        node = next;
    }
}

// Wraps the caller's point in place and leaves the result in locatedCell, which is -1 when the
// descent finds no cell; read it before the next search overwrites it.
void World::LocatePointCell(CellNode* root, D3DXVECTOR3* point) {
    CellNode* node = root;
    while (node) {
        WrapVector(point, *point);
        locatedCell = -1;
        if (node->depth == 3) {
            locatedCell = node->index;
            return;
        }
        CellNode* next = nullptr;
        for (CellNode* child : node->children) {
            if (child && PointInBox(child->centre, child->halfSize, *point)) {
                next = child;
                break;
            }
        }
        node = next;
    }
}

void World::MoveCamera(const D3DXVECTOR3& delta) {
    D3DXVECTOR3& position = CameraPosition();
    // Subtracting from the negated position moves the camera by +delta. The world point is then
    // recomputed and wrapped before the cell search, which needs a point inside the world.
    position -= delta;
    cameraPoint = currentCellCentre - position * kLocalToCell;
    WrapCamera();
    LocateCameraCell(cellTree);
    if (currentLeaf) {
        currentCell = currentLeaf->index;
        if (currentLeaf != previousCameraLeaf) {
            currentCellCentre = currentLeaf->centre;
            // Rebases the position to the new centre without moving the camera: for centre 1.5 and
            // point 1.1 it becomes 0.4 cell units, and 1.5 - 0.4 is 1.1 again.
            position = (currentCellCentre - cameraPoint) * kCellToLocal;
        }
    }
    previousCameraLeaf = currentLeaf;
    if (!currentLeaf || !currentLeaf->central) UpdateImages();
}

void World::RelocateToCell(int* outCell, D3DXVECTOR3* position, int cell) {
    // The position here is negated like the camera's, unlike entity positions, which are added to
    // the centre. From centre 0.5, a position of -0.7 cell units is the point 1.2; in the cell
    // centred at 1.5 it becomes 0.3.
    D3DXVECTOR3 v = CellCentre(cell) - *position * kLocalToCell;
    LocatePointCell(cellTree, &v);
    // When no cell is found, the position stays untouched and the given cell is returned.
    if (locatedCell == -1) {
        *outCell = cell;
        return;
    }
    *position = (CellCentre(locatedCell) - v) * kCellToLocal;
    *outCell = locatedCell;
}

// Tests the camera itself, then its shifted copies flagged near by the last UpdateImages, so
// points across the border count too. A distance equal to the radius is not near.
int World::NearCamera(const D3DXVECTOR3& point, float radius) const {
    float radiusSq = radius * radius;
    if (LengthSq(point - cameraPoint) < radiusSq) return 1;
    for (int k = 0; k < kImageCount; ++k) {
        if (k == kHomeImage || !images[k].nearCamera) continue;
        if (LengthSq(point - images[k].cameraRelative) < radiusSq) return 1;
    }
    return 0;
}

// Dynamic and camera-relative entities go to the context's lists and keep their cell field
// unchanged; without a context or list they are not filed.
void World::Place(Entity* entity, int cell) {
    switch (entity->placementKind) {
        case EntityPlacement::Dynamic:
            if (context_ && context_->dynamic) context_->dynamic->Append(entity);
            break;
        case EntityPlacement::CameraRelative:
            if (context_ && context_->cameraRelative) context_->cameraRelative->Append(entity);
            break;
        default:
            entity->cell = cell;
            // A cell index from outside the world has no octree: the entity stays unfiled and unseen.
            if (cell >= 0 && cell < kCellCount) octrees[cell]->root.Insert(entity, 0, 0, 0.0f);
            break;
    }
}
