// The scene reader: the built-in block read whole into its four entities; every cut of it and every value
// outside its bounds refused whole, leaving an empty scene, a new world and the view as it was; the records
// of a composed block (a mesh with surfaces, own vertices, tracks and a motion path; a sound; an effect with
// a link) in the classes that carry them; texture slots from surface names.
#include "scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "LoaderTestContext.h"
#include "support/ComposedScenes.h"
#include "base/ColorFunctions.h"
#include "effects/engine/EffectRecords.h"
#include "scene/BuiltinSceneBlock.h"
#include "scene/World.h"

namespace {

using namespace sceneblock;
using orv::test::EveryRecordBlock;
using orv::test::TrackWithKeys;

// NaN compares false with every bound, so a plain range check of the form "below low or above
// high" lets it through. That is why the refusal cases feed it in separately from the out-of-range
// numbers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Copies the constant array into a buffer of its own; its size is also the upper end of the cuts
// tried further down.
Bytes BuiltinBlock() { return Bytes(kBuiltinSceneBlock, kBuiltinSceneBlock + kBuiltinSceneBlockSize); }

// Each test gets a fresh context, so what one test loads cannot reach the next. Within a test the
// one context is reused from load to load, which also checks that a refused load leaves the loader
// fit for another.
class SceneLoaderTest : public ::testing::Test {
protected:
    // The scene holds nothing, the world has filed nothing, and the world's camera stands where the camera
    // position says.
    void ExpectRefusedWhole(const std::string& what) {
        // The lists are checked one by one because an entity could be dropped from the main list
        // and still be held by the effect, collidable or dynamic list.
        EXPECT_EQ(t.scene().all.count, 0) << what;
        EXPECT_EQ(t.scene().entityCount, 0) << what;
        EXPECT_EQ(t.scene().effects.count, 0) << what;
        EXPECT_EQ(t.scene().collidable.count, 0) << what;
        EXPECT_EQ(t.scene().dynamic.count, 0) << what;
        EXPECT_EQ(t.cameraEntity, nullptr) << what;
        EXPECT_EQ(t.controllers.set.controllers.count, 0) << what;
        // An ASSERT in a helper leaves only the helper, not the calling test. Here it keeps the
        // octree loop and the camera checks below from reading through a null world.
        ASSERT_NE(t.world, nullptr) << what;
        // Both flags are needed: an entity may be filed at an octree's root or further down in a
        // child, and either one means that something was left behind.
        for (const CellOctree* octree : t.world->octrees) {
            EXPECT_EQ(octree->root.holdsEntities, 0) << what;
            EXPECT_EQ(octree->root.hasChildren, 0) << what;
        }
        // The invariant is cameraPoint = currentCellCentre - cameraPosition * kLocalToCell. It is
        // measured against the context's present camera position, so it holds both for an
        // untouched view and for one taken from a header before the refusal. The tolerance covers
        // float rounding.
        const D3DXVECTOR3 off = t.world->currentCellCentre - t.cameraPosition * World::kLocalToCell - t.world->cameraPoint;
        EXPECT_NEAR(D3DXVec3Length(&off), 0.0f, 1e-5f) << what;
        // The current leaf has to agree with the current cell in index and centre; a new world
        // whose leaf still described another cell would pass the position check above.
        ASSERT_NE(t.world->currentLeaf, nullptr) << what;
        EXPECT_EQ(t.world->currentLeaf->index, t.world->currentCell) << what;
        EXPECT_EQ(t.world->currentLeaf->centre, t.world->currentCellCentre) << what;
    }
    // Three different nonzero components, so a position reset to the origin or with its axes
    // swapped would show. The refused-header test expects exactly these values back.
    void SetUp() override { t.cameraPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f); }

    LoaderTestContext t;
};

