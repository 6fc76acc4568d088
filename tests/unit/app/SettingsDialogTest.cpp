// The settings dialog (resource 106) driven as a user would: what it shows, what OK, Cancel and each control
// keep, and the web link.
#include <commctrl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/Settings.h"
#include "unit/app/SettingsFixture.h"

namespace settings_test {
namespace {

// Each test prepares the private store, opens the real dialog through RunSettings and works its
// controls from an action that runs while the dialog is up. The action has to close the dialog
// itself, since ShowSettings returns after that. Checks inside the action see what a control
// changes at once, in the application object and in the store; checks after it see what closing
// kept or restored. Values pass from store to application fields to controls and back, so a test
// that stores its own values must do so before LoadSettings.
class SettingsDialog : public SettingsFixture {};

int Position(HWND d) { return static_cast<int>(SendDlgItemMessageA(d, SettingsSpeedSlider, TBM_GETPOS, 0, 0)); }

TEST_F(SettingsDialog, OpeningWritesEveryValueAndShowsThem) {
    app->LoadSettings();
    HWND shown = nullptr;
    RunSettings([&](HWND d) {
        shown = d;
        // Actions read the controls through window messages, so they test what the user sees and
        // not just the fields behind it.
        char title[64] = {};
        GetWindowTextA(d, title, sizeof(title));
        EXPECT_STREQ(title, "Orvanel [QEL 3D]");
        EXPECT_EQ(Position(d), 128);
        EXPECT_EQ(SendDlgItemMessageA(d, SettingsSpeedSlider, TBM_GETRANGEMAX, 0, 0), 256);
        EXPECT_EQ(IsDlgButtonChecked(d, SettingsShowExitMessage), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, SettingsInterruptOnInput), BST_UNCHECKED);
        // UDM_GETPOS returns the position in the low word and an error flag in the high word,
        // hence LOWORD.
        EXPECT_EQ(LOWORD(SendDlgItemMessageA(d, SettingsFrequencyUpDown, UDM_GETPOS, 0, 0)), 100);
        EXPECT_NE(SendMessageA(d, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_TRUE(plat::test::DialogShowsIcon(d));  // icon 108
        // Written back while the dialog opened, before anything was changed.
        EXPECT_EQ(GetDword("Show Exit Message"), 1);
        // GetDword gives -1 for a missing value, so a 0 here proves that the value was really
        // written.
        EXPECT_EQ(GetDword("Interrupt on Any Input"), 0);
        EXPECT_EQ(GetDword("Linear Speed Adjust"), 128);
        EXPECT_EQ(GetDword("Message Repeat Frequency"), 100);
        // An absent value would read as "<missing>"; the empty string means an empty message was
        // stored.
        EXPECT_EQ(GetString("EmbeddedMessage"), "");
        plat::test::PressKey(d, VK_ESCAPE);
    });
    // Shows that the action ran at all. Without this, a dialog that never opened would skip every
    // check above and pass.
    EXPECT_NE(shown, nullptr);
    EXPECT_FALSE(IsWindow(shown));
}

TEST_F(SettingsDialog, OkKeepsTheBoxesAndTheSlider) {
    app->LoadSettings();
    RunSettings([&](HWND d) {
        plat::test::ClickControl(GetDlgItem(d, SettingsShowExitMessage));
        EXPECT_EQ(app->showExitMessage, 0u);  // the box writes through at once
        EXPECT_EQ(IsDlgButtonChecked(d, SettingsShowExitMessage), BST_UNCHECKED);
        plat::test::ClickControl(GetDlgItem(d, SettingsInterruptOnInput));
        plat::test::DragTrackbar(GetDlgItem(d, SettingsSpeedSlider), 192);
        EXPECT_FLOAT_EQ(app->speedFactor, 1.0f);  // the slider only on OK
        plat::test::ClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(app->showExitMessage, 0u);
    EXPECT_EQ(app->interruptOnAnyInput, 1u);
    // Above the middle, each of the 128 steps adds 9/128 to the factor: 1 + (192 - 128) * 9 / 128
    // = 5.5.
    EXPECT_FLOAT_EQ(app->speedFactor, 5.5f);
    EXPECT_EQ(GetDword("Show Exit Message"), 0);
    EXPECT_EQ(GetDword("Interrupt on Any Input"), 1);
    EXPECT_EQ(GetDword("Linear Speed Adjust"), 192);
}

TEST_F(SettingsDialog, ASaveThatFailsSaysWhyAndKeepsTheDialogOpen) {
    // A FIFO where the store should be: it can be neither read nor replaced, and must not hang the dialog.
    std::filesystem::create_directories(folder + "/orvanel");
    ASSERT_EQ(mkfifo(StoreFile().c_str(), 0600), 0);
    app->LoadSettings();
    struct Box {
        HWND owner;
        std::string text, caption;
        UINT type;
    };
    std::vector<Box> boxes;
    // Message boxes are answered by this recorder instead of waiting for a user. It refers to the
    // local vector, and the fixture's TearDown removes it.
    plat::test::SetDialogMessageBoxAnswer([&](HWND owner, const std::string& text, const std::string& caption, UINT type) {
        boxes.push_back({owner, text, caption, type});
        return IDOK;
    });
    bool openAfterFailure = false;
    RunSettings([&](HWND d) {
        EXPECT_TRUE(boxes.empty());  // opening writes back quietly
        plat::test::ClickControl(GetDlgItem(d, SettingsInterruptOnInput));
        plat::test::ClickControl(GetDlgItem(d, IDOK));
        // Taken right after the failed OK, because after RunSettings the dialog is gone in any
        // case.
        openAfterFailure = IsWindow(d);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, d);
        EXPECT_EQ(boxes[0].text, "The settings could not be saved.\n\nThe file type being saved or retrieved has been blocked.");
        EXPECT_EQ(boxes[0].caption, "Orvanel [QEL 3D]");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        // The failed save must not have swapped the FIFO for a regular file.
        EXPECT_TRUE(std::filesystem::is_fifo(StoreFile()));
        // Once the store can be written, OK keeps what the user chose.
        std::filesystem::remove(StoreFile());
        plat::test::ClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_TRUE(openAfterFailure);
    // Still the single box from the first OK, so the second save succeeded without a message.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GetDword("Interrupt on Any Input"), 1);
}

TEST_F(SettingsDialog, OpeningAndClosingNeverChangesAStoredSpeed) {
    // The positions crowd around the ends and around 128, where the slope of the mapping changes
    // and a rounding slip would move the slider by a step. Each goes from store to factor to
    // slider and back.
    for (DWORD p : {0u, 1u, 63u, 64u, 100u, 127u, 129u, 200u, 255u, 256u}) {
        SetDword("Linear Speed Adjust", p);
        app->LoadSettings();
        RunSettings([&](HWND d) {
            EXPECT_EQ(Position(d), static_cast<int>(p));
            plat::test::PressKey(d, VK_RETURN);
        });
        EXPECT_EQ(GetDword("Linear Speed Adjust"), p);
    }
}

TEST_F(SettingsDialog, ASpeedAboveTheRangeIsShownAndSavedAtTheTop) {
    // Loading does not clamp: 1 + (1000 - 128) * 9 / 128 is 62.3125, hence a factor above 10
    // before the dialog opens.
    SetDword("Linear Speed Adjust", 1000);
    app->LoadSettings();
    EXPECT_GT(app->speedFactor, 10.0f);
    RunSettings([&](HWND d) {
        EXPECT_EQ(Position(d), 256);
        // The write-back on opening has already replaced 1000 with the top position, before the
        // user does anything.
        EXPECT_EQ(GetDword("Linear Speed Adjust"), 256);
        plat::test::CloseByFrame(d);
    });
    // Closing by the frame does not bring back the 62.3125 that was loaded; the clamped factor
    // stays.
    EXPECT_FLOAT_EQ(app->speedFactor, 10.0f);
}

TEST_F(SettingsDialog, CancelRestoresEverythingButTheMessageTypedBeforeIt) {
    // The stored values differ from what the action sets below, so a restored value can't be
    // mistaken for an edited one.
    SetDword("Interrupt on Any Input", 0);
    SetDword("Linear Speed Adjust", 64);
    SetDword("Message Repeat Frequency", 30);
    app->LoadSettings();
    RunSettings([&](HWND d) {
        plat::test::ClickControl(GetDlgItem(d, SettingsInterruptOnInput));
        plat::test::ClickControl(GetDlgItem(d, SettingsShowExitMessage));
        plat::test::DragTrackbar(GetDlgItem(d, SettingsSpeedSlider), 250);
        plat::test::TypeText(GetDlgItem(d, SettingsFrequencyEdit), "12");
        plat::test::TypeText(GetDlgItem(d, SettingsMessageEdit), "typed before Cancel");
        // These three edits reach the application before Cancel, so the dialog has to put the old
        // values back and can't merely drop the new ones.
        EXPECT_EQ(app->interruptOnAnyInput, 1u);
        EXPECT_EQ(app->messageRepeatFrequency, 12);
        EXPECT_EQ(GetString("EmbeddedMessage"), "typed before Cancel");
        plat::test::ClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(app->interruptOnAnyInput, 0u);
    EXPECT_EQ(app->showExitMessage, 1u);
    // 0.55 is the factor of the stored position 64: 0.1 + 64 * 0.9 / 128.
    EXPECT_FLOAT_EQ(app->speedFactor, 0.55f);
    EXPECT_EQ(app->messageRepeatFrequency, 30);
    EXPECT_STREQ(app->embeddedMessage, "typed before Cancel");
    EXPECT_EQ(GetDword("Interrupt on Any Input"), 0);
    EXPECT_EQ(GetString("EmbeddedMessage"), "typed before Cancel");
}

TEST_F(SettingsDialog, TheMessageEditHoldsWhatTheFieldHolds) {
    const std::string stored(200, 'm');
    // The size includes the terminating zero, as REG_SZ data normally does.
    SetRaw("EmbeddedMessage", REG_SZ, stored.c_str(), static_cast<DWORD>(stored.size() + 1));
    app->LoadSettings();
    RunSettings([&](HWND d) {
        // Larger than the message field, so the test's own buffer can't be what shortens the text.
        char text[512] = {};
        GetDlgItemTextA(d, SettingsMessageEdit, text, sizeof(text));
        EXPECT_EQ(std::string(text), stored);
        plat::test::TypeText(GetDlgItem(d, SettingsMessageEdit), std::string(400, 'k').c_str());
        // 400 characters are typed but the field keeps 255 and its terminator.
        EXPECT_EQ(std::string(app->embeddedMessage), std::string(255, 'k'));
        plat::test::PressKey(d, VK_RETURN);
    });
    EXPECT_EQ(GetString("EmbeddedMessage"), std::string(255, 'k'));
}

TEST_F(SettingsDialog, OnlyAValidRepeatFrequencyIsKept) {
    app->LoadSettings();
    RunSettings([&](HWND d) {
        HWND edit = GetDlgItem(d, SettingsFrequencyEdit);
        const struct {
            const char* typed;
            int kept;
        } cases[] = {
            // Every keystroke stores what the edit holds when it is a valid position, so "250" keeps its "25".
            {"42", 42}, {"0", 42}, {"250", 25}, {"-7", 7}, {"abc", 7}, {"", 7}, {"1", 1}, {"100", 100},
        };
        // The order matters, as all cases type into the same edit and a rejected entry shows the
        // value left by the one before: "0" keeps 42, "abc" and "" keep 7. The accepted ends are 1
        // and 100.
        for (const auto& c : cases) {
            plat::test::TypeText(edit, c.typed);
            EXPECT_EQ(app->messageRepeatFrequency, c.kept) << c.typed;
        }
        // One step down from the 100 typed last gives 99, so that case has to stay at the end of
        // the table.
        plat::test::ClickUpDown(GetDlgItem(d, SettingsFrequencyUpDown), false);
        EXPECT_EQ(app->messageRepeatFrequency, 99);
        plat::test::PressKey(d, VK_RETURN);
    });
    EXPECT_EQ(GetDword("Message Repeat Frequency"), 99);
}

TEST_F(SettingsDialog, AnOwnerThatIsNoWindowIsNotUsed) {
    // A nonzero handle that belongs to no window, so a plain null check would not catch it.
    app->parentWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ffffff0));
    bool shown = false;
    RunSettings([&](HWND d) {
        shown = true;
        EXPECT_EQ(GetParent(d), nullptr);
        plat::test::PressKey(d, VK_ESCAPE);
    });
    EXPECT_TRUE(shown);
}

TEST_F(SettingsDialog, AnOwnerThatIsAWindowOwnsTheDialog) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SettingsOwnerTest";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "SettingsOwnerTest", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    app->parentWindow = owner;
    bool shown = false;
    RunSettings([&](HWND d) {
        shown = true;
        // For a popup window GetParent returns the owner, which is how ownership shows here.
        EXPECT_EQ(GetParent(d), owner);
        plat::test::PressKey(d, VK_ESCAPE);
    });
    EXPECT_TRUE(shown);
    // The owner outlives the dialog, and it goes before its class because a class with a window
    // left can't be unregistered.
    DestroyWindow(owner);
    UnregisterClassA("SettingsOwnerTest", GetModuleHandleA(nullptr));
}

TEST_F(SettingsDialog, TheLogoOpensTheWebPageThroughXdgOpen) {
    // A stand-in xdg-open first on PATH records the arguments it was started with.
    const std::string bin = folder + "/bin";
    const std::string record = folder + "/opened.txt";
    std::filesystem::create_directories(bin);
    {
        // The inner scope closes the script, and so flushes it, before it is made executable and
        // started.
        std::ofstream script(bin + "/xdg-open");
        // One line is written per argument. The result goes to a temporary name and is then moved,
        // so the record appears complete and the wait below can't read half of it.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << record << ".tmp\"\nmv \""
               << record << ".tmp\" \"" << record << "\"\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    app->LoadSettings();
    RunSettings([&](HWND d) {
        plat::test::ClickControl(GetDlgItem(d, SettingsLogo));
        plat::test::PressKey(d, VK_ESCAPE);
    });
    setenv("PATH", oldPath.c_str(), 1);
    // The opener runs as a separate process, so the record may come after the dialog has closed.
    // The wait ends at 100 * 50 ms, about five seconds.
    for (int i = 0; i < 100 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(record);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        all = line;
        ++lines;
    }
    // One line means one argument: the address was neither split nor given extra options.
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(all.rfind("http", 0), 0u) << all;
    // With fewer than 15 characters the subtraction below would wrap and substr would throw.
    ASSERT_GE(all.size(), 15u);
    EXPECT_EQ(all.substr(all.size() - 15), "/screen_savers/") << all;
}

}  // namespace
}  // namespace settings_test
