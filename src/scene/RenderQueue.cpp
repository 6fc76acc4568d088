/*
 * Fills one fixed array through two appends that share count but stop at different limits, Push at
 * capacity and Gather at room.
 */
#include "scene/RenderQueue.h"

// room is declared before storage_, so it is set when the array is sized.
RenderQueue::RenderQueue(int32_t queueCapacity, int32_t queueRoom)
    : capacity(queueCapacity), room(queueRoom < queueCapacity ? queueCapacity : queueRoom),
      storage_(new QueueEntry[room]) {}

bool RenderQueue::Push(float key, Entity* entity, int32_t slot) {
    if (count >= capacity) return false;
    QueueEntry& entry = storage_[count++];
    entry.key = key;
    entry.entity = entity;
    entry.slot = slot;
    return true;
}

bool RenderQueue::Gather(const QueueEntry& entry) {
    if (count >= room) return false;
    storage_[count++] = entry;
    return true;
}
