// The built-in scene block: the shipped bytes are the generator's, they hold every fixed fact, and the
// checker refuses a block that breaks any one of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scene/BuiltinSceneBlock.h"
#include "scene_block/BuiltinScene.h"
#include "scene_block/CameraRoute.h"
#include "scene_block/SceneBlockCheck.h"

namespace {

using namespace sceneblock;

// Builds the scene once, writes it to bytes and passes those to the checker, whose list of
// problems is joined into one text. The intact block must give an empty text and match the shipped
// bytes. Each row of the table then damages a copy of the scene in one way, and its phrase must
// turn up in the text. The shared scene is handed out as const, so a test that changes it has to
// copy it first.
const SceneBlock& Builtin() {
    static const SceneBlock block = BuildBuiltinScene();
    return block;
}

std::vector<std::string> Check(const Bytes& bytes) { return CheckBuiltinBlock(bytes.data(), bytes.size()); }

// No problems give an empty string, so comparing with "" both tests for success and prints every
// problem on failure.
std::string Joined(const std::vector<std::string>& problems) {
    std::string s;
    for (const std::string& p : problems) s += p + "\n";
    return s;
}

TEST(BuiltinSceneBlock, ShipsTheGeneratorsBytesAndHoldsEveryFact) {
    const Bytes written = WriteSceneBlock(Builtin());
    // A different length is reported by itself here, before the far longer byte comparison.
    ASSERT_EQ(written.size(), kBuiltinSceneBlockSize);
    EXPECT_EQ(Bytes(kBuiltinSceneBlock, kBuiltinSceneBlock + kBuiltinSceneBlockSize), written);
    EXPECT_EQ(Joined(CheckBuiltinBlock(kBuiltinSceneBlock, kBuiltinSceneBlockSize)), "");
}

// One row of the table: the name becomes part of the test's name, and breakIt changes the scene in
// memory before it is written.
struct BrokenFact {
    const char* name;
    std::function<void(SceneBlock&)> breakIt;
    const char* refusal;  // part of the line that names the broken fact
};

// Relies on the camera being entity 0 of the built-in scene.
std::vector<PathKeyRecord>& Keys(SceneBlock& b) { return b.entities[0].cameraPath.keys; }

// A key in the middle of the visit to cell 15, far from the shell.
constexpr size_t kKeyIn15 = 500;

const BrokenFact kBrokenFacts[] = {
    {"HeaderFlightSpeed", [](SceneBlock& b) { b.header.flightSpeed = 69.0f; }, "flight speed"},
    {"KeyCount", [](SceneBlock& b) { Keys(b).erase(Keys(b).begin() + kKeyIn15); }, "key count"},
    {"GivenKey", [](SceneBlock& b) { Keys(b)[1].position.z += 1.0f; }, "key 1 differs"},
    {"TimeGoesBack", [](SceneBlock& b) { Keys(b)[kKeyIn15].time = Keys(b)[kKeyIn15 - 1].time - 0.01f; },
     "goes back in time"},
    {"TwoKeysShareATime", [](SceneBlock& b) { Keys(b)[kKeyIn15].time = Keys(b)[kKeyIn15 - 1].time; },
     "has the time of the key before"},
    {"LongStep",
     [](SceneBlock& b) {
         // A late key in cell 6, whose neighbours are far enough apart for one step to grow past 0.5155 s.
         const size_t k = 1000;
         // Makes sure the next key lies more than 0.53 s after the previous one. Moving key k to
         // 0.52 s then leaves it before its successor, so the row breaks the step length and not
         // the time order.
         ASSERT_GT(Keys(b)[k + 1].time - Keys(b)[k - 1].time, 0.53f);
         Keys(b)[k].time = Keys(b)[k - 1].time + 0.52f;
     },
     "longer than 0.5155 s"},
    {"LastTime", [](SceneBlock& b) { Keys(b).back().time = 465.0f; }, "last key time"},
    {"PositionOutsideItsCell", [](SceneBlock& b) { Keys(b)[kKeyIn15].position.x = 2499.5f; }, "outside +-2499"},
    {"CellRuns", [](SceneBlock& b) { Keys(b)[kKeyIn15].cell = 6; }, "visit the cells"},
    {"ShellWindow", [](SceneBlock& b) { b.entities[3].PlaceAt(D3DXVECTOR3(0.0f, 0.0f, 300.0f)); }, "open distance"},
    {"EffectValue", [](SceneBlock& b) { b.entities[2].effect.values[7] = 0.5f; }, "\"pictures shell\" value 7"},
    {"EffectNameIsNotTheEntitys", [](SceneBlock& b) { b.entities[3].effect.name = "Shell"; }, "effect name"},
    {"SurfaceNameWithOneBackslash", [](SceneBlock& b) { b.entities[1].surfaces[0].name = "texture\\013.png"; },
     "surface 0 name"},
    {"OwnVertexCount", [](SceneBlock& b) { b.entities[2].surfaces[1].ownVertices.pop_back(); }, "own vertex count"},
    {"ConeCulling", [](SceneBlock& b) { b.entities[3].surfaces[0].renderStates.cullMode = D3DCULL_CW; }, "cull mode"},
    {"NotAdditive", [](SceneBlock& b) { b.entities[1].surfaces[0].renderStates.destBlend = D3DBLEND_INVSRCALPHA; },
     "does not blend additively"},
    {"EntityOrder", [](SceneBlock& b) { std::swap(b.entities[2], b.entities[3]); }, "entity 2 name"},
    {"GlyphsBehindTheStartCamera",
     [](SceneBlock& b) { b.entities[1].PlaceAt(StartEye() - StartView() * 600.0f); }, "glyph entity"},
};

class BrokenFactRule : public testing::TestWithParam<BrokenFact> {};

TEST_P(BrokenFactRule, IsRefused) {
    // A fresh copy for each row, so one row's damage never reaches the next.
    SceneBlock block = Builtin();
    GetParam().breakIt(block);
    const std::string problems = Joined(Check(WriteSceneBlock(block)));
    // Looks for the phrase instead of comparing the whole text, because one change can break
    // several facts at once.
    EXPECT_NE(problems.find(GetParam().refusal), std::string::npos) << problems;
}

// The row names become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFactRule, testing::ValuesIn(kBrokenFacts),
                         [](const testing::TestParamInfo<BrokenFact>& fact) { return fact.param.name; });

TEST(BuiltinSceneBlock, CheckerRefusesACutOrPaddedBlock) {
    const Bytes whole = WriteSceneBlock(Builtin());
    // Cuts range from an empty block to one that lacks just its last byte. Each must be reported
    // both as a wrong size and as ending inside a record.
    for (size_t cut : {size_t(0), size_t(100), size_t(476), size_t(40000), whole.size() - 1}) {
        const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        const std::string problems = Joined(Check(part));
        EXPECT_NE(problems.find("block size"), std::string::npos) << cut;
        EXPECT_NE(problems.find("ends inside"), std::string::npos) << cut << "\n" << problems;
    }
    Bytes padded = whole;
    // A single byte too many is enough: every record still reads in full, but the reading stops
    // short of the end.
    padded.push_back(0);
    const std::string problems = Joined(Check(padded));
    EXPECT_NE(problems.find("not at the block's end"), std::string::npos) << problems;
}

}  // namespace
