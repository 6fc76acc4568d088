// Effects as the scene reader loads them: each record into its instance with its type's callbacks, the
// unlinked ones created at their own record, the linked ones only once the load links the effects, and none
// that is hidden and linked, out of range, or of a type no row has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectTestContext.h"
#include "effects/engine/EffectRecords.h"
#include "effects/engine/EffectRegistry.h"
#include "effects/engine/SceneCatalog.h"
#include "scene/SceneLoader.h"
#include "scene_block/SceneBlockWriter.h"

namespace {

using namespace sceneblock;

constexpr int32_t kStubType = 29;

class EffectLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The stub type in the row of id 29; every other row stays empty.
        catalog.registry->RegisterAll(nullptr);
        ASSERT_TRUE(catalog.registry->types.FindById(kStubType));
        EffectInstance prototype(nullptr, nullptr);
        StubManager::MakeStub(prototype);
        for (int c = 0; c < kEffectCallbackCount; ++c) {
            catalog.registry->types.Current()->callbacks[c] = prototype.callbacks[c];
        }
        t.services.catalog = &catalog;
    }

    // The reader's load, then the linking the application does after it.
    void Load(const SceneBlock& block) {
        const Bytes bytes = WriteSceneBlock(block);
        ASSERT_EQ(loader.Load(bytes.data(), bytes.size()), S_OK);
        createdAtRecords = t.manager->creates;
        t.manager->LinkEffects(*t.scene);
    }

    Entity* Named(const char* name) const {
        Entity* found = nullptr;
        ForEachItem<Entity>(t.scene->all, [&](Entity* e) {
            if (std::string(e->name) == name) found = e;
        });
        return found;
    }

    EffectTestContext t;
    SceneCatalog catalog;
    float baseSpeed = 100.0f;
    StoredView storedViews[SceneHeaderLayout::kStoredViewCount] = {};
    SceneLoader loader{&t.context, {.baseSpeed = &baseSpeed,
                                    .nearPlane = &t.nearPlane,
                                    .farPlane = &t.farPlane,
                                    .orthographic = &t.orthographic,
                                    .zoom = &t.zoom,
                                    .storedViews = storedViews,
                                    .world = &t.world}};
    int createdAtRecords = 0;
};

EntityRecord Effect(const char* name, int32_t type = kStubType, const D3DXVECTOR3& at = D3DXVECTOR3(0, 0, 400)) {
    EntityRecord e = EffectEntity(type, name, at);
    e.effect.values[5] = 0.5f;
    return e;
}

TEST_F(EffectLoad, AnUnlinkedEffectIsCreatedAtItsRecordAndALinkedOneAtLinking) {
    SceneBlock b;
    EntityRecord linked = Effect("linked");
    linked.effect.links = {"target", "nobody"};
    b.entities.push_back(linked);
    b.entities.push_back(Effect("plain"));
    b.entities.push_back(MeshEntity("target", CubeVertices(10.0f)));
    Load(b);

    // The plain effect at its record, though it comes second; the linked one only after the linking.
    EXPECT_EQ(createdAtRecords, 1);
    EXPECT_EQ(t.manager->creates, 2);
    EXPECT_EQ(t.manager->permittedInCreate, (std::vector<int>{1, 1}));
    EXPECT_EQ(t.manager->createPermitted, 0);
    const EffectInstance& instance = *Named("linked")->EffectPayload();
    EXPECT_TRUE(instance.Created());
    EXPECT_TRUE(Named("plain")->EffectPayload()->Created());
    EXPECT_EQ(instance.typeId, kStubType);
    EXPECT_EQ(instance.values[5], 0.5f);
    // Links resolve by exact name; a name no entity has stays unresolved.
    ASSERT_EQ(instance.LinkCount(), 2);
    EXPECT_EQ(instance.Link(0)->entity, Named("target"));
    EXPECT_EQ(instance.Link(1)->entity, nullptr);
    EXPECT_EQ(t.manager->linkRegistrations.count, 1);
}

TEST_F(EffectLoad, NoEffectIsCreatedThatIsHiddenAndLinkedOutOfRangeOrOfATypeWithoutARow) {
    SceneBlock b;
    EntityRecord hiddenLinked = Effect("hidden linked");
    hiddenLinked.hidden = 1;
    hiddenLinked.effect.links = {"hidden plain"};
    EntityRecord hiddenPlain = Effect("hidden plain");
    hiddenPlain.hidden = 1;
    EntityRecord far = Effect("far", kStubType, D3DXVECTOR3(0, 0, 2400));
    far.cell = 0;  // beyond far plane x 1.5 and the radius from the viewer in cell 6
    b.entities = {hiddenLinked, hiddenPlain, far, Effect("unknown id", 43), Effect("below the table", 3)};
    Load(b);

    EXPECT_FALSE(Named("hidden linked")->EffectPayload()->Created());
    EXPECT_TRUE(Named("hidden plain")->EffectPayload()->Created());
    EXPECT_FALSE(Named("far")->EffectPayload()->Created());
    for (const char* name : {"unknown id", "below the table"}) {
        const EffectInstance& instance = *Named(name)->EffectPayload();
        EXPECT_FALSE(instance.Created()) << name;
        for (EffectCallback callback : instance.callbacks) EXPECT_EQ(callback, nullptr) << name;
    }
    EXPECT_EQ(t.manager->creates, 1);
}

TEST_F(EffectLoad, EveryInstanceIsReleasedOnceWhenTheNextLoadEmptiesTheScene) {
    SceneBlock b;
    b.entities = {Effect("one"), Effect("two", kStubType, D3DXVECTOR3(0, 0, 2400)), Effect("three", 43)};
    b.entities[1].cell = 0;
    Load(b);
    const std::vector<Entity*> loaded = {Named("one"), Named("two")};
    Load(SceneBlock{});
    // The stub type's Release runs for its created and its uncreated instance; the inert type has none.
    EXPECT_EQ(t.manager->released, loaded);
    EXPECT_EQ(t.scene->effects.count, 0);
}

}  // namespace
