// The per-monitor display settings: the registry rules for "Screen %d", the help and rendering texts, and
// the display-settings dialogs (200 for one adapter, 201 with a tab per monitor) driven as a user would.
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "saver/DisplaySettings.h"
#include "unit/app/SettingsFixture.h"

namespace settings_test {
namespace {

// Follows the display choices of each monitor between the registry, the adapter records and the
// dialogs. The text functions are tested alone with tables of adapter flags. The other tests first
// build made-up adapters and monitors in the application object, then load and save settings or
// work the dialogs through nested callbacks. Edits in the display dialog go straight into the
// records; its OK keeps them, its Cancel undoes them, and OK in the settings dialog around it
// writes them to the registry.
const GUID kCardA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from the first card in every field. Its first four bytes are all 0x99, which the
// four-byte case of the ID test relies on.
const GUID kCardB = {0x99999999, 0x8888, 0x7777, {8, 7, 6, 5, 4, 3, 2, 1}};

// Nothing is laid out by default, so a test calls Layout before it loads, saves or opens a dialog.
class DisplaySettings : public SettingsFixture {
protected:
    // Monitor m driven by adapter m, each with two modes of its only device type; `withoutAdapter` adds a
    // monitor that no adapter drives.
    void Layout(unsigned adapterCount, bool withoutAdapter = false) {
        for (unsigned a = 0; a < adapterCount; ++a) {
            auto* r = new AdapterRecord();
            r->monitorIndex = static_cast<int>(a);
            // There are only two IDs, so a third adapter would share the second card's.
            r->identifier.DeviceIdentifier = a == 0 ? kCardA : kCardB;
            r->hardwareAvailable = r->hardwareUsable = 1;
            r->softwareAvailable = r->softwareUsable = 1;
            r->deviceTypeCount = 1;
            r->currentDeviceType = 0;
            DeviceTypeRecord& type = r->deviceTypes[0];
            type.modeCount = 2;
            type.modes[0] = {640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_D16};
            // Gives 800 by 600 for the first adapter and 1024 by 768 for the second, so a mode
            // list shows whose modes it holds.
            type.modes[1] = {800 + 224 * a, 600 + 168 * a, D3DFMT_R5G6B5, 0, D3DFMT_D16};
            app->adapters[a] = r;
            MonitorRecord& m = app->monitors[a];
            std::snprintf(m.adapterDescription, sizeof(m.adapterDescription), "Card %c", 'A' + a);
            // One is added so that the first monitor's handle is not null, since a null handle
            // counts as no monitor.
            m.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(a + 1));
            m.adapterIndex = static_cast<int>(a);
        }
        app->adapterCount = adapterCount;
        app->monitorCount = adapterCount;
        if (withoutAdapter) {
            // Takes the slot after the last driven monitor. The monitor count is then one more
            // than the adapter count.
            MonitorRecord& m = app->monitors[app->monitorCount++];
            m.adapterIndex = -1;
        }
    }
    AdapterRecord& Adapter(unsigned a) { return *app->adapters[a]; }

