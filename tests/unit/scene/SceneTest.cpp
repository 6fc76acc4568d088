// The scene container: the range test for effect creation, the effect update pass, the four render passes
// over the queues, and the clear at every scene load.
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/World.h"
#include "DrawTestContext.h"

using orv::test::RecordedCall;

namespace {

// Runs the scene container against a recording device and fake services, so a test sets up
// entities and queues, calls one scene operation, then reads back the recorded draws, flags and
// counters. Entities enter through the scene, which owns them, while drawing order comes from the
// world's four queues plus the imported list. Effects have to sit in a cell found by the world's
// last cull before an update reaches them, unless they are camera-relative. Drawn meshes are
// recognised by their vertex buffer, which the fixture maps to a name when it makes the mesh.
class SceneTest : public ::testing::Test {
protected:
    // The world is made first, then the scene is built on the same context. Tests may replace the
    // world later, because the context holds the address of the world pointer and not the world
    // itself.
    SceneTest() {
        t.MakeWorld();
        scene = std::make_unique<Scene>(&t.context);
    }
    // The scene goes while the context is still alive: its teardown deletes payloads through the
    // context's hooks and sets the context's list pointers to null.
    ~SceneTest() override { scene.reset(); }

    World& world() { return *t.world; }

    // An entity owned by the scene; meshes get the marker mesh (one triangle).
    Entity* Add(EntityKind kind, const char* name = "") {
        auto* entity = new Entity(kind, &t.context);
        // A longer name is cut, and the array's last byte is left untouched.
        std::strncpy(entity->name, name, Entity::kNameLength - 1);
        scene->AddEntity(entity);
        if (kind == EntityKind::Mesh) {
            scene->renderer.MakeMarkerMesh(entity);
            // The key is the buffer of device slot 0, the slot the context uses by default. Labels
            // are set only here, so an entity without a marker mesh has none.
            labels[entity->buffers[0].vertexBuffer] = name;
        }
        return entity;
    }

    // The names of the entities drawn, in drawing order.
    std::vector<std::string> DrawnNames() const {
        std::vector<std::string> out;
        for (const RecordedCall& draw : t.Draws()) {
            // A draw from a buffer without a label becomes "?", so an unexpected draw shows up in
            // the comparison instead of being dropped.
            auto it = labels.find(draw.object);
            out.push_back(it == labels.end() ? "?" : it->second);
        }
        return out;
    }

    Entity* AddEffect(const D3DXVECTOR3& position, EntityPlacement placement = EntityPlacement::Dynamic) {
        // Effects get no mesh, so what they do is observed through the counters and flags of their
        // fake payload.
        Entity* entity = Add(EntityKind::Effect);
        entity->SetPosition(position);
        entity->placementKind = placement;
        return entity;
    }