// Order matters here: the expected rows are matched to the entities by position, and the camera
// has to be first for the route checks at the end.
TEST_F(SceneLoaderTest, TheBuiltInBlockLoadsItsFourEntitiesInOrderAndConsumesEveryByte) {
    ASSERT_EQ(t.Load(BuiltinBlock()), S_OK);
    // A cursor at the very end shows that every record was read at its full width; one field read
    // too short would leave bytes over even if the entities looked right.
    EXPECT_EQ(t.loader.cursor, kBuiltinSceneBlockSize);

    const std::vector<Entity*> entities = t.Entities();
    ASSERT_EQ(entities.size(), 4u);
    // The length of slots doubles as the expected surface count, so a row with {5, 4, 4} demands
    // three surfaces.
    const struct {
        const char* name;
        EntityKind kind;
        int32_t type;
        float radius;  // the glyph and plate types' Create makes it SYS_RADIUS x 1000; the shell keeps its record's
        float value1;
        std::vector<int> slots;
    } expected[] = {
        {"cam1", EntityKind::Camera, 0, 0.0f, 0.0f, {0}},
        {"hText shell", EntityKind::Effect, 41, 288.4638f, 0.3626428f, {19}},
        {"pictures shell", EntityKind::Effect, 42, 321.4306f, 0.7335201f, {0, 21}},
        {"shell", EntityKind::Effect, 29, 354.39581f, 0.3543958f, {5, 4, 4}},
    };
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = *entities[i];
        EXPECT_STREQ(e.name, expected[i].name);
        EXPECT_EQ(e.kind, expected[i].kind) << e.name;
        EXPECT_EQ(e.cell, 6) << e.name;
        ASSERT_EQ(e.surfaceCount, int(expected[i].slots.size())) << e.name;
        for (int s = 0; s < e.surfaceCount; ++s) EXPECT_EQ(e.surfaces[s]->textureSlot, expected[i].slots[s]) << e.name;
        // The camera row stops here, so its type, radius and value1 are placeholders that are
        // never compared.
        if (e.kind != EntityKind::Effect) continue;
        const EffectInstance* instance = e.EffectPayload();
        ASSERT_NE(instance, nullptr) << e.name;
        EXPECT_EQ(instance->typeId, expected[i].type);
        EXPECT_STREQ(instance->name, e.name);
        EXPECT_EQ(instance->values[0], 0.0f);
        // The recorded values are compared exactly because they are only copied, while the radius
        // below may be the result of a calculation and is compared within a few units in the last
        // place.
        EXPECT_EQ(instance->values[1], expected[i].value1);
        EXPECT_EQ(instance->capacity, 6144);
        EXPECT_EQ(e.placementKind, EntityPlacement::Dynamic);
        EXPECT_EQ(e.vertexCount, 6);
        // All three lie in range of the start camera and their types are built: the load creates each.
        EXPECT_TRUE(instance->Created()) << e.name;
        EXPECT_FLOAT_EQ(instance->radius, expected[i].radius) << e.name;
    }
    EXPECT_EQ(t.scene().effects.count, 3);

    // The camera: the first camera of the block, with its recorded route.
    ASSERT_EQ(t.cameraEntity, entities[0]);
    const FlightPath* path = entities[0]->FlightPathPayload();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->keys->count, 1530);
    EXPECT_EQ(path->mode, FlightPath::kTimed);
    EXPECT_EQ(path->startCell, 6);
    EXPECT_TRUE(path->CanFly());
    EXPECT_EQ(entities[0]->vertexCount, 36);

    // The header.
    EXPECT_EQ(t.baseSpeed, 68.913376f);
    EXPECT_EQ(t.nearPlane, 3.0f);
    EXPECT_EQ(t.farPlane, 5000.0f);
    EXPECT_EQ(t.zoom, 11.55f);
    EXPECT_EQ(t.orthographic, 0);
    // Compared as a distance, with a tolerance that suits coordinates of around a thousand, where
    // neighbouring floats lie about 0.0001 apart.
    const D3DXVECTOR3 off = t.cameraPosition - D3DXVECTOR3(45.963448f, -11.856258f, -1050.8837f);
    EXPECT_NEAR(D3DXVec3Length(&off), 0.0f, 1e-3f);
    EXPECT_EQ(t.world->currentCell, 6);
    EXPECT_EQ(t.world->currentCellCentre, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(t.cameraMatrix._11, -0.99557f, 1e-4f);
    EXPECT_EQ(t.storedViews[3].values[0], 11.55f);
}

