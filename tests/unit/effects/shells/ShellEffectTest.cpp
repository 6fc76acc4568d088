// The shell of the built-in scene through the recording device: its openness machine against the viewer's
// distance, the cone pair and its mirror, the corona pass, the rim texture animation, and what it does
// without its buffer or its surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/engine/PerDeviceVertexBuffer.h"
#include "effects/engine/ShellOpenness.h"
#include "unit/effects/EffectTestContext.h"
#include "unit/effects/ShowEntities.h"

using orv::test::RecordedCall;

namespace {

struct ConeVertex {
    float x, y, z, u, v;
};

// A draw with the world transform and cull mode in force when it was made.
struct Draw {
    std::string method;
    UINT primitives;
    D3DXMATRIX world;
    DWORD cullMode;
};

std::vector<Draw> DrawsOf(const orv::test::RecordingDevice& device) {
    std::vector<Draw> draws;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    DWORD cull = D3DCULL_CCW;
    for (const RecordedCall& call : device.calls) {
        if (call.Is("SetTransform") && call.type == D3DTS_WORLD) world = call.matrix;
        if (call.Is("SetRenderState") && call.type == D3DRS_CULLMODE) cull = call.value;
        if (call.Is("DrawPrimitive") || call.Is("DrawIndexedPrimitive")) {
            draws.push_back({call.method, call.value, world, cull});
        }
    }
    return draws;
}

D3DXVECTOR3 Through(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

class ShellEffectTest : public ::testing::Test {
protected:
    ShellEffectTest() {
        t.RestoreAll();
        registry.RegisterAll(nullptr);
        show::LookAlong(t, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        show::PlaceEye(t, D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    }

    Entity* MakeShell() {
        return show::MakeEffectEntity(t.context, *t.scene, *t.manager, registry, show::BuiltinRecord("shell"));
    }
    static EffectStateBlock& Block(Entity* shell) { return *shell->EffectPayload()->stateBlock; }
    static float& Openness(Entity* shell) { return Block(shell).floats[kShellOpenness]; }
    // The viewer `distance` units from the shell's centre, on its -z side.
    void ViewerAt(float distance) { show::PlaceEye(t, D3DXVECTOR3(0.0f, 0.0f, -distance)); }
    std::vector<Draw> RenderOn(int d, Entity* shell) {
        t.world->Cull();
        t.Select(d);
        t.devices[d].ClearCalls();
        t.manager->RenderEffect(*shell);
        t.Select(0);
        return DrawsOf(t.devices[d]);
    }
    static int Count(const std::vector<Draw>& draws, const char* method) {
        int n = 0;
        for (const Draw& draw : draws) n += draw.method == method;
        return n;
    }

    EffectTestContext t;
    EffectRegistry registry;
};

TEST_F(ShellEffectTest, CreateMakesTheClosedStateAndTheConeAndAQuadOfHalfSizeTen) {
    Entity* shell = MakeShell();
    EffectInstance& instance = *shell->EffectPayload();
    ASSERT_TRUE(instance.Created());
    EffectStateBlock& block = Block(shell);
    EXPECT_EQ(block.current, kShellClosed);
    const float floats[7] = {10, 10, 2, 2, 0, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(block.floats[i], floats[i]) << i;
    EXPECT_STREQ(instance.paramNames[1], "Radius");
    EXPECT_STREQ(instance.paramNames[14], "ATTEN_ROT");
    EXPECT_STREQ(instance.paramNames[24], "BLANK24");
    EXPECT_EQ(instance.vertexCount, 384);

    ConeVertex* cone = nullptr;
    ASSERT_NE(instance.vertexBuffer, nullptr);
    ASSERT_EQ(instance.vertexBuffer->Size(), 7680u);
    ASSERT_EQ(instance.vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&cone), 0), S_OK);
    const float a = 6.2831853f / 128.0f;
    for (int i : {0, 31, 127}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cone[3 * i].x, 10.0f * std::cos(a * float(i)), 1e-4f);
        EXPECT_NEAR(cone[3 * i].y, 10.0f * std::sin(a * float(i)), 1e-4f);
        EXPECT_NEAR(cone[3 * i].u, 5.0f * std::cos(a * float(i)), 1e-4f);
        EXPECT_EQ(cone[3 * i + 1].z, 500.0f);
        EXPECT_EQ(cone[3 * i + 1].u, 0.0f);
        EXPECT_NEAR(cone[3 * i + 2].x, 10.0f * std::cos(a * float(i + 1)), 1e-4f);
    }
    instance.vertexBuffer->Unlock();
    // The proxy quad of half-size 10, faced towards the viewer (records at the facing's size).
    ASSERT_EQ(shell->vertexCount, 6);
    EXPECT_EQ(shell->vertices[0].u, 1.0f);
    EXPECT_NEAR(std::fabs(shell->vertices[5].position.x), 100.0f, 1e-3f);
}

TEST_F(ShellEffectTest, TheOpennessMachineFollowsTheViewersDistanceAndSnapsAtItsEnds) {
    Entity* shell = MakeShell();
    EffectInstance& instance = *shell->EffectPayload();
    const float range = instance.values[1] * 1000.0f;  // 354.4 units
    struct Step {
        float distance;
        float dt;
        int state;
        float openness;
    };
    const Step steps[] = {
        {400.0f, 3.0f, kShellClosed, 0.0f},     // far: stays closed
        {100.0f, 3.0f, kShellOpening, 0.3f},    // within: opens over ten seconds
        {100.0f, 3.0f, kShellOpening, 0.6f},
        {600.0f, 2.0f, kShellClosing, 0.4f},    // out again while opening: closes from where it got
        {50.0f, 1.0f, kShellOpening, 0.5f},     // and back in
        {50.0f, 4.0f, kShellOpening, 0.9f},
        {50.0f, 0.99f, kShellOpen, 1.0f},       // past 0.998: snaps to 1, open
        {200.0f, 5.0f, kShellOpen, 1.0f},       // open stays open while within
        {900.0f, 9.985f, kShellClosed, 0.0f},   // below 0.002: snaps to 0, closed
    };
    int before = kShellClosed;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.distance);
        t.frameTime = step.dt;
        ViewerAt(step.distance);
        t.manager->AnimateEffect(*shell);
        EXPECT_EQ(Block(shell).current, step.state);
        EXPECT_NEAR(Openness(shell), step.openness, 1e-5f);
        // While not closed its sphere reaches 1.5 times as far as the viewer, so it stays in view.
        const float radius = before == kShellClosed ? range : step.distance * 1.5f;
        EXPECT_NEAR(instance.radius, radius, 0.01f);
        EXPECT_EQ(shell->sphereRadius, instance.radius);
        before = step.state;
    }
    if (HasFailure()) return;