    // Declared before the scene so that it is destroyed after it.
    DrawTestContext t;
    std::unique_ptr<Scene> scene;
    std::map<const void*, std::string> labels;
};

// ---- InRange ----

TEST_F(SceneTest, InRangeReachesFarPlaneAndAHalfPlusTheRadiusAcrossTheWrap) {
    // With the context's far plane of 5000 the limit is 1.5 x 5000 = 7500. A point at 7400 passes
    // and one at 7600 fails, but a radius of 200 brings the near side of the latter to 7400 and it
    // passes. Camera-relative entities and cells outside the world's index range pass at any
    // distance, as the 1e6 positions show.
    struct Case {
        const char* what;
        EntityPlacement placement;
        int cell;
        D3DXVECTOR3 position;
        float radius;
        bool inRange;
    } cases[] = {
        {"at the camera", EntityPlacement::Static, 6, D3DXVECTOR3(0, 0, 0), 0, true},
        {"just inside", EntityPlacement::Static, 6, D3DXVECTOR3(0, 0, 7400), 0, true},
        {"just outside", EntityPlacement::Static, 6, D3DXVECTOR3(0, 0, 7600), 0, false},
        {"outside but large", EntityPlacement::Static, 6, D3DXVECTOR3(0, 0, 7600), 200, true},
        {"camera-relative far away", EntityPlacement::CameraRelative, 6, D3DXVECTOR3(0, 0, 1e6f), 0, true},
        {"cell below the world", EntityPlacement::Static, -1, D3DXVECTOR3(0, 0, 1e6f), 0, true},
        {"cell beyond the world", EntityPlacement::Dynamic, 64, D3DXVECTOR3(0, 0, 1e6f), 0, true},
    };
    for (const Case& c : cases) {
        // These entities live on the stack and are never added to the scene; the fields set here
        // are all the cases vary.
        Entity entity(EntityKind::Mesh, &t.context);
        entity.placementKind = c.placement;
        entity.cell = c.cell;
        entity.SetPosition(c.position);
        entity.sphereRadius = c.radius;
        EXPECT_EQ(scene->InRange(&entity), c.inRange) << c.what;
    }

    // Near the +x face of the world, the cell across the wrap lies a few hundred units away.
    t.MoveCameraTo(D3DXVECTOR3(1.9f, 0.5f, 0.5f));
    Entity across(EntityKind::Mesh, &t.context);
    // On x, the camera at 1.9 and this centre at -1.5 are 3.4 cells apart directly, but only 4 -
    // 3.4 = 0.6 across the wrap of a world four cells wide. Only the shorter way brings the entity
    // into range.
    across.cell = CellAt(world(), D3DXVECTOR3(-1.5f, 0.5f, 0.5f));
    ASSERT_GE(across.cell, 0);
    across.SetPosition(D3DXVECTOR3(-2000.0f, 0.0f, 0.0f));
    EXPECT_TRUE(scene->InRange(&across));
    // One cell further on, the centre at -0.5 is 2.4 cells away directly and 1.6 across the wrap,
    // too far by either way.
    across.cell = CellAt(world(), D3DXVECTOR3(-0.5f, 0.5f, 0.5f));
    across.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(scene->InRange(&across));
}

// ---- UpdateEffects ----

TEST_F(SceneTest, UpdateTouchesOnlyCreatedShownEffectsInTheFrustumOfAVisibleCell) {
    // Without a cull no cell counts as visible, and the cases placed in cell 6 would not be
    // updated.
    world().Cull();
    const int farCell = CellAt(world(), D3DXVECTOR3(-1.5f, -1.5f, -1.5f));
    int slot = 0;
    Entity probe(EntityKind::Mesh, &t.context);
    probe.cell = farCell;
    // Checks the premise of the cases that use this cell: if the cull had found it, they would not
    // prove that visibility matters.
    ASSERT_FALSE(world().FindSlot(&probe, &slot));

    struct Case {
        const char* what;
        D3DXVECTOR3 position;
        EntityPlacement placement;
        int cell;
        bool created, hasUpdate;
        BYTE hidden;
        bool updated;
    } cases[] = {
        {"ahead", D3DXVECTOR3(0, 0, 500), EntityPlacement::Dynamic, 6, true, true, 0, true},
        {"behind", D3DXVECTOR3(0, 0, -500), EntityPlacement::Dynamic, 6, true, true, 0, false},
        {"ahead, not created", D3DXVECTOR3(0, 0, 500), EntityPlacement::Dynamic, 6, false, true, 0, false},
        {"ahead, no Update", D3DXVECTOR3(0, 0, 500), EntityPlacement::Dynamic, 6, true, false, 0, false},
        {"ahead, hidden", D3DXVECTOR3(0, 0, 500), EntityPlacement::Dynamic, 6, true, true, 1, false},
        {"cell not visible", D3DXVECTOR3(0, 0, 0), EntityPlacement::Dynamic, farCell, true, true, 0, false},
        {"camera-relative ahead, cell not visible", D3DXVECTOR3(0, 0, 500), EntityPlacement::CameraRelative,
         farCell, true, true, 0, true},
        {"camera-relative behind", D3DXVECTOR3(0, 0, -500), EntityPlacement::CameraRelative, 6, true, true, 0,
         false},
    };
    std::vector<Entity*> entities;
    for (const Case& c : cases) {
        Entity* entity = AddEffect(c.position, c.placement);
        // Set directly, without placing the entity in the world, so the case alone decides which
        // cell the update pass looks up.
        entity->cell = c.cell;
        entity->hidden = c.hidden;
        FakeEffect& fake = FakeServices::Of(*entity);
        fake.created = c.created;
        fake.hasUpdate = c.hasUpdate;
        // Both flags start raised, so a cleared flag can be told from one the pass never touched.
        fake.updated = fake.rendered = 1;
        entities.push_back(entity);
    }
    scene->UpdateEffects();
    for (size_t i = 0; i < entities.size(); ++i) {
        const Case& c = cases[i];
        const FakeEffect& fake = FakeServices::Of(*entities[i]);
        EXPECT_EQ(fake.updates, c.updated ? 1 : 0) << c.what;
        // The flag ends at 1 for two reasons: the effect was updated, or it is hidden and kept its
        // starting value. The effect behind the camera drops from 1 to 0 with no update counted.
        EXPECT_EQ(fake.updated, c.updated || c.hidden ? 1 : 0) << c.what;
        // The pass clears the rendered flag of every shown effect and leaves a hidden one's alone.
        EXPECT_EQ(fake.rendered, c.hidden ? 1 : 0) << c.what;
    }
}

TEST_F(SceneTest, FirstFrameAfterALoadUpdatesOnlyCameraRelativeEffects) {
    t.MakeWorld();  // a new world that has not culled yet
    Entity* ahead = AddEffect(D3DXVECTOR3(0, 0, 500));
    Entity* relative = AddEffect(D3DXVECTOR3(0, 0, 500), EntityPlacement::CameraRelative);
    scene->UpdateEffects();
    EXPECT_EQ(FakeServices::Of(*ahead).updates, 0);
    EXPECT_EQ(FakeServices::Of(*relative).updates, 1);

    world().Cull();
    scene->UpdateEffects();
    EXPECT_EQ(FakeServices::Of(*ahead).updates, 1);
    EXPECT_EQ(FakeServices::Of(*relative).updates, 2);
    // The first pass gives only the camera-relative effect. The second visits both in the order
    // they were added, which puts the other one first.
    EXPECT_EQ(t.services.updateOrder, (std::vector<Entity*>{relative, ahead, relative}));
}

// ---- Render ----

TEST_F(SceneTest, PassesDrawOpaqueNearFirstBlendedFarFirstAndGatherEveryEntryIntoQueueZero) {
    // Keys are pushed out of order so that sorting is visible: queues 0 and 2 must draw by rising
    // key, queues 1 and 3 by falling key.
    struct Queued {
        const char* name;
        int queue;
        float key;
    } queued[] = {
        {"opaque 30", 0, 30}, {"opaque 10", 0, 10}, {"opaque 20", 0, 20},
        {"blended 5", 1, 5},  {"blended 50", 1, 50}, {"late 7", 2, 7},
        {"late 3", 2, 3},     {"late blended 1", 3, 1}, {"late blended 9", 3, 9},
    };
    for (const Queued& q : queued) world().queues[q.queue].Push(q.key, Add(EntityKind::Mesh, q.name), 0);
    struct Imported {
        const char* name;
        int blended, late;
    } imported[] = {{"imported late blended", 1, 1}, {"imported opaque", 0, 0}, {"imported late", 0, 1},
                    {"imported blended", 1, 0}};
    // The two flags pick the pass: neither gives the first, blended alone the second, late alone
    // the third, both the fourth. The list order differs from the pass order, so drawing it
    // straight through once would fail.
    for (const Imported& i : imported) {
        Entity* entity = Add(EntityKind::Mesh, i.name);
        entity->blended = i.blended;
        entity->latePass = i.late;
        scene->imported.Append(entity);
    }

    ASSERT_EQ(scene->Render(), S_OK);
    const std::vector<std::string> expected = {
        "opaque 10", "opaque 20", "opaque 30", "imported opaque",
        "blended 50", "blended 5", "imported blended",
        "late 3", "late 7", "imported late",
        "late blended 9", "late blended 1", "imported late blended"};
    EXPECT_EQ(DrawnNames(), expected);

    RenderQueue& gathered = world().queues[0];
    // Only the nine queued entries are gathered, in drawing order; the four imported ones are
    // drawn but never enter a queue.
    ASSERT_EQ(gathered.count, 9);
    const char* order[] = {"opaque 10", "opaque 20", "opaque 30", "blended 50", "blended 5",
                           "late 3", "late 7", "late blended 9", "late blended 1"};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(gathered[i].entity->name, order[i]) << i;
    // Each marker mesh is one triangle, so 9 queued and 4 imported meshes give 13.
    EXPECT_EQ(scene->triangleCount, 13);
    EXPECT_EQ(scene->entityCount, 13);
    EXPECT_EQ(scene->markerAlpha, 1.0f);
}

TEST_F(SceneTest, PassesRunWithAnIdentityViewAndRestoreTheViewMatrix) {
    // A view other than identity, so that the two recorded transforms can be told apart.
    D3DXMatrixRotationY(&t.viewMatrix, 0.3f);
    world().queues[0].Push(1.0f, Add(EntityKind::Mesh, "a"), 0);
    ASSERT_EQ(scene->Render(), S_OK);
    std::vector<std::string> trace;
    std::vector<D3DXMATRIX> views;
    for (const RecordedCall& call : t.device.calls) {
        if (call.Is("SetTransform") && call.type == D3DTS_VIEW) {
            trace.push_back("view");
            views.push_back(D3DXMATRIX(call.matrix));
        } else if (call.Is("DrawIndexedPrimitive")) {
            trace.push_back("draw");
        }
    }
    // The view is set once before the draw and once after it, not around each pass.
    EXPECT_EQ(trace, (std::vector<std::string>{"view", "draw", "view"}));
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&views[0]));
    EXPECT_TRUE(views[1] == t.viewMatrix);
}

