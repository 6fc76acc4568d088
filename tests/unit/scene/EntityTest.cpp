/*
 * Checks how scene entities are built, placed, measured and torn down, along with their surfaces,
 * vertex records and two position helpers. A fixture joins a test context to a set of fake hooks,
 * and an entity reaches both through the context pointer given to its constructor. The fakes hand
 * out placeholder pointers and log the release calls as text, so a test can build an entity,
 * destroy it and compare the log with an expected sequence. The context also holds the camera, the
 * world and the entity lists that the constructor and destructor read or change, so a test sets
 * these up before it creates an entity.
 */
#include "scene/Entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/RenderStateManager.h"
#include "scene/EntitySurface.h"
#include "SceneTestContext.h"

namespace {

// Records every hook call in order and hands out opaque payload tokens.
class RecordingServices : public QuietHooks {
public:
    explicit RecordingServices(SceneTestContext& t) : test(t) {}

    EffectInstance* NewEffectInstance(Entity&) override { return Token<EffectInstance>(0); }
    void DeleteEffectInstance(EffectInstance*) override {
        // The list count is sampled at the moment of the call, so the logged text tells whether
        // the entity had already left the effect list. This works while a test has a single effect
        // entity alive, since a second one would keep the count above zero.
        calls.push_back(test.effects.count == 0 ? "delete effect (unlisted)" : "delete effect (still listed)");
    }
    SoundSource* NewSoundSource(Entity&) override { return Token<SoundSource>(1); }
    void RemoveSoundSource(SoundSource*) override { calls.push_back("remove sound"); }
    FlightPath* NewFlightPath(Entity&) override { return Token<FlightPath>(2); }
    void DeleteFlightPath(FlightPath*) override { calls.push_back("delete flight path"); }
    void RemoveParticleSets(Entity&) override { calls.push_back("remove particle sets"); }
    void DeleteMotionPath(MotionPath*) override { calls.push_back("delete motion path"); }
    void ReleaseController(CurveController*) override { calls.push_back("release controller"); }
    // Textures start at token 3 because 0 to 2 stand for the three payload kinds. The highest slot
    // expected to yield a texture is 22, which maps to token 25 and stays inside the 40-byte
    // array.
    IDirect3DTexture9* ResourceTexture(int slot) override { return Token<IDirect3DTexture9>(3 + slot); }

    // Each token is the address of one char in the array, so different indices give distinct
    // non-null pointers. Nothing of type T lives there, so a token may be compared or passed along
    // but never dereferenced. The index must stay below 40.
    template <class T>
    T* Token(int i) { return reinterpret_cast<T*>(&tokens[i]); }

    SceneTestContext& test;
    std::vector<std::string> calls;
    char tokens[40] = {};
};

class EntityTest : public ::testing::Test {
protected:
    // The context is declared before the services, so it is already constructed when the services
    // bind a reference to it. The hooks are installed in the body, once both members exist.
    EntityTest() : services(t) { t.SetHooks(services.All()); }
    SceneTestContext t;
    RecordingServices services;
};

// Kinds 2, 3 and 5 are dynamic and get a payload from the hooks, while 0, 1 and 4 are static and
// get none. The value 17 shows that a number outside that run falls back to static without a
// payload.
TEST_F(EntityTest, KindDecidesPlacementAndPayload) {
    struct Case {
        int kind;
        EntityPlacement placement;
        bool payload;
    } cases[] = {
        {0, EntityPlacement::Static, false},  {1, EntityPlacement::Static, false},
        {2, EntityPlacement::Dynamic, true},  {3, EntityPlacement::Dynamic, true},
        {4, EntityPlacement::Static, false},  {5, EntityPlacement::Dynamic, true},
        {17, EntityPlacement::Static, false},
    };
    for (const Case& c : cases) {
        Entity entity(static_cast<EntityKind>(c.kind), &t.context);
        EXPECT_EQ(entity.placementKind, c.placement) << "kind " << c.kind;
        EXPECT_EQ(entity.payload != nullptr, c.payload) << "kind " << c.kind;
    }
}

TEST_F(EntityTest, FreshEntityHasTheDefaults) {
    // The world has to exist before the entity is built, because the cell check below compares
    // against its current cell.
    t.MakeWorld();
    Entity entity(EntityKind::Mesh, &t.context);
    EXPECT_STREQ(entity.name, "");
    EXPECT_EQ(entity.primitive, 5);
    EXPECT_EQ(entity.surfaceCount, 0);
    EXPECT_EQ(entity.scale, D3DXVECTOR3(1, 1, 1));
    // The constant does not fit in a signed 32-bit integer, so the cast gives it the same negative
    // value that the field holds.
    EXPECT_EQ(entity.targetCell, static_cast<int32_t>(0xDEAFADDD));
    EXPECT_EQ(entity.cell, t.world->currentCell);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&entity.local));
    for (EntitySurface* surface : entity.surfaces) EXPECT_EQ(surface, nullptr);
}