    // A viewer exactly at the open distance changes nothing, closed or opening.
    float exact = range;
    D3DXVECTOR3 delta;
    for (int i = 0; i < 200; ++i, exact = std::nextafter(exact, 400.0f)) {
        ViewerAt(exact);
        t.world->DeltaEntityToCamera(&delta, shell, 1);
        if (D3DXVec3Length(&delta) * World::kCellToLocal == range) break;
    }
    ASSERT_EQ(D3DXVec3Length(&delta) * World::kCellToLocal, range) << "no viewer point at exactly the distance";
    t.frameTime = 1.0f;
    t.manager->AnimateEffect(*shell);
    EXPECT_EQ(Block(shell).current, kShellClosed);
    Block(shell).current = kShellOpening;
    Openness(shell) = 0.5f;
    t.manager->AnimateEffect(*shell);
    EXPECT_EQ(Block(shell).current, kShellOpening);
    EXPECT_NEAR(Openness(shell), 0.6f, 1e-5f);
}

TEST_F(ShellEffectTest, ConesShowAboveAlmostClosedAndCoronasBelowFullyOpen) {
    Entity* shell = MakeShell();
    struct Case {
        float openness;
        int cones;    // draws of 128 triangles
        int coronas;  // indexed draws of the two corona layers
    };
    for (const Case& c : {Case{0.0f, 0, 2}, Case{0.005f, 0, 2}, Case{0.0051f, 2, 2}, Case{0.5f, 2, 2},
                          Case{1.0f, 2, 0}}) {
        SCOPED_TRACE(c.openness);
        Openness(shell) = c.openness;
        const std::vector<Draw> draws = RenderOn(0, shell);
        EXPECT_EQ(Count(draws, "DrawPrimitive"), c.cones);
        EXPECT_EQ(Count(draws, "DrawIndexedPrimitive"), c.coronas);
        for (const Draw& draw : draws) EXPECT_EQ(draw.primitives, draw.method == "DrawPrimitive" ? 128u : 2u);
    }
}