TEST_F(SceneTest, EmptySceneDrawsNothingAndCountsNoTriangles) {
    // A stale count shows that rendering resets it even when nothing is drawn.
    scene->triangleCount = 7;
    EXPECT_EQ(scene->Render(), S_OK);
    EXPECT_TRUE(t.Draws().empty());
    EXPECT_EQ(scene->triangleCount, 0);
    EXPECT_EQ(world().queues[0].count, 0);
}

TEST_F(SceneTest, FailedQueueDrawRequestsTheStopAndTheFrameGoesOn) {
    for (const char* name : {"a", "b", "c"}) world().queues[1].Push(1.0f, Add(EntityKind::Mesh, name), 0);
    t.device.FailNext("DrawIndexedPrimitive", E_FAIL, 1);
    EXPECT_EQ(scene->Render(), S_OK);
    // The failure is reported only through the stop request: the render still returns success, all
    // three draws are attempted and all three entries are gathered.
    EXPECT_EQ(t.quitRequested, 1);
    EXPECT_EQ(t.Draws().size(), 3u);
    EXPECT_EQ(world().queues[0].count, 3);
}

TEST_F(SceneTest, FailedImportedDrawIsIgnored) {
    scene->imported.Append(Add(EntityKind::Mesh, "imported"));
    t.device.FailNext("DrawIndexedPrimitive", E_FAIL);
    EXPECT_EQ(scene->Render(), S_OK);
    // Unlike a queued entity, an imported one that fails to draw does not request the stop.
    EXPECT_EQ(t.quitRequested, 0);
    EXPECT_EQ(t.Draws().size(), 1u);
}

