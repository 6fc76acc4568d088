// The shared dynamic buffer's batch protocol as the recording device sees it, one buffer and cursor per
// screen device, and the per-device copies of the buffers effects make.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/engine/EffectRecords.h"
#include "effects/engine/PerDeviceVertexBuffer.h"
#include "EffectTestContext.h"

using orv::test::RecordedCall;
using orv::test::RecordingDevice;

namespace {

// A lock of the shared buffer, with its start counted in vertices instead of bytes. The defaulted
// comparison lets whole vectors of locks be checked at once.
struct Lock {
    int vertex;
    DWORD flags;
    bool operator==(const Lock&) const = default;
};
struct Draw {
    int vertex;
    int triangles;
    bool operator==(const Draw&) const = default;
};

// GoogleTest finds these overloads by argument-dependent lookup and uses them when a comparison of
// locks or draws fails.
void PrintTo(const Lock& l, std::ostream* os) { *os << "lock " << l.vertex << (l.flags == D3DLOCK_DISCARD ? " discard" : " nooverwrite"); }
void PrintTo(const Draw& d, std::ostream* os) { *os << "draw " << d.vertex << " x " << d.triangles; }

// Discard gives the buffer fresh memory, so draws still pending keep the old contents.
// No-overwrite promises to leave vertices already in use alone, which holds only while the cursor
// moves on to unused regions.
constexpr DWORD kDiscard = D3DLOCK_DISCARD;
constexpr DWORD kKeep = D3DLOCK_NOOVERWRITE;

class EffectBatchTest : public ::testing::Test {
protected:
    EffectBatchTest() {
        t.RestoreAll();
        entity = t.AddEffect();
        t.manager->CreateAtLoad(entity, *t.scene);
    }

    // Renders the stub with n sprites on device d and returns its locks of the shared buffer and its draws.
    void Render(int d, int n, std::vector<Lock>* locks, std::vector<Draw>* draws) {
        // The selection decides which device's shared buffer the manager hands out, so it comes
        // before the render and the SharedBuffer() call. The device's log is cleared here, but the
        // two vectors are only appended to: a caller that renders twice without clearing them gets
        // both renders in sequence.
        t.Select(d);
        RecordingDevice& device = t.devices[d];
        device.ClearCalls();
        t.manager->sprites = n;
        t.manager->RenderEffect(*entity);
        const void* shared = t.manager->SharedBuffer()->buffer;
        bool locked = false;
        for (const RecordedCall& call : device.calls) {
            // Locks of other buffers are passed over by comparing the object. For a lock the
            // record holds the byte offset in start, the byte size in type and the flags in value.
            if (call.Is("VertexBuffer::Lock") && call.object == shared) {
                EXPECT_FALSE(locked) << "locked twice";
                EXPECT_EQ(call.start % sizeof(EffectVertex), 0u);
                // Each lock spans a whole batch, 128 sprites x 6 vertices = 768, however few
                // sprites follow.
                EXPECT_EQ(call.type, 768 * sizeof(EffectVertex));
                locks->push_back({int(call.start / sizeof(EffectVertex)), call.value});
                locked = true;
            } else if (call.Is("VertexBuffer::Unlock") && call.object == shared) {
                locked = false;
            } else if (call.Is("DrawPrimitive")) {
                EXPECT_FALSE(locked) << "drew from a locked buffer";
                EXPECT_EQ(call.type, DWORD(D3DPT_TRIANGLELIST));
                EXPECT_EQ(call.object, shared) << "drew from another buffer";
                // For a draw, start is the first vertex and value the number of triangles, two for
                // each sprite.
                draws->push_back({int(call.start), int(call.value)});
            }
        }
        EXPECT_FALSE(locked) << "left locked";
    }

