// A camera path record read field by field from bytes that are not trusted: the fields and keys it holds, the
// speed setting in place of the stored speed, every cut point and every refused value, and a load over a
// path that has flown.
#include "camera/FlightPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FlightRig.h"

using orv::test::FlightRig;
using orv::test::MakeKey;
using orv::test::PathRecord;

namespace {

// A NaN makes every ordered comparison false, so a check of the form x < low || x > high lets it
// through. An infinity passes a test for NaN alone. The refusal cases need both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A turn about y plus a shift of 7 along x: a matrix left at the identity or read transposed would
// not compare equal to it.
D3DXMATRIX Turned() {
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, 0.3f);
    m._41 = 7.0f;
    return m;
}

std::vector<PathKey> RecordKeys() {
    return {MakeKey(0.0f, 6, D3DXVECTOR3(54.7f, -11.8f, -1154.8f)), MakeKey(0.0f, 6, D3DXVECTOR3(54.2f, -11.8f, -1138.3f)),
            MakeKey(0.47f, 15, D3DXVECTOR3(53.7f, 2400.0f, -1121.7f), D3DXVECTOR3(0.03f, 0.0f, -0.99f))};
}

// The count goes into the head only. Three keys follow whatever it says.
PathRecord Record(int count = 3) {
    PathRecord r;
    r.Head(D3DXVECTOR3(45.9f, -11.8f, -1050.9f), 6, Turned(), FlightPath::kTimed, count);
    for (const PathKey& k : RecordKeys()) r.Key(k);
    return r;
}

class FlightPathLoad : public ::testing::Test {
protected:
    // The offset is handed back after a failed load as well.
    HRESULT Load(const std::vector<BYTE>& bytes, size_t* consumed = nullptr) {
        RecordCursor cursor(bytes.data(), bytes.size());
        const HRESULT hr = path.Load(cursor);
        if (consumed) *consumed = cursor.Offset();
        return hr;
    }

    // The rig must stay declared before the path, which takes the address of its context on
    // construction. Members are destroyed in reverse order, so the context also outlives the path.
    FlightRig rig;
    FlightPath path{&rig.context};
};

TEST_F(FlightPathLoad, ReadsTheStartAndEveryKeyAndConsumesTheRecord) {
    const std::vector<BYTE> bytes = Record().bytes;
    ASSERT_EQ(bytes.size(), 4 + 4 + 12 + 12 + 4 + 64 + 4 + 4 + 3 * FlightPath::kRecordKeyBytes);
    size_t consumed = 0;
    ASSERT_EQ(Load(bytes, &consumed), S_OK);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(path.startPosition, D3DXVECTOR3(45.9f, -11.8f, -1050.9f));
    EXPECT_EQ(path.startWorldPoint, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(path.startCell, 6);
    EXPECT_TRUE(path.startMatrix == Turned());
    EXPECT_EQ(path.mode, FlightPath::kTimed);
    EXPECT_EQ(path.active, 0);
    ASSERT_EQ(path.keys->count, 3);
    const std::vector<PathKey> expected = RecordKeys();
    // The list is walked in step with the expected keys. The null check comes before each
    // dereference, and the null after the loop shows that the last key ends the list.
    const PathKey* key = path.keys->head;
    for (const PathKey& k : expected) {
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->time, k.time);
        EXPECT_EQ(key->cell, k.cell);
        EXPECT_EQ(key->position, k.position);
        EXPECT_EQ(key->up, k.up);
        EXPECT_EQ(key->view, k.view);
        key = key->next;
    }
    EXPECT_EQ(key, nullptr);
}

TEST_F(FlightPathLoad, ReadsARecordFromInsideABlockAndGivesBackTheOffsetAfterIt) {
    // The 37 leading bytes put the record's fields at odd addresses, so reading must not depend on
    // alignment. The offset counts from the start of the block, not of the record.
    std::vector<BYTE> block(37, 0xEE);
    const std::vector<BYTE> record = Record().bytes;
    block.insert(block.end(), record.begin(), record.end());
    block.insert(block.end(), 11, 0xEE);
    RecordCursor cursor(block.data(), block.size(), 37);
    ASSERT_EQ(path.Load(cursor), S_OK);
    EXPECT_EQ(cursor.Offset(), 37 + record.size());
    EXPECT_EQ(path.keys->count, 3);
}