// The full length is left out of the cuts, since that is the one size that must load; it is tried
// at the end on a context that has just refused several cuts.
TEST_F(SceneLoaderTest, EveryCutOfTheBuiltInBlockIsRefusedWhole) {
    const Bytes whole = BuiltinBlock();
    // Every load builds a world, so the 72,607 cuts are shared among workers with a context each.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // One result string per worker, sized before any thread starts, so each thread writes only its
    // own element and no lock is needed. The clamp above also covers hardware_concurrency
    // returning 0, which it may do when the number is unknown.
    std::vector<std::string> problems(workers);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        // The worker number is captured by value because the loop goes on changing w while the
        // threads run; the rest is shared by reference and outlives them, as they are joined
        // below.
        threads.emplace_back([&, w] {
            LoaderTestContext c;
            // Each worker takes every workers-th size from its own start: with 8 workers, worker 3
            // tries 3, 11, 19 and so on. Together they cover each size from 0 to one byte short of
            // the whole exactly once. A worker stops at its first problem.
            for (size_t size = w; size < whole.size() && problems[w].empty(); size += workers) {
                const HRESULT hr = c.loader.Load(whole.data(), size);
                // A short form of the full check, cheap enough for every cut. Octree 6 suffices
                // because all entities of this block lie in cell 6.
                if (hr != E_FAIL || c.scene().all.count != 0 || c.cameraEntity != nullptr ||
                    c.scene().effects.count != 0 || c.world->octrees[6]->root.holdsEntities != 0) {
                    problems[w] = "cut at " + std::to_string(size) + " was not refused whole";
                }
            }
        });
    }
    // The strings may be read only after all the threads have been joined; the failures are
    // reported here, from the test's own thread.
    for (std::thread& thread : threads) thread.join();
    for (const std::string& problem : problems) EXPECT_EQ(problem, "");
    // All the checks at a few cuts: inside the header, the camera's route, an effect record.
    for (size_t size : {size_t(100), size_t(30000), whole.size() - 1}) {
        // The data pointer stays that of the whole block and only the size shrinks, so the bytes
        // past the cut are still there. A read beyond the given size would find plausible data and
        // show up as a load that succeeds.
        ASSERT_EQ(t.loader.Load(whole.data(), size), E_FAIL);
        ExpectRefusedWhole("cut at " + std::to_string(size));
    }
    EXPECT_EQ(t.Load(whole), S_OK);
}