    EffectTestContext t;
    Entity* entity = nullptr;
};

TEST_F(EffectBatchTest, SpritesFillBatchesOf128AndAFullBatchLocksTheNextAtOnce) {
    std::vector<Draw> sevenFull;
    for (int b = 0; b < 7; ++b) sevenFull.push_back({b * 768, 256});
    // 1000 sprites are 7 x 128 = 896 in full batches and 104 left over, drawn from vertex 7 x 768
    // = 5376 as 208 triangles.
    sevenFull.push_back({5376, 104 * 2});
    const struct {
        int sprites;
        std::vector<Lock> locks;
        std::vector<Draw> draws;
    } cases[] = {
        {0, {{0, kDiscard}}, {}},
        {1, {{0, kDiscard}}, {{0, 2}}},
        {127, {{0, kDiscard}}, {{0, 254}}},
        {128, {{0, kDiscard}, {768, kKeep}}, {{0, 256}}},
        {129, {{0, kDiscard}, {768, kKeep}}, {{0, 256}, {768, 2}}},
        {1000,
         {{0, kDiscard}, {768, kKeep}, {1536, kKeep}, {2304, kKeep}, {3072, kKeep}, {3840, kKeep}, {4608, kKeep},
          {5376, kKeep}},
         sevenFull},
    };
    // The render locks its first region before it knows of any sprite, so 0 sprites still give one
    // lock and no draw. At exactly 128 the full batch is drawn and the next region locked at once,
    // which leaves a second lock without a draw.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprites << " sprites");
        for (int d = 0; d < 2; ++d) {
            t.Select(d);
            // With the cursor at the capacity no region is left after it, so the first lock wraps
            // to vertex 0 with a discard. Without this reset each case would go on where the one
            // before it stopped.
            t.manager->SharedBuffer()->cursor = SharedEffectBuffer::kCapacity;  // as after the start
        }
        std::vector<Lock> locks;
        std::vector<Draw> draws;
        Render(0, c.sprites, &locks, &draws);
        EXPECT_EQ(locks, c.locks);
        EXPECT_EQ(draws, c.draws);
    }
}

TEST_F(EffectBatchTest, SuccessiveRendersFillSuccessiveRegionsAndWrapWithADiscard) {
    std::vector<Lock> locks;
    std::vector<Draw> draws;
    // Ten sprites use 60 vertices, yet the second render starts at 768: the cursor moves by whole
    // regions, not by the vertices written.
    Render(0, 10, &locks, &draws);
    Render(0, 10, &locks, &draws);
    EXPECT_EQ(locks, (std::vector<Lock>{{0, kDiscard}, {768, kKeep}}));

    // The cursor names the region locked last, so the next lock is at 4608 + 768 = 5376. The one
    // after that would start at 6144 and wraps to 0 instead. The 300 sprites split into 128, 128
    // and 44, the last giving 88 triangles.
    t.manager->SharedBuffer()->cursor = 4608;
    locks.clear();
    draws.clear();
    Render(0, 300, &locks, &draws);
    EXPECT_EQ(locks, (std::vector<Lock>{{5376, kKeep}, {0, kDiscard}, {768, kKeep}}));
    EXPECT_EQ(draws, (std::vector<Draw>{{5376, 256}, {0, 256}, {768, 88}}));
}

TEST_F(EffectBatchTest, AFailedLockOrDrawEndsTheRender) {
    std::vector<Lock> locks;
    std::vector<Draw> draws;
    t.devices[0].FailNext("VertexBuffer::Lock", E_FAIL);
    Render(0, 10, &locks, &draws);
    EXPECT_TRUE(draws.empty());

    t.devices[0].FailNext("DrawPrimitive", E_FAIL);
    // 300 sprites would take three draws. The vectors still hold what the failed lock's render
    // left, so the totals of one also show that it added no entry.
    Render(0, 300, &locks, &draws);
    EXPECT_EQ(draws.size(), 1u) << "nothing is drawn after the failed draw";
    EXPECT_EQ(locks.size(), 1u) << "nor locked";
}

