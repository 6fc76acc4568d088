// The overlay over the application object, a recording device and the fake DirectInput: the texts it draws
// (read back from the glyphs of the quads), the keys it answers, the screenshot key with the desktop folder
// of a private home, the preview, and several screen devices in one pass.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/SaverApp.h"
#include "base/TextureFont.h"
#include "input/InputDevices.h"
#include "scene/World.h"
#include "support/InputFakeBackend.h"
#include "support/PrivateHome.h"
#include "support/RecordingDevice.h"

using orv::test::RecordedCall;
using orv::test::RecordingDevice;

namespace {

namespace fs = std::filesystem;

// Draws the overlay on recording devices and turns the recorded vertices back into strings, so
// that the tests can compare text, place and colour. Open builds the application and takes its
// screens through the created and restored hooks. Each Pass then polls the input once, draws every
// unit and decodes the unit asked for, and Close undoes it all. Held keys, timers and the help
// page last from one pass to the next, so the order of Hold and Pass calls is part of each test.
constexpr D3DCOLOR kColour = 0xFF32B4C8;
// A quarter has an exact binary form, so sums of frames are exact and durations can be compared
// without a tolerance.
constexpr float kFrame = 0.25f;
constexpr const char* kHint = "Press [SPACE BAR] to Exit  [F1] for Help";

struct Text {
    float x, y;
    std::string text;
    D3DCOLOR colour;
    bool operator==(const Text& o) const { return x == o.x && y == o.y && text == o.text && colour == o.colour; }
};

std::ostream& operator<<(std::ostream& out, const Text& t) {
    return out << "(" << t.x << ", " << t.y << ") \"" << t.text << "\" " << std::hex << t.colour << std::dec;
}

// The strings drawn since the device's calls were cleared: one per state-block capture (DrawString begins
// with one), each character found again from the texture rectangle of its quad.
std::vector<Text> DrawnTexts(const RecordingDevice& device, const TextureFont& font) {
    std::vector<Text> texts;
    for (const RecordedCall& call : device.calls) {
        if (call.Is("StateBlock::Capture")) {
            texts.push_back({0, 0, "", 0});
            continue;
        }
        // Quads drawn before the first capture belong to no string and are left out.
        if (!call.Is("DrawPrimitive") || texts.empty()) continue;
        const size_t count = call.vertices.size() / sizeof(TextureFont::Vertex);
        std::vector<TextureFont::Vertex> v(count);
        std::memcpy(v.data(), call.vertices.data(), count * sizeof(TextureFont::Vertex));
        // A character is a quad of two triangles, six vertices, whose second vertex is the top
        // left corner.
        for (size_t q = 0; q + 6 <= count; q += 6) {
            const TextureFont::Vertex& topLeft = v[q + 1];
            Text& t = texts.back();
            if (t.text.empty()) {
                // Undoes the half pixel by which the quads are shifted, so a vertex at 9.5 reads
                // as 10. Place and colour come from the first character alone.
                t.x = topLeft.x + 0.5f;
                t.y = topLeft.y + 0.5f;
                t.colour = topLeft.color;
            }
            char found = '?';
            for (int c = 32; c < 127; ++c) {
                // The vertices carry the glyph table's own coordinates, so exact comparison finds
                // the character. The table starts at the space, code 32; a quad that matches no
                // glyph stays a question mark and fails the text comparison.
                if (font.glyphs[c - 32][0] == topLeft.u && font.glyphs[c - 32][1] == topLeft.v) found = char(c);
            }
            t.text += found;
        }
    }
    return texts;
}

std::vector<Text> HelpPage() {
    struct Row {
        float y;
        const char *what, *key, *alternative;
    };
    const Row rows[] = {
        {60, "FORWARD:", "NumPad_5", "Middle Mouse Button"},
        {80, "REVERSE:", "NumPad_0", "CapsLock"},
        {100, "MOVE RIGHT:", "NumPad_6", "Arrow Right"},
        {120, "MOVE LEFT:", "NumPad_4", "Arrow Left"},
        {140, "MOVE UP:", "NumPad_8", "Arrow Up"},
        {160, "MOVE DOWN:", "NumPad_2", "Arrow Down"},
        {180, "ROLL RIGHT:", "NumPad_9", "Right Button Mouse"},
        {200, "ROLL LEFT:", "NumPad_7", "Left Button Mouse"},
        {220, "TURN RIGHT:", "NumPad_3", "Mouse Right"},
        {240, "TURN LEFT:", "NumPad_1", "Mouse Left"},
        {260, "TURN UP:", "NumPad_+", "Mouse Up"},
        {280, "TURN DOWN:", "NumPad_Enter", "Mouse Down"},
        {320, "INCREASE SPEED:", nullptr, "PageUp"},
        {340, "DECREASE SPEED:", nullptr, "PageDown"},
        {360, "INCREASE ROTATIONAL SPEED:", nullptr, "NumPad_*"},
        {380, "DECREASE ROTATIONAL SPEED:", nullptr, "NumPad_/"},
        {420, "EXIT:", "SPACE BAR", nullptr},
    };
    std::vector<Text> texts;
    // The columns start at x 30, 150 and 300, and a null entry draws nothing: 17 + 13 + 16 gives
    // 46 texts.
    for (const Row& r : rows) {
        texts.push_back({30, r.y, r.what, kColour});
        if (r.key) texts.push_back({150, r.y, r.key, kColour});
        if (r.alternative) texts.push_back({300, r.y, r.alternative, kColour});
    }
    return texts;
}

bool Contains(const std::vector<Text>& texts, const Text& wanted) {
    for (const Text& t : texts)
        if (t == wanted) return true;
    return false;
}

// A private home for the desktop folder; Shots() finds the shots (and any temporary file of one) under it.
class ShotHome : public orv::test::PrivateHome {
public:
    std::vector<fs::path> Shots() const {
        std::vector<fs::path> shots;
        // Temporary files count as well, so one left behind breaks the checks for exactly one shot
        // or none.
        for (const auto& e : fs::recursive_directory_iterator(home))
            if (e.path().extension() == ".bmp" || e.path().extension() == ".tmp") shots.push_back(e.path());
        return shots;
    }
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { Open(1); }

