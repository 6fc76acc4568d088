// "plate shell" through its callbacks, on the built-in scene's beam values: its registry row, Create under
// the gate, the beams and plates of the show, the drawing (sprites, then the plates farthest first in one
// call with texture A or B, mirrored, and wrapping again after), the linked shell's openness, time standing
// still, and a second screen that draws without advancing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/engine/PerDeviceVertexBuffer.h"
#include "effects/engine/ShellOpenness.h"
#include "unit/effects/PlateEffectContext.h"

using orv::test::RecordedCall;

namespace {

// Copies the bytes recorded with a draw into typed vertices. The count is rounded down, so a
// trailing part of a vertex would be dropped.
std::vector<PlateVertex> PlateVertices(const RecordedCall& draw) {
    std::vector<PlateVertex> out(draw.vertices.size() / sizeof(PlateVertex));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(PlateVertex));
    return out;
}

// Matches method, type and value together; SetFVF, which has no type, is looked up with 0. When
// nothing matches it returns calls.size(), so callers compare the result with the size of the list
// they passed.
size_t IndexOfFirst(const std::vector<RecordedCall>& calls, const char* method, DWORD type, DWORD value) {
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].Is(method) && calls[i].type == type && calls[i].value == value) return i;
    }
    return calls.size();
}

// Each test gets its own context with one created instance of type 40 and no passes run yet, so
// beams and plates appear only once the test runs some.
class PlateShellTest : public ::testing::Test {
protected:
    PlateShellTest() {
        entity = t.AddBuiltinPlates(40);
        t.manager->CreateEffect(entity);
    }
    EffectInstance& Instance() { return t.InstanceOf(entity); }
    // Passes until plates are in view.
    void RunUntilPlates() {
        // Gives up after 2000 passes and reports it through ASSERT_GE, which googletest allows
        // only in functions returning void.
        for (int i = 0; i < 2000 && Instance().plateCount < 3; ++i) t.Pass({entity});
        ASSERT_GE(Instance().plateCount, 3);
    }

    PlateEffectContext t;
    Entity* entity = nullptr;
};

TEST_F(PlateShellTest, ItsRegistryRowHoldsItsCallbacksAndNoAnimate) {
    const EffectTypeRecord* record = t.registry.Find(40);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->callbacks[kCreate], &EffectManager::CreatePlateShell);
    EXPECT_EQ(record->callbacks[kRelease], &EffectManager::ReleasePlateShell);
    EXPECT_EQ(record->callbacks[kUpdate], &EffectManager::UpdatePlateShell);
    EXPECT_EQ(record->callbacks[kRender], &EffectManager::RenderPlateShell);
    EXPECT_EQ(record->callbacks[kAnimate], nullptr);
    // Registers everything again: the row of type 40 must come through with its callbacks, while
    // type 4 has none at all.
    t.registry.RegisterAll(nullptr);
    EXPECT_EQ(t.registry.Find(40)->callbacks[kCreate], &EffectManager::CreatePlateShell) << "kept across loads";
    for (EffectCallback callback : t.registry.Find(4)->callbacks) EXPECT_EQ(callback, nullptr);
}