TEST_F(EffectBatchTest, EveryScreenDeviceDrawsFromItsOwnBufferWithItsOwnCursor) {
    std::vector<Lock> locksA, locksB;
    std::vector<Draw> drawsA, drawsB;
    Render(0, 10, &locksA, &drawsA);
    Render(0, 10, &locksA, &drawsA);
    // Device B starts at vertex 0 with a discard although A has already moved on to 768.
    Render(1, 10, &locksB, &drawsB);
    EXPECT_EQ(locksA, (std::vector<Lock>{{0, kDiscard}, {768, kKeep}}));
    EXPECT_EQ(locksB, (std::vector<Lock>{{0, kDiscard}}));
    t.Select(0);
    const void* bufferA = t.manager->SharedBuffer()->buffer;
    t.Select(1);
    const void* bufferB = t.manager->SharedBuffer()->buffer;
    ASSERT_NE(bufferA, nullptr);
    ASSERT_NE(bufferB, nullptr);
    EXPECT_NE(bufferA, bufferB);
    for (int d = 0; d < 2; ++d) {
        for (const RecordedCall& call : t.devices[d].CallsOf("SetStreamSource")) {
            EXPECT_EQ(call.object, d == 0 ? bufferA : bufferB);
            EXPECT_EQ(call.value, sizeof(EffectVertex));
        }
        EXPECT_EQ(t.devices[d].CallsOf("SetFVF").back().value, kEffectVertexFormat);
    }

    // Losing device A releases its buffer only; B draws on, and A's restore keeps A's cursor.
    const int liveB = t.devices[1].LiveObjects();
    t.Select(0);
    t.manager->OnDeviceLost();
    EXPECT_EQ(t.manager->SharedBuffer()->buffer, nullptr);
    EXPECT_EQ(t.devices[1].LiveObjects(), liveB);
    locksA.clear();
    drawsA.clear();
    // With its buffer gone, A's render neither locks nor draws.
    Render(0, 10, &locksA, &drawsA);
    EXPECT_TRUE(locksA.empty());
    EXPECT_TRUE(drawsA.empty());
    locksB.clear();
    Render(1, 10, &locksB, &drawsB);
    EXPECT_EQ(locksB, (std::vector<Lock>{{768, kKeep}}));
    t.Select(0);
    ASSERT_EQ(t.manager->OnDeviceRestored(), S_OK);
    Render(0, 10, &locksA, &drawsA);
    // A's last lock was at 768, so 1536 shows two things: the cursor survived the loss, and the
    // render attempted while the device was lost did not move it.
    EXPECT_EQ(locksA, (std::vector<Lock>{{1536, kKeep}}));
}

// Reads a device's copy through a lock of the whole buffer (offset and size 0). A null buffer or a
// failed lock gives zeros, which differ from the non-zero bytes expected here, so the comparison
// fails without a crash.
std::vector<BYTE> ContentsOn(IDirect3DVertexBuffer9* buffer, size_t bytes) {
    std::vector<BYTE> out(bytes);
    void* data = nullptr;
    if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        std::memcpy(out.data(), data, bytes);
        buffer->Unlock();
    }
    return out;
}

