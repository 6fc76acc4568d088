// The elements of the beam effects (the sprites of a beam, the glyphs of a column), pooled per instance, the
// walk of one step over them, and the rebase of their clocks.
//
// An instance keeps its live elements in `elements`, newest first, counted by `elementCount`, and its dead
// ones in `freeElements`, which are reused before any new element is made and freed only by the type's
// Release (and, for the plate types, while their shell is closed). Every live element runs on a path (a
// BeamPath: one beam or column) whose live count is the number of its live elements; the path goes with the
// last of them. The paths are reached through their elements, each once, so that a path whose head element
// has died still goes with the rest.
#pragma once
#include <d3dx9math.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectRecords.h"

// ---- Values and clocks ----
// Live elements a path holds at most: 1 + the whole part of BEAM_COUNT x 200.
int32_t PathLimit(float beamCount);
// Active elements an instance holds at most: the whole part of its capacity x NUM_PARTS.
int32_t ElementCap(const EffectInstance& instance, float numParts);
// Life an element loses per second of age: 1 - 0.95 x FADE_TIME1.
inline float FadeRate(float fadeTime) { return 1.0f - 0.95f * fadeTime; }
// The element's colour at its life: colour 2 moving to colour 1 as life grows, all four channels.
D3DXCOLOR LifeColour(const BeamElement& element);
// The last emission time held at most `most` intervals behind now, so that a pause starts no burst.
float HeldBehind(float now, float last, float interval, float most);

// What a type does with a path that is about to be deleted with its last element (the plate types take its
// plates out of the visible list); null when nothing.
using PathEnd = void (*)(EffectInstance& instance, const BeamPath& path);

// A pooled element, or a new one when the pool is empty, at the front of the active list; the active count
// grows by one. A pooled element keeps the values it had. Null when none can be made.
BeamElement* AddElement(EffectInstance& instance);

// Takes the element that *link points at (the list head, or the previous element's next) out of the active
// list onto the front of the pool, without its path; the active count and its path's live count fall by one,
// and a path left without live elements ends (pathEnd) and is deleted. Returns the element that followed it.
BeamElement* RetireElement(EffectInstance& instance, BeamElement** link, PathEnd pathEnd = nullptr);

// Every active element to the pool, each path ending and deleted once; the active count 0.
void RetireElements(EffectInstance& instance, PathEnd pathEnd = nullptr);

// Deletes every path the active elements run on, each once, and clears their references to it.
void DeleteElementPaths(EffectInstance& instance);

// Deletes every active element with its path, and the pooled elements, all of them or the first mostPooled.
void FreeElements(EffectInstance& instance, int mostPooled = INT_MAX);

// Runs fn (which must not delete it) once for every distinct path of the active elements. A path's head flag
// is no guide: the element that advanced a path may have died in the same step, leaving it without one. A
// live count is at least 1, so its sign marks the paths met, and is given back after.
template <class Fn>
void ForEachActivePath(EffectInstance& instance, Fn fn) {
    for (BeamElement* element = instance.elements; element; element = element->next) {
        BeamPath* path = element->path;
        if (!path || path->liveCount < 0) continue;
        fn(*path);
        path->liveCount = -path->liveCount;
    }
    for (BeamElement* element = instance.elements; element; element = element->next) {
        if (element->path && element->path->liveCount < 0) element->path->liveCount = -element->path->liveCount;
    }
}

// Asks for an element's memory ahead of its turn in a walk. The active elements lie scattered over the heap,
// so a walk over thousands of them (the glyph cap) waits on memory more than it works.
inline void PrefetchElement(const BeamElement* element) {
#if defined(__GNUC__)
    if (!element) return;
    const char* bytes = reinterpret_cast<const char*>(element);
    for (size_t offset = 0; offset < sizeof(BeamElement); offset += 64) __builtin_prefetch(bytes + offset);
    __builtin_prefetch(bytes + sizeof(BeamElement) - 1);
#else
    (void)element;
#endif
}

// One step over the active elements in list order (newest first): step(element) may add elements at the
// front of the list, which the walk leaves for the next step; then an element whose life is below 0 retires.
template <class Step>
void StepElements(EffectInstance& instance, Step step, PathEnd pathEnd = nullptr) {
    BeamElement** link = &instance.elements;
    while (BeamElement* element = *link) {
        PrefetchElement(element->next);
        const bool first = link == &instance.elements;
        step(*element);
        // Elements added in front of the list's first element now stand between it and the list head.
        if (first) {
            while (*link != element) link = &(*link)->next;
        }
        if (element->life < 0.0f) RetireElement(instance, link, pathEnd);
        else link = &element->next;
    }
}

// Starts the paths that are due by the instance's clock, one an interval, at most 10 intervals behind, while
// the active count is below cap: each a new path made in this drawing pass (frame) with its first element at
// the front of the active list (head flag, element number 1, live count 1), handed to
// start(path, head, due time); the last emission time follows. Stops at an allocation that fails.
template <class Start>
void StartDuePaths(EffectInstance& instance, float interval, int32_t cap, int32_t frame, Start start) {
    float last = HeldBehind(instance.clock, instance.lastEmission, interval, 10.0f);
    while (instance.clock - last > interval && instance.elementCount < cap) {
        BeamPath* path = new (std::nothrow) BeamPath(frame);
        if (!path) break;
        BeamElement* head = AddElement(instance);
        if (!head) {
            delete path;
            break;
        }
        last += interval;
        head->head = 1;
        head->elementNumber = 1;
        head->path = path;
        path->liveCount = 1;
        start(*path, *head, last);
    }
    instance.lastEmission = last;
}

// True when the element is the first of its path met in this drawing pass (frame): it takes the head flag
// and advances the path (last frame := frame, running time + dt). Any later element of the path met in the
// pass drops the head flag.
bool AdvancesPath(BeamElement& element, int32_t frame, float dt);

// Which times of a path the rebase moves besides its running time.
enum class PathTimes {
    kDivisions,  // the 80 division times (the glyph columns, the cube beams)
    kStart,      // its start time (the plate beams, whose division times count from a sprite's birth)
};
// Moves the effect's clocks back when its clock has passed threshold T: with d = T - 10, the clock, the last
// emission and the birth time of every active element drop by d, and so do the running time and the given
// times of every path the active elements run on, each path once.
void RebaseBeamTimes(EffectInstance& instance, float threshold, PathTimes times = PathTimes::kDivisions);