    void Open(unsigned count) {
        // SetUp has already opened one screen, so a test that opens two must first release that
        // one.
        Close();
        app = std::make_unique<SaverApp>();
        app->mode = ModeFullScreen;
        for (unsigned i = 0; i < count; ++i) {
            devices.push_back(std::make_unique<RecordingDevice>());
            devices[i]->caps.MaxTextureWidth = devices[i]->caps.MaxTextureHeight = 4096;
            devices[i]->displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
            app->screens[i].device = devices[i].get();
        }
        app->screenCount = count;
        for (unsigned i = 0; i < count; ++i) {
            app->SelectUnit(i);
            app->OnDeviceCreated();
            app->OnDeviceRestored();
        }
        // Created only if the hooks above have not made one, since replacing the pointer would
        // leak the first object.
        if (app->input == nullptr) app->input = new InputDevices(nullptr);
    }

    void Close() {
        if (!app) return;
        // Reverses Open: each unit is lost, then destroyed, while its device still exists. The
        // devices go last because the screens hold plain pointers to them.
        for (unsigned i = 0; i < app->screenCount; ++i) {
            app->SelectUnit(i);
            app->OnDeviceLost();
            app->OnDeviceDestroyed();
        }
        delete app->input;
        app->input = nullptr;
        app.reset();
        devices.clear();
    }

    void TearDown() override { Close(); }

    // One pass: the input poll, then the overlay of every unit; the texts of the given unit.
    std::vector<Text> Pass(unsigned unit = 0) {
        app->frameTime = kFrame;
        // One poll serves all units. A poll per unit would turn a single key press into different
        // states on different screens.
        app->input->Update(nullptr, 0, false);
        std::vector<Text> wanted;
        for (unsigned i = 0; i < app->screenCount; ++i) {
            app->SelectUnit(i);
            devices[i]->ClearCalls();
            app->DrawOverlay();
            // Decoded while the unit is still selected, because app->font is read at this moment.
            if (i == unit) wanted = DrawnTexts(*devices[i], *app->font);
        }
        return wanted;
    }

    void Hold(int dik, bool held = true) { fake.keyboard.Hold(dik, held); }