TEST_F(EntityTest, EntityTakesTheWorldsCurrentCell) {
    t.MakeWorld();
    // The camera moves before construction because the entity picks up the current cell in its
    // constructor.
    t.MoveCameraTo(D3DXVECTOR3(-1.5f, 1.5f, -1.5f));
    Entity entity(EntityKind::Anchor, &t.context);
    EXPECT_EQ(entity.cell, 63);
}

TEST_F(EntityTest, SpawnsAheadOfTheViewer) {
    // Looking along +x from a viewer at local (100, 200, 300), i.e. camera position (-100, -200, -300).
    D3DXMatrixRotationY(&t.cameraMatrix, 3.14159265f / 2.0f);
    t.cameraPosition = D3DXVECTOR3(-100.0f, -200.0f, -300.0f);
    // The third row of the camera matrix is the view direction. A quarter turn about y makes it
    // (1, 0, 0) up to rounding, which is why the position checks allow a tolerance.
    D3DXVECTOR3 f(t.cameraMatrix._31, t.cameraMatrix._32, t.cameraMatrix._33);

    // With f = (1, 0, 0) the perspective case expects (100 + 500, 200, 300) = (600, 200, 300). In
    // the orthographic case f . c is -100, so the result is (-100, 0, 0) - (-100, -200, -300) =
    // (0, 200, 300), which has no component along the view.
    struct Case {
        int orthographic;
        D3DXVECTOR3 expected;
    } cases[] = {
        {0, D3DXVECTOR3(100.0f, 200.0f, 300.0f) + f * 500.0f},
        // The plane through the cell origin perpendicular to the view: (f . c) f - c.
        {1, f * D3DXVec3Dot(&f, &t.cameraPosition) - t.cameraPosition},
    };
    for (const Case& c : cases) {
        t.orthographic = c.orthographic;
        Entity entity(EntityKind::Mesh, &t.context);
        D3DXVECTOR3 p = entity.Position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << "view mode " << c.orthographic;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
        EXPECT_EQ(entity.world._41, p.x);
        EXPECT_EQ(entity.world._42, p.y);
        EXPECT_EQ(entity.world._43, p.z);
        if (c.orthographic) {
            EXPECT_NEAR(D3DXVec3Dot(&p, &f), 0.0f, 1e-3f);
        }
    }
}

TEST_F(EntityTest, EffectEntityJoinsTheEffectListOnlyWithAnInstance) {
    {
        Entity entity(EntityKind::Effect, &t.context);
        EXPECT_EQ(t.effects.count, 1);
        EXPECT_EQ(t.effects.head->item, &entity);
    }
    EXPECT_EQ(t.effects.count, 0);

    // With empty hooks no instance can be created, so the entity keeps a null payload and must
    // stay out of the list.
    t.SetHooks({});
    Entity bare(EntityKind::Effect, &t.context);
    EXPECT_EQ(bare.payload, nullptr);
    EXPECT_EQ(t.effects.count, 0);
}