    // Shows the display settings from the settings dialog's button, runs `act` in them, then closes the
    // settings dialog with Escape; `afterDisplay` runs between the two.
    void RunDisplay(std::function<void(HWND)> act, std::function<void()> afterDisplay = nullptr) {
        RunSettings([&](HWND settings) {
            // Set before the click, because the click opens the display dialog and comes back once
            // that has closed.
            plat::test::OnNextDialog(act);
            plat::test::ClickControl(GetDlgItem(settings, 1006));
            // The last chance to see what the display dialog left in the records, since Escape
            // below makes the settings dialog read the stored values again.
            if (afterDisplay) afterDisplay();
            plat::test::PressKey(settings, VK_ESCAPE);
        });
    }
    static std::string Text(HWND d, int id) {
        // Zeroed first, so a control that is missing or has no text gives an empty string.
        char text[512] = {};
        GetDlgItemTextA(d, id, text, sizeof(text));
        return text;
    }
    static std::string StringResource(UINT id) {
        char text[512] = {};
        LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof(text));
        return text;
    }
    // A missing list reports no items, and an error count of -1 also skips the loop, so both give
    // an empty vector.
    static std::vector<std::string> ModeItems(HWND d) {
        std::vector<std::string> items;
        const LRESULT count = SendDlgItemMessageA(d, DisplayModeList, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(d, DisplayModeList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
};

// The IDs form blocks: 2200 for usable hardware, 2201 to 2203 for unusable hardware, 2204 to 2206
// for none and 2207 to 2209 for disabled hardware. Within each block of three the lowest means
// software works, the middle that it is present but unusable, and the highest that there is none.
TEST(DisplayHelpText, OneRowPerCaseOfTheAdapterFlags) {
    // hardware available, disable hardware, hardware usable, software available, software usable -> id;
    // "any" columns are tried both ways.
    const struct {
        int hwAvail, disabled, hwUsable, swAvail, swUsable;
        UINT id;
    } rows[] = {
        {1, 1, -1, 0, -1, 2209}, {1, 1, -1, 1, 0, 2208}, {1, 1, -1, 1, 1, 2207}, {1, 0, 1, -1, -1, 2200},
        {1, 0, 0, 0, -1, 2203},  {1, 0, 0, 1, 0, 2202},  {1, 0, 0, 1, 1, 2201},  {0, -1, -1, 0, -1, 2206},
        {0, -1, -1, 1, 0, 2205}, {0, -1, -1, 1, 1, 2204},
    };
    for (const auto& row : rows) {
        for (int variant = 0; variant < 8; ++variant) {
            // A value of -1 is replaced by one bit of the variant number. In the row for 2200 both
            // software flags are open, so variant 2 tries available 0 with usable 1.
            auto pick = [&](int value, int bit) { return value >= 0 ? value : (variant >> bit) & 1; };
            AdapterRecord a{};
            a.hardwareAvailable = pick(row.hwAvail, 0);
            a.disableHardware = pick(row.disabled, 1);
            a.hardwareUsable = pick(row.hwUsable, 2);
            a.softwareAvailable = pick(row.swAvail, 0);
            a.softwareUsable = pick(row.swUsable, 1);
            EXPECT_EQ(DisplayHelpTextId(&a, true), row.id) << "row " << row.id << " variant " << variant;
        }
    }
    // With a monitor handle this record would give 2200, so the missing handle outranks the good
    // flags.
    AdapterRecord good{};
    good.hardwareAvailable = good.hardwareUsable = 1;
    EXPECT_EQ(DisplayHelpTextId(&good, false), 2206u);  // no monitor handle
    EXPECT_EQ(DisplayHelpTextId(nullptr, true), 2206u);  // no adapter
}

// Hardware is named only if it is available, usable and not disabled. A card with every flag set
// to 1 is disabled and so gives 2211 for software; without usable software the answer is 2212.
TEST(DisplayRenderingText, HardwareThenSoftwareThenNone) {
    const struct {
        int hwAvail, disabled, hwUsable, swAvail, swUsable;
        UINT id;
    } rows[] = {{1, 0, 1, 0, 0, 2210}, {1, 1, 1, 1, 1, 2211}, {1, 0, 0, 1, 1, 2211}, {0, 0, 0, 1, 1, 2211},
                {1, 1, 1, 0, 0, 2212}, {0, 0, 0, 1, 0, 2212}};
    for (const auto& row : rows) {
        AdapterRecord a{};
        a.hardwareAvailable = row.hwAvail;
        a.disableHardware = row.disabled;
        a.hardwareUsable = row.hwUsable;
        a.softwareAvailable = row.swAvail;
        a.softwareUsable = row.swUsable;
        EXPECT_EQ(DisplayRenderingTextId(&a), row.id);
    }
    EXPECT_EQ(DisplayRenderingTextId(nullptr), 2212u);
}

TEST(DisplayModeText, TemplatesTakeNumbersOnly) {
    EXPECT_EQ(FillNumberTemplate("%d by %d, %d bit color", 640, 480, 32), "640 by 480, 32 bit color");
    EXPECT_EQ(FillNumberTemplate("Monitor %d", 2), "Monitor 2");
    // Only %d takes a number. Other specifiers come out as plain text, so a template cannot read
    // an argument that was not passed, and %% becomes a single percent sign.
    EXPECT_EQ(FillNumberTemplate("%s %n %d%%", 5), "%s %n 5%%");
    // A %d beyond the last number stays in the text.
    EXPECT_EQ(FillNumberTemplate("%d %d %d %d", 1, 2, 3), "1 2 3 %d");
    const struct {
        D3DFORMAT format;
        int bits;
    } formats[] = {{D3DFMT_R8G8B8, 32}, {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_R5G6B5, 16},
                   {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A2R10G10B10, 16}};
    // The result is one of two figures for the text and not the storage size of a pixel: R8G8B8
    // gives 32 and A2R10G10B10 gives 16.
    for (const auto& f : formats) EXPECT_EQ(DisplayModeBits(f.format), f.bits) << f.format;
}

// Stored values are turned down only when the ID is binary, exactly 16 bytes long, not all zero
// and different from the card's. An ID of another type or size, or none at all, cannot name
// another card, so the values are taken.
TEST_F(DisplaySettings, AdapterIdDecidesWhichValuesBelongToTheCard) {
    Layout(1);
    const struct {
        const char* what;
        DWORD type;
        std::vector<unsigned char> id;
        bool takesAll;
    } cases[] = {
        {"this card", REG_BINARY, std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(&kCardA),
                                                              reinterpret_cast<const unsigned char*>(&kCardA) + 16),
         true},
        {"another card", REG_BINARY, std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(&kCardB),
                                                                 reinterpret_cast<const unsigned char*>(&kCardB) + 16),
         false},
        {"all zero", REG_BINARY, std::vector<unsigned char>(16, 0), true},
        {"four bytes of another card", REG_BINARY, {0x99, 0x99, 0x99, 0x99}, true},
        {"twenty bytes", REG_BINARY, std::vector<unsigned char>(20, 0x99), true},
        {"a string", REG_SZ, {'a', 'b', 'c', 0}, true},
        {"missing", REG_NONE, {}, true},
    };
    for (const auto& c : cases) {
        HKEY screen = Open("Screen 1");
        // Removes the ID of the case before, or the missing case would still find one.
        RegDeleteValueA(screen, "Adapter ID");
        if (c.type != REG_NONE) {
            RegSetValueExA(screen, "Adapter ID", 0, c.type, c.id.data(), static_cast<DWORD>(c.id.size()));
        }
        RegCloseKey(screen);
        SetDword("Leave Black", 1, "Screen 1");
        SetDword("Disable Hardware", 1, "Screen 1");
        SetDword("Width", 800, "Screen 1");
        SetDword("Height", 600, "Screen 1");
        SetDword("Format", D3DFMT_R5G6B5, "Screen 1");
        AdapterRecord& a = Adapter(0);
        // Cleared to differ from the stored values, so a value that was not loaded shows as 0.
        a.leaveBlack = a.disableHardware = 0;
        a.storedWidth = a.storedHeight = a.storedFormat = 0;
        app->LoadSettings();
        EXPECT_EQ(a.leaveBlack, 1) << c.what;  // whatever card the values were for
        EXPECT_EQ(a.disableHardware, c.takesAll ? 1 : 0) << c.what;
        EXPECT_EQ(a.storedWidth, c.takesAll ? 800u : 0u) << c.what;
        EXPECT_EQ(a.storedHeight, c.takesAll ? 600u : 0u) << c.what;
        EXPECT_EQ(a.storedFormat, c.takesAll ? static_cast<DWORD>(D3DFMT_R5G6B5) : 0u) << c.what;
    }
}

TEST_F(DisplaySettings, SaveWritesAScreenKeyPerMonitorWithAnAdapter) {
    // The extra monitor has no adapter and must get no key, which the Screen 3 check below
    // confirms. Key numbers start at 1, so adapter 1 is saved under Screen 2.
    Layout(2, true);
    Adapter(1).leaveBlack = 1;
    Adapter(1).storedWidth = 1024;
    Adapter(1).storedHeight = 768;
    Adapter(1).storedFormat = D3DFMT_R5G6B5;
    app->allScreensSame = 1;
    app->SaveSettings();
    EXPECT_EQ(GetDword("AllScreensSame"), 1);
    EXPECT_EQ(GetDword("Leave Black", "Screen 1"), 0);
    EXPECT_EQ(GetDword("Leave Black", "Screen 2"), 1);
    EXPECT_EQ(GetDword("Width", "Screen 2"), 1024);
    EXPECT_EQ(GetDword("Height", "Screen 2"), 768);
    EXPECT_EQ(GetDword("Format", "Screen 2"), D3DFMT_R5G6B5);
    EXPECT_EQ(GetDword("Disable Hardware", "Screen 2"), 0);
    HKEY key = nullptr;
    // Opened directly because the type and size of the value are checked as well as its bytes.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QEL\\ORVANEL\\Screen 2", 0, KEY_READ, &key), ERROR_SUCCESS);
    GUID id{};
    DWORD type = 0, size = sizeof(id);
    EXPECT_EQ(RegQueryValueExA(key, "Adapter ID", nullptr, &type, reinterpret_cast<BYTE*>(&id), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::memcmp(&id, &kCardB, sizeof(GUID)), 0);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QEL\\ORVANEL\\Screen 3", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // And they come back.
    Adapter(1) = AdapterRecord{};
    // The emptied record needs its card ID back before loading. The stored ID names this card, and
    // against any other identifier the mode would be turned down.
    Adapter(1).identifier.DeviceIdentifier = kCardB;
    // Set to the opposite of what was saved, so the check below proves that it was read.
    app->allScreensSame = 0;
    app->LoadSettings();
    EXPECT_EQ(Adapter(1).leaveBlack, 1);
    EXPECT_EQ(Adapter(1).storedWidth, 1024u);
    EXPECT_EQ(app->allScreensSame, 1u);
}

TEST_F(DisplaySettings, OneAdapterShowsDialog200) {
    Layout(1);
    Adapter(0).storedWidth = 800;
    Adapter(0).storedHeight = 600;
    Adapter(0).storedFormat = D3DFMT_R5G6B5;
    // The checks run inside a callback. Without this flag a dialog that never opened would let the
    // test pass.
    bool shown = false;
    RunDisplay([&](HWND d) {
        shown = true;
        char title[64] = {};
        GetWindowTextA(d, title, sizeof(title));
        EXPECT_STREQ(title, "QEL Display Settings");
        // No tab control means that this is dialog 200 and not 201.
        EXPECT_EQ(GetDlgItem(d, DisplayTabs), nullptr);
        EXPECT_EQ(Text(d, DisplayAdapterName), "Card A");
        EXPECT_EQ(Text(d, DisplayRenderingText), StringResource(2210));
        EXPECT_EQ(ModeItems(d), (std::vector<std::string>{"Automatic", "640 by 480, 32 bit color", "800 by 600, 16 bit color"}));
        // Automatic takes row 0, so a mode sits one row below its index: the stored 800 by 600 is
        // mode 1 and row 2.
        EXPECT_EQ(SendDlgItemMessageA(d, DisplayModeList, CB_GETCURSEL, 0, 0), 2);
        // -1 cannot be a mode index, so Automatic is not mistaken for the first mode.
        EXPECT_EQ(SendDlgItemMessageA(d, DisplayModeList, CB_GETITEMDATA, 0, 0), -1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, DisplayDisableHardware)));
        // "Automatic" stores 0, 0, 0.
        plat::test::SelectComboItem(GetDlgItem(d, DisplayModeList), 0);
        EXPECT_EQ(Adapter(0).storedWidth, 0u);
        EXPECT_EQ(Adapter(0).storedHeight, 0u);
        EXPECT_EQ(Adapter(0).storedFormat, 0u);
        plat::test::SelectComboItem(GetDlgItem(d, DisplayModeList), 1);
        // The record changes as soon as a row is chosen, before OK is pressed.
        EXPECT_EQ(Adapter(0).storedWidth, 640u);
        EXPECT_EQ(Adapter(0).storedFormat, static_cast<DWORD>(D3DFMT_X8R8G8B8));
        plat::test::PressKey(d, VK_RETURN);
    }, [&] { EXPECT_EQ(Adapter(0).storedWidth, 640u); });  // OK keeps the choice in the record
    EXPECT_TRUE(shown);
    // The settings dialog's Cancel read the stored mode back into the record.
    EXPECT_EQ(Adapter(0).storedWidth, 800u);
}

