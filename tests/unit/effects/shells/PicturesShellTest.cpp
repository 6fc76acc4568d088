// "pictures shell": its registry row, the program-wide picture counter over slots 14 to 22 across instances,
// one draw per plate with its picture, and the long rebase after which running beams stall and new ones take
// over.
#include <gtest/gtest.h>

#include <vector>

#include "effects/engine/PerDeviceVertexBuffer.h"
#include "effects/shells/PicturesShell.h"
#include "unit/effects/PlateEffectContext.h"

using orv::test::RecordedCall;

namespace {

// The picture after p.
int32_t After(int32_t p) { return p == kLastPicture ? kFirstPicture : p + 1; }

// The picture counter belongs to the whole program, not to this fixture, so its value depends on
// what ran before. Tests read it with NextPicture() and never assume a first picture.
class PicturesShellTest : public ::testing::Test {
protected:
    PicturesShellTest() {
        // A texture of its own for every resource-texture slot of device 0.
        for (int slot = 0; slot < 23; ++slot) {
            IDirect3DTexture9* texture = nullptr;
            t.devices[0].CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
            // Push order matters: the draw test finds a plate's expected texture by indexing this
            // list with its picture number, so 23 entries are needed to reach slot 22.
            t.services.textures[0].push_back(texture);
        }
        entity = t.AddBuiltinPlates(42);
        t.manager->CreateEffect(entity);
    }
    EffectInstance& Instance() { return t.InstanceOf(entity); }
    // Lists the pictures in path order, the order in which the counter gave them out; a path too
    // short for a plate gives an empty list.
    std::vector<int32_t> Pictures(const BeamPath& beam) {
        std::vector<int32_t> out;
        for (int q = 0; q < PlateCountOf(beam); ++q) out.push_back(PlatesOf(beam)[q].picture);
        return out;
    }

    PlateEffectContext t;
    Entity* entity = nullptr;
};

TEST_F(PicturesShellTest, ItsRegistryRowSharesThePlateShellsRelease) {
    const EffectTypeRecord* record = t.registry.Find(42);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->callbacks[kCreate], &EffectManager::CreatePicturesShell);
    EXPECT_EQ(record->callbacks[kRelease], &EffectManager::ReleasePlateShell);
    EXPECT_EQ(record->callbacks[kUpdate], &EffectManager::UpdatePicturesShell);
    EXPECT_EQ(record->callbacks[kRender], &EffectManager::RenderPicturesShell);
    EXPECT_EQ(record->callbacks[kAnimate], nullptr);
}

// Builds paths directly with BuildPicturesPath, so the number of pictures each call takes is known
// beforehand. If the counter stood at 14, the first round would give 14 to 18 to entity and 19 and
// 20 to second, and the next round would go on with 21, 22 and then 14.
TEST_F(PicturesShellTest, CompletedPlatesTakeTheNinePicturesInTurnOverEveryInstance) {
    Entity* second = t.AddBuiltinPlates(42);
    Entity* shortPaths = t.AddBuiltinPlates(42);
    const int32_t start = NextPicture();
    t.manager->CreateEffect(second);
    t.manager->CreateEffect(shortPaths);
    EXPECT_EQ(NextPicture(), start) << "a new instance does not reset the counter";
    EXPECT_GE(start, kFirstPicture);
    EXPECT_LE(start, kLastPicture);

    // The value is scaled by 80: 0.2 * 80 = 16, and 0.07 * 80 = 5.6, which comes out as 6.
    t.InstanceOf(second).values[kPlateNumDivs] = 0.2f;      // 16 divisions: two plates and a part
    t.InstanceOf(shortPaths).values[kPlateNumDivs] = 0.07f;  // 6 divisions: none
    D3DXMATRIX frame;
    D3DXMatrixIdentity(&frame);
    std::vector<int32_t> taken;
    for (int round = 0; round < 3; ++round) {
        // The owners alternate within a round, so a counter kept per instance would break the
        // sequence.
        for (Entity* owner : {entity, second, shortPaths}) {
            BeamPath beam(0);
            BuildPicturesPath(&beam, t.InstanceOf(owner), frame, D3DXVECTOR3(0, 0, 0));
            const std::vector<int32_t> pictures = Pictures(beam);
            EXPECT_EQ(pictures.size(), owner == entity ? 5u : owner == second ? 2u : 0u);
            taken.insert(taken.end(), pictures.begin(), pictures.end());
        }
    }
    // Three rounds of 5 + 2 + 0 plates. That is more than two turns of nine, so the wrap is
    // crossed whatever the starting picture.
    ASSERT_EQ(taken.size(), 21u);
    EXPECT_EQ(taken[0], start);
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_EQ(taken[i], After(taken[i - 1])) << i;
    for (size_t i = 9; i < taken.size(); ++i) EXPECT_EQ(taken[i], taken[i - 9]) << "nine pictures in turn";
    EXPECT_EQ(NextPicture(), After(taken.back()));

    // The show's own beams take theirs from the same counter.
    const int32_t next = NextPicture();
    const BeamElement* first = nullptr;
    // Stops at the first pass that leaves a sprite in the list, before later beams can take more
    // pictures.
    for (int i = 0; i < 500 && !first; ++i) {
        t.Pass({entity});
        first = Instance().elements;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Pictures(*first->path).front(), next);
}