TEST_F(EffectBatchTest, AnEffectsBufferExistsOnceForEveryDeviceWithTheSameContents) {
    // These baselines already count each device's shared buffer, which matters for the count after
    // the loss below.
    const int liveA = t.devices[0].LiveObjects(), liveB = t.devices[1].LiveObjects();
    PerDeviceVertexBuffer* buffer =
        PerDeviceVertexBuffer::Create(*t.manager, 16, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED);
    ASSERT_NE(buffer, nullptr);
    // Both devices hold a copy straight after Create, before either has been selected to use it.
    EXPECT_EQ(t.devices[0].LiveObjects(), liveA + 1);
    EXPECT_EQ(t.devices[1].LiveObjects(), liveB + 1);

    // A write is read back before the upload and reaches every device's copy.
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&data), 0), S_OK);
    for (int i = 0; i < 16; ++i) data[i] = BYTE(i + 1);
    ASSERT_EQ(buffer->Unlock(), S_OK);
    // Offset and size are in bytes: data[0] is now byte 4, which holds 5 and becomes 105. The
    // addition works only if the lock shows the earlier contents, even though the buffer was
    // created write-only.
    ASSERT_EQ(buffer->Lock(4, 4, reinterpret_cast<void**>(&data), 0), S_OK);
    data[0] += 100;
    ASSERT_EQ(buffer->Unlock(), S_OK);
    // 8 + 9 = 17 runs one byte past the 16, so the lock is refused.
    EXPECT_EQ(buffer->Lock(8, 9, reinterpret_cast<void**>(&data), 0), D3DERR_INVALIDCALL);
    std::vector<BYTE> expected(16);
    for (int i = 0; i < 16; ++i) expected[size_t(i)] = BYTE(i + 1);
    expected[4] += 100;
    IDirect3DVertexBuffer9* copies[2] = {};
    for (int d = 0; d < 2; ++d) {
        t.Select(d);
        copies[d] = buffer->Current();
        ASSERT_NE(copies[d], nullptr);
        EXPECT_EQ(ContentsOn(copies[d], 16), expected);
    }
    EXPECT_NE(copies[0], copies[1]);

    // A device's loss releases its copy only; its restore makes it again with the contents.
    t.Select(0);
    t.manager->OnDeviceLost();
    EXPECT_EQ(buffer->Current(), nullptr);
    // The count was liveA + 1 with the copy; losing the copy and the shared buffer takes off two.
    EXPECT_EQ(t.devices[0].LiveObjects(), liveA - 1) << "the copy and the shared buffer are released";
    t.Select(1);
    EXPECT_EQ(buffer->Current(), copies[1]);
    t.Select(0);
    ASSERT_EQ(t.manager->OnDeviceRestored(), S_OK);
    EXPECT_EQ(ContentsOn(buffer->Current(), 16), expected);

    delete buffer;
    EXPECT_EQ(t.devices[0].LiveObjects(), liveA);
    EXPECT_EQ(t.devices[1].LiveObjects(), liveB);
}

TEST_F(EffectBatchTest, ABufferTheCurrentDeviceCannotMakeIsNone) {
    // The failure is set on device 0, the current one, and is used up by a single creation. It is
    // therefore set again for the first quad, while the second quad gets its buffer.
    t.devices[0].FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(PerDeviceVertexBuffer::Create(*t.manager, 16, 0, D3DFVF_XYZ, D3DPOOL_MANAGED), nullptr);
    t.devices[0].FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    FlareQuad quad(*t.manager, nullptr);
    EXPECT_EQ(quad.vertexBuffer, nullptr);
    FlareQuad made(*t.manager, nullptr);
    ASSERT_NE(made.vertexBuffer, nullptr);
    EXPECT_EQ(made.vertexBuffer->Size(), 168u);
}

TEST_F(EffectBatchTest, TheManagerOutlivedByABufferReleasesItsCopies) {
    // The buffer is deliberately deleted last. Once the manager is gone both devices must hold no
    // objects, Current() must answer null, and the delete must work without the manager.
    PerDeviceVertexBuffer* buffer = PerDeviceVertexBuffer::Create(*t.manager, 16, 0, D3DFVF_XYZ, D3DPOOL_MANAGED);
    ASSERT_NE(buffer, nullptr);
    t.scene.reset();
    t.currentScene = nullptr;
    t.manager.reset();
    EXPECT_EQ(t.devices[0].LiveObjects(), 0);
    EXPECT_EQ(t.devices[1].LiveObjects(), 0);
    EXPECT_EQ(buffer->Current(), nullptr);
    delete buffer;
}

}  // namespace
