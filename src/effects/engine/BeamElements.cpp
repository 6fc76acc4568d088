/*
 * Moves beam elements between an instance's active list and its pool, and ties each path's
 * lifetime to its live count. Retiring and freeing both go through LeavePath, which deletes a path
 * when its count reaches zero. AddElement touches neither path nor live count, so its caller must
 * set both. The other functions derive limits, colours and clock values.
 */
#include "effects/engine/BeamElements.h"

#include <new>

#include "effects/engine/WholePart.h"

namespace {

// Takes the element off its path: the path's live count falls by one, and a path left without live elements
// ends and is deleted.
void LeavePath(EffectInstance& instance, BeamElement& element, PathEnd pathEnd) {
    BeamPath* path = element.path;
    element.path = nullptr;
    if (!path || --path->liveCount > 0) return;
    // The callback needs the path intact, so it runs before the delete.
    if (pathEnd) pathEnd(instance, *path);
    delete path;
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

BeamElement* RetireElement(EffectInstance& instance, BeamElement** link, PathEnd pathEnd) {
    BeamElement* element = *link;
    // Saved first, because next is about to become the pool link.
    BeamElement* following = element->next;
    *link = following;
    element->next = instance.freeElements;
    instance.freeElements = element;
    --instance.elementCount;
    LeavePath(instance, *element, pathEnd);
    return following;
}

void RetireElements(EffectInstance& instance, PathEnd pathEnd) {
    while (instance.elements) RetireElement(instance, &instance.elements, pathEnd);
    instance.elementCount = 0;
}

void DeleteElementPaths(EffectInstance& instance) {
    for (BeamElement* e = instance.elements; e; e = e->next) LeavePath(instance, *e, nullptr);
}

void FreeElements(EffectInstance& instance, int mostPooled) {
    // Paths are reached through active elements, so they go first; retired elements have already
    // dropped theirs.
    DeleteElementPaths(instance);
    while (BeamElement* element = instance.elements) {
        instance.elements = element->next;
        delete element;
    }
    instance.elementCount = 0;
    for (int i = 0; i < mostPooled && instance.freeElements; ++i) {
        BeamElement* element = instance.freeElements;
        instance.freeElements = element->next;
        delete element;
    }
}

bool AdvancesPath(BeamElement& element, int32_t frame, float dt) {
    BeamPath* path = element.path;
    if (!path) return false;
    // A matching stamp means another element has already advanced the path in this pass, so dt is
    // added only once.
    if (path->lastFrame == frame) {
        element.head = 0;
        return false;
    }
    element.head = 1;
    path->lastFrame = frame;
    path->runningTime += dt;
    return true;
}

// A beamCount of 0.5 gives 101. The upper bound stops one short of INT32_MAX so that adding 1
// cannot overflow.
int32_t PathLimit(float beamCount) { return 1 + WholePartWithin(beamCount * 200.0f, 0, INT32_MAX - 1); }

int32_t ElementCap(const EffectInstance& instance, float numParts) {
    return WholePartWithin(float(instance.capacity) * numParts, 0, INT32_MAX);
}

D3DXCOLOR LifeColour(const BeamElement& element) {
    return element.colour2 + (element.colour1 - element.colour2) * element.life;
}

float HeldBehind(float now, float last, float interval, float most) {
    // With now 100, last 20, interval 2 and most 10, the lag is 40 intervals, so the result is 80.
    return (now - last) / interval > most ? now - most * interval : last;
}

void RebaseBeamTimes(EffectInstance& instance, float threshold, PathTimes times) {
    // For a threshold of 1000, d is 990 and a clock of 1001 becomes 11; equal shifts keep ages and
    // intervals unchanged.
    const float d = threshold - 10.0f;
    instance.clock -= d;
    instance.lastEmission -= d;
    for (BeamElement* e = instance.elements; e; e = e->next) e->birthTime -= d;
    ForEachActivePath(instance, [d, times](BeamPath& path) {
        path.runningTime -= d;
        if (times == PathTimes::kStart) {
            path.startTime -= d;
        } else {
            for (int i = 0; i < BeamPath::kDivisions; ++i) path.divisions[i].time -= d;
        }
    });
}
