// The beam elements' pool and the time rebase: a dead element goes to the front of the pool and is reused
// before any is made; a path ends and goes with its last live element; the pool is freed in part or whole;
// the rebase (of division or start times) and the release reach every path once through its elements, also a
// path whose head element has died.
#include <gtest/gtest.h>

#include <vector>

#include "effects/engine/BeamElements.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectRecords.h"

namespace {

// A path of `count` elements at the front of the active list, none of them with the head flag (as when the
// head died in the step that advanced the path).
BeamPath* AddPath(EffectInstance& instance, int count, float birth) {
    auto* path = new BeamPath(0);
    for (int i = 0; i < count; ++i) {
        BeamElement* element = AddElement(instance);
        element->path = path;
        element->birthTime = birth;
        path->liveCount += 1;
    }
    return path;
}

TEST(BeamElements, ADeadElementIsPooledAndReusedBeforeAnyIsMade) {
    EffectInstance instance(nullptr, nullptr);
    BeamPath* path = AddPath(instance, 3, 0.0f);
    ASSERT_EQ(instance.elementCount, 3);
    BeamElement* newest = instance.elements;
    BeamElement* middle = newest->next;
    newest->number = 42;

    // Retiring the middle element: its predecessor's link skips it; it goes to the pool without its path.
    BeamElement* following = RetireElement(instance, &newest->next);
    EXPECT_EQ(following, newest->next);
    EXPECT_NE(following, middle);
    EXPECT_EQ(instance.freeElements, middle);
    EXPECT_EQ(middle->path, nullptr);
    EXPECT_EQ(instance.elementCount, 2);
    EXPECT_EQ(path->liveCount, 2);

    RetireElement(instance, &instance.elements);
    EXPECT_EQ(instance.freeElements, newest) << "the pool's front";
    EXPECT_EQ(newest->next, middle);
    // Reuse takes the pool's front with the values it had, and puts it at the front of the active list.
    EXPECT_EQ(AddElement(instance), newest);
    EXPECT_EQ(instance.elements, newest);
    EXPECT_EQ(newest->number, 42);
    EXPECT_EQ(AddElement(instance), middle);
    EXPECT_EQ(instance.freeElements, nullptr);
    BeamElement* made = AddElement(instance);
    EXPECT_NE(made, newest);
    EXPECT_NE(made, middle);
    EXPECT_EQ(instance.elementCount, 4);

    // The path goes with its last live element, the oldest (the sanitizers see a leak or a second delete).
    EXPECT_EQ(path->liveCount, 1);
    BeamElement** link = &instance.elements;
    while (*link && (*link)->path != path) link = &(*link)->next;
    ASSERT_NE(*link, nullptr);
    RetireElement(instance, link);
    EXPECT_EQ(instance.elementCount, 3);
    FreeElements(instance);
    EXPECT_EQ(instance.elements, nullptr);
    EXPECT_EQ(instance.freeElements, nullptr);
    EXPECT_EQ(instance.elementCount, 0);
}

// The paths that ended, in order.
std::vector<const BeamPath*> ended;
void RecordEnd(EffectInstance&, const BeamPath& path) { ended.push_back(&path); }

int Pooled(const EffectInstance& instance) {
    int n = 0;
    for (const BeamElement* e = instance.freeElements; e; e = e->next) ++n;
    return n;
}

TEST(BeamElements, APathEndsOnceWithItsLastElementAndThePoolIsFreedAsFarAsAsked) {
    ended.clear();
    EffectInstance instance(nullptr, nullptr);
    const BeamPath* first = AddPath(instance, 3, 0.0f);
    const BeamPath* second = AddPath(instance, 2, 0.0f);
    RetireElement(instance, &instance.elements, RecordEnd);
    EXPECT_TRUE(ended.empty()) << "the path still has a live element";

    // The closed-shell clear: every element to the pool, each path ending once.
    RetireElements(instance, RecordEnd);
    EXPECT_EQ(ended, (std::vector<const BeamPath*>{second, first}));
    EXPECT_EQ(instance.elements, nullptr);
    EXPECT_EQ(instance.elementCount, 0);
    EXPECT_EQ(Pooled(instance), 5);

    FreeElements(instance, 2);
    EXPECT_EQ(Pooled(instance), 3);
    FreeElements(instance);
    EXPECT_EQ(instance.freeElements, nullptr);
}

TEST(BeamElements, TheRebaseMovesEveryClockBackOnceAPathAlsoWithoutAHead) {
    // The glyph columns move their paths' division times, the plate beams their start times.
    for (PathTimes times : {PathTimes::kDivisions, PathTimes::kStart}) {
        const bool divisions = times == PathTimes::kDivisions;
        SCOPED_TRACE(divisions ? "division times" : "start time");
        EffectInstance instance(nullptr, nullptr);
        BeamPath* headless = AddPath(instance, 3, 40.0f);
        BeamPath* headed = AddPath(instance, 2, 44.0f);
        instance.elements->head = 1;
        headless->runningTime = 30.0f;
        headed->runningTime = 5.0f;
        headless->startTime = 40.0f;
        for (int i = 0; i < BeamPath::kDivisions; ++i) headless->divisions[i].time = float(i);
        instance.clock = 45.5f;
        instance.lastEmission = 45.25f;

        RebaseBeamTimes(instance, 45.0f, times);
        EXPECT_FLOAT_EQ(instance.clock, 10.5f);
        EXPECT_FLOAT_EQ(instance.lastEmission, 10.25f);
        for (const BeamElement* e = instance.elements; e; e = e->next) {
            EXPECT_FLOAT_EQ(e->birthTime, e->path == headed ? 9.0f : 5.0f);
        }
        EXPECT_FLOAT_EQ(headless->runningTime, -5.0f) << "once, not once per element";
        EXPECT_FLOAT_EQ(headed->runningTime, -30.0f);
        EXPECT_EQ(headless->liveCount, 3);
        EXPECT_FLOAT_EQ(headless->startTime, divisions ? 40.0f : 5.0f);
        EXPECT_FLOAT_EQ(headless->divisions[0].time, divisions ? -35.0f : 0.0f);
        EXPECT_FLOAT_EQ(headless->divisions[79].time, divisions ? 44.0f : 79.0f);
        EXPECT_FLOAT_EQ(headed->divisions[5].time, divisions ? -35.0f : 0.0f);

        // Release deletes both paths once each, the headless one too, with every element.
        FreeElements(instance);
        EXPECT_EQ(instance.elements, nullptr);
        EXPECT_EQ(instance.elementCount, 0);
        FreeElements(instance);
    }
}

}  // namespace