TEST_F(FlightPathLoad, TheSpeedSettingSetsTheTimeScale) {
    // The record's own speed (7.0) plays no part.
    const struct {
        float setting;
        float timeScale;
    } cases[] = {{1.0f, 1.0f}, {1.5f, 1.0f / 1.15f}, {10.0f, 0.5f}, {0.5f, 2.0f}, {0.05f, 10.0f}};
    for (const auto& c : cases) {
        rig.speedFactor = c.setting;
        ASSERT_EQ(Load(Record().bytes), S_OK);
        EXPECT_FLOAT_EQ(path.timeScale, c.timeScale) << "setting " << c.setting;
    }
}

TEST_F(FlightPathLoad, ThePathsTheAutopilotMakesTakeTheirTimeScaleFromTheSetting) {
    // Here the values fit 0.5 / setting up to 0.5 and 1 / (10 x setting - 4) above it: 0.25 gives
    // 2, 1 gives 1/6, 10 gives 1/96. Both forms give 1 at 0.5.
    const struct {
        float setting;
        float timeScale;
    } cases[] = {{1.0f, 1.0f / 6.0f}, {0.5f, 1.0f}, {0.25f, 2.0f}, {10.0f, 1.0f / 96.0f}};
    for (const auto& c : cases) {
        rig.speedFactor = c.setting;
        // The path is built inside the loop because the constructor takes the time scale from the
        // setting in force at that moment.
        FlightPath made(&rig.context);
        EXPECT_FLOAT_EQ(made.timeScale, c.timeScale) << "setting " << c.setting;
        EXPECT_EQ(made.keys->empty, 1);
        EXPECT_FALSE(made.CanFly());
    }
}

TEST_F(FlightPathLoad, ARecordCutAnywhereIsRefusedAndLeavesNoKeys) {
    const std::vector<BYTE> whole = Record().bytes;
    // The late cuts fall after whole keys have been read, so a count of 0 there shows that a
    // failed load does not keep the keys before the cut.
    for (size_t size = 0; size < whole.size(); ++size) {
        const std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        EXPECT_EQ(Load(cut), E_FAIL) << "cut at " << size;
        EXPECT_EQ(path.keys->count, 0) << "cut at " << size;
        EXPECT_EQ(path.keys->empty, 1);
    }
}

TEST_F(FlightPathLoad, RefusesValuesOutsideTheWorldAndFloatsThatAreNotFinite) {
    const D3DXVECTOR3 p(1, 2, 3);
    std::vector<PathKey> keys = RecordKeys();
    struct Case {
        const char* name;
        PathRecord record;
    };
    // A good key comes before the bad one, so the refusal happens part way through the list and
    // must still leave no keys.
    auto withKey = [&](const PathKey& bad) {
        PathRecord r;
        r.Head(p, 6, Turned(), 0, 2).Key(keys[0]).Key(bad);
        return r;
    };
    PathKey farCell = keys[1], negativeCell = keys[1], nanTime = keys[1], infUp = keys[1];
    // Cells of 5000 units in a world of 20000 make 4 along each axis and 64 in all, so 63 is the
    // last valid cell.
    farCell.cell = 64;
    negativeCell.cell = -1;
    nanTime.time = kNaN;
    infUp.up.y = kInf;
    D3DXMATRIX nanMatrix = Turned();
    nanMatrix._23 = kNaN;
    std::vector<Case> cases;
    // The cases with a bad head announce no keys. Such a record is complete, so only the bad value
    // can make the load fail.
    cases.push_back({"speed not a number", PathRecord().Head(p, 6, Turned(), 0, 0, kNaN)});
    cases.push_back({"start position infinite", PathRecord().Head(D3DXVECTOR3(kInf, 0, 0), 6, Turned(), 0, 0)});
    cases.push_back({"start cell 64", PathRecord().Head(p, 64, Turned(), 0, 0)});
    cases.push_back({"start cell -1", PathRecord().Head(p, -1, Turned(), 0, 0)});
    cases.push_back({"start matrix not a number", PathRecord().Head(p, 6, nanMatrix, 0, 0)});
    cases.push_back({"key cell 64", withKey(farCell)});
    cases.push_back({"key cell -1", withKey(negativeCell)});
    cases.push_back({"key time not a number", withKey(nanTime)});
    cases.push_back({"key up infinite", withKey(infUp)});
    // The largest int32 count with a single key behind it. Multiplied by the key size it overflows
    // 32 bits, so a size check in that width could be fooled.
    cases.push_back({"more keys than bytes", PathRecord().Head(p, 6, Turned(), 0, 0x7FFFFFFF).Key(keys[0])});
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.record.bytes), E_FAIL) << c.name;
        EXPECT_EQ(path.keys->count, 0) << c.name;
    }

    // A count of zero or less reads no keys, and that is a record.
    for (int count : {0, -5}) {
        PathRecord r;
        r.Head(p, 6, Turned(), 0, count).Key(keys[0]);
        size_t consumed = 0;
        EXPECT_EQ(Load(r.bytes, &consumed), S_OK) << count;
        // The one key behind the head stays unread, so a count of -5 is not taken for a huge
        // unsigned number.
        EXPECT_EQ(consumed, r.bytes.size() - FlightPath::kRecordKeyBytes);
        EXPECT_EQ(path.keys->count, 0);
    }
}