// Create is reached by two routes: directly, where it must return without making any state, and
// through CreateEffect, which lets it run. The direction ratio is set to 0 first, so the 0.5 found
// afterwards shows that Create replaced it.
TEST_F(PlateShellTest, CreateRunsOnlyUnderTheGateAndMakesTheTypesState) {
    Entity* other = t.AddBuiltinPlates(40);
    EffectInstance& instance = t.InstanceOf(other);
    instance.values[kPlateDirRatio] = 0.0f;
    t.manager->CreatePlateShell(other);  // the gate is closed
    EXPECT_EQ(instance.stateBlock, nullptr);
    EXPECT_EQ(instance.plateBuffer, nullptr);
    EXPECT_STREQ(instance.paramNames[1], "");

    // The clock starts at the length of the current frame, not at 0, so the frame time is set
    // before Create runs.
    t.frameTime = 0.03f;
    t.manager->CreateEffect(other);
    ASSERT_NE(instance.stateBlock, nullptr);
    EXPECT_EQ(instance.stateBlock->flagCount, 2);
    EXPECT_EQ(instance.stateBlock->flags[0], 1) << "the direction counter starts at 1";
    EXPECT_EQ(instance.stateBlock->flags[1], 0);
    EXPECT_EQ(instance.stateBlock->floatCount, 1);
    EXPECT_EQ(instance.stateBlock->intCount, 0);
    EXPECT_EQ(instance.capacity, 6144);
    EXPECT_STREQ(instance.paramNames[1], "EMIT_RATE_BEAM");
    EXPECT_STREQ(instance.paramNames[7], "NUM_DIVS_80");
    EXPECT_STREQ(instance.paramNames[24], "TIME_ADJUST");
    EXPECT_FLOAT_EQ(instance.clock, 0.03f);
    EXPECT_EQ(instance.values[kPlateDirRatio], 0.5f);
    EXPECT_NEAR(instance.radius, 321.4306f, 1e-3f);
    EXPECT_EQ(other->sphereRadius, instance.radius);
    EXPECT_EQ(other->vertexCount, 6) << "its proxy quad";
    ASSERT_NE(instance.plates, nullptr);
    ASSERT_NE(instance.plateBuffer, nullptr);
    EXPECT_EQ(instance.plateBuffer->Size(), 64800u);
    for (int d = 0; d < 2; ++d) {
        t.SelectDevice(d);
        EXPECT_NE(instance.plateBuffer->Current(), nullptr) << "on device " << d;
    }
    // A second Create starts again and leaks nothing.
    t.SelectDevice(0);
    t.Passes(200, {other});
    // Sprites have to exist before the second Create, or the empty list checked after it would
    // prove nothing.
    ASSERT_GT(instance.elementCount, 0);
    t.manager->CreateEffect(other);
    EXPECT_EQ(instance.elementCount, 0);
    EXPECT_EQ(instance.elements, nullptr);
}

TEST_F(PlateShellTest, TheShowsBeamsAreTrainsOfThirtyFiveSpritesTracingFivePlatesEach) {
    EffectInstance& instance = Instance();
    // The sprite count is a maximum over the whole run, because a train is shorter while it fills.
    // The other two keep the last path seen; starting at -1, they fail the checks if no beam ever
    // appeared.
    int most = 0, plates = -1, divisions = -1;
    for (int i = 0; i < 1500; ++i) {
        t.Pass({entity});
        EXPECT_LE(instance.elementCount, 1367) << "the cap";
        for (const BeamElement* e = instance.elements; e; e = e->next) {
            most = std::max(most, e->path->liveCount);
            plates = PlateCountOf(*e->path);
            divisions = e->path->divisionCount;
        }
        Plate** list = VisiblePlates(instance);
        // The plates must be sorted after each pass, not just when drawn; with fewer than two
        // there is nothing to compare.
        for (int k = 1; k < instance.plateCount; ++k) ASSERT_GE(list[k - 1]->distance, list[k]->distance);
    }
    EXPECT_EQ(most, 35);
    EXPECT_EQ(divisions, 38);
    EXPECT_EQ(plates, 5);
    EXPECT_GT(instance.plateCount, 0);
}