TEST_F(SceneTest, QueuedEffectIsRenderedThroughItsCallback) {
    Entity* effect = AddEffect(D3DXVECTOR3(0, 0, 500));
    // Pushed straight into the queue, so neither culling nor an update has to come first.
    world().queues[0].Push(1.0f, effect, 0);
    ASSERT_EQ(scene->Render(), S_OK);
    EXPECT_EQ(FakeServices::Of(*effect).renders, 1);
    EXPECT_EQ(FakeServices::Of(*effect).rendered, 1);
}

// ---- Clear and the lists ----

TEST_F(SceneTest, ClearDeletesEveryEntityWithoutSkippingAndForgetsTheCameraEntity) {
    // Several list lengths are tried because deleting while walking a list can skip entries,
    // depending on how many there are.
    for (int count = 1; count <= 6; ++count) {
        SCOPED_TRACE(count);
        t.services.deleted = 0;
        int payloads = 0;
        for (int i = 0; i < count; ++i) {
            EntityKind kind = i % 3 == 0 ? EntityKind::Effect : i % 3 == 1 ? EntityKind::Sound : EntityKind::Camera;
            Entity* entity = Add(kind);
            // Cameras carry no payload to delete. With five entities the kinds run effect, sound,
            // camera, effect, sound, which makes four payloads.
            payloads += kind != EntityKind::Camera;
            entity->collidable = i % 2;
            if (entity->collidable) scene->collidable.Append(entity);
            scene->dynamic.Append(entity);
            if (kind == EntityKind::Camera) t.cameraEntity = entity;
        }
        // The same entity now stands in several lists. Only one deletion may follow, so the other
        // lists have to be emptied without deleting their items.
        scene->cameraRelative.Append(static_cast<Entity*>(scene->all.head->item));
        scene->imported.Append(static_cast<Entity*>(scene->all.head->item));
        scene->lastImported = static_cast<Entity*>(scene->all.head->item);
        scene->markerMode = 1;

        scene->Clear(0);
        EXPECT_EQ(t.services.deleted, payloads);
        // Counts 1 and 2 contain no camera, so the pointer is already null there; from 3 on the
        // clear has to reset it.
        EXPECT_EQ(t.cameraEntity, nullptr);
        EXPECT_EQ(scene->entityCount, 0);
        EXPECT_EQ(scene->lastImported, nullptr);
        EXPECT_EQ(scene->markerMode, 0);
        for (const CursorList* list : {static_cast<const CursorList*>(&scene->all),
                                       static_cast<const CursorList*>(&scene->imported),
                                       static_cast<const CursorList*>(&scene->dynamic),
                                       static_cast<const CursorList*>(&scene->cameraRelative),
                                       static_cast<const CursorList*>(&scene->effects),
                                       static_cast<const CursorList*>(&scene->collidable)}) {
            EXPECT_EQ(list->count, 0);
            EXPECT_EQ(list->empty, 1);
        }
    }
    EXPECT_EQ(t.services.controllerClears, 6);
    EXPECT_EQ(t.services.particleClears, 6);
}