TEST_F(FlightPathLoad, ALoadOverAFlownPathLeavesNothingPointingIntoTheOldKeys) {
    std::vector<PathKey> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(MakeKey(float(i), 6, D3DXVECTOR3(0, 0, -100.0f * float(i))));
    Entity* camera = rig.AddCamera(keys);
    FlightPath& flown = rig.PathOf(camera);
    ASSERT_TRUE(flown.Start());
    rig.appTime = 2.5f;
    flown.Update(camera);
    // Without a current key the checks below would pass trivially.
    ASSERT_NE(flown.currentKey, nullptr);

    const PathRecord whole = Record();
    // Ten bytes end inside the head. This load goes first so that the failing one is the one that
    // meets the flown keys.
    RecordCursor cursor(whole.bytes.data(), 10);  // a cut record
    RecordCursor full(whole.bytes.data(), whole.bytes.size());
    for (RecordCursor* in : {&cursor, &full}) {
        flown.Load(*in);
        EXPECT_EQ(flown.active, 0);
        EXPECT_EQ(flown.currentKey, nullptr);
        // The window entries are dereferenced, so they must point at real keys and not be null.
        // The null next tells them from the head of the loaded list, which also has time 0 but has
        // a follower.
        for (PathKey* key : flown.window) {
            EXPECT_EQ(key->time, 0.0f);
            EXPECT_EQ(key->next, nullptr);
        }
    }
    // The record's three keys are too few to fly.
    EXPECT_FALSE(flown.Start());
}

TEST(RecordCursor, ReadsLittleEndianAndNeverPastItsEnd) {
    // Bytes 4 to 7 form 0x3F800000, which is 1.0f. The single byte left over is too short for
    // another int, and the failed read leaves the offset at 8.
    const BYTE bytes[] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0xFF};
    RecordCursor cursor(bytes, sizeof(bytes));
    int32_t i = 0;
    float f = 0.0f;
    ASSERT_TRUE(cursor.ReadInt32(&i));
    EXPECT_EQ(i, 0x12345678);
    ASSERT_TRUE(cursor.ReadFloat(&f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(cursor.Remaining(), 1u);
    EXPECT_FALSE(cursor.ReadInt32(&i));
    EXPECT_EQ(cursor.Offset(), 8u);
    EXPECT_TRUE(cursor.Failed());
    // Once failed, nothing more is read, not even what would fit.
    EXPECT_FALSE(cursor.Skip(1));

    RecordCursor huge(bytes, sizeof(bytes), 4);
    // Offset 4 plus the largest size_t wraps round to 3, which would look like a place inside the
    // 9 bytes.
    EXPECT_FALSE(huge.Skip(static_cast<size_t>(-1)));
    EXPECT_EQ(huge.Offset(), 4u);
    // A start past the end must give 0 remaining, since 9 - 100 in unsigned arithmetic would be a
    // huge number.
    RecordCursor beyond(bytes, sizeof(bytes), 100);
    EXPECT_FALSE(beyond.ReadInt32(&i));
    EXPECT_EQ(beyond.Remaining(), 0u);
}

}  // namespace