// Reads the recorded draws from the back: the last is the plates' and the earlier ones are sprite
// batches. With three plates in view the plate call holds 6 triangles and 18 vertices.
TEST_F(PlateShellTest, RenderDrawsTheSpritesThenThePlatesFarthestFirstInOneMirroredCall) {
    RunUntilPlates();
    EffectInstance& instance = Instance();
    t.devices[0].ClearCalls();
    t.manager->RenderEffect(*entity);
    const std::vector<RecordedCall> calls = t.devices[0].calls;
    // The sprites through the shared buffer, then the plates from their own buffer.
    std::vector<size_t> draws;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].Is("DrawPrimitive")) draws.push_back(i);
    }
    ASSERT_GE(draws.size(), 2u);
    const RecordedCall& plateDraw = calls[draws.back()];
    int sprites = 0;
    for (size_t k = 0; k + 1 < draws.size(); ++k) {
        EXPECT_NE(calls[draws[k]].object, instance.plateBuffer->Current());
        // A sprite is two triangles, so half the primitive counts add up to the number of elements
        // however the batches are split.
        sprites += int(calls[draws[k]].value) / 2;
    }
    EXPECT_EQ(sprites, instance.elementCount);
    EXPECT_EQ(plateDraw.object, instance.plateBuffer->Current());
    EXPECT_EQ(plateDraw.start, 0u);
    EXPECT_EQ(plateDraw.value, UINT(2 * instance.plateCount)) << "one call for every plate";
    // Only the calls after the last sprite draw and before the plate draw, which shows that the
    // vertex format and mirroring are set once the sprites are done.
    const std::vector<RecordedCall> between(calls.begin() + long(draws[draws.size() - 2]) + 1,
                                            calls.begin() + long(draws.back()));
    EXPECT_LT(IndexOfFirst(between, "SetFVF", 0, kPlateVertexFormat), between.size());
    EXPECT_LT(IndexOfFirst(between, "SetSamplerState", D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), between.size());
    EXPECT_LT(IndexOfFirst(between, "SetSamplerState", D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR), between.size());
    EXPECT_EQ(t.devices[0].CurrentTexture(0), instance.stateBlock->flags[1] ? t.targets[0]->textureB
                                                                           : t.targets[0]->textureA);
    // Farthest first: the centres of the quads, in draw order, move nearer to the viewer.
    const std::vector<PlateVertex> vertices = PlateVertices(plateDraw);
    ASSERT_EQ(vertices.size(), size_t(6 * instance.plateCount));
    float previous = 1e30f;
    for (int i = 0; i < instance.plateCount; ++i) {
        // Vertices 0 and 2 of a plate's six are opposite corners, so their midpoint is the centre.
        // The 0.01 below allows for rounding.
        const PlateVertex& a = vertices[size_t(6 * i)];
        const PlateVertex& c = vertices[size_t(6 * i + 2)];
        const D3DXVECTOR3 centre((a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2);
        const float distance = D3DXVec3Length(&centre);  // the viewer stands at the origin of the cell
        EXPECT_LE(distance, previous + 0.01f) << i;
        previous = distance;
    }
    // The next drawing wraps its textures again.
    EXPECT_EQ(t.devices[0].CurrentSamplerState(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(t.devices[0].CurrentSamplerState(0, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
}

TEST_F(PlateShellTest, TheSpritesShrinkTowardsTheEntityWhileTheShellOpensAndGoWhenItIsAlmostClosed) {
    Entity* shell = t.AddEffect("shell");
    std::unique_ptr<EffectStateBlock> shellState(new EffectStateBlock(4, 4, 7, 0, 0));
    // The shell gets a hand-made state block in place of one from its own Create, so the test can
    // set the openness directly.
    t.InstanceOf(shell).stateBlock = shellState.get();
    shellState->floats[kShellOpenness] = 1.0f;
    Entity* linked = t.AddBuiltinPlates(40);
    // Away from the origin, so that shrinking towards the entity differs from shrinking towards
    // the origin.
    linked->SetPosition(D3DXVECTOR3(0, 0, 400));
    EffectInstance& instance = t.InstanceOf(linked);
    instance.AddLink("shell");
    t.manager->LinkEffects(*t.scene);
    for (int i = 0; i < 2000 && instance.plateCount < 1; ++i) t.Pass({linked});
    ASSERT_GT(instance.plateCount, 0);

    // Renders at the given openness and returns the sprite centres in draw order. Rendering moves
    // no sprite, so results for different openness can be compared index by index.
    auto spriteCentres = [&](float openness) {
        shellState->floats[kShellOpenness] = openness;
        t.devices[0].ClearCalls();
        t.manager->RenderEffect(*linked);
        std::vector<D3DXVECTOR3> centres;
        for (const RecordedCall& c : t.devices[0].CallsOf("DrawPrimitive")) {
            if (c.object == instance.plateBuffer->Current()) continue;
            const auto* v = reinterpret_cast<const EffectVertex*>(c.vertices.data());
            for (size_t k = 0; k + 6 <= c.vertices.size() / sizeof(EffectVertex); k += 6) {
                // In a sprite's six vertices it is 1 and 2 that lie on a diagonal, unlike the
                // plates' 0 and 2.
                centres.emplace_back((v[k + 1].x + v[k + 2].x) / 2, (v[k + 1].y + v[k + 2].y) / 2,
                                     (v[k + 1].z + v[k + 2].z) / 2);
            }
        }
        return centres;
    };
    const std::vector<D3DXVECTOR3> open = spriteCentres(1.0f), half = spriteCentres(0.5f);
    ASSERT_EQ(open.size(), size_t(instance.elementCount));
    ASSERT_EQ(half.size(), open.size());
    const D3DXVECTOR3 e = linked->Position();
    for (size_t k = 0; k < open.size(); ++k) {
        // The distance from the entity scales with the openness: with the entity at z = 400, a
        // sprite at z = 500 when open is expected at 450 when half open.
        const D3DXVECTOR3 expected = e + (open[k] - e) * 0.5f;
        EXPECT_NEAR(half[k].x, expected.x, 1e-2f);
        EXPECT_NEAR(half[k].z, expected.z, 1e-2f);
    }
    EXPECT_TRUE(spriteCentres(0.0005f).empty());
    // This check and the next read the calls left by spriteCentres(0.0005f), which cleared the
    // record before drawing; another render in between would change the counts.
    EXPECT_EQ(t.devices[0].CallsOf("DrawPrimitive").size(), 1u) << "the plates still";
    EXPECT_EQ(t.devices[0].CallsOf("SetTransform").size(), 1u) << "in the beams' world transform";
}

TEST_F(PlateShellTest, WithTimeStandingStillNothingMovesOrStartsButTheTextureAnimates) {
    EffectInstance& instance = Instance();
    t.Passes(300, {entity});
    ASSERT_GT(instance.elementCount, 0);
    // This value scales the frame time, so 0 holds the effect's clock while passes go on. The
    // texture steps with the passes, not with that clock.
    instance.values[kPlateTimeAdjust] = 0.0f;
    std::vector<D3DXVECTOR3> before;
    // Row 3 of a D3DX transform is its translation, so this records where each sprite stands.
    for (const BeamElement* e = instance.elements; e; e = e->next) before.push_back(MatrixRow(e->frame, 3));
    const int count = instance.elementCount;
    const float clock = instance.clock;
    auto texels = [&] {
        const PlateTextures& copies = t.manager->PlateTextureCopies();
        std::vector<DWORD> out;
        // Takes both copies, 2 * 4096 texels, so a change is noticed in either one.
        for (int which : {PlateTextures::kA, PlateTextures::kB}) {
            for (int i = 0; i < 64 * 64; ++i) out.push_back(copies.Texel(which, i / 64, i % 64));
        }
        return out;
    };
    const std::vector<DWORD> texture = texels();
    const int flag = instance.stateBlock->flags[1];
    t.Passes(25, {entity});
    EXPECT_EQ(instance.elementCount, count);
    EXPECT_EQ(instance.clock, clock);
    size_t k = 0;
    for (const BeamElement* e = instance.elements; e; e = e->next, ++k) {
        // Guards the index below in case the list has grown.
        ASSERT_LT(k, before.size());
        EXPECT_EQ(MatrixRow(e->frame, 3), before[k]);
    }
    EXPECT_NE(instance.stateBlock->flags[1], flag) << "25 steps flip it";
    EXPECT_NE(texels(), texture);
}

TEST_F(PlateShellTest, ASecondScreenDrawsTheSamePassFromItsOwnObjectsWithoutAdvancingIt) {
    RunUntilPlates();
    EffectInstance& instance = Instance();
    t.manager->RenderEffect(*entity);
    std::vector<D3DXVECTOR3> before;
    for (const BeamElement* e = instance.elements; e; e = e->next) before.push_back(MatrixRow(e->frame, 3));
    const float clock = instance.clock;
    const int plates = instance.plateCount, flag = instance.stateBlock->flags[1];
    // Seeding twice with the same number makes rand() repeat: the check after the render sees next
    // again only if nothing in between drew from rand().
    std::srand(11);
    const int next = std::rand();
    std::srand(11);

    t.SelectDevice(1);
    t.devices[1].ClearCalls();
    t.manager->RenderEffect(*entity);
    EXPECT_EQ(std::rand(), next) << "drawing draws no random numbers";
    EXPECT_EQ(instance.clock, clock);
    EXPECT_EQ(instance.plateCount, plates);
    EXPECT_EQ(instance.stateBlock->flags[1], flag);
    size_t k = 0;
    for (const BeamElement* e = instance.elements; e; e = e->next, ++k) EXPECT_EQ(MatrixRow(e->frame, 3), before[k]);

    const std::vector<RecordedCall> draws = t.devices[1].CallsOf("DrawPrimitive");
    ASSERT_FALSE(draws.empty());
    // With device 1 selected, Current() gives that device's buffer.
    EXPECT_EQ(draws.back().object, instance.plateBuffer->Current());
    IDirect3DTexture9* texture = flag ? t.targets[1]->textureB : t.targets[1]->textureA;
    EXPECT_EQ(t.devices[1].CurrentTexture(0), texture);
    // That screen's texture holds this pass's texels.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    const int which = flag ? PlateTextures::kB : PlateTextures::kA;
    int same = 0;
    for (int row = 0; row < 64; ++row) {
        // Rows are Pitch bytes apart, which may be more than the 256 bytes of 64 texels, so each
        // row's address is worked out from it.
        const auto* texels = reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch);
        for (int x = 0; x < 64; ++x) {
            // Counts matches, so a difference gives one failure and not up to 4096.
            same += texels[x] == t.manager->PlateTextureCopies().Texel(which, row, x);
        }
    }
    texture->UnlockRect(0);
    EXPECT_EQ(same, 64 * 64);
}

}  // namespace