TEST_F(ShellEffectTest, TheConePairCentresOnTheViewerWithItsMirrorBelow) {
    Entity* shell = MakeShell();
    shell->SetPosition(D3DXVECTOR3(300.0f, 50.0f, -20.0f));  // the entity's place plays no part
    Openness(shell) = 1.0f;
    std::vector<Draw> draws = RenderOn(0, shell);
    ASSERT_EQ(draws.size(), 2u);
    // Without breathing (both amplitudes 0 in the block): rim 10 x 285.5 / 10, height 500 x 855 / 500.
    const D3DXVECTOR3 rim(10.0f, 0.0f, 0.0f), apex(0.0f, 0.0f, 500.0f);
    const D3DXVECTOR3 expected[2] = {D3DXVECTOR3(0.0f, 0.0f, 855.0f), D3DXVECTOR3(0.0f, 0.0f, -855.0f)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const D3DXVECTOR3 r = Through(rim, draws[size_t(i)].world), p = Through(apex, draws[size_t(i)].world);
        EXPECT_NEAR(r.x, 285.5f, 0.01f);
        EXPECT_NEAR(r.y, 0.0f, 1e-4f);
        EXPECT_NEAR(p.x, expected[i].x, 1e-3f);
        EXPECT_NEAR(p.z, expected[i].z, 0.01f);
    }
    EXPECT_EQ(draws[0].cullMode, DWORD(D3DCULL_CCW)) << "surface 0's record";
    EXPECT_EQ(draws[1].cullMode, DWORD(D3DCULL_CW)) << "the mirror's faces turn the other way";
    // The cone fades in with the openness: the material's diffuse alpha (0.85) times it.
    D3DMATERIAL9 material{};
    shell->surfaceCount = 1;  // no coronas after it
    Openness(shell) = 0.5f;
    RenderOn(0, shell);
    t.devices[0].GetMaterial(&material);
    EXPECT_FLOAT_EQ(material.Diffuse.a, 0.425f);
    shell->surfaceCount = 3;
    Openness(shell) = 1.0f;
    draws = RenderOn(0, shell);
    t.devices[0].GetMaterial(&material);
    EXPECT_FLOAT_EQ(material.Diffuse.a, 0.85f);
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_LIGHTING), DWORD(TRUE));
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));

    // Breathing: the rim scale swings around its base, and the height's swing is scaled by the rim scale.
    EffectInstance& instance = *shell->EffectPayload();
    instance.values[15] = 0.5f;  // XYSCALE_AMP
    instance.values[16] = 0.4f;  // ZSCALE_AMP
    instance.values[4] = 1.0f;   // XYSCALE_BREATH
    instance.values[5] = 2.0f;   // ZSCALE_BREATH
    t.appTime = 1.0f;
    draws = RenderOn(0, shell);
    const float bXY = 1.0f - 0.25f + 0.25f * (1.0f + std::cos(1.0f));
    const float sXY = bXY * (instance.values[2] + 0.03f) * 100.0f;
    const float sZ = 0.2f * (1.0f + std::cos(2.0f)) * sXY + 0.8f * (instance.values[3] + 0.03f) * 7.0f;
    EXPECT_NEAR(Through(rim, draws[0].world).x, 10.0f * sXY, 0.01f);
    EXPECT_NEAR(Through(apex, draws[0].world).z, 500.0f * sZ, 0.05f);
}