TEST_F(SceneTest, ClearWithTheFlagMakesTheImportedCameraTheCameraEntity) {
    t.cameraPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    D3DXMatrixRotationY(&t.cameraMatrix, 0.5f);
    Add(EntityKind::Mesh, "old");
    // The fake import adds its camera to the scene as it returns it, so the count of 1 below also
    // shows that the old mesh went before the import.
    t.services.importMesh = [this] { return Add(EntityKind::Camera, "cam"); };
    scene->Clear(1);
    EXPECT_EQ(t.services.imports, (std::vector<std::string>{"cam_vb.x"}));
    ASSERT_EQ(scene->all.count, 1);
    ASSERT_NE(t.cameraEntity, nullptr);
    EXPECT_STREQ(t.cameraEntity->name, "cam");
    EXPECT_EQ(t.cameraEntity->hidden, 1);
    // The camera entity takes the negated camera position, while its rotation is copied from the
    // camera matrix unchanged.
    EXPECT_EQ(t.cameraEntity->Position(), D3DXVECTOR3(-1.0f, -2.0f, -3.0f));
    EXPECT_FLOAT_EQ(t.cameraEntity->placement._11, t.cameraMatrix._11);
    EXPECT_EQ(scene->entityCount, 1);

    // Without a mesh library nothing is imported and there is no camera entity.
    t.services.importMesh = nullptr;
    scene->Clear(1);
    EXPECT_EQ(scene->all.count, 0);
    EXPECT_EQ(t.cameraEntity, nullptr);
}

TEST_F(SceneTest, SceneListsAreTheContextsWhileTheSceneLives) {
    EXPECT_EQ(t.context.effects, &scene->effects);
    EXPECT_EQ(t.context.dynamic, &scene->dynamic);
    Entity* effect = Add(EntityKind::Effect);
    EXPECT_EQ(scene->effects.count, 1);
    // Placing the effect appends it to the context's dynamic list, and the scene's own count rises
    // because both are the same list.
    world().Place(effect, 6);
    EXPECT_EQ(scene->dynamic.count, 1);

    t.cameraEntity = Add(EntityKind::Camera);
    scene.reset();
    // One payload is deleted, the effect's; the camera has none.
    EXPECT_EQ(t.services.deleted, 1);
    EXPECT_EQ(t.cameraEntity, nullptr);
    EXPECT_EQ(t.context.effects, nullptr);
    EXPECT_EQ(t.context.collidable, nullptr);
}

TEST_F(SceneTest, MarkerBufferFollowsTheDeviceHooks) {
    // A baseline, since the fixture may already hold device objects; the checks below compare
    // against it.
    const int before = t.device.LiveObjects();
    ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
    ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);  // a second restore does not leak the first buffer
    EXPECT_EQ(t.device.LiveObjects(), before + 1);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(scene->MarkerBuffer()->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Size, 7200u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    // Direct3D 9 requires default-pool resources to be released before a device reset, which is
    // why the buffer is dropped on invalidation and made again on restore.
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.FVF, 0u);
    scene->InvalidateDeviceObjects();
    EXPECT_EQ(scene->MarkerBuffer(), nullptr);
    EXPECT_EQ(t.device.LiveObjects(), before);

    // After a failed creation the device's error is passed on and the buffer pointer stays null.
    t.device.FailNext("CreateVertexBuffer", E_OUTOFMEMORY);
    EXPECT_EQ(scene->RestoreDeviceObjects(), E_OUTOFMEMORY);
    EXPECT_EQ(scene->MarkerBuffer(), nullptr);
}

}  // namespace