    inputfake::InputFakeBackend fake;
    std::unique_ptr<SaverApp> app;
    std::vector<std::unique_ptr<RecordingDevice>> devices;
};

TEST_F(OverlayTest, HelpKeyShowsEveryTextOfTheHelpPageAndHidesItAgain) {
    EXPECT_TRUE(Pass().empty());
    Hold(DIK_F1);
    std::vector<Text> shown = Pass();
    // The key also counts as input after a quiet frame, so the hint comes along.
    EXPECT_TRUE(Contains(shown, {10, 10, kHint, kColour}));
    for (const Text& t : HelpPage()) EXPECT_TRUE(Contains(shown, t)) << t;
    // 46 help texts and the hint make 47, so an extra text fails as well as a missing one.
    EXPECT_EQ(shown.size(), HelpPage().size() + 1);
    EXPECT_EQ(app->helpPage, 1);

    EXPECT_EQ(Pass().size(), HelpPage().size() + 1) << "a held key toggles once";
    Hold(DIK_F1, false);
    Pass();
    EXPECT_EQ(app->helpPage, 1) << "the release does not toggle";
    // A press of a single poll toggles once too.
    Hold(DIK_F1);
    Pass();
    Hold(DIK_F1, false);
    Pass();
    EXPECT_EQ(app->helpPage, 0);
    // 20 passes are 5 s, longer than the hint's 3 s, so nothing at all may be left.
    for (int i = 0; i < 20; ++i) Pass();
    EXPECT_EQ(Pass(), std::vector<Text>{});
}

TEST_F(OverlayTest, ExitHintAtTenTenAfterAKeyGoneThreeSecondsLater) {
    // A quiet frame has to come first, because input in the very first frame does not bring up the
    // hint.
    Pass();
    Hold(DIK_A);
    EXPECT_EQ(Pass(), (std::vector<Text>{{10, 10, kHint, kColour}}));
    // Starts at 1 for the pass above, which already showed the hint; 12 passes of 0.25 s make 3 s.
    // The cap of 100 ends the loop if the hint never goes.
    int frames = 1;
    while (!Pass().empty() && frames < 100) ++frames;
    EXPECT_EQ(float(frames) * kFrame, 3.0f);
}

TEST_F(OverlayTest, ExitHintNeverWithShowExitMessageOff) {
    app->showExitMessage = 0;
    Pass();
    Hold(DIK_A);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Pass().empty());
}

TEST_F(OverlayTest, SpeedTextsWhileTheSpeedKeyIsHeldAndTwoAndAHalfSecondsAfter) {
    app->showExitMessage = 0;
    app->baseSpeed = 250.5f;
    app->rotationSpeed = 1.25f;
    Hold(DIK_PRIOR);
    const std::vector<Text> expected = {{600, 60, "BASE Speed: 250.500000", kColour},
                                        {600, 80, "Rotation Speed: 1.250000", kColour}};
    // 12 passes are 3 s, longer than the 2.5 s the texts outlast the key, so holding must keep
    // renewing the timer. No frame step runs here, so the speeds stay as set.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(Pass(), expected) << i;
    Hold(DIK_PRIOR, false);
    int frames = 0;
    while (!Pass().empty() && frames < 100) ++frames;
    // The last pass with the key held counts too: 9 passes after it and that one make 10 × 0.25 =
    // 2.5 s.
    EXPECT_EQ(float(frames + 1) * kFrame, 2.5f);
}

TEST_F(OverlayTest, ScreenshotKeyWritesOneFileOnTheDesktopAndIsCleared) {
    ShotHome home;
    fs::create_directories(home.home / "Desktop");
    Hold(DIK_F12);
    Pass();
    // The overlay resets the press once it has dealt with it; the poll alone leaves it at 1.
    EXPECT_EQ(app->input->bindings[ActionScreenshot]->pressed, 0);
    EXPECT_STREQ(app->overlay.screenshotError, "");
    const std::vector<fs::path> shots = home.Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].parent_path(), home.home / "Desktop");
    EXPECT_TRUE(std::regex_match(shots[0].filename().string(),
                                 std::regex(R"(\d\d-\d\d-\d\d_qel_\d\d-\d\d-\d\d\.bmp)")))
        << shots[0];
    // 1024 × 768 pixels of 3 bytes are 2359296, plus 54 bytes of bitmap headers. A row of 3072
    // bytes needs no padding.
    EXPECT_EQ(fs::file_size(shots[0]), 2359350u);

    Pass();
    EXPECT_EQ(home.Shots().size(), 1u) << "a held key takes one screenshot";
}