TEST_F(ShellEffectTest, CoronasFaceTheViewerAtTheEntityShrinkAndFadeAsTheShellOpens) {
    Entity* shell = MakeShell();
    EffectInstance& instance = *shell->EffectPayload();
    const float* v = instance.values;
    t.appTime = 0.0f;  // pulses at their peak: 1 + amplitude
    for (float openness : {0.0f, 0.75f}) {
        SCOPED_TRACE(openness);
        Openness(shell) = openness;
        std::vector<Draw> draws;
        for (const Draw& draw : RenderOn(0, shell)) {
            if (draw.method == "DrawIndexedPrimitive") draws.push_back(draw);
        }
        ASSERT_EQ(draws.size(), 2u);
        for (int layer = 0; layer < 2; ++layer) {
            const D3DXMATRIX& world = draws[size_t(layer)].world;
            // Centred on the entity's place seen from the eye (1000 units ahead), in the view plane.
            const D3DXVECTOR3 centre = Through(D3DXVECTOR3(0.0f, 0.0f, 0.0f), world);
            EXPECT_NEAR(centre.z, 1000.0f, 0.01f);
            EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
            const D3DXVECTOR3 corner = Through(D3DXVECTOR3(10.0f, 10.0f, 0.0f), world);
            EXPECT_NEAR(corner.z, 1000.0f, 0.01f) << "faces the viewer";
            const float s = (1.0f + v[19 + layer]) * (1.0f - openness) * v[17 + layer] * 40.0f;
            const D3DXVECTOR3 half = corner - centre;
            EXPECT_NEAR(D3DXVec3Length(&half), 10.0f * std::sqrt(2.0f) * s, 1e-3f);
        }
        D3DMATERIAL9 material{};
        t.devices[0].GetMaterial(&material);
        EXPECT_FLOAT_EQ(material.Diffuse.a, 1.0f - openness) << "the second layer fades out";
    }
}

TEST_F(ShellEffectTest, CoronaRollsAdvanceOncePerPassInAnimateAndStayWithinATurn) {
    Entity* shell = MakeShell();
    EffectInstance& instance = *shell->EffectPayload();
    float* v = instance.values;
    t.frameTime = 0.5f;
    ViewerAt(1000.0f);
    t.manager->AnimateEffect(*shell);
    const float turn1 = (v[12] - 0.5f) * v[14] * 0.5f * 3.0f;  // ROTATION_1 below 0.5: turns backwards
    const float turn2 = (v[13] - 0.5f) * v[14] * 0.5f * 3.0f;
    ASSERT_LT(turn1, 0.0f);
    EXPECT_NEAR(Block(shell).floats[kShellCoronaRoll1], turn1, 1e-6f);
    EXPECT_NEAR(Block(shell).floats[kShellCoronaRoll2], turn2, 1e-6f);

    // Drawing on both screens of a pass leaves them alone, and the second screen draws what the first did.
    const std::vector<Draw> first = RenderOn(0, shell);
    const std::vector<Draw> second = RenderOn(1, shell);
    EXPECT_NEAR(Block(shell).floats[kShellCoronaRoll1], turn1, 1e-6f);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].world, second[i].world) << i;

    v[13] = 1.0f;  // layer 2 spins forwards at its fastest
    for (int i = 0; i < 400; ++i) {
        t.manager->AnimateEffect(*shell);
        EXPECT_GT(Block(shell).floats[kShellCoronaRoll1], -1.0f);
        EXPECT_LT(Block(shell).floats[kShellCoronaRoll2], 1.0f);
        EXPECT_GE(Block(shell).floats[kShellCoronaRoll2], 0.0f);
    }
    // Fully open, the coronas do not show and do not roll.
    Block(shell).current = kShellOpen;
    Openness(shell) = 1.0f;
    ViewerAt(10.0f);
    const float held = Block(shell).floats[kShellCoronaRoll1];
    t.manager->AnimateEffect(*shell);
    EXPECT_EQ(Block(shell).floats[kShellCoronaRoll1], held);
}

TEST_F(ShellEffectTest, UpdateFacesTheQuadAndRewritesTheRimTextureCoordinates) {
    Entity* shell = MakeShell();
    EffectInstance& instance = *shell->EffectPayload();
    const float* v = instance.values;
    t.appTime = 2.0f;
    t.manager->UpdateEffect(*shell);
    const float su = (1.0f + v[8] * std::cos(v[10] * 2.0f)) * v[6] * 40.0f;
    const float sv = (1.0f + v[9] * std::cos(v[11] * 2.0f)) * v[7] * 40.0f;
    const float a = 6.2831853f / 128.0f;
    ConeVertex* cone = nullptr;
    ASSERT_EQ(instance.vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&cone), 0), S_OK);
    for (int i : {0, 40, 127}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cone[3 * i].u, su * std::cos(a * float(i)), 1e-3f);
        EXPECT_NEAR(cone[3 * i].v, sv * std::sin(a * float(i)), 1e-3f);
        EXPECT_NEAR(cone[3 * i + 2].u, su * std::cos(a * float(i + 1)), 1e-3f);
        EXPECT_NEAR(cone[3 * i + 2].v, sv * std::sin(a * float(i + 1)), 1e-3f);
        EXPECT_EQ(cone[3 * i + 1].u, 0.0f);
        EXPECT_EQ(cone[3 * i + 1].z, 500.0f) << "positions stay";
    }
    instance.vertexBuffer->Unlock();
    // The second screen's buffer gets the same rim.
    Openness(shell) = 1.0f;
    const std::vector<Draw> draws = RenderOn(1, shell);
    ASSERT_FALSE(draws.empty());
    std::vector<RecordedCall> cones = t.devices[1].CallsOf("DrawPrimitive");
    ASSERT_FALSE(cones.empty());
    ConeVertex drawn[3];
    std::memcpy(drawn, cones[0].vertices.data(), sizeof(drawn));
    EXPECT_NEAR(drawn[0].u, su, 1e-3f);
}

