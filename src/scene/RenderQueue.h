// The render queues that culling fills and the scene's render passes sort and draw, and the visible cells
// through which entities are found.
#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <memory>

class Entity;
class Frustum;

struct QueueEntry {
    float key = 0.0f;
    Entity* entity = nullptr;
    int32_t slot = 0;  // visible-cell slot the entity was found through; -1 when drawn at the camera
};

// One cell seen this frame, through one periodic image of the world.
struct VisibleCell {
    int32_t cell = 0;
    D3DXVECTOR3 offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // the cell's centre relative to the eye, local units
    Frustum* frustum = nullptr;                          // owned by the world
    int32_t image = 13;
};

// A fixed array of entries. Culling fills up to capacity; room may be larger, so that the render passes
// can gather the entries of every queue behind those of queue 0 without overrunning it.
class RenderQueue {
public:
    RenderQueue(int32_t capacity, int32_t room);
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Appends an entry while count < capacity; a full queue drops it and answers false.
    bool Push(float key, Entity* entity, int32_t slot);
    // Appends a copy while count < room; false when there is no room left.
    bool Gather(const QueueEntry& entry);

    QueueEntry* entries() { return storage_.get(); }
    const QueueEntry* entries() const { return storage_.get(); }
    QueueEntry& operator[](int32_t i) { return storage_[i]; }
    const QueueEntry& operator[](int32_t i) const { return storage_[i]; }

    int32_t count = 0;
    const int32_t capacity;
    const int32_t room;

private:
    std::unique_ptr<QueueEntry[]> storage_;
};