TEST_F(DisplaySettings, TwoAdaptersShowATabPerMonitorAndCancelUndoesEveryTab) {
    Layout(2, true);
    app->allScreensSame = 0;
    bool shown = false;
    RunDisplay([&](HWND d) {
        shown = true;
        char title[64] = {};
        GetWindowTextA(d, title, sizeof(title));
        EXPECT_STREQ(title, "Display Settings");
        HWND tabs = GetDlgItem(d, DisplayTabs);
        ASSERT_NE(tabs, nullptr);
        // Tabs follow monitors and not adapters, so the one without an adapter has a tab too.
        ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
        for (int i = 0; i < 3; ++i) {
            char label[32] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            // The tab control copies its label into this buffer, so both the pointer and the size
            // must be set before the message is sent.
            item.pszText = label;
            item.cchTextMax = sizeof(label);
            SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(std::string(label), "Monitor " + std::to_string(i + 1));
        }
        EXPECT_EQ(Text(d, DisplayAdapterName), "Card A");
        plat::test::ClickControl(GetDlgItem(d, DisplayDisableHardware));
        EXPECT_EQ(Adapter(0).disableHardware, 1);
        // The layout makes software usable, so turning hardware off moves the text from 2210 to
        // 2211 at once.
        EXPECT_EQ(Text(d, DisplayRenderingText), StringResource(2211));

        plat::test::SelectTab(tabs, 1);
        EXPECT_EQ(Text(d, DisplayAdapterName), "Card B");
        // Row 2 is the second mode of the second card, 800 + 224 by 600 + 168, so the list was
        // refilled for the new tab.
        EXPECT_EQ(ModeItems(d)[2], "1024 by 768, 16 bit color");
        EXPECT_EQ(IsDlgButtonChecked(d, DisplayShowSaver), BST_CHECKED);
        plat::test::ClickControl(GetDlgItem(d, DisplayShowNothing));
        EXPECT_EQ(Adapter(1).leaveBlack, 1);
        // A monitor that shows nothing needs no mode, so the list is disabled.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, DisplayModeList)));
        plat::test::ClickControl(GetDlgItem(d, DisplaySameImage));
        // This choice belongs to the application and not to an adapter, so it holds for every tab.
        EXPECT_EQ(app->allScreensSame, 1u);

        // The monitor without an adapter: nothing to choose, and the help says why.
        plat::test::SelectTab(tabs, 2);
        EXPECT_EQ(Text(d, DisplayRenderingText), StringResource(2212));
        EXPECT_EQ(SendDlgItemMessageA(d, DisplayModeList, CB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, DisplayShowSaver)));
        EXPECT_EQ(IsDlgButtonChecked(d, DisplayShowNothing), BST_CHECKED);
        std::string help;
        // Set before Help is clicked, since the click brings up the message box that this answers.
        plat::test::SetDialogMessageBoxAnswer([&](HWND owner, const std::string& text, const std::string&, UINT type) {
            EXPECT_EQ(owner, d);
            EXPECT_EQ(type, static_cast<UINT>(MB_ICONINFORMATION));
            help = text;
            return IDOK;
        });
        plat::test::ClickControl(GetDlgItem(d, DisplayHelpButton));
        EXPECT_EQ(help, StringResource(2206));
        plat::test::ClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_TRUE(shown);
    // The three edits lie in the first adapter, the second adapter and the application, so undoing
    // just the tab on show would not be enough.
    EXPECT_EQ(Adapter(0).disableHardware, 0);
    EXPECT_EQ(Adapter(1).leaveBlack, 0);
    EXPECT_EQ(app->allScreensSame, 0u);
}

TEST_F(DisplaySettings, HelpNamesTheAdapterAndItsCase) {
    Layout(1);
    // Kept outside the callbacks so that they can be checked once both dialogs have closed.
    std::string text, caption;
    plat::test::SetDialogMessageBoxAnswer([&](HWND, const std::string& t, const std::string& c, UINT) {
        text = t;
        caption = c;
        return IDOK;
    });
    RunDisplay([&](HWND d) {
        plat::test::ClickControl(GetDlgItem(d, DisplayHelpButton));
        plat::test::PressKey(d, VK_ESCAPE);
    });
    EXPECT_EQ(text, StringResource(2200));
    EXPECT_EQ(caption, "Card A");
}

TEST_F(DisplaySettings, OneScreenOnlyWithoutAPrimaryAdapterShowsNoMonitor) {
    Layout(2);
    // With neither hardware nor software usable, no adapter can serve as the primary one.
    for (unsigned a = 0; a < 2; ++a) Adapter(a).hardwareUsable = Adapter(a).softwareUsable = 0;
    app->oneScreenOnly = 1;
    bool shown = false;
    RunDisplay([&](HWND d) {
        shown = true;
        // Two adapters would normally bring up the tabs; with one screen only the plain dialog is
        // used.
        EXPECT_EQ(GetDlgItem(d, DisplayTabs), nullptr);  // dialog 200
        EXPECT_EQ(Text(d, DisplayAdapterName), "");
        EXPECT_EQ(Text(d, DisplayRenderingText), StringResource(2212));
        EXPECT_EQ(SendDlgItemMessageA(d, DisplayModeList, CB_GETCOUNT, 0, 0), 0);
        // No adapter stands behind the dialog, so these inputs have no record to change. The
        // dialog has to get through them and still close on Enter.
        plat::test::ClickControl(GetDlgItem(d, DisplayDisableHardware));
        plat::test::SelectComboItem(GetDlgItem(d, DisplayModeList), 0);
        plat::test::PressKey(d, VK_RETURN);
    });
    EXPECT_TRUE(shown);
}

TEST_F(DisplaySettings, SettingsOkSavesWhatTheDisplayDialogChanged) {
    Layout(1);
    // Written out instead of using RunDisplay, because that closes the settings dialog with
    // Escape, which drops the change. Here both dialogs are accepted with Enter, the inner one
    // first.
    RunSettings([&](HWND settings) {
        plat::test::OnNextDialog([&](HWND d) {
            // Row 2 is mode 1, the 800 by 600 mode expected in the registry below.
            plat::test::SelectComboItem(GetDlgItem(d, DisplayModeList), 2);
            plat::test::PressKey(d, VK_RETURN);
        });
        plat::test::ClickControl(GetDlgItem(settings, 1006));
        plat::test::PressKey(settings, VK_RETURN);
    });
    EXPECT_EQ(GetDword("Width", "Screen 1"), 800);
    EXPECT_EQ(GetDword("Height", "Screen 1"), 600);
    EXPECT_EQ(GetDword("Format", "Screen 1"), D3DFMT_R5G6B5);
}

}  // namespace
}  // namespace settings_test
