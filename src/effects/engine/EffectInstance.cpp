/*
 * Sets an effect up at load and tears it down with its entity. TakeType depends on typeId having
 * been filled in first. The callbacks are members of the manager, so the destructor can run
 * Release only while that manager is alive.
 */
#include "effects/engine/EffectInstance.h"

#include <cstring>

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/EffectRecords.h"
#include "effects/engine/EffectRegistry.h"

EffectInstance::EffectInstance(Entity* ownerEntity, EffectManager* manager) : owner(ownerEntity), manager_(manager) {
    std::strcpy(paramNames[0], "ZERO PLACE");
}

EffectInstance::~EffectInstance() {
    if (manager_) {
        // Release comes first, while owner and the link list are both still intact.
        if (EffectCallback release = callbacks[kRelease]) (manager_->*release)(owner);
        manager_->RemoveLinksOf(owner);
    }
    owner = nullptr;
    if (links) {
        links->DeleteAll();
        DeleteAndNull(links);
    }
}

bool EffectInstance::TakeType(EffectRegistry& registry) {
    const EffectTypeRecord* record = registry.Find(typeId);
    for (int c = 0; c < kEffectCallbackCount; ++c) callbacks[c] = record ? record->callbacks[c] : nullptr;
    return record != nullptr;
}

void EffectInstance::AddLink(const char* linkName) {
    if (!links) links = new PtrList();
    links->Append(new EntityLink(linkName));
}

EntityLink* EffectInstance::Link(int index) const {
    if (!links || index < 0 || index >= links->count) return nullptr;
    const CursorListNode* node = links->head;
    for (int i = 0; i < index && node; ++i) node = node->next;
    return node ? static_cast<EntityLink*>(node->item) : nullptr;
}

void EffectInstance::WriteParamNames(const char* const* names, int count) {
    // Slot 0 keeps its fixed text, so names[0] lands in slot 1 and at most 24 names fit.
    for (int k = 1; k <= count && k < kValueCount; ++k) CopyStringN(paramNames[k], names[k - 1], kParamNameLength);
}

bool EffectInstance::EmissionDue(float frameTime, float rate) {
    accumulator += frameTime;
    // Rate 1 gives a threshold of about 0.01 and rate 0.5 about 0.02; at rate 0 the small addend
    // prevents a division by zero and gives about 1000.
    if (!(accumulator > 0.01f / (rate + 0.00001f))) return false;
    accumulator = 0.0f;
    return true;
}
