// Render-state records: the order ApplyRenderStates talks to the device in, the two default sets, the six
// application state blocks and the 112-byte serial form.
#include <gtest/gtest.h>

#include <cstring>

#include "base/RenderStateManager.h"
#include "base/RenderStateRecord.h"
#include "support/RecordingDevice.h"

using orv::test::RecordedCall;
using orv::test::RecordingDevice;

namespace {

// A record whose every field holds a value no other field holds, so a swapped field shows.
RenderStateRecord DistinctRecord() {
    // The braces zero the record first, so every field has a defined value before the assignments.
    RenderStateRecord r{};
    r.alphaBlendEnable = 1;
    r.alphaFunc = D3DCMP_LESS;
    r.alphaRef = 0x31;
    r.alphaTestEnable = 0;
    r.clipping = 1;
    r.cullMode = D3DCULL_CW;
    r.destBlend = D3DBLEND_INVDESTCOLOR;
    r.fillMode = D3DFILL_WIREFRAME;
    r.fogEnable = 0;
    r.indexedVertexBlendEnable = 1;
    r.srcBlend = D3DBLEND_DESTCOLOR;
    r.stencilEnable = 0;
    r.vertexBlend = D3DVBF_2WEIGHTS;
    r.zEnable = D3DZB_USEW;
    r.stage0AlphaArg1 = D3DTA_TFACTOR;
    r.stage0AlphaArg2 = D3DTA_SPECULAR;
    r.stage0AlphaOp = D3DTOP_ADD;
    r.stage0ColorArg1 = D3DTA_CURRENT;
    // An argument selector combined with a modifier bit: the whole value has to reach the device,
    // not just the selector.
    r.stage0ColorArg2 = D3DTA_TEXTURE | D3DTA_COMPLEMENT;
    r.stage0ColorOp = D3DTOP_SUBTRACT;
    r.sampler0MinFilter = D3DTEXF_ANISOTROPIC;
    r.sampler0MagFilter = D3DTEXF_POINT;
    r.sampler0MipFilter = D3DTEXF_LINEAR;
    r.stage0TexCoordIndex = 3;
    r.stage0TextureTransformFlags = D3DTTFF_COUNT2;
    r.stage1AlphaOp = D3DTOP_SELECTARG2;
    r.stage1ColorOp = D3DTOP_BLENDDIFFUSEALPHA;
    return r;
}

// One device call as the recorder stores it. The index is the stage or sampler number and stays 0
// for SetRenderState, which has none.
struct Expected {
    const char* method;
    DWORD index;
    DWORD type;
    DWORD value;
};

TEST(ApplyRenderStates, SetsEveryStateInItsOrderFromItsOwnField) {
    RecordingDevice device;
    IDirect3DDevice9* current = &device;
    // The manager gets the address of the device pointer rather than the device, so the variable
    // has to stay alive as long as the manager is used.
    RenderStateManager manager(&current);
    manager.ApplyRenderStates(DistinctRecord());

    // 28 calls come from 27 fields: the clip plane mask has no field in the record and is sent as
    // 0. The sampler states sit between two groups of stage 0 states, and the comparison is by
    // position, so moving a call fails the test even if the same states are set.
    const Expected expected[] = {
        {"SetRenderState", 0, D3DRS_ALPHABLENDENABLE, 1},
        {"SetRenderState", 0, D3DRS_ALPHAFUNC, D3DCMP_LESS},
        {"SetRenderState", 0, D3DRS_ALPHAREF, 0x31},
        {"SetRenderState", 0, D3DRS_ALPHATESTENABLE, 0},
        {"SetRenderState", 0, D3DRS_CLIPPING, 1},
        {"SetRenderState", 0, D3DRS_CLIPPLANEENABLE, 0},
        {"SetRenderState", 0, D3DRS_CULLMODE, D3DCULL_CW},
        {"SetRenderState", 0, D3DRS_DESTBLEND, D3DBLEND_INVDESTCOLOR},
        {"SetRenderState", 0, D3DRS_FILLMODE, D3DFILL_WIREFRAME},
        {"SetRenderState", 0, D3DRS_FOGENABLE, 0},
        {"SetRenderState", 0, D3DRS_INDEXEDVERTEXBLENDENABLE, 1},
        {"SetRenderState", 0, D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
        {"SetRenderState", 0, D3DRS_STENCILENABLE, 0},
        {"SetRenderState", 0, D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS},
        {"SetRenderState", 0, D3DRS_ZENABLE, D3DZB_USEW},
        {"SetTextureStageState", 0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR},
        {"SetTextureStageState", 0, D3DTSS_ALPHAARG2, D3DTA_SPECULAR},
        {"SetTextureStageState", 0, D3DTSS_ALPHAOP, D3DTOP_ADD},
        {"SetTextureStageState", 0, D3DTSS_COLORARG1, D3DTA_CURRENT},
        {"SetTextureStageState", 0, D3DTSS_COLORARG2, D3DTA_TEXTURE | D3DTA_COMPLEMENT},
        {"SetTextureStageState", 0, D3DTSS_COLOROP, D3DTOP_SUBTRACT},
        {"SetSamplerState", 0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
        {"SetSamplerState", 0, D3DSAMP_MAGFILTER, D3DTEXF_POINT},
        {"SetSamplerState", 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
        {"SetTextureStageState", 0, D3DTSS_TEXCOORDINDEX, 3},
        {"SetTextureStageState", 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
        {"SetTextureStageState", 1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
        {"SetTextureStageState", 1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA},
    };
    // Ends the test on a wrong count, because the loop below indexes the recorded calls by the
    // length of the expected list.
    ASSERT_EQ(device.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const RecordedCall& c = device.calls[i];
        EXPECT_EQ(c.method, expected[i].method);
        EXPECT_EQ(c.index, expected[i].index);
        EXPECT_EQ(c.type, expected[i].type);
        EXPECT_EQ(c.value, expected[i].value);
    }
}

TEST(ApplyRenderStates, GoesToWhicheverDeviceIsCurrent) {
    RecordingDevice first, second;
    IDirect3DDevice9* current = &first;
    RenderStateManager manager(&current);
    RenderStateRecord record{};
    RenderStateManager::FillAppDefaults(&record);
    manager.ApplyRenderStates(record);
    // Only the variable changes and the manager is not told. The calls reach the second device
    // because the pointer is read again at each ApplyRenderStates.
    current = &second;
    manager.ApplyRenderStates(record);
    current = nullptr;
    manager.ApplyRenderStates(record);  // no device: nothing to do, and no crash
    // Each device has the 28 calls of one pass: the second pass added nothing to the first device,
    // and the pass without a device added nothing to either.
    EXPECT_EQ(first.calls.size(), 28u);
    EXPECT_EQ(second.calls.size(), 28u);
}

TEST(ApplyRenderStates, AppDefaultsLeaveTheDepthTestOffAndSampleTheTopLevel) {
    RecordingDevice device;
    IDirect3DDevice9* current = &device;
    RenderStateRecord record{};
    RenderStateManager::FillAppDefaults(&record);
    RenderStateManager(&current).ApplyRenderStates(record);
    // The record defaults switch depth testing off, in contrast to state blocks 0 and 2 of
    // RecordAppStateBlocks, which record it as on.
    EXPECT_EQ(device.CurrentRenderState(D3DRS_ZENABLE), DWORD(D3DZB_FALSE));
    EXPECT_EQ(device.CurrentRenderState(D3DRS_CLIPPLANEENABLE), 0u);
    // A mip filter of NONE turns mipmapping off in Direct3D, which leaves the largest level of the
    // texture as the one sampled.
    EXPECT_EQ(device.CurrentSamplerState(0, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
}

TEST(RenderStateDefaults, BothSetsWriteEveryField) {
    // Start from a record full of 0xEE bytes: any field a fill forgets keeps that pattern.
    RenderStateRecord app, effect;
    std::memset(&app, 0xEE, sizeof(app));
    std::memset(&effect, 0xEE, sizeof(effect));
    RenderStateManager::FillAppDefaults(&app);
    RenderStateManager::FillEffectDefaults(&effect);

    // Pairs the expected value of each default set with the value read back. The two sets differ
    // in three fields: cullMode, destBlend and stage0AlphaArg2, where the effect set adds the bit
    // 0x20. Inside the struct, app and effect are expected numbers, while in the initialisers the
    // same names mean the two filled records.
    struct Row {
        const char* field;
        DWORD app, effect;
        DWORD gotApp, gotEffect;
    } rows[] = {
        {"alphaBlendEnable", TRUE, TRUE, app.alphaBlendEnable, effect.alphaBlendEnable},
        {"alphaFunc", D3DCMP_GREATEREQUAL, D3DCMP_GREATEREQUAL, DWORD(app.alphaFunc), DWORD(effect.alphaFunc)},
        {"alphaRef", 8, 8, app.alphaRef, effect.alphaRef},
        {"alphaTestEnable", TRUE, TRUE, app.alphaTestEnable, effect.alphaTestEnable},
        {"clipping", TRUE, TRUE, app.clipping, effect.clipping},
        {"cullMode", D3DCULL_CCW, D3DCULL_NONE, DWORD(app.cullMode), DWORD(effect.cullMode)},
        {"destBlend", D3DBLEND_ONE, D3DBLEND_DESTALPHA, DWORD(app.destBlend), DWORD(effect.destBlend)},
        {"fillMode", D3DFILL_SOLID, D3DFILL_SOLID, DWORD(app.fillMode), DWORD(effect.fillMode)},
        {"fogEnable", TRUE, TRUE, app.fogEnable, effect.fogEnable},
        {"indexedVertexBlendEnable", FALSE, FALSE, app.indexedVertexBlendEnable, effect.indexedVertexBlendEnable},
        {"srcBlend", D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA, DWORD(app.srcBlend), DWORD(effect.srcBlend)},
        {"stencilEnable", FALSE, FALSE, app.stencilEnable, effect.stencilEnable},
        {"vertexBlend", D3DVBF_DISABLE, D3DVBF_DISABLE, DWORD(app.vertexBlend), DWORD(effect.vertexBlend)},
        {"zEnable", D3DZB_FALSE, D3DZB_FALSE, DWORD(app.zEnable), DWORD(effect.zEnable)},
        {"stage0AlphaArg1", D3DTA_TEXTURE, D3DTA_TEXTURE, app.stage0AlphaArg1, effect.stage0AlphaArg1},
        {"stage0AlphaArg2", D3DTA_DIFFUSE, D3DTA_DIFFUSE | 0x20, app.stage0AlphaArg2, effect.stage0AlphaArg2},
        {"stage0AlphaOp", D3DTOP_MODULATE, D3DTOP_MODULATE, DWORD(app.stage0AlphaOp), DWORD(effect.stage0AlphaOp)},
        {"stage0ColorArg1", D3DTA_TEXTURE, D3DTA_TEXTURE, app.stage0ColorArg1, effect.stage0ColorArg1},
        {"stage0ColorArg2", D3DTA_DIFFUSE, D3DTA_DIFFUSE, app.stage0ColorArg2, effect.stage0ColorArg2},
        {"stage0ColorOp", D3DTOP_MODULATE, D3DTOP_MODULATE, DWORD(app.stage0ColorOp), DWORD(effect.stage0ColorOp)},
        {"sampler0MinFilter", D3DTEXF_LINEAR, D3DTEXF_LINEAR, DWORD(app.sampler0MinFilter),
         DWORD(effect.sampler0MinFilter)},
        {"sampler0MagFilter", D3DTEXF_LINEAR, D3DTEXF_LINEAR, DWORD(app.sampler0MagFilter),
         DWORD(effect.sampler0MagFilter)},
        {"sampler0MipFilter", D3DTEXF_NONE, D3DTEXF_NONE, DWORD(app.sampler0MipFilter),
         DWORD(effect.sampler0MipFilter)},
        {"stage0TexCoordIndex", 0, 0, app.stage0TexCoordIndex, effect.stage0TexCoordIndex},
        {"stage0TextureTransformFlags", D3DTTFF_DISABLE, D3DTTFF_DISABLE, DWORD(app.stage0TextureTransformFlags),
         DWORD(effect.stage0TextureTransformFlags)},
        {"stage1AlphaOp", D3DTOP_DISABLE, D3DTOP_DISABLE, DWORD(app.stage1AlphaOp), DWORD(effect.stage1AlphaOp)},
        {"stage1ColorOp", D3DTOP_DISABLE, D3DTOP_DISABLE, DWORD(app.stage1ColorOp), DWORD(effect.stage1ColorOp)},
    };
    // Stops the build when the record's field count and the number of rows part ways, so a new
    // field cannot be left out of this table unnoticed. It compares counts only; the loop checks
    // the values.
    static_assert(std::size(rows) == kRenderStateRecordFieldCount);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(row.gotApp, row.app);
        EXPECT_EQ(row.gotEffect, row.effect);
    }
}

// ---- the six state blocks ----

struct BlockExpectation {
    // The index in the caller's array, which differs from the order of recording.
    int slot;
    DWORD destBlend;
    // Wider than DWORD and signed, so that the -1 for an unrecorded state cannot be mistaken for a
    // state value such as 0xFFFFFFFF.
    long long lighting;  // -1: not recorded
    DWORD zEnable;
    DWORD fogEnable;
    long long alphaTest;  // -1: not recorded
    DWORD colorOp;
};

TEST(AppStateBlocks, RecordsSixBlocksInOrderWithTheirStates) {
    RecordingDevice device;
    IDirect3DStateBlock9* blocks[kAppStateBlockCount] = {};
    ASSERT_EQ(RecordAppStateBlocks(&device, blocks), S_OK);

    // Recorded in the order 0, 1, 3, 4, 5, 2.
    const std::vector<RecordedCall> ends = device.CallsOf("EndStateBlock");
    ASSERT_EQ(ends.size(), 6u);
    // Gives the slot filled by each recording. Slot 2 is recorded last, so the third EndStateBlock
    // belongs to slot 3 and the sixth to slot 2. Comparing pointers ties every slot to its own
    // recording.
    const int order[] = {0, 1, 3, 4, 5, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ends[i].object, blocks[order[i]]) << i;

    // Slot 0 stands apart: it adds to the target (destination factor ONE), has fog and the alpha
    // test on and leaves lighting alone. Slots 1 to 5 blend by inverse source alpha with lighting
    // and fog off. Among them slot 2 turns depth on and slot 4 disables the colour operation of
    // stage 0, while 1, 3 and 5 agree in all these columns.
    const BlockExpectation table[] = {
        {0, D3DBLEND_ONE, -1, D3DZB_TRUE, TRUE, TRUE, D3DTOP_MODULATE},
        {1, D3DBLEND_INVSRCALPHA, FALSE, D3DZB_FALSE, FALSE, -1, D3DTOP_MODULATE},
        {2, D3DBLEND_INVSRCALPHA, FALSE, D3DZB_TRUE, FALSE, -1, D3DTOP_MODULATE},
        {3, D3DBLEND_INVSRCALPHA, FALSE, D3DZB_FALSE, FALSE, -1, D3DTOP_MODULATE},
        {4, D3DBLEND_INVSRCALPHA, FALSE, D3DZB_FALSE, FALSE, -1, D3DTOP_DISABLE},
        {5, D3DBLEND_INVSRCALPHA, FALSE, D3DZB_FALSE, FALSE, -1, D3DTOP_MODULATE},
    };
    for (const BlockExpectation& e : table) {
        SCOPED_TRACE(e.slot);
        // The blocks were made by the recording device, so the cast gives access to the states
        // stored in them without applying them to a device.
        const auto* b = static_cast<const orv::test::RecordedStateBlock*>(blocks[e.slot]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->RenderState(D3DRS_DESTBLEND), e.destBlend);
        // A state that was not recorded reads as -1. Applying slot 0 therefore keeps whatever
        // lighting the device has at that moment, while the other five switch it off.
        EXPECT_EQ(b->RenderState(D3DRS_LIGHTING), e.lighting);
        EXPECT_EQ(b->RenderState(D3DRS_ZENABLE), e.zEnable);
        EXPECT_EQ(b->RenderState(D3DRS_FOGENABLE), e.fogEnable);
        // Slots 1 to 5 do not record the enable flag, although all six record the reference value
        // and the comparison function. Whether the alpha test runs under those five depends on the
        // state already set on the device.
        EXPECT_EQ(b->RenderState(D3DRS_ALPHATESTENABLE), e.alphaTest);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_COLOROP), e.colorOp);
        // What every block shares.
        EXPECT_EQ(b->SamplerState(0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
        EXPECT_EQ(b->SamplerState(0, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
        EXPECT_EQ(b->SamplerState(0, D3DSAMP_MIPFILTER), D3DTEXF_NONE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_COLORARG2), D3DTA_DIFFUSE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_ALPHAARG2), D3DTA_DIFFUSE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_TEXCOORDINDEX), 0);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
        // A disabled colour operation ends the texture cascade, so stage 0 is the last one that
        // can contribute.
        EXPECT_EQ(b->TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
        EXPECT_EQ(b->TextureStageState(1, D3DTSS_ALPHAOP), D3DTOP_DISABLE);
        EXPECT_EQ(b->RenderState(D3DRS_STENCILENABLE), FALSE);
        EXPECT_EQ(b->RenderState(D3DRS_CLIPPING), TRUE);
        EXPECT_EQ(b->RenderState(D3DRS_CLIPPLANEENABLE), 0);
        EXPECT_EQ(b->RenderState(D3DRS_VERTEXBLEND), D3DVBF_DISABLE);
        EXPECT_EQ(b->RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE), FALSE);
        EXPECT_EQ(b->RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
        EXPECT_EQ(b->RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
        EXPECT_EQ(b->RenderState(D3DRS_ALPHAREF), 8);
        EXPECT_EQ(b->RenderState(D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL);
        EXPECT_EQ(b->RenderState(D3DRS_FILLMODE), D3DFILL_SOLID);
        // All six blocks draw both sides of a face, whereas FillAppDefaults culls
        // counter-clockwise ones.
        EXPECT_EQ(b->RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
    }
    // Recording applies nothing to the device itself.
    EXPECT_TRUE(device.CallsOf("SetRenderState").empty());

    // Releasing also clears the slots, which lets the same array be recorded into again, as the
    // failure test does.
    ReleaseAppStateBlocks(blocks);
    for (IDirect3DStateBlock9* b : blocks) EXPECT_EQ(b, nullptr);
    // The count returns to zero only if the recorder and the array hold no reference to a block
    // any more.
    EXPECT_EQ(device.LiveObjects(), 0);
}

// Recording does not undo earlier work when it fails: finished blocks stay in the array, and the
// caller has to pass it to ReleaseAppStateBlocks even after an error code.
TEST(AppStateBlocks, AFailedRecordingReturnsItsCodeAndKeepsWhatWasMadeForTheRelease) {
    RecordingDevice device;
    IDirect3DStateBlock9* blocks[kAppStateBlockCount] = {};
    // The third recording (slot 3) cannot begin: slots 0 and 1 are made, the rest stay empty.
    device.FailNext("BeginStateBlock", D3DERR_OUTOFVIDEOMEMORY, 2);
    // Recording stops at the first failure and returns its code. Slots 4, 5 and 2 come after 3 in
    // the recording order, so they are not attempted, and slot 2 is null even though it lies next
    // to the filled slot 1.
    EXPECT_EQ(RecordAppStateBlocks(&device, blocks), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_NE(blocks[1], nullptr);
    for (int slot : {2, 3, 4, 5}) EXPECT_EQ(blocks[slot], nullptr) << slot;
    // The array holds two blocks and four nulls here, so the release has to skip empty slots.
    ReleaseAppStateBlocks(blocks);
    EXPECT_EQ(device.LiveObjects(), 0);

    // Without a count of calls to let through, the first EndStateBlock fails. A recording had
    // begun but gave no block, so the array stays empty and nothing is left to release.
    device.FailNext("EndStateBlock", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(RecordAppStateBlocks(&device, blocks), D3DERR_OUTOFVIDEOMEMORY);
    for (IDirect3DStateBlock9* b : blocks) EXPECT_EQ(b, nullptr);
    EXPECT_EQ(device.LiveObjects(), 0);
}

// ---- the serial form ----

TEST(RenderStateSerialForm, RoundTripsThrough112LittleEndianBytes) {
    // Uses the record with telltale values, so a field written at another field's offset is likely
    // to change one of the checked numbers.
    const RenderStateRecord record = DistinctRecord();
    BYTE bytes[kRenderStateRecordSerialSize];
    // A byte that the writer leaves out keeps 0xCC. This matters most for the reserved tail, which
    // has to be written as zero and not merely skipped.
    std::memset(bytes, 0xCC, sizeof(bytes));
    WriteRenderStateRecord(record, bytes);

    // Spot checks of the layout: field k at byte 4k, little-endian; the reserved tail is zero.
    struct {
        // The offset divided by 4 is the position of the field: 20 / 4 = 5 is cullMode, counting
        // from 0, and 84 / 4 = 21 is sampler0MagFilter. The 27 fields end at byte 108, where the
        // four reserved bytes begin.
        size_t offset;
        DWORD value;
    } spots[] = {{0, 1}, {4, D3DCMP_LESS}, {8, 0x31}, {20, D3DCULL_CW}, {52, D3DZB_USEW},
                 {84, D3DTEXF_POINT}, {100, D3DTOP_SELECTARG2}, {104, D3DTOP_BLENDDIFFUSEALPHA}, {108, 0}};
    for (const auto& s : spots) {
        // Put together from single bytes, lowest first, so the check does not depend on the byte
        // order of the machine. The casts to DWORD come before the shifts, because a byte shifted
        // by 24 as a signed int could run into the sign bit.
        const DWORD v = DWORD(bytes[s.offset]) | DWORD(bytes[s.offset + 1]) << 8 | DWORD(bytes[s.offset + 2]) << 16 |
                        DWORD(bytes[s.offset + 3]) << 24;
        EXPECT_EQ(v, s.value) << "offset " << s.offset;
    }

    const RenderStateRecord back = ReadRenderStateRecord(bytes);
    BYTE again[kRenderStateRecordSerialSize];
    WriteRenderStateRecord(back, again);
    // Compares serial bytes and not the two records, so padding inside the struct has no
    // influence.
    EXPECT_EQ(std::memcmp(bytes, again, sizeof(bytes)), 0);
    // Two fields are also read directly, which checks the reader on its own and not just as the
    // reverse of the writer.
    EXPECT_EQ(back.cullMode, D3DCULL_CW);
    EXPECT_EQ(back.stage0ColorArg2, DWORD(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
}

TEST(RenderStateSerialForm, ReadsFlagsAsBooleansAndIgnoresTheReservedBytes) {
    BYTE bytes[kRenderStateRecordSerialSize] = {};
    // The low byte is zero and the set bit lies in the second one, so a reader that looked at the
    // first byte alone would take this flag for false.
    bytes[0] = 0x00;
    bytes[1] = 0x02;                             // alpha blend enable 0x200: true
    bytes[12] = 0;                               // alpha test enable 0: false
    std::memset(bytes + 108, 0xAB, 4);           // reserved
    for (int i = 0; i < 4; ++i) bytes[20 + i] = 0xFF;  // cull mode 0xFFFFFFFF: not a value any state takes
    const RenderStateRecord r = ReadRenderStateRecord(bytes);
    // The flag comes back as exactly 1 and not as 0x200: any nonzero value is reduced to TRUE
    // before it is stored.
    EXPECT_EQ(r.alphaBlendEnable, 1);
    EXPECT_EQ(r.alphaTestEnable, 0);
    // The reader neither rejects the value nor keeps it whole: 0xFFFFFFFF loses its top bit and
    // becomes 0x7FFFFFFF. That is the largest enumerator Direct3D gives its enum types, so the
    // result still fits the field's type. Writing such a record out again would not reproduce the
    // original four bytes.
    EXPECT_EQ(DWORD(r.cullMode), 0x7FFFFFFFu);
}

}  // namespace
