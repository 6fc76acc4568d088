// An effect's life: its instance's initial state, the create gate, creation at load or after linking (never
// when out of range), the frame's animate, update and render, and one Release when its entity goes.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/engine/EffectRecords.h"
#include "EffectTestContext.h"

namespace {

// Follows effects through a stub manager that counts its callbacks and lists the entities it
// releases. Creation is the gate for everything later: CreateAtLoad handles unlinked effects,
// LinkEffects resolves links and then creates the linked ones, and an instance that missed its
// turn gets no animate, update or render. Release doesn't depend on creation. The tests call these
// steps by hand, in the order a load and its frames would.
class EffectLifeCycleTest : public ::testing::Test {
protected:
    EffectTestContext t;
    StubManager& manager = *t.manager;
};

TEST_F(EffectLifeCycleTest, ANewInstanceStartsNotCreatedWithTheDocumentedValues) {
    Entity* entity = t.AddEffect();
    // A second instance beside the one AddEffect made for the same entity. It doesn't join the
    // scene's list, which is why the count at the end is 1.
    EffectInstance instance(entity, &manager);
    EXPECT_EQ(instance.typeId, 0);
    EXPECT_STREQ(instance.name, "");
    EXPECT_EQ(instance.owner, entity);
    for (EffectCallback callback : instance.callbacks) EXPECT_EQ(callback, nullptr);
    for (float value : instance.values) EXPECT_EQ(value, 0.0f);
    EXPECT_STREQ(instance.paramNames[0], "ZERO PLACE");
    for (int i = 1; i < EffectInstance::kValueCount; ++i) EXPECT_STREQ(instance.paramNames[i], "");
    EXPECT_EQ(instance.radius, 3.0f);
    EXPECT_EQ(instance.capacity, 6144);
    EXPECT_EQ(instance.links, nullptr);
    EXPECT_EQ(instance.stateBlock, nullptr);
    EXPECT_EQ(instance.vertexBuffer, nullptr);
    EXPECT_EQ(instance.plateBuffer, nullptr);
    EXPECT_EQ(instance.size, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(instance.state, 1);
    EXPECT_FALSE(instance.Created());
    EXPECT_EQ(instance.rendered, 0);
    EXPECT_EQ(instance.updated, 0);
    // The entity's own instance joined the scene's effect list.
    EXPECT_EQ(t.scene->effects.count, 1);
}

TEST_F(EffectLifeCycleTest, CreateRunsOnlyWithTheGateOpenAndOnlyOnce) {
    Entity* entity = t.AddEffect();
    ASSERT_TRUE(manager.CreateAtLoad(entity, *t.scene));
    EXPECT_EQ(manager.creates, 1);
    // The stub notes the gate's value inside Create: it is 1 during the call and back to 0
    // afterwards.
    EXPECT_EQ(manager.permittedInCreate, std::vector<int>{1});
    EXPECT_EQ(manager.createPermitted, 0);
    EXPECT_TRUE(t.InstanceOf(entity).Created());
    // False here means that nothing was created by this call, not that the effect is missing.
    EXPECT_FALSE(manager.CreateAtLoad(entity, *t.scene));
    EXPECT_EQ(manager.creates, 1);

    // An instance without a Create callback is never created.
    Entity* inert = t.AddEffect();
    t.InstanceOf(inert).callbacks[kCreate] = nullptr;
    EXPECT_FALSE(manager.CreateAtLoad(inert, *t.scene));
    EXPECT_FALSE(t.InstanceOf(inert).Created());
}

TEST_F(EffectLifeCycleTest, AnEffectOutOfRangeAtLoadIsNeverCreatedAnimatedUpdatedOrRendered) {
    t.farPlane = 100.0f;  // in range up to 150 units plus the radius; the entity spawns 500 ahead
    Entity* far = t.AddEffect();
    EffectInstance& instance = t.InstanceOf(far);
    EXPECT_FALSE(manager.CreateAtLoad(far, *t.scene));
    // The range is now 7500 units, so only the missed creation can keep the effect idle in the
    // frames below.
    t.farPlane = 5000.0f;  // in range now, but effects are created only at load
    t.world->Place(far, far->cell);
    t.RestoreAll();
    for (int frame = 0; frame < 3; ++frame) {
        manager.AnimateEffect(*far);
        t.scene->UpdateEffects();
        t.world->Cull();
        t.scene->Render();
    }
    EXPECT_FALSE(instance.Created());
    // The counters only grow, so a zero sum means that none of the four callbacks ran.
    EXPECT_EQ(manager.creates + manager.animates + manager.updates + manager.renders, 0);
}

TEST_F(EffectLifeCycleTest, ACreatedEffectIsAnimatedUpdatedAndRenderedEachFrame) {
    Entity* entity = t.AddEffect();
    Entity* hidden = t.AddEffect();
    hidden->hidden = 1;  // an unlinked hidden effect is still created at load
    t.world->Place(entity, entity->cell);
    t.world->Place(hidden, hidden->cell);
    ASSERT_TRUE(manager.CreateAtLoad(entity, *t.scene));
    ASSERT_TRUE(manager.CreateAtLoad(hidden, *t.scene));
    t.RestoreAll();
    t.world->Cull();  // the update pass tests against the previous frame's visible cells
    for (int frame = 0; frame < 2; ++frame) {
        manager.AnimateEffect(*entity);
        manager.AnimateEffect(*hidden);
        t.scene->UpdateEffects();
        t.world->Cull();
        t.scene->Render();
    }
    // Two frames of one visible effect give 2; had the hidden one taken part, each total would be
    // 4.
    EXPECT_EQ(manager.animates, 2);
    EXPECT_EQ(manager.updates, 2);
    EXPECT_EQ(manager.renders, 2);
    EXPECT_EQ(t.InstanceOf(entity).updated, 1);
    EXPECT_EQ(t.InstanceOf(entity).rendered, 1);
    EXPECT_EQ(t.InstanceOf(hidden).updated, 0);
    EXPECT_EQ(t.InstanceOf(hidden).rendered, 0);
}

TEST_F(EffectLifeCycleTest, LinksResolveByExactNameAndLinkedEffectsAreCreatedAfterLinking) {
    Entity* first = t.AddMesh("target");
    t.AddMesh("Target");   // names compare case-sensitively
    t.AddMesh("target2");  // and in full
    // A second exact match, added after the near misses, tells the last match from the first.
    Entity* second = t.AddMesh("target");
    Entity* linked = t.AddEffect("linked");
    EffectInstance& instance = t.InstanceOf(linked);
    instance.AddLink("target");
    instance.AddLink("nobody");
    Entity* hiddenLinked = t.AddEffect("hidden");
    t.InstanceOf(hiddenLinked).AddLink("target");
    // Being hidden blocks creation only in combination with a link. The link is still resolved and
    // registered, as the registrations below show.
    hiddenLinked->hidden = 1;

    EXPECT_FALSE(manager.CreateAtLoad(linked, *t.scene)) << "a linked effect waits for its links";
    manager.LinkEffects(*t.scene);

    ASSERT_EQ(instance.LinkCount(), 2);
    EXPECT_EQ(instance.Link(0)->entity, second) << "the last match wins";
    EXPECT_EQ(instance.Link(1)->entity, nullptr);
    EXPECT_TRUE(instance.Created()) << "an unresolved link does not keep the effect from being created";
    EXPECT_FALSE(t.InstanceOf(hiddenLinked).Created());
    EXPECT_EQ(manager.creates, 1);

    // Both matches are registered, for each linking effect.
    std::vector<std::pair<Entity*, Entity*>> registrations;
    const CursorListNode* node = manager.linkRegistrations.head;
    // The walk is bounded by the list's count and doesn't rely on a null next pointer at the end.
    for (int i = 0; i < manager.linkRegistrations.count; ++i, node = node->next) {
        auto* registration = static_cast<LinkRegistration*>(node->item);
        registrations.emplace_back(registration->target, registration->owner);
    }
    // Two matches for each of two linking effects make four entries, grouped by owner in the order
    // the effects were added. The name nobody matches nothing and adds none.
    const std::vector<std::pair<Entity*, Entity*>> expected = {
        {first, linked}, {second, linked}, {first, hiddenLinked}, {second, hiddenLinked}};
    EXPECT_EQ(registrations, expected);

    // Deleting an instance removes exactly its owner's registrations.
    t.scene->all.Remove(linked);
    delete linked;
    EXPECT_EQ(manager.linkRegistrations.count, 2);
    node = manager.linkRegistrations.head;
    for (int i = 0; i < manager.linkRegistrations.count; ++i, node = node->next) {
        EXPECT_EQ(static_cast<LinkRegistration*>(node->item)->owner, hiddenLinked);
    }
}

TEST_F(EffectLifeCycleTest, DeletingTheSceneReleasesEveryInstanceOnceCreatedOrNot) {
    Entity* created = t.AddEffect();
    Entity* uncreated = t.AddEffect();
    t.InstanceOf(uncreated).AddLink("nobody");
    Entity* withoutRelease = t.AddEffect();
    // With no Release callback the instance goes without a call, so it must not show up in the
    // released list.
    t.InstanceOf(withoutRelease).callbacks[kRelease] = nullptr;
    manager.CreateAtLoad(created, *t.scene);
    EXPECT_TRUE(manager.released.empty());

    t.scene->Clear(0);
    // Created and uncreated instances are both released, in the order they were added.
    EXPECT_EQ(manager.released, (std::vector<Entity*>{created, uncreated}));
    t.scene.reset();
    t.currentScene = nullptr;
    // Destroying the scene after Clear must not release anything again, so the size stays at 2.
    EXPECT_EQ(manager.released.size(), 2u);
}

TEST_F(EffectLifeCycleTest, TheEmissionClockFiresOnceTheAccumulatorPassesTheInterval) {
    const struct {
        float rate;
        float frameTime;
        int updatesUntilDue;
    } cases[] = {
        {1.0f, 0.004f, 3},     // 0.012 > 0.00999990: the third update
        {1.0f, 0.05f, 1},      // one emission per update however much time passed
        {1.0f, 0.0099f, 2},    // just below the interval, then past it
        {0.0f, 300.0f, 4},     // 1200 > 1000 s
        {0.0f, 999.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " step " << c.frameTime);
        // Owner and manager can be null here because the clock needs only the instance's
        // accumulator and its arguments.
        EffectInstance instance(nullptr, nullptr);
        // Counts the updates that were not due; the cap of 100 ends the loop if the clock never
        // fires.
        int updates = 0;
        while (!instance.EmissionDue(c.frameTime, c.rate) && updates < 100) ++updates;
        // The update that fires is not counted by the loop, hence the added 1: steps of 300 reach
        // 900 after three updates and 1200 on the fourth.
        EXPECT_EQ(updates + 1, c.updatesUntilDue);
        // Firing clears the accumulator and drops the excess: after 0.012 the remaining 0.002 or
        // so is not carried over.
        EXPECT_EQ(instance.accumulator, 0.0f);
        // Starting again from zero, the next update is due at once only if a single step exceeds
        // the interval, as 0.05 does.
        EXPECT_EQ(instance.EmissionDue(c.frameTime, c.rate), c.updatesUntilDue == 1);
    }
}

}  // namespace