TEST_F(SceneLoaderTest, ComposedRecordsLandInTheClassesThatCarryThem) {
    ASSERT_EQ(t.Load(WriteSceneBlock(EveryRecordBlock())), S_OK);
    const std::vector<Entity*> e = t.Entities();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(t.baseSpeed, 42.0f);
    EXPECT_EQ(t.zoom, 7.0f);

    // The camera stands at its path's start; its route is its path's.
    ASSERT_EQ(t.cameraEntity, e[0]);
    EXPECT_EQ(e[0]->FlightPathPayload()->keys->count, 5);
    EXPECT_EQ(e[0]->targetCell, 6);

    // The mesh: filed in its cell's octree, collidable, its surfaces, own vertices and sphere.
    Entity& mesh = *e[1];
    EXPECT_EQ(mesh.vertexCount, 36);
    EXPECT_EQ(mesh.collidable, 1);
    EXPECT_EQ(t.scene().collidable.count, 1);
    // The sum is above 0 whether the mesh stayed at the root or was passed down to a child; the
    // test does not depend on how deep the octree files it.
    EXPECT_EQ(t.world->octrees[6]->root.holdsEntities + t.world->octrees[6]->root.hasChildren > 0, true);
    EXPECT_NEAR(mesh.sphereCentre.z, 300.0f, 1e-3f);
    ASSERT_EQ(mesh.surfaceCount, 2);
    EXPECT_EQ(mesh.surfaces[0]->textureSlot, 19);
    EXPECT_EQ(mesh.surfaces[0]->indexCount, 36);
    const EntitySurface& own = *mesh.surfaces[1];
    EXPECT_EQ(own.textureSlot, 21);
    EXPECT_EQ(own.ownVertexCount, 6);
    // The first number of a pair is the index in the surface's own vertices, the second the entity
    // vertex it copies. They are equal in this block, which is why own vertex 2 is compared with
    // mesh vertex 2 below.
    EXPECT_EQ(own.indexPairs[5][0], 5);
    EXPECT_EQ(own.indexPairs[5][1], 5);
    EXPECT_EQ(own.ownVertexRecords[2].position, mesh.vertices[2].position);
    // The ambient colour gives the hue; the applied hue stays as built, so the first drawing applies it.
    D3DXVECTOR3 red;
    RgbToHsl(&red, D3DCOLORVALUE{1.0f, 0.0f, 0.0f, 1.0f});
    // Exact equality works because the expected value comes from the same conversion function.
    EXPECT_EQ(own.hsl, red);
    EXPECT_NE(own.appliedHsl, own.hsl);

    // Its tracks: controllers in their slots, keys as stored, the cursor on the last key.
    EXPECT_EQ(mesh.hasControllers, 1);
    // Every slot is visited, not just the two in use, so a track filed under a wrong slot fails
    // twice: once where it is missing and once where it landed.
    for (int slot = 0; slot < Entity::kControllerSlots; ++slot) {
        EXPECT_EQ(mesh.controllers[slot] != nullptr, slot == 2 || slot == 7) << slot;
    }
    const CurveController& scroll = *mesh.controllers[2];
    EXPECT_EQ(scroll.slot, 2);
    EXPECT_EQ(scroll.code, 0x21Bu);
    EXPECT_EQ(scroll.radius, 300.0f);
    EXPECT_EQ(scroll.clock, 0.25f);
    EXPECT_EQ(scroll.scale, 2.0f);
    EXPECT_STREQ(scroll.name, "scroll");
    EXPECT_EQ(scroll.entity, &mesh);
    ASSERT_EQ(scroll.keys.count, 4);
    EXPECT_EQ(scroll.keys.cursor, scroll.keys.tail);
    // The second key is taken since its four pairs are not all alike, which makes fields read in
    // the wrong order visible.
    const CurveKey* key = scroll.keys.head->next;
    EXPECT_EQ(key->point, D3DXVECTOR2(1.0f, 0.5f));
    EXPECT_EQ(key->tangent, D3DXVECTOR2(1.0f, 0.5f));
    EXPECT_EQ(key->extraA, D3DXVECTOR2(1.0f, 1.0f));
    EXPECT_EQ(key->extraB, D3DXVECTOR2(2.0f, 1.0f));

    // Its motion path: the points in the class's fields, measured.
    ASSERT_NE(mesh.motionPath, nullptr);
    EXPECT_EQ(mesh.motionPath->Translation(), D3DXVECTOR3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(mesh.motionPath->header->tag, 77u);
    ASSERT_EQ(mesh.motionPath->points.count, 4);
    // The list holds untyped items, so the cast has to name the class the loader stored. The
    // second point lies 100 units along x.
    const auto* point = static_cast<const MotionPathPoint*>(mesh.motionPath->points.head->next->item);
    EXPECT_EQ(point->position, D3DXVECTOR3(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(point->scale, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(mesh.motionPath->header->totalLength, 100.0f, 0.5f);

    // The sound record is read past; the effect carries its record and its unresolved link.
    EXPECT_EQ(e[2]->kind, EntityKind::Sound);
    const EffectInstance& fx = *e[3]->EffectPayload();
    EXPECT_EQ(fx.typeId, 29);
    EXPECT_EQ(fx.values[3], 0.75f);
    EXPECT_EQ(fx.radius, 88.0f);
    ASSERT_EQ(fx.LinkCount(), 1);
    EXPECT_STREQ(fx.Link(0)->name, "box");
    // Loading stores only the name of a link; the entity pointer stays null at this stage, so code
    // that follows a link has to expect null.
    EXPECT_EQ(fx.Link(0)->entity, nullptr);

    // A second load replaces everything, without leaking the first scene's controllers or paths.
    ASSERT_EQ(t.Load(WriteSceneBlock(EveryRecordBlock())), S_OK);
    EXPECT_EQ(t.scene().all.count, 4);
}

TEST_F(SceneLoaderTest, ASecondTrackForASlotReplacesTheFirst) {
    SceneBlock b = EveryRecordBlock();
    // The block already has a track for slot 2, so this one comes later in the mesh's list and the
    // later one wins.
    b.entities[1].tracks->push_back(TrackWithKeys(2, "again"));
    ASSERT_EQ(t.Load(WriteSceneBlock(b)), S_OK);
    EXPECT_STREQ(t.Entities()[1]->controllers[2]->name, "again");
}

TEST_F(SceneLoaderTest, EveryValueOutsideItsBoundIsRefusedWhole) {
    using Edit = std::function<void(SceneBlock&)>;
    // A field of 20 holds 19 characters and the closing zero, and a field of 80 holds 79. Each
    // pair is thus the longest name that fits and the shortest that does not.
    const std::string name19(19, 'n'), name20(20, 'n'), name79(79, 's'), name80(80, 's');
    struct Case {
        const char* what;
        Edit edit;
    };
    // Records are picked by their place in the block: 0 the camera, 1 the mesh, 2 the sound, 3 the
    // effect. The lambdas return references, so that an edit changes the block itself and not a
    // copy.
    auto mesh = [](SceneBlock& b) -> EntityRecord& { return b.entities[1]; };
    auto effect = [](SceneBlock& b) -> EntityRecord& { return b.entities[3]; };
    // Each case breaks one value of an otherwise good block. The declared counts are written in
    // place of the true ones, so the count and the records disagree. Very large counts also test
    // for overflow: 1 << 28 keys of 32 bytes come to 2^33, which is 0 in 32 bits. Ranges are
    // missed by one: first index 1 with 36 indices ends at 37 in a buffer of 36.
    const Case cases[] = {
        // Counts.
        {"entity count below 0", [](SceneBlock& b) { b.declaredEntityCount = -1; }},
        {"entity count beyond the block", [](SceneBlock& b) { b.declaredEntityCount = 5; }},
        {"surface count 26", [&](SceneBlock& b) { mesh(b).declaredSurfaceCount = 26; }},
        {"surface count below 0", [&](SceneBlock& b) { mesh(b).declaredSurfaceCount = -1; }},
        {"vertex count 65537", [&](SceneBlock& b) { mesh(b).declaredVertexCount = 65537; }},
        {"vertex count below 0", [&](SceneBlock& b) { mesh(b).declaredVertexCount = -1; }},
        {"vertex count beyond the block", [&](SceneBlock& b) { mesh(b).declaredVertexCount = 40000; }},
        {"own vertex count beyond the block", [&](SceneBlock& b) { mesh(b).surfaces[1].declaredOwnVertexCount = 9999; }},
        {"own vertex count below 0", [&](SceneBlock& b) { mesh(b).surfaces[1].declaredOwnVertexCount = -1; }},
        {"track count beyond the block", [&](SceneBlock& b) { mesh(b).declaredTrackCount = 1 << 30; }},
        {"track key count beyond the block", [&](SceneBlock& b) { (*mesh(b).tracks)[0].declaredKeyCount = 1 << 28; }},
        {"track key count below 0", [&](SceneBlock& b) { (*mesh(b).tracks)[0].declaredKeyCount = -2; }},
        {"motion point count beyond the block", [&](SceneBlock& b) { mesh(b).motionPath->declaredPointCount = 1 << 26; }},
        {"camera key count beyond the block", [](SceneBlock& b) { b.entities[0].cameraPath.declaredKeyCount = 1 << 26; }},
        {"link count beyond the block", [&](SceneBlock& b) { effect(b).effect.declaredLinkCount = 1 << 20; }},
        {"link count below 0", [&](SceneBlock& b) { effect(b).effect.declaredLinkCount = -1; }},
        // Kinds of value.
        {"track slot 15", [&](SceneBlock& b) { (*mesh(b).tracks)[1].slot = 15; }},
        {"track slot below 0", [&](SceneBlock& b) { (*mesh(b).tracks)[1].slot = -1; }},
        {"primitive 3", [&](SceneBlock& b) { mesh(b).primitive = 3; }},
        {"primitive 7", [&](SceneBlock& b) { mesh(b).primitive = 7; }},
        {"view mode 4", [](SceneBlock& b) { b.header.viewMode = 4; }},
        {"view mode below 0", [](SceneBlock& b) { b.header.viewMode = -1; }},
        // Cells.
        {"entity cell 64", [&](SceneBlock& b) { mesh(b).cell = 64; }},
        {"entity cell below 0", [&](SceneBlock& b) { mesh(b).cell = -1; }},
        {"target cell 64", [&](SceneBlock& b) { mesh(b).targetCell = 64; }},
        {"motion point cell 64", [&](SceneBlock& b) { mesh(b).motionPath->points[2].cell = 64; }},
        {"camera key cell 64", [](SceneBlock& b) { b.entities[0].cameraPath.keys[3].cell = 64; }},
        {"camera start cell below 0", [](SceneBlock& b) { b.entities[0].cameraPath.startCell = -1; }},
        // Indices.
        {"vertex index at the vertex count", [&](SceneBlock& b) { mesh(b).vertices[7].index = 36; }},
        {"surface range past the buffer", [&](SceneBlock& b) { mesh(b).surfaces[0].firstIndex = 1; }},
        {"surface first index below 0", [&](SceneBlock& b) { mesh(b).surfaces[0].firstIndex = -3; }},
        {"surface index count below 0", [&](SceneBlock& b) { mesh(b).surfaces[0].indexCount = -3; }},
        {"own surface range past its own buffer", [&](SceneBlock& b) { mesh(b).surfaces[1].indexCount = 7; }},
        {"own index at the own count", [&](SceneBlock& b) { mesh(b).surfaces[1].ownVertices[4].ownIndex = 6; }},
        {"own copy of a vertex that is not there", [&](SceneBlock& b) { mesh(b).surfaces[1].ownVertices[4].entityIndex = 36; }},
        // Names longer than their fields.
        {"entity name of 20", [&](SceneBlock& b) { mesh(b).name = name20; }},
        {"surface name of 80", [&](SceneBlock& b) { mesh(b).surfaces[0].name = "t" + name79; }},
        {"track name of 20", [&](SceneBlock& b) { (*mesh(b).tracks)[0].name = name20; }},
        {"sound name of 80", [&](SceneBlock& b) { b.entities[2].sound.waveName = name80; }},
        {"effect name of 80", [&](SceneBlock& b) { effect(b).effect.name = name80; }},
        {"link name of 20", [&](SceneBlock& b) { effect(b).effect.links[0] = name20; }},
        // Floats that are not finite.
        {"near plane not a number", [](SceneBlock& b) { b.header.nearPlane = kNaN; }},
        {"stored view infinite", [](SceneBlock& b) { b.header.storedViews[2].value1 = kInf; }},
        {"camera position infinite", [](SceneBlock& b) { b.header.cameraPosition.y = -kInf; }},
        {"key time not a number", [](SceneBlock& b) { b.entities[0].cameraPath.keys[2].time = kNaN; }},
        {"scale infinite", [&](SceneBlock& b) { mesh(b).scale.x = kInf; }},
        {"placement not a number", [&](SceneBlock& b) { mesh(b).placement._42 = kNaN; }},
        {"vertex u not a number", [&](SceneBlock& b) { mesh(b).vertices[3].u = kNaN; }},
        {"material infinite", [&](SceneBlock& b) { mesh(b).surfaces[1].material.Power = kInf; }},
        {"scroll not a number", [&](SceneBlock& b) { mesh(b).surfaces[0].vScroll = kNaN; }},
        {"track key not a number", [&](SceneBlock& b) { (*mesh(b).tracks)[1].keys[2].extraB[1] = kNaN; }},
        {"motion point infinite", [&](SceneBlock& b) { mesh(b).motionPath->points[1].up.z = kInf; }},
        {"sound value not a number", [](SceneBlock& b) { b.entities[2].sound.values[3] = kNaN; }},
        {"effect value not a number", [&](SceneBlock& b) { effect(b).effect.values[24] = kNaN; }},
        {"effect size infinite", [&](SceneBlock& b) { effect(b).effect.size.z = kInf; }},
    };
    for (const Case& c : cases) {
        // A fresh block for each case, so edits do not pile up and a refusal can only come from
        // the value named.
        SceneBlock b = EveryRecordBlock();
        c.edit(b);
        ASSERT_EQ(t.Load(WriteSceneBlock(b)), E_FAIL) << c.what;
        ExpectRefusedWhole(c.what);
    }

    // The largest values within the bounds are taken.
    const Case fits[] = {
        {"entity name of 19", [&](SceneBlock& b) { mesh(b).name = name19; }},
        {"surface name of 79", [&](SceneBlock& b) { mesh(b).surfaces[0].name = "t" + std::string(78, 's'); }},
        {"link name of 19", [&](SceneBlock& b) { effect(b).effect.links[0] = name19; }},
        {"effect name of 79", [&](SceneBlock& b) { effect(b).effect.name = name79; }},
        {"track slot 14", [&](SceneBlock& b) { (*mesh(b).tracks)[1].slot = 14; }},
        {"primitive 6", [&](SceneBlock& b) { mesh(b).primitive = 6; }},
        {"view mode 3", [](SceneBlock& b) { b.header.viewMode = 3; }},
        {"cell 63, no target", [&](SceneBlock& b) {
             // Cells run from 0 to 63. A target cell may also be kNoCell, although 64 is refused
             // there.
             mesh(b).cell = 63;
             mesh(b).targetCell = SceneBlockLimits::kNoCell;
         }},
        {"25 surfaces", [&](SceneBlock& b) { mesh(b).surfaces.resize(25, mesh(b).surfaces[0]); }},
        {"65536 vertices", [&](SceneBlock& b) {
             // The resize fills up with copies of the first vertex, all with its index, so the
             // indices are numbered anew. The last is 65535, the largest a uint16_t holds; one
             // more vertex could not be addressed, which is where the limit of 65536 comes from.
             std::vector<VertexRecord>& v = mesh(b).vertices;
             v.resize(65536, v[0]);
             for (size_t i = 0; i < v.size(); ++i) v[i].index = uint16_t(i);
         }},
        {"no links, no tracks, no motion path", [&](SceneBlock& b) {
             effect(b).effect.links.clear();
             mesh(b).tracks.reset();
             mesh(b).motionPath.reset();
         }},
    };
    for (const Case& c : fits) {
        SceneBlock b = EveryRecordBlock();
        c.edit(b);
        // EXPECT rather than ASSERT: a bound that is too tight is reported for every case it
        // affects, not only the first.
        EXPECT_EQ(t.Load(WriteSceneBlock(b)), S_OK) << c.what;
        EXPECT_EQ(t.scene().all.count, 4) << c.what;
    }
}

TEST_F(SceneLoaderTest, ARefusedBlockAfterAGoodOneLeavesNothingOfEither) {
    // The camera of this block's header stands outside cell 6.
    SceneBlock b = EveryRecordBlock();
    // Far enough out to make the current cell differ from the one the block's entities use, so a
    // new world that fell back to a fixed start cell would be caught below.
    b.header.cameraPosition = D3DXVECTOR3(0.0f, 3000.0f, 0.0f);
    ASSERT_EQ(t.Load(WriteSceneBlock(b)), S_OK);
    // Saved before the second load, which replaces the world. The old world's address is only
    // compared afterwards and never read through.
    const int32_t cell = t.world->currentCell;
    const D3DXVECTOR3 point = t.world->cameraPoint;
    const World* loadedWorld = t.world;

    // The fault sits in the last entity, so the header and three good entities have been read by
    // the time the block is refused, and all three must be taken back.
    b.entities[3].effect.name = std::string(80, 'x');
    ASSERT_EQ(t.Load(WriteSceneBlock(b)), E_FAIL);
    ExpectRefusedWhole("after a good block");
    EXPECT_NE(t.world, loadedWorld);
    // The header was whole, so its view stays, in the new world too.
    EXPECT_EQ(t.baseSpeed, 42.0f);
    EXPECT_EQ(t.world->currentCell, cell);
    EXPECT_EQ(t.world->cameraPoint, point);
}

// The other header fields of this block are valid and differ from the starting view, such as a
// base speed of 42 against 100. They may therefore be applied only once the whole header has been
// checked, not one by one as they are read.
TEST_F(SceneLoaderTest, ARefusedHeaderChangesNoViewField) {
    SceneBlock b = EveryRecordBlock();
    b.header.viewMode = 4;
    ASSERT_EQ(t.Load(WriteSceneBlock(b)), E_FAIL);
    ExpectRefusedWhole("view mode 4");
    EXPECT_EQ(t.baseSpeed, 100.0f);
    EXPECT_EQ(t.nearPlane, 3.0f);
    EXPECT_EQ(t.zoom, 11.55f);
    EXPECT_EQ(t.cameraPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

TEST_F(SceneLoaderTest, ASurfaceNamesItsTextureSlotInHexadecimalAfterItsPrefix) {
    // The digits are base 16: 013 is 1 * 16 + 3 = 19 and 015 is 21. Anything that yields no usable
    // slot falls back to 0 and the block still loads; a bad texture name is not a reason to refuse
    // it.
    const struct {
        const char* name;
        int slot;
    } cases[] = {
        {"ENTITY", 0},
        {"texture\\\\013.png", 19},
        {"texture\\\\015.png", 21},
        {"texture\\\\016.png", 22},
        {"texture\\\\017.png", 0},  // slot 23 is not there
        {"texture\\\\0A.png", 10},
        {"texture\\\\a.png", 0},  // only capitals are digits
        {"texture\\\\white.png", 0},
        {"texture\\\\013", 0},  // no '.'
        {"texture\\\\.png", 0},
        {"texture\\\\0000000000015.png", 0},  // the first eight characters
        {"t.13", 0},
        {"xexture\\\\013.png", 0},  // only a name beginning with 't'
    };
    SceneBlock b;
    EntityRecord mesh = MeshEntity("box", CubeVertices(10.0f));
    // Cleared so that surface i belongs to case i. All cases share one mesh and one load, so the
    // table cannot grow past the 25 surfaces an entity may have.
    mesh.surfaces.clear();
    for (const auto& c : cases) {
        SurfaceRecord s;
        s.name = c.name;
        mesh.surfaces.push_back(s);
    }
    b.entities.push_back(mesh);
    ASSERT_EQ(t.Load(WriteSceneBlock(b)), S_OK);
    const Entity& e = *t.Entities()[0];
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(e.surfaces[i]->textureSlot, cases[i].slot) << cases[i].name;
        EXPECT_STREQ(e.surfaces[i]->name, cases[i].name);
    }
    // A character that is no digit counts as 0 but still takes up its place: the final z shifts
    // FF1 up to FF10 instead of ending the number.
    EXPECT_EQ(SceneLoader::ParseHex8("0000FF1z"), 0xFF10u);
}

TEST_F(SceneLoaderTest, AContextWithoutPayloadHooksStillReadsEveryRecord) {
    // Without flight-path and controller hooks the camera path, tracks and motion path are read past.
    t.SetHooks({.effects = &t.effectHooks});
    ASSERT_EQ(t.Load(WriteSceneBlock(EveryRecordBlock())), S_OK);
    const std::vector<Entity*> e = t.Entities();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0]->FlightPathPayload(), nullptr);
    EXPECT_EQ(e[1]->motionPath, nullptr);
    EXPECT_EQ(e[1]->hasControllers, 0);
    EXPECT_EQ(e[3]->EffectPayload()->LinkCount(), 1);
    SceneBlock cut = EveryRecordBlock();
    // Bounds hold for skipped records too: an impossible key count is refused even though no path
    // would have been built from it.
    cut.entities[0].cameraPath.declaredKeyCount = 1 << 26;
    EXPECT_EQ(t.Load(WriteSceneBlock(cut)), E_FAIL);
    t.SetHooks({.effects = &t.effectHooks, .flightPaths = &t.flightHooks, .controllers = &t.controllers});
}

}  // namespace