TEST_F(ShellEffectTest, MissingSurfacesOrBufferSkipTheirPassAndNothingElse) {
    // Without its cone buffer the shell still animates and draws its coronas.
    Entity* shell = MakeShell();
    t.devices[0].FailNext("CreateVertexBuffer", E_OUTOFMEMORY);
    t.manager->createPermitted = 1;
    t.manager->CreateShell(shell);
    t.manager->createPermitted = 0;
    EffectInstance& instance = *shell->EffectPayload();
    ASSERT_NE(instance.stateBlock, nullptr);
    EXPECT_EQ(instance.vertexBuffer, nullptr);
    ViewerAt(100.0f);
    t.frameTime = 1.0f;
    t.manager->AnimateEffect(*shell);
    EXPECT_NEAR(Openness(shell), 0.1f, 1e-6f);
    t.manager->UpdateEffect(*shell);
    std::vector<Draw> draws = RenderOn(0, shell);
    EXPECT_EQ(Count(draws, "DrawPrimitive"), 0);
    EXPECT_EQ(Count(draws, "DrawIndexedPrimitive"), 2);

    // A shell whose cone surface is missing draws its coronas only; one with a single surface no corona.
    Entity* other = MakeShell();
    Openness(other) = 0.5f;
    EntitySurface* cone = other->surfaces[0];
    other->surfaces[0] = nullptr;
    draws = RenderOn(0, other);
    EXPECT_EQ(Count(draws, "DrawPrimitive"), 0);
    EXPECT_EQ(Count(draws, "DrawIndexedPrimitive"), 2);
    other->surfaces[0] = cone;
    EntitySurface* corona = other->surfaces[1];
    other->surfaces[1] = nullptr;
    draws = RenderOn(0, other);
    EXPECT_EQ(Count(draws, "DrawPrimitive"), 2);
    EXPECT_EQ(Count(draws, "DrawIndexedPrimitive"), 1) << "the missing layer is skipped";
    other->surfaces[1] = corona;
    other->surfaceCount = 1;
    draws = RenderOn(0, other);
    EXPECT_EQ(Count(draws, "DrawIndexedPrimitive"), 0);
    other->surfaceCount = 3;
    // A corona range beyond the quad's six vertices is not drawn.
    other->surfaces[2]->indexCount = 9;
    draws = RenderOn(0, other);
    EXPECT_EQ(Count(draws, "DrawIndexedPrimitive"), 1);
}

TEST_F(ShellEffectTest, CreateRunsOnlyUnderTheGateAndReleaseLeavesNothing) {
    Entity* shell = MakeShell();
    EffectInstance& instance = *shell->EffectPayload();
    Openness(shell) = 0.7f;
    t.manager->CreateShell(shell);  // the gate is closed: nothing happens
    EXPECT_EQ(Openness(shell), 0.7f);
    const int live = t.devices[0].LiveObjects();
    t.manager->ReleaseShell(shell);
    EXPECT_EQ(instance.stateBlock, nullptr);
    EXPECT_EQ(instance.vertexBuffer, nullptr);
    EXPECT_LT(t.devices[0].LiveObjects(), live) << "the cone buffer went";
    t.manager->ReleaseShell(shell);
    // The callbacks of an instance without its state do nothing.
    t.manager->AnimateEffect(*shell);
    t.manager->UpdateEffect(*shell);
    EXPECT_TRUE(RenderOn(0, shell).empty());
}

}  // namespace
