/*
 * Walks from an instance's first link to the linked entity's state block, where any gap in the
 * chain ends in the open value.
 */
#include "effects/engine/ShellOpenness.h"

#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectRecords.h"
#include "scene/Entity.h"

float LinkedShellOpenness(const EffectInstance& instance) {
    const EntityLink* link = instance.Link(0);
    const EffectInstance* shell = link && link->entity ? link->entity->EffectPayload() : nullptr;
    const EffectStateBlock* block = shell ? shell->stateBlock : nullptr;
    // Float 4 exists only in a block of at least five floats, so a count of 4 still gives 1.
    if (!block || block->floatCount <= kShellOpennessFloat) return 1.0f;
    return block->floats[kShellOpennessFloat];
}