TEST_F(OverlayTest, TheDesktopFolderFallsBackToTheHome) {
    struct {
        const char* userDirs;  // user-dirs.dirs, or null for none
        const char* made;      // folder made under the home, or null
        const char* expected;  // folder of the shot under the home
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "Bureau", "Bureau"},
        {nullptr, "Desktop", "Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/Missing\"\n", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ShotHome home;
        if (c.userDirs) std::ofstream(home.config / "user-dirs.dirs") << c.userDirs;
        if (c.made) fs::create_directories(home.home / c.made);
        Hold(DIK_F12);
        Pass();
        // The release must be polled, or the next case would see a held key and take no shot.
        Hold(DIK_F12, false);
        Pass();
        const std::vector<fs::path> shots = home.Shots();
        ASSERT_EQ(shots.size(), 1u);
        // An empty name stands for the home itself. It is not joined on, since joining an empty
        // path adds a trailing separator and the paths would compare unequal.
        EXPECT_EQ(shots[0].parent_path(), *c.expected ? home.home / c.expected : home.home);
    }
}

TEST_F(OverlayTest, AFailedScreenshotIsCaughtAndTheKeyStillCleared) {
    ShotHome home;
    fs::create_directories(home.home / "Desktop");
    devices[0]->FailNext("CreateOffscreenPlainSurface", E_OUTOFMEMORY);
    Hold(DIK_F12);
    EXPECT_NO_THROW(Pass());
    // The press must be cleared on failure too, or each later pass would try the same shot again.
    EXPECT_EQ(app->input->bindings[ActionScreenshot]->pressed, 0);
    EXPECT_STREQ(app->overlay.screenshotError,
                 "Function \"Screenshot\": IDirect3DDevice8::CreateImageSurface failed.");
    EXPECT_TRUE(home.Shots().empty());
    EXPECT_EQ(app->quitRequested, 0);
}

TEST_F(OverlayTest, ViewSwitchBeforeTheSceneLoadKeepsTheCameraAndTheCell) {
    ASSERT_NE(app->world, nullptr);
    // A value set by hand, so that a switch which resets the cell would show.
    app->world->currentCell = 3;
    Entity* camera = app->cameraEntity;
    Hold(DIK_F6);
    Pass();
    EXPECT_EQ(app->cameraEntity, camera);
    EXPECT_EQ(app->world->currentCell, 3);
}

TEST_F(OverlayTest, NothingInThePreviewAndNoKeyIsRead) {
    app->mode = ModePreview;
    ShotHome home;
    fs::create_directories(home.home / "Desktop");
    Pass();
    Hold(DIK_F1);
    Hold(DIK_F12);
    Hold(DIK_PRIOR);
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(app->helpPage, 0);
    EXPECT_TRUE(home.Shots().empty());
    // Pass polls the input itself, so the press is recorded even in the preview. That it is still
    // 1 shows that the overlay never took it up.
    EXPECT_EQ(app->input->bindings[ActionScreenshot]->pressed, 1);
}

TEST_F(OverlayTest, SeveralScreensShowTheSameOverlayAndTheTimersAdvanceOncePerPass) {
    Open(2);
    Pass();
    Hold(DIK_F1);
    const std::vector<Text> first = Pass(0);
    // The calls of the last pass are still on the second device, but its glyphs must be read with
    // its own unit selected.
    app->SelectUnit(1);
    EXPECT_EQ(DrawnTexts(*devices[1], *app->font), first);
    EXPECT_EQ(app->helpPage, 1) << "one toggle per pass, not one per screen";
    EXPECT_TRUE(Contains(first, {10, 10, kHint, kColour}));

    // The help page stays up, so the loop looks for the hint alone. If each of the two screens
    // advanced the timer, the hint would go after 6 passes instead of 12.
    int passes = 1;
    while (Contains(Pass(1), {10, 10, kHint, kColour}) && passes < 100) ++passes;
    EXPECT_EQ(float(passes) * kFrame, 3.0f);
}

}  // namespace