// The payload or particle sets go first, then the motion path, then the controllers. A mesh has no
// step of its own and starts with the motion path. The effect row also requires the entity to
// leave the effect list before its instance is deleted.
TEST_F(EntityTest, DestructionFollowsTheFixedOrder) {
    struct Case {
        EntityKind kind;
        std::vector<std::string> calls;
    } cases[] = {
        {EntityKind::Effect, {"delete effect (unlisted)", "delete motion path", "release controller", "release controller"}},
        {EntityKind::Sound, {"remove sound", "delete motion path", "release controller", "release controller"}},
        {EntityKind::Camera, {"delete flight path", "delete motion path", "release controller", "release controller"}},
        {EntityKind::Anchor, {"remove particle sets", "delete motion path", "release controller", "release controller"}},
        {EntityKind::Mesh, {"delete motion path", "release controller", "release controller"}},
    };
    for (const Case& c : cases) {
        // The log belongs to the fixture and is shared by all cases, so it is emptied before each
        // one.
        services.calls.clear();
        {
            Entity* entity = new Entity(c.kind, &t.context);
            entity->motionPath = services.Token<MotionPath>(10);
            // Two of the controller slots are filled, the first and index 14, with empty ones
            // between them. Exactly two releases are expected, so the gap must neither end the
            // walk nor produce a call.
            entity->controllers[0] = services.Token<CurveController>(11);
            entity->controllers[14] = services.Token<CurveController>(12);
            // The flag and the list entry are set together by hand, and the destructor has to take
            // the entity out of the list again.
            entity->collidable = 1;
            t.collidable.Append(entity);
            delete entity;
        }
        EXPECT_EQ(services.calls, c.calls) << "kind " << static_cast<int>(c.kind);
        EXPECT_EQ(t.collidable.count, 0);
    }
}

TEST_F(EntityTest, DeletingAnEffectEntityDeletesItsInstanceOnce) {
    Entity* entity = new Entity(EntityKind::Effect, &t.context);
    delete entity;
    int deletes = 0;
    // Calling rfind with position 0 tests for a prefix, so both the listed and the unlisted
    // wording count as a delete.
    for (const std::string& call : services.calls) deletes += call.rfind("delete effect", 0) == 0;
    EXPECT_EQ(deletes, 1);
}

TEST_F(EntityTest, SurfacesAreDeletedUpToTheFirstEmptySlot) {
    Entity* entity = new Entity(EntityKind::Mesh, &t.context);
    // The entity takes ownership of the surfaces and both arrays, so the test must not free them.
    // Slots are filled from 0 without gaps, and the vertex and index storage comes from new[].
    entity->surfaces[0] = new EntitySurface;
    entity->surfaces[1] = new EntitySurface(2, &services);
    entity->surfaceCount = 2;
    entity->vertexCount = 3;
    entity->vertices = new EntityVertex[3];
    entity->indices = new uint16_t[3];
    delete entity;  // the sanitizer build reports anything left behind
}

// The box spans the minimum and maximum on each axis. In the last case these are (-1, -2, 3) and
// (3, 2, 5), giving centre (1, 0, 4) and half extents (2, 2, 1). No records give a zero box, and
// one record gives a box of no size at that point.
TEST_F(EntityTest, BoxOfTheVertexRecords) {
    struct Case {
        std::vector<D3DXVECTOR3> positions;
        D3DXVECTOR3 centre;
        D3DXVECTOR3 halfExtents;
    } cases[] = {
        {{}, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)},
        {{D3DXVECTOR3(4, 5, 6)}, D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(0, 0, 0)},
        {{D3DXVECTOR3(-1, 2, 3), D3DXVECTOR3(3, -2, 5), D3DXVECTOR3(1, 0, 4)}, D3DXVECTOR3(1, 0, 4),
         D3DXVECTOR3(2, 2, 1)},
    };
    for (const Case& c : cases) {
        Entity entity(EntityKind::Mesh, nullptr);
        entity.vertexCount = static_cast<int32_t>(c.positions.size());
        if (!c.positions.empty()) {
            entity.vertices = new EntityVertex[c.positions.size()];
            for (size_t i = 0; i < c.positions.size(); ++i) entity.vertices[i].position = c.positions[i];
        }
        entity.ComputeBox();
        EXPECT_EQ(entity.boxCentre, c.centre) << c.positions.size() << " records";
        EXPECT_EQ(entity.boxHalfExtents, c.halfExtents) << c.positions.size() << " records";
    }
}

