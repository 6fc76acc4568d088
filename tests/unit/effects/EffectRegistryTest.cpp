// The registry holds the 39 types of the table, byte for byte, finds only registered records, rebuilds
// instead of growing, and names the callbacks of the types built so far, leaving the others' cells empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/TextureFont.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/EffectRegistry.h"
#include "support/RecordingDevice.h"

namespace {

// One row of the expected table. The key is listed apart from the label because it can't always be
// cut out of it: id 22 is labelled "Fountain" but keyed "fountain", id 30 is "fountain shell"
// keyed "shell", and id 32 is "sphell_mapper" keyed "sphell_map". Ids 29 and 30 even share the key
// "shell", so a key doesn't identify a type, while an id does.
struct ExpectedType {
    int id;
    const char* label;
    const char* key;
};

// Labels are "<a>" name "</a>" followed by the description.
const ExpectedType kTable[] = {
    {4, "<a>Spray 1</a><t0> fade up/fade down</t>", "Spray 1"},
    {5, "<a>Spray 2</a><t0> particles with sparks </t>", "Spray 2"},
    {6, "<a>Pedal</a><t0> Parabolic pedal </t>", "Pedal"},
    {7, "<a>Linear Wav</a><t0> wav grid </t>", "Linear Wav"},
    {8, "<a>Geo Particle</a><t0> iterative based ps </t>", "Geo Particle"},
    {9, "<a>Geo Linear</a><t0> iterative based linear </t>", "Geo Linear"},
    {10, "<a>Plasma</a><t0> ALPHA Blended Particles </t>", "Plasma"},
    {11, "<a>Boids</a><t0> Behavioral Boids </t>", "Boids"},
    {12, "<a>Star_Scape</a><t0> DOME Star Cover</t>", "Star_Scape"},
    {13, "<a>Space_Warp</a><t0> Fixed Transition PS</t>", "Space_Warp"},
    {14, "<a>Arc</a><t0> Electric Arc</t>", "Arc"},
    {15, "<a>sphere_map</a><t0>Animate Texture Mapping</t>", "sphere_map"},
    {16, "<a>corona</a><t0>Facing Quad - multi texture - animate</t>", "corona"},
    {17, "<a>lens_flare</a><t0>Screen Quads - diagonal at POV</t>", "lens_flare"},
    {18, "<a>matrix_spark</a><t0>circle of rotating cubics</t>", "matrix_spark"},
    {19, "<a>matrix_sphere</a><t0>sphere of rotating cubics</t>", "matrix_sphere"},
    {20, "<a>hypotrochoid</a><t0>spiro graph</t>", "hypotrochoid"},
    {21, "<a>HTC_Tail</a><t0>spiro graph with tail</t>", "HTC_Tail"},
    {22, "<a>Fountain</a><t0>free particle fountain</t>", "fountain"},
    {23, "<a>Fountain2</a><t0>free particle fountain 2</t>", "fountain2"},
    {24, "<a>spring_grid</a><t0>Spring Grid Test</t>", "spring_grid"},
    {25, "<a>jelly_fish</a><t0>jelly_fish entity</t>", "jelly_fish"},
    {26, "<a>fish_1</a><t0>Fish Animation Params</t>", "fish_1"},
    {27, "<a>fish_2</a><t0>Fish Animation Params</t>", "fish_2"},
    {28, "<a>cones</a><t0>Cones for Background Animation</t>", "cones"},
    {29, "<a>shell</a><t0>Shell for PS environment</t>", "shell"},
    {30, "<a>fountain shell</a><t0>fountin Shell for PS environment</t>", "shell"},
    {31, "<a>sphell</a><t0>Spherical Shell KALIDESCOPE</t>", "sphell"},
    {32, "<a>sphell_mapper</a><t0>Sphell Animate Tex Map</t>", "sphell_map"},
    {33, "<a>sphell_target</a><t0>Sphere Shell MAP Target</t>", "sphell_target"},
    {34, "<a>Shell Spray</a><t0> shell particles with sparks </t>", "Shell Spray"},
    {35, "<a>shell_HTC_Tail</a><t0>spiro graph with tail</t>", "shell_HTC_Tail"},
    {36, "<a>shell_matrix_spark</a><t0>12 27 point matrices</t>", "shell_matrix_spark"},
    {37, "<a>shell_plasma</a><t0> ALPHA Blended Particles </t>", "shell_plasma"},
    {38, "<a>Shell Galaxy</a><t0> Galaxy System </t>", "Shell Galaxy"},
    {39, "<a>hcube shell</a><t0>HCUBE - shell Particle Sys</t>", "hcube shell"},
    {40, "<a>plate shell</a><t0>PLATE - shell Particle Sys</t>", "plate shell"},
    {41, "<a>hText shell</a><t0>HTEXT - Individual Text Items</t>", "htext shell"},
    {42, "<a>pictures shell</a><t0>PICTURES - Plate Mod</t>", "pictures shell"},
};

// The types built so far with their callbacks (Create, Release, Update, Render, Animate); every other type's
// cells stay empty until it is built.
struct BuiltType {
    int id;
    EffectCallback callbacks[kEffectCallbackCount];
};
// A null cell means the type has no such step, as with Animate for 40, 41 and 42. Type 42 shares
// its Release with type 40, so a change to ReleasePlateShell affects both.
const BuiltType kBuilt[] = {
    {29,
     {&EffectManager::CreateShell, &EffectManager::ReleaseShell, &EffectManager::UpdateShell,
      &EffectManager::RenderShell, &EffectManager::AnimateShell}},
    {40,
     {&EffectManager::CreatePlateShell, &EffectManager::ReleasePlateShell, &EffectManager::UpdatePlateShell,
      &EffectManager::RenderPlateShell, nullptr}},
    {41,
     {&EffectManager::CreateHTextShell, &EffectManager::ReleaseHTextShell, &EffectManager::UpdateHTextShell,
      &EffectManager::RenderHTextShell, nullptr}},
    {42,
     {&EffectManager::CreatePicturesShell, &EffectManager::ReleasePlateShell, &EffectManager::UpdatePicturesShell,
      &EffectManager::RenderPicturesShell, nullptr}},
};

// Gives null for an id that isn't in kBuilt, which the table test takes to mean that all the
// callback cells of that type must be empty.
const BuiltType* BuiltTypeOf(int id) {
    for (const BuiltType& type : kBuilt) {
        if (type.id == id) return &type;
    }
    return nullptr;
}

// Collects the records in list order. The walk is bounded by the count because an empty list still
// has a node with an unfilled record, which must not be collected. It also stops at a null link,
// so a chain shorter than its count shows up as a smaller vector rather than a crash.
std::vector<const EffectTypeRecord*> Records(const EffectTypeList& list) {
    std::vector<const EffectTypeRecord*> out;
    const EffectTypeNode* node = list.head;
    for (int i = 0; i < list.count && node; ++i, node = node->next) out.push_back(node->record);
    return out;
}

// Gives each test a fresh registry, still empty, and a font that can measure text. The tests call
// RegisterAll themselves, since some of them look at the list before it is filled or fill it
// without a font.
class EffectRegistryTest : public ::testing::Test {
protected:
    EffectRegistryTest() : font("Arial", 10) {
        // The texture limits are set before the glyph texture is built on the device, and the font
        // is built before a test measures keys with it.
        device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = 4096;
        font.BuildGlyphTexture(&device);
    }
    // Declared before the font so that it is destroyed after it: the font's glyph texture was made
    // on this device.
    orv::test::RecordingDevice device;
    TextureFont font;
    EffectRegistry registry;
};

TEST_F(EffectRegistryTest, HoldsTheThirtyNineTypesInIdOrderWithLabelsKeysAndKeyWidths) {
    registry.RegisterAll(&font);
    const std::vector<const EffectTypeRecord*> records = Records(registry.types);
    ASSERT_EQ(registry.types.count, 39);
    // The sizes must agree before the loop, which uses one index for both the records and kTable.
    ASSERT_EQ(records.size(), std::size(kTable));
    for (size_t i = 0; i < records.size(); ++i) {
        const EffectTypeRecord& record = *records[i];
        SCOPED_TRACE(kTable[i].label);
        EXPECT_EQ(record.id, kTable[i].id);
        EXPECT_STREQ(record.label, kTable[i].label);
        ASSERT_NE(record.key, nullptr);
        EXPECT_STREQ(record.key, kTable[i].key);
        EXPECT_EQ(record.filled, 1);
        EXPECT_EQ(record.reserved, 0);
        SIZE size = {};
        // The expected width is measured with the same font instead of being written down, so the
        // test doesn't depend on the metrics of the Arial that the machine provides.
        ASSERT_EQ(font.MeasureText(kTable[i].key, &size), S_OK);
        EXPECT_EQ(record.keyWidth, size.cx);
        EXPECT_GT(record.keyWidth, 0);
        // For a type without an entry in kBuilt this is null, and each of its cells is then
        // compared with null. When a new type gets its callbacks, it needs a row in kBuilt or this
        // check fails.
        const BuiltType* built = BuiltTypeOf(record.id);
        for (int c = 0; c < kEffectCallbackCount; ++c) {
            EXPECT_EQ(record.callbacks[c], built ? built->callbacks[c] : nullptr) << "cell " << c;
        }
    }
    EXPECT_EQ(registry.types.empty, 0);
}

// A null font is a valid argument: the types are still registered, only without widths.
// PlateEffectContext fills its registry this way.
TEST_F(EffectRegistryTest, WithoutAFontEveryKeyWidthIsZero) {
    registry.RegisterAll(nullptr);
    for (const EffectTypeRecord* record : Records(registry.types)) EXPECT_EQ(record->keyWidth, 0);
}

TEST_F(EffectRegistryTest, FindsRegisteredIdsOnlyAndAMissGivesNoType) {
    // The unfilled record of the empty list could match id 0 by its zeroed fields, so a search has
    // to respect the count and not just compare ids.
    EXPECT_FALSE(registry.types.FindById(0)) << "the empty record of an empty list is no type";
    EXPECT_EQ(registry.Find(0), nullptr);

    registry.RegisterAll(&font);
    // FindById moves the list's cursor and Current reads the record under it. Ids 4 and 42 are the
    // two ends of the table, so they must land on head and tail.
    ASSERT_TRUE(registry.types.FindById(4));
    EXPECT_EQ(registry.types.Current(), registry.types.head->record);
    ASSERT_TRUE(registry.types.FindById(42));
    EXPECT_EQ(registry.types.Current(), registry.types.tail->record);
    EXPECT_STREQ(registry.Find(22)->key, "fountain");

    // These ids lie just below the table, just above it, at zero and below zero. FindById alone
    // leaves a usable looking cursor after a miss, so callers must check its result or go through
    // Find, which turns the miss into null.
    for (int id : {0, 3, 43, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(registry.types.FindById(id));
        EXPECT_EQ(registry.types.Current(), registry.types.tail->record) << "the cursor stands on the last record";
        EXPECT_EQ(registry.Find(id), nullptr) << "a miss must not hand out the last record";
    }
}

// Appending on the second call would give 78 records. The null link after the tail shows that no
// nodes of the first load still hang on the chain.
TEST_F(EffectRegistryTest, RegisteringAgainRebuildsTheList) {
    registry.RegisterAll(&font);
    registry.RegisterAll(&font);
    EXPECT_EQ(registry.types.count, 39);
    EXPECT_EQ(Records(registry.types).size(), 39u);
    EXPECT_EQ(registry.types.tail->next, nullptr);

    // Clear doesn't leave the list without nodes: one unfilled record stays as both head and tail,
    // so the cursor and the head still have something to point at. Whether the list has types is
    // told by the count and the empty flag, not by a null head.
    registry.types.Clear();
    EXPECT_EQ(registry.types.count, 0);
    EXPECT_EQ(registry.types.empty, 1);
    ASSERT_NE(registry.types.head, nullptr);
    EXPECT_EQ(registry.types.head, registry.types.tail);
    EXPECT_EQ(registry.types.head->record->filled, 0);
}

TEST_F(EffectRegistryTest, LabelAppendsStopAtTheField) {
    registry.RegisterAll(&font);
    registry.types.FindById(42);
    const std::string before = registry.types.Current()->label;
    // The 400 characters are meant to exceed the room left in the label. The result must fill the
    // field up to its terminator and keep the old text in front, which shows that the append was
    // cut and did not overwrite.
    registry.types.AppendToCurrentLabel(std::string(400, 'x').c_str());
    const char* label = registry.types.Current()->label;
    EXPECT_EQ(std::strlen(label), size_t(EffectTypeRecord::kLabelSize - 1));
    EXPECT_EQ(std::string(label).substr(0, before.size()), before);
}

TEST_F(EffectRegistryTest, AnInstanceTakesTheCallbacksOfItsTypeOrNone) {
    registry.RegisterAll(&font);
    // The record of id 42, the last one, where a miss leaves the cursor: an unknown id must not get its
    // callbacks.
    registry.types.FindById(42);
    // Puts a non-null callback in the record under the cursor, so that an instance which wrongly
    // took it after a miss would report a Render callback.
    registry.types.Current()->callbacks[kRender] = &EffectManager::NoOpCallback;
    for (int id : {42, 43, 0}) {
        SCOPED_TRACE(id);
        EffectInstance instance(nullptr, nullptr);
        instance.typeId = id;
        // The instance starts with a Create callback of its own. After a miss the cell must be
        // null, so TakeType has to clear old callbacks and not merely leave them when the type is
        // unknown.
        instance.callbacks[kCreate] = &EffectManager::NoOpCallback;
        EXPECT_EQ(instance.TakeType(registry), id == 42);
        const EffectCallback create = id == 42 ? &EffectManager::CreatePicturesShell : nullptr;
        EXPECT_EQ(instance.callbacks[kCreate], create);
        EXPECT_EQ(instance.Has(kRender), id == 42);
    }
}

TEST_F(EffectRegistryTest, EveryLoadGivesTheBuiltTypesTheirCallbacksFromTheTable) {
    registry.RegisterAll(&font);
    // A record changed after one load is made anew from the table at the next.
    registry.types.FindById(40);
    // Damages a record of the current list. If a reload kept existing records, type 40 would come
    // out of the second RegisterAll without its Create callback.
    registry.types.Current()->callbacks[kCreate] = nullptr;
    registry.RegisterAll(&font);
    for (const BuiltType& type : kBuilt) {
        const EffectTypeRecord* record = registry.Find(type.id);
        // Stops before the record is read if the id is missing, and names the id.
        ASSERT_NE(record, nullptr) << type.id;
        for (int c = 0; c < kEffectCallbackCount; ++c) EXPECT_EQ(record->callbacks[c], type.callbacks[c]) << type.id;
    }
}

}  // namespace
