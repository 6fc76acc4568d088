// The application settings in the registry: defaults, the speed mapping both ways, and what a damaged or
// odd store reads as.
#include <cmath>
#include <string>

#include "app/Settings.h"
#include "unit/app/SettingsFixture.h"

namespace settings_test {
namespace {

// The speed mapping is tested alone first, in both directions and as a round trip, and then
// loading and saving run against a private store. Those tests put values in through the registry
// calls or as raw file text, let the application load or save, and compare its fields or the
// stored values. Expected speeds in the store tests rest on the mapping, so when both kinds fail
// the mapping is the place to start.
TEST(SpeedMapping, LoadMapsPositionsToFactors) {
    // Two straight lines meet at position 128. Below it the factor is 0.1 + p * 0.9 / 128, so 32
    // gives 0.325; above it 1 + (p - 128) * 9 / 128, so 192 gives 5.5. Position 320 follows the
    // upper line to 14.5, as loading has no upper clamp.
    const struct {
        DWORD position;
        float factor;
    } cases[] = {{0, 0.1f}, {64, 0.55f}, {128, 1.0f}, {192, 5.5f}, {256, 10.0f}, {32, 0.325f}, {320, 14.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SpeedFactorFromPosition(c.position), c.factor) << c.position;
}

TEST(SpeedMapping, SaveClampsAndMapsFactorsToPositions) {
    // Factors outside 0.1 to 10 land on the nearest end, and NaN, which compares false with
    // everything, must give 0. The value just under 1 maps to about 127.99999 and has to be
    // rounded to 128, as cutting off the fraction would give 127.
    const struct {
        float factor;
        DWORD position;
    } cases[] = {{10.0f, 256}, {0.1f, 0}, {1.0f, 128}, {0.55f, 64}, {5.5f, 192},
                 {25.0f, 256}, {0.01f, 0}, {-3.0f, 0}, {std::nanf(""), 0}, {0.9999999f, 128}};
    for (const auto& c : cases) EXPECT_EQ(PositionFromSpeedFactor(c.factor), c.position) << c.factor;
}

TEST(SpeedMapping, LoadThenSaveKeepsEveryPosition) {
    // Covers all 257 slider positions, since an unlucky rounding at any of them would shift the
    // user's speed on each load and save.
    for (DWORD p = 0; p <= 256; ++p) EXPECT_EQ(PositionFromSpeedFactor(SpeedFactorFromPosition(p)), p);
}

class SettingsStore : public SettingsFixture {};

TEST_F(SettingsStore, NoKeyAtAllGivesTheDefaults) {
    ASSERT_EQ(app->LoadSettings(), S_OK);
    EXPECT_FLOAT_EQ(app->speedFactor, 1.0f);
    EXPECT_FLOAT_EQ(app->rotationFactor, 1.0f);
    EXPECT_EQ(app->showExitMessage, 1u);
    EXPECT_EQ(app->interruptOnAnyInput, 0u);
    EXPECT_EQ(app->messageRepeatFrequency, 100);
    EXPECT_STREQ(app->embeddedMessage, "");
}

TEST_F(SettingsStore, StoredValuesLoad) {
    SetDword("Show Exit Message", 0);
    SetDword("Interrupt on Any Input", 1);
    SetDword("Linear Speed Adjust", 192);
    SetDword("Message Repeat Frequency", 7);
    SetRaw("EmbeddedMessage", REG_SZ, "hello", 6);
    // No stored value feeds the rotation factor; the odd 3 shows that loading sets it back to 1.
    app->rotationFactor = 3.0f;
    app->LoadSettings();
    EXPECT_EQ(app->showExitMessage, 0u);
    EXPECT_EQ(app->interruptOnAnyInput, 1u);
    EXPECT_FLOAT_EQ(app->speedFactor, 5.5f);
    EXPECT_FLOAT_EQ(app->rotationFactor, 1.0f);
    EXPECT_EQ(app->messageRepeatFrequency, 7);
    EXPECT_STREQ(app->embeddedMessage, "hello");
    // The glyph columns read them through the scene context.
    EXPECT_STREQ(app->sceneContext.EmbeddedMessage(), "hello");
    EXPECT_EQ(app->sceneContext.MessageRepeatFrequency(), 7);
}

TEST_F(SettingsStore, SaveWritesEveryValueAndClampsTheSpeed) {
    app->speedFactor = 42.0f;
    app->showExitMessage = 0;
    app->messageRepeatFrequency = 9;
    std::strcpy(app->embeddedMessage, "msg");
    app->SaveSettings();
    // Saving changes the field as well as the store, so the running application and the next load
    // agree on 10.
    EXPECT_FLOAT_EQ(app->speedFactor, 10.0f);
    EXPECT_EQ(GetDword("Linear Speed Adjust"), 256);
    EXPECT_EQ(GetDword("Show Exit Message"), 0);
    // Never set in this test, yet written: 0 is the stored default, while a missing value would
    // read as -1.
    EXPECT_EQ(GetDword("Interrupt on Any Input"), 0);
    EXPECT_EQ(GetDword("Message Repeat Frequency"), 9);
    EXPECT_EQ(GetString("EmbeddedMessage"), "msg");
    EXPECT_EQ(GetDword("AllScreensSame"), 0);
}

TEST_F(SettingsStore, EmbeddedMessageIsAStringOfAtMost255Bytes) {
    const std::string longText(300, 'x');
    const std::string exact(255, 'y');
    const struct {
        const char* what;
        DWORD type;
        // The cases build this with explicit zeros or lengths, because a plain literal would end
        // at its first zero byte and lose the rest.
        std::string data;
        std::string loaded;
    } cases[] = {
        {"longer than the field", REG_SZ, longText + '\0', std::string(255, 'x')},
        {"exactly 255", REG_SZ, exact + '\0', exact},
        {"without its zero", REG_SZ, "abc", "abc"},
        {"binary", REG_BINARY, std::string("bin\0", 4), "before"},
        {"a number", REG_DWORD, std::string("\1\0\0\0", 4), "before"},
    };
    for (const auto& c : cases) {
        // A value of another type must leave the field alone, so "before" is what the binary and
        // number cases expect to find.
        std::strcpy(app->embeddedMessage, "before");
        // Starts just past the zero of "before" and stops short of the last byte. Stale text makes
        // a missing terminator visible: "abc" stored without its zero would otherwise read as
        // "abcore".
        std::memset(app->embeddedMessage + 7, 'z', sizeof(app->embeddedMessage) - 8);  // stale bytes after it
        SetRaw("EmbeddedMessage", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        app->LoadSettings();
        // Checked before the field is turned into a string, which would run past its end if no
        // zero were there.
        ASSERT_EQ(app->embeddedMessage[255], '\0') << c.what;
        EXPECT_EQ(std::string(app->embeddedMessage), c.loaded) << c.what;
    }
}

TEST_F(SettingsStore, DamagedStoreReadsWhatItCanAndDefaultsTheRest) {
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\r\n";
    // Each damaged line costs its own value and no other. In the truncated file the exit message
    // still loads as 0 while the cut speed line falls back to 1.0; in the last file the lines on
    // both sides of the junk load, and hexadecimal 40 is position 64, factor 0.55.
    const struct {
        const char* what;
        std::string file;
        DWORD showExit;
        float speed;
        int frequency;
        const char* message;
    } cases[] = {
        {"truncated in a value", header + "\"Show Exit Message\"=dword:00000000\r\n\"Linear Speed Adjust\"=dwo", 0, 1.0f, 100,
         ""},
        {"binary garbage", std::string("\x00\xff\x13\x88garbage\x00\x01[[[=\"\"", 19) + "\r\n\x7f\x80", 1, 1.0f, 100, ""},
        {"values of the wrong type",
         header + "\"Show Exit Message\"=\"no\"\r\n\"Linear Speed Adjust\"=hex:01,02\r\n"
                  "\"Message Repeat Frequency\"=dword:00000005\r\n\"EmbeddedMessage\"=dword:00000001\r\n",
         1, 1.0f, 5, ""},
        {"garbage between good lines",
         header + "\"Linear Speed Adjust\"=dword:00000040\r\n\x01\x02\x03 junk line\r\n\"EmbeddedMessage\"=\"hi\"\r\n", 1,
         0.55f, 100, "hi"},
    };
    for (const auto& c : cases) {
        // A new application for each case, so a value loaded from the previous file can't pass for
        // a default.
        app = std::make_unique<SaverApp>();
        WriteStoreFile(c.file);
        app->LoadSettings();
        EXPECT_EQ(app->showExitMessage, c.showExit) << c.what;
        EXPECT_FLOAT_EQ(app->speedFactor, c.speed) << c.what;
        EXPECT_EQ(app->messageRepeatFrequency, c.frequency) << c.what;
        EXPECT_STREQ(app->embeddedMessage, c.message) << c.what;
        // None of the files contains this value, so it has to be the default each time.
        EXPECT_EQ(app->interruptOnAnyInput, 0u) << c.what;
    }
}

}  // namespace
}  // namespace settings_test