TEST(EntityVertexTest, Defaults) {
    EntityVertex vertex;
    EXPECT_EQ(vertex.markerColour, 0xFFFFFF00u);
    EXPECT_EQ(vertex.selected, 0);
    EXPECT_EQ(vertex.shown, 0);
    EXPECT_EQ(vertex.lock, 0);
}

TEST(EntitySurfaceTest, DefaultSurfaceIsAWhiteUntexturedEntitySurface) {
    EntitySurface surface;
    EXPECT_STREQ(surface.name, "ENTITY");
    EXPECT_EQ(surface.textured, 0);
    EXPECT_EQ(surface.textureSlot, 0);
    EXPECT_EQ(surface.firstIndex, 0);
    EXPECT_EQ(surface.indexCount, 3);
    EXPECT_EQ(surface.hsl, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(surface.hsl, surface.appliedHsl);
    const D3DMATERIAL9& m = *surface.material;
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Diffuse.a, 1.0f);
    EXPECT_EQ(m.Ambient.g, 1.0f);
    EXPECT_EQ(m.Specular.r, 0.0f);
    EXPECT_EQ(m.Emissive.b, 0.0f);
    EXPECT_EQ(m.Power, 0.0f);
    RenderStateRecord defaults;
    RenderStateManager::FillAppDefaults(&defaults);
    BYTE expected[kRenderStateRecordSerialSize];
    BYTE actual[kRenderStateRecordSerialSize];
    // Both records are serialised first, so the comparison covers the written bytes and not any
    // padding in the structs.
    WriteRenderStateRecord(defaults, expected);
    WriteRenderStateRecord(*surface.renderStates, actual);
    EXPECT_EQ(std::memcmp(actual, expected, sizeof expected), 0);
}

TEST_F(EntityTest, SlotSurfaceTakesItsTextureAndTheAmbientHsl) {
    struct Case {
        int slot;
        bool textured;
    } cases[] = {{0, true}, {22, true}, {23, false}, {-1, false}};
    // Slots 0 to 22 yield a texture, while 23 and -1 yield null. The surface still stores the slot
    // number it was given, even when that is out of range.
    for (const Case& c : cases) {
        EntitySurface surface(c.slot, &services);
        EXPECT_EQ(surface.textureSlot, c.slot);
        EXPECT_EQ(surface.Texture(&services), c.textured ? services.Token<IDirect3DTexture9>(3 + c.slot) : nullptr)
            << "slot " << c.slot;
        // White ambient: lightness 1, hue and saturation at the colour functions' floor.
        EXPECT_FLOAT_EQ(surface.hsl.z, 1.0f);
        EXPECT_FLOAT_EQ(surface.hsl.y, 0.001f);
        EXPECT_EQ(surface.hsl, surface.appliedHsl);
    }
}

TEST(TransformPointTest, RowVectorWithoutDivision) {
    // The fourth column is deliberately not (0, 0, 0, 1). The point gives w = 9 - 9 + 18 + 7 = 25,
    // so dividing by it would change the expected (21, 33, 45).
    D3DXMATRIX m(1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 10, 20, 30, 7);
    D3DXVECTOR3 p = TransformPoint(D3DXVECTOR3(1, -1, 2), m);
    EXPECT_EQ(p, D3DXVECTOR3(1 - 4 + 14 + 10, 2 - 5 + 16 + 20, 3 - 6 + 18 + 30));
}

// For (8, -4, 2), scale (2, 4, -2) gives (4, -1, -1). Scale (0, 2, 0) leaves x and z as they were
// and halves y to -2, so no infinity or NaN can arise from a zero axis.
TEST(UnscaledPositionTest, DividesByTheScaleAndKeepsZeroScaleAxes) {
    struct Case {
        D3DXVECTOR3 scale;
        D3DXVECTOR3 expected;
    } cases[] = {
        {D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(8, -4, 2)},
        {D3DXVECTOR3(2, 4, -2), D3DXVECTOR3(4, -1, -1)},
        {D3DXVECTOR3(0, 2, 0), D3DXVECTOR3(8, -2, 2)},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 p = UnscaledPosition(D3DXVECTOR3(8, -4, 2), c.scale);
        EXPECT_EQ(p, c.expected);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
