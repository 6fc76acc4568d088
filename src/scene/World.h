// World: the wrap-around space of 4 x 4 x 4 cells in which the entities and the camera live. A position is
// a cell index plus a local position (5000 local units to a cell unit); the world repeats with period 4 on
// every axis. The world owns the cell tree, one octree per cell, the 27 periodic images, the camera's cell
// state, and the visible cells and render queues that culling fills each frame.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "scene/CellNode.h"
#include "scene/CellOctree.h"
#include "scene/Frustum.h"
#include "scene/RenderQueue.h"
#include "scene/SceneContext.h"

class Entity;

class World {
public:
    static constexpr int kCellCount = 64;
    static constexpr int kImageCount = 27;
    static constexpr int kHomeImage = 13;
    static constexpr int kMaxVisibleCells = 8;
    static constexpr int kQueueCount = 4;
    static constexpr float kLocalToCell = 0.0002f;
    static constexpr float kCellToLocal = 5000.0f;
    static constexpr float kWorldHalfSize = 2.0f;
    static constexpr int kStartCell = 6;
    // Queue 0 holds the opaque entries, 1 the blended, 2 the late opaque, 3 the late blended.
    static constexpr int32_t kQueueCapacity[kQueueCount] = {5000, 5000, 500, 500};
    // Room of queue 0: enough to gather the entries of all four queues behind each other.
    static constexpr int32_t kGatheredRoom = 5000 + 5000 + 500 + 500;

    explicit World(SceneContext* context);
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Wrapped differences, in cell units, from the first operand to the second ----
    void DeltaBetweenEntities(D3DXVECTOR3* out, const Entity* a, const Entity* b, int wrap) const;
    void DeltaPointToCamera(D3DXVECTOR3* out, float x, float y, float z, int cell, int wrap) const;
    void DeltaEntityToCamera(D3DXVECTOR3* out, const Entity* entity, int wrap) const;
    void DeltaEntityToPoint(D3DXVECTOR3* out, const Entity* entity, const D3DXVECTOR3* point, int cell,
                            int wrap) const;

    // ---- Positions across cells ----
    // point (local units of sourceCell) becomes the same place in local units of *targetCell, wrapped.
    void RebaseToCell(const int* targetCell, D3DXVECTOR3* point, int sourceCell) const;
    // Moves the eye by delta (local units; the negated camera position loses delta) and carries the camera
    // into the cell that then holds it, re-expressing its position relative to that cell's centre.
    void MoveCamera(const D3DXVECTOR3& delta);
    // position (camera convention, relative to cell) is re-expressed relative to the cell that holds it.
    void RelocateToCell(int* outCell, D3DXVECTOR3* position, int cell);
    // 1 when the world point lies within radius of the camera point or of a near image's camera point.
    int NearCamera(const D3DXVECTOR3& point, float radius) const;
    // Files an entity at scene load: the dynamic or camera-relative list, or its cell's octree.
    void Place(Entity* entity, int cell);

    void LocateCameraCell(CellNode* root);
    void LocatePointCell(CellNode* root, D3DXVECTOR3* point);
    void WrapCamera();
    void WrapVector(D3DXVECTOR3* out, const D3DXVECTOR3& v) const;
    void UpdateImages();
    bool CameraInBox(const D3DXVECTOR3& centre, float halfSize) const;
    static bool PointInBox(const D3DXVECTOR3& centre, float halfSize, const D3DXVECTOR3& point);

    // Centre of a cell in cell units; an index outside 0..63 reads as the world's origin.
    const D3DXVECTOR3& CellCentre(int cell) const;

    // ---- Culling and the render queues ----
    // Finds the visible cells, builds their frustums and files every entity that may be seen.
    void Cull();
    // The first visible slot of the entity's cell: 1 with slot set; else 0 with slot = visible count.
    int FindSlot(const Entity* entity, int* slot) const;
    // The first visible slot of the entity's cell, else 0.
    int SlotOfEntity(const Entity* entity) const;
    int IsEntityVisible(const Entity* entity) const;
    // The frustum of a visible slot; slot -1 and any slot without a visible cell get the frustum built
    // at the camera itself (offset = the camera position), which is where camera-relative entities sit.
    const Frustum& FrustumOfSlot(int slot) const;
    // The translation that carries a cell-local position into eye-relative space: the camera position for
    // slot -1 (entities drawn at the camera, in the current cell's frame), else that visible cell's offset.
    // A slot outside -1..7 is treated as -1.
    D3DXVECTOR3 SlotOffset(int slot) const;
    // The culling radius of an entity: its effect instance's radius for an effect, else its sphere's.
    float CullRadius(const Entity* entity) const;

    static void SortAscending(QueueEntry* entries, int first, int last);
    static void SortDescending(QueueEntry* entries, int first, int last);

    // ---- Fields, in their stored order ----
    CellNode* cellTree = nullptr;
    CellNode* currentLeaf = nullptr;
    CellImage images[kImageCount];
    CellOctree* octrees[kCellCount] = {};
    CellNode* leaves[kCellCount] = {};
    int32_t locatedCell = 0;
    D3DXVECTOR3 cameraPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 currentCellCentre = D3DXVECTOR3(0.5f, 0.5f, 0.5f);
    int32_t currentCell = kStartCell;
    RenderQueue queues[kQueueCount];
    int32_t visibleCount = 0;
    VisibleCell visibleCells[kMaxVisibleCells];
    CellNode* previousCameraLeaf = nullptr;
    Frustum cameraFrustum;  // for camera-relative tests without a visible slot

private:
    CellNode* BuildCellTree(const D3DXVECTOR3& centre, float halfSize, int depth, int octant, int parentIndex);
    void BuildImageTable();
    static void DeleteCellTree(CellNode* node);
    D3DXVECTOR3 CameraLocal() const;  // the eye in local units of the current cell
    void NearestImage(D3DXVECTOR3* out, const D3DXVECTOR3& p, const D3DXVECTOR3& q, int wrap) const;
    static bool Inside(const D3DXVECTOR3& v);

    void CollectHomeCells(const CellNode* node);
    void CollectAllImageCells();
    void CollectImageCells(const CellNode* node, int image);
    bool CellNearCamera(const D3DXVECTOR3& centre, float radius) const;
    bool CellNearImage(const D3DXVECTOR3& centre, float radius, int image) const;
    void AddVisibleCell(int cell, int image);
    void CullNode(const OctreeNode* node, int slot);
    void CullDynamicEntities();
    void QueueCameraRelative();
    void Enqueue(Entity* entity, float key, int slot);

    SceneContext* context_;
    mutable D3DXVECTOR3 ownCameraPosition_ = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // used without a context
    D3DXVECTOR3& CameraPosition() const;
};
