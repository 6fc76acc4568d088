#include "effects/engine/BeamElements.h"

#include <algorithm>
#include <new>
#include <vector>

#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectRecords.h"

namespace {

// Every path of the active elements, each once.
std::vector<BeamPath*> DistinctPaths(const EffectInstance& instance) {
    std::vector<BeamPath*> paths;
    for (const BeamElement* e = instance.elements; e; e = e->next) {
        if (e->path) paths.push_back(e->path);
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

}  // namespace

BeamElement* AddElement(EffectInstance& instance) {
    BeamElement* element = instance.freeElements;
    if (element) {
        instance.freeElements = element->next;
    } else {
        element = new (std::nothrow) BeamElement();
        if (!element) return nullptr;
    }
    element->next = instance.elements;
    instance.elements = element;
    ++instance.elementCount;
    return element;
}

BeamElement* RetireElement(EffectInstance& instance, BeamElement** link) {
    BeamElement* element = *link;
    BeamElement* following = element->next;
    *link = following;
    element->next = instance.freeElements;
    instance.freeElements = element;
    --instance.elementCount;
    if (BeamPath* path = element->path) {
        element->path = nullptr;
        if (--path->liveCount <= 0) delete path;
    }
    return following;
}

void DeleteElementPaths(EffectInstance& instance) {
    for (BeamPath* path : DistinctPaths(instance)) delete path;
    for (BeamElement* e = instance.elements; e; e = e->next) e->path = nullptr;
}

void FreeElements(EffectInstance& instance) {
    DeleteElementPaths(instance);
    for (BeamElement** list : {&instance.elements, &instance.freeElements}) {
        while (BeamElement* element = *list) {
            *list = element->next;
            delete element;
        }
    }
    instance.elementCount = 0;
}

void RebaseBeamTimes(EffectInstance& instance, float threshold) {
    const float d = threshold - 10.0f;
    instance.clock -= d;
    instance.lastEmission -= d;
    for (BeamElement* e = instance.elements; e; e = e->next) e->birthTime -= d;
    for (BeamPath* path : DistinctPaths(instance)) {
        path->runningTime -= d;
        for (int i = 0; i < BeamPath::kDivisions; ++i) path->divisions[i].time -= d;
    }
}