TEST_F(PicturesShellTest, EachPlateIsDrawnWithItsPictureThenTheSamplerWrapsAgain) {
    EffectInstance& instance = Instance();
    for (int i = 0; i < 3000 && instance.plateCount < 3; ++i) t.Pass({entity});
    ASSERT_GE(instance.plateCount, 3);
    t.devices[0].ClearCalls();
    t.manager->RenderEffect(*entity);
    const std::vector<RecordedCall>& calls = t.devices[0].calls;
    size_t first = 0;
    // Skips the sprite drawing: the plates begin where their own vertex buffer is bound.
    while (first < calls.size() && !(calls[first].Is("SetStreamSource") &&
                                     calls[first].object == instance.plateBuffer->Current())) {
        ++first;
    }
    ASSERT_LT(first, calls.size());
    EXPECT_EQ(calls[first].value, sizeof(PlateVertex));
    Plate** list = VisiblePlates(instance);
    int plate = 0;
    IDirect3DBaseTexture9* bound = nullptr;
    bool mirrored = false;
    // Replays the recorded calls, carrying the last texture and U addressing forward, so each draw
    // is judged by the state in force when it was issued. The loop runs past the last draw to pick
    // up the return to wrapping.
    for (size_t i = first; i < calls.size(); ++i) {
        const RecordedCall& c = calls[i];
        if (c.Is("SetRenderState")) {
            EXPECT_NE(c.type, DWORD(D3DRS_LIGHTING)) << "lighting is left alone";
        }
        if (c.Is("SetSamplerState") && c.type == D3DSAMP_ADDRESSU) mirrored = c.value == D3DTADDRESS_MIRROR;
        if (c.Is("SetTexture")) bound = static_cast<IDirect3DBaseTexture9*>(const_cast<void*>(c.object));
        if (!c.Is("DrawPrimitive")) continue;
        ASSERT_LT(plate, instance.plateCount);
        EXPECT_TRUE(mirrored);
        // Six vertices and two triangles a plate: the third one starts at vertex 12.
        EXPECT_EQ(c.start, UINT(6 * plate));
        EXPECT_EQ(c.value, 2u);
        EXPECT_EQ(bound, t.services.textures[0][size_t(list[plate]->picture)]) << plate;
        ++plate;
    }
    EXPECT_EQ(plate, instance.plateCount);
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(t.devices[0].CurrentSamplerState(0, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
}

TEST_F(PicturesShellTest, AfterFiveThousandSecondsRunningBeamsStallAndNewBeamsTakeOver) {
    EffectInstance& instance = Instance();
    for (int i = 0; i < 500 && instance.elementCount < 5; ++i) t.Pass({entity});
    ASSERT_GT(instance.elementCount, 0);
    BeamPath* running = instance.elements->path;
    running->done = 0;  // still adding sprites
    const int live = running->liveCount;
    // The same state 5000.5 seconds into the effect's time.
    const float offset = 5000.5f - instance.clock;
    const float lastBeam = instance.lastEmission + offset;
    // The stored moments move with the clock, so ages and intervals stay the same. runningTime is
    // a length of time, not a moment, and is left out.
    instance.clock += offset;
    instance.lastEmission += offset;
    for (BeamElement* e = instance.elements; e; e = e->next) e->birthTime += offset;
    ForEachActivePath(instance, [offset](BeamPath& path) { path.startTime += offset; });
    t.Pass({entity});
    // The pass takes 4990 off the 5000.5 set above, leaving 10.5 plus one scaled frame. Floats
    // near 5000 lie about 0.0005 apart, hence the tolerance.
    EXPECT_NEAR(instance.clock, 10.5f + t.frameTime * instance.values[kPlateTimeAdjust], 1e-3f);
    EXPECT_NEAR(instance.lastEmission, lastBeam - 4990.0f, 1e-2f);
    EXPECT_LT(running->runningTime, 0.0f) << "a duration, now owed 4990 seconds";
    EXPECT_EQ(running->liveCount, live) << "it adds nothing";
    const BeamElement* newest = instance.elements;
    // The list is headed by its newest element; the wait ends when another takes that place, and
    // its path must not be the stalled one.
    for (int i = 0; i < 200 && instance.elements == newest; ++i) t.Pass({entity});
    ASSERT_NE(instance.elements, newest);
    EXPECT_NE(instance.elements->path, running);
}

}  // namespace
