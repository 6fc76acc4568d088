// The controls of the dialog layer against the documented behaviour of their messages, and the
// notifications they send for what a user does.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "comctl/ComctlTestHooks.h"
#include "comctl/DibImage.h"
#include "kernel/KernelTestHooks.h"
#include "kernel/ResourceTable.h"

namespace {

// Drives each control through the messages a program sends and the actions a user takes, then
// compares its state and the notifications its parent got. The tables describe one dialog; the
// fixture installs them, opens the dialog and runs a test's body inside it, while Proc records
// what arrives in notes. A body therefore acts first and reads notes afterwards, all within the
// dialog's life. The tests at the end feed the bitmap decoder directly, with the same small
// picture the dialog's logo uses.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

enum : int {
    kCheck = 100, kPlainCheck, kRadioA, kRadioB, kRadioC, kEdit, kBuddy, kUpDown, kSlider, kCombo, kTabs, kLogo,
    kMissingBitmap, kHidden
};

// The order counts. WS_GROUP on A and C makes A and B one group and C another, and UDS_AUTOBUDDY
// takes the control just before the up-down, which must stay kBuddy. The bitmap statics name
// resources 50 and 51, but kRaw holds only 50. kHidden lacks WS_VISIBLE on purpose.
const plat::DialogControl kControls[] = {
    {"BUTTON", "&Check", -1, kCheck, 5, 5, 80, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0},
    {"BUTTON", "Plain", -1, kPlainCheck, 5, 17, 80, 10, kChild | WS_TABSTOP | BS_CHECKBOX, 0, 0},
    {"BUTTON", "A", -1, kRadioA, 5, 29, 40, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0},
    {"BUTTON", "B", -1, kRadioB, 50, 29, 40, 10, kChild | BS_AUTORADIOBUTTON, 0, 0},
    {"BUTTON", "C", -1, kRadioC, 95, 29, 40, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 0},
    {"EDIT", "", -1, kEdit, 5, 41, 100, 13, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0},
    {"EDIT", "", -1, kBuddy, 5, 57, 40, 13, kChild | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, 0},
    {"msctls_updown32", "", -1, kUpDown, 45, 57, 11, 13,
     kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 0, 0},
    {"msctls_trackbar32", "Slider1", -1, kSlider, 5, 73, 150, 16, kChild | WS_TABSTOP, 0, 0},
    {"COMBOBOX", "", -1, kCombo, 5, 92, 100, 80, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0},
    {"SysTabControl32", "Tab1", -1, kTabs, 110, 92, 90, 40, kChild | WS_TABSTOP, 0, 0},
    {"STATIC", nullptr, 50, kLogo, 160, 5, 40, 20, kChild | SS_BITMAP | SS_NOTIFY, 0, 0},
    {"STATIC", nullptr, 51, kMissingBitmap, 160, 30, 40, 20, kChild | SS_BITMAP, 0, 0},
    {"STATIC", "template %d", -1, kHidden, 160, 60, 40, 8, WS_CHILD, 0, 0},
};

// A 3 × 2 24-bit bitmap, bottom-up, rows padded to four bytes: what a BITMAP resource holds.
std::vector<unsigned char> SmallDib() {
    // A 40-byte header and two rows: 3 pixels × 3 bytes = 9, padded to 12, so 64 bytes in all.
    std::vector<unsigned char> dib(40 + 2 * 12, 0);
    // Header size, width and height. The positive height means bottom-up rows; fields not set here
    // or below stay 0, among them the compression.
    const uint32_t header[] = {40, 3, 2};
    std::memcpy(dib.data(), header, sizeof(header));
    dib[12] = 1;   // planes
    dib[14] = 24;  // bits
    // The rows get values that do not overlap, 1 to 81 and 200 to 208, so a swapped row or channel
    // shows in the result.
    for (int i = 0; i < 9; ++i) dib[40 + i] = static_cast<unsigned char>(10 * i + 1);      // bottom row
    for (int i = 0; i < 9; ++i) dib[40 + 12 + i] = static_cast<unsigned char>(200 + i);    // top row
    return dib;
}

const std::vector<unsigned char> kDib = SmallDib();
// Must follow kDib: it stores that vector's data pointer and size, and objects of one source file
// are initialised in the order they are written. Type 2 is a bitmap, 50 the number kLogo asks for.
const plat::RawResource kRaw[] = {{{nullptr, 2}, {nullptr, 50}, kDib.data(), static_cast<uint32_t>(kDib.size())}};
const plat::DialogTemplate kDialogs[] = {
    {{nullptr, 20}, true, "Controls", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 210, 140, "MS Shell Dlg", 8, 0, 0, 0,
     nullptr, nullptr, kControls, sizeof(kControls) / sizeof(kControls[0])},
};
const plat::ResourceTable kTable = {kRaw, 1, nullptr, 0, kDialogs, 1};

// One message the dialog received. For WM_COMMAND and WM_NOTIFY, id and code are the control's id
// and its notification code; for the scroll messages they hold the two words of wParam, the scroll
// request and the position, so id names no control there.
struct Note {
    UINT message;
    int id;
    UINT code;
    HWND from;
};
std::vector<Note> notes;
// Read inside the notification, as a dialog procedure would.
int tabSeenInNotify = -2;

// Records the notifications in the order they come and leaves other messages to the dialog's
// default handling.
INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: notes.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)}); return TRUE;
    case WM_NOTIFY: {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
        notes.push_back({message, static_cast<int>(h->idFrom), h->code, h->hwndFrom});
        // Asks the control while it is still notifying, which shows whether the selection had
        // already changed at that moment; asking after the call returned could not tell.
        if (h->code == static_cast<UINT>(TCN_SELCHANGE)) tabSeenInNotify = static_cast<int>(SendMessageA(h->hwndFrom, TCM_GETCURSEL, 0, 0));
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: notes.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)}); return TRUE;
    default: return FALSE;
    }
}

// Installs the resource table around each test and gives the bodies an open dialog to work in.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        plat::test::SetResourceTable(&kTable);
        notes.clear();
        // -2 is a value the control does not answer with here, as -1 already means that no tab is
        // selected.
        tabSeenInNotify = -2;
    }
    void TearDown() override {
        plat::test::ClearDialogActions();
        plat::test::SetResourceTable(nullptr);
    }
    // Runs `body` inside the open dialog, then closes it.
    void WithDialog(std::function<void(HWND)> body) {
        // Registered first, because DialogBoxParamA returns only once the dialog has ended.
        // Capturing body by reference is enough for the same reason: it outlives that call.
        plat::test::OnNextDialog([&](HWND dialog) {
            // Drops whatever the controls sent while the dialog was being built, so a body counts
            // only what it causes.
            notes.clear();
            body(dialog);
            // The 1 comes back from DialogBoxParamA and proves that the body ran. A failed ASSERT
            // inside a body leaves just that body, so the dialog is still closed.
            EndDialog(dialog, 1);
        });
        ASSERT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(20), nullptr, Proc, 0), 1);
    }
    // Counts exact matches of all three values. Scroll messages need another check, since their id
    // is a scroll request.
    static size_t Count(UINT message, int id, UINT code) {
        size_t n = 0;
        for (const Note& note : notes) n += note.message == message && note.id == id && note.code == code;
        return n;
    }
};

// The automatic box changes its own mark on a click, while the plain one only reports the click.
// Both send BN_CLICKED exactly once.
TEST_F(ControlsTest, CheckBoxesToggleAndNotify) {
    WithDialog([](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_UNCHECKED);
        plat::test::ClickControl(GetDlgItem(d, kCheck));
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_CHECKED);
        EXPECT_EQ(Count(WM_COMMAND, kCheck, BN_CLICKED), 1u);
        EXPECT_EQ(notes.back().from, GetDlgItem(d, kCheck));
        // Setting the state is no click.
        CheckDlgButton(d, kCheck, BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_UNCHECKED);
        EXPECT_EQ(Count(WM_COMMAND, kCheck, BN_CLICKED), 1u);
        // A plain check box leaves its state to the program.
        plat::test::ClickControl(GetDlgItem(d, kPlainCheck));
        EXPECT_EQ(IsDlgButtonChecked(d, kPlainCheck), BST_UNCHECKED);
        EXPECT_EQ(Count(WM_COMMAND, kPlainCheck, BN_CLICKED), 1u);
    });
}

TEST_F(ControlsTest, RadioButtonsOfAGroupExcludeEachOther) {
    WithDialog([](HWND d) {
        // BST_UNCHECKED is 0, so a sum of 0 says that neither button has the mark.
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA) + IsDlgButtonChecked(d, kRadioB), 0u);
        plat::test::ClickControl(GetDlgItem(d, kRadioB));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), BST_CHECKED);
        plat::test::ClickControl(GetDlgItem(d, kRadioA));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), BST_UNCHECKED);
        EXPECT_EQ(Count(WM_COMMAND, kRadioA, BN_CLICKED), 1u);
        EXPECT_EQ(Count(WM_COMMAND, kRadioB, BN_CLICKED), 1u);  // losing the mark sends nothing
        // C starts a group of its own.
        plat::test::ClickControl(GetDlgItem(d, kRadioC));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), BST_CHECKED);
        // A group can be left with no button checked.
        CheckDlgButton(d, kRadioA, BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA) + IsDlgButtonChecked(d, kRadioB), 0u);
        // Checks B and clears the rest of the range from A to B, without a click.
        CheckRadioButton(d, kRadioA, kRadioB, kRadioB);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), BST_CHECKED);
    });
}

TEST_F(ControlsTest, EditTextLimitSelectionAndChanges) {
    WithDialog([](HWND d) {
        HWND edit = GetDlgItem(d, kEdit);
        SetDlgItemTextA(d, kEdit, "hello");
        // Unlike a check box set by the program, an edit control does report text the program
        // sets.
        EXPECT_EQ(Count(WM_COMMAND, kEdit, EN_CHANGE), 1u);
        char text[32] = {};
        EXPECT_EQ(GetDlgItemTextA(d, kEdit, text, sizeof(text)), 5u);
        EXPECT_STREQ(text, "hello");
        EXPECT_EQ(GetDlgItemTextA(d, kEdit, text, 3), 2u);  // cut to the buffer, zero included
        EXPECT_STREQ(text, "he");
        // Select all, then replace the selection.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("caf\xe9"));
        GetDlgItemTextA(d, kEdit, text, sizeof(text));
        EXPECT_STREQ(text, "caf\xe9");  // Latin-1 text comes back byte for byte
        // The limit holds for typing.
        SendMessageA(edit, EM_LIMITTEXT, 4, 0);
        // The text is already four characters long here, yet "abcd" is expected below: TypeText
        // replaces the old text, and the limit then stops the typing after four of the eight
        // letters.
        EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 4);
        plat::test::TypeText(edit, "abcdefgh");
        GetDlgItemTextA(d, kEdit, text, sizeof(text));
        EXPECT_STREQ(text, "abcd");
        // One change each for the first text and the replacement, and at least one for the typing;
        // how many the typing sends is left open.
        EXPECT_GE(Count(WM_COMMAND, kEdit, EN_CHANGE), 3u);
    });
}

TEST_F(ControlsTest, TrackbarRangeAndPosition) {
    WithDialog([](HWND d) {
        HWND slider = GetDlgItem(d, kSlider);
        // The low word is the minimum and the high word the maximum, so the range is 0 to 256.
        SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 256));
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 256);
        // Positions outside the range are moved to its nearer end: 300 gives 256 and -5 gives 0.
        const struct {
            LPARAM set;
            LRESULT get;
        } cases[] = {{128, 128}, {0, 0}, {256, 256}, {300, 256}, {-5, 0}};
        for (const auto& c : cases) {
            SendMessageA(slider, TBM_SETPOS, TRUE, c.set);
            EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), c.get) << c.set;
        }
        EXPECT_TRUE(notes.empty());  // the program's own changes scroll nothing
        plat::test::DragTrackbar(slider, 64);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 64);
        ASSERT_FALSE(notes.empty());
        // A trackbar without TBS_VERT is horizontal and reports to its parent with WM_HSCROLL.
        EXPECT_EQ(notes.back().message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(notes.back().from, slider);
    });
}

TEST_F(ControlsTest, UpDownKeepsItsBuddyAndReportsBadText) {
    WithDialog([](HWND d) {
        HWND ud = GetDlgItem(d, kUpDown);
        // No message set this buddy; UDS_AUTOBUDDY took the control before the up-down in the
        // template.
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(ud, UDM_GETBUDDY, 0, 0)), GetDlgItem(d, kBuddy));
        // The up-down sits inside the buddy's right edge.
        const RECT buddy = plat::test::ControlRect(GetDlgItem(d, kBuddy));
        const RECT arrows = plat::test::ControlRect(ud);
        // UDS_ALIGNRIGHT narrows the edit control to make room, so its new right edge is where the
        // arrows begin.
        EXPECT_EQ(arrows.left, buddy.right);
        // Here the upper limit is the low word and the lower limit the high word, the reverse of
        // the trackbar: the range is 1 to 100.
        SendMessageA(ud, UDM_SETRANGE, 0, MAKELPARAM(100, 1));
        EXPECT_EQ(SendMessageA(ud, UDM_GETRANGE, 0, 0), MAKELRESULT(100, 1));
        SendMessageA(ud, UDM_SETPOS, 0, MAKELPARAM(42, 0));
        char text[16] = {};
        GetDlgItemTextA(d, kBuddy, text, sizeof(text));
        EXPECT_STREQ(text, "42");
        // UDS_SETBUDDYINT writes the position into the edit control, which reports that as one
        // change.
        EXPECT_EQ(Count(WM_COMMAND, kBuddy, EN_CHANGE), 1u);
        // The rows depend on their order. UDM_GETPOS reads the buddy's text and, if that is no
        // number from 1 to 100, sets the high word and returns the last good position. So "0",
        // "250", "x1" and the empty text all give the 100 left by the second row, until "1" is
        // accepted.
        const struct {
            const char* typed;
            WORD position;
            bool error;
        } cases[] = {{"7", 7, false}, {"100", 100, false}, {"0", 100, true}, {"250", 100, true}, {"x1", 100, true},
                     {"", 100, true}, {"1", 1, false}};
        for (const auto& c : cases) {
            SetDlgItemTextA(d, kBuddy, c.typed);
            const LRESULT r = SendMessageA(ud, UDM_GETPOS, 0, 0);
            EXPECT_EQ(HIWORD(r) != 0, c.error) << c.typed;
            EXPECT_EQ(LOWORD(r), c.position) << c.typed;
        }
        // ES_NUMBER: typed letters do not get in; text the program sets does.
        plat::test::TypeText(GetDlgItem(d, kBuddy), "1a2");
        GetDlgItemTextA(d, kBuddy, text, sizeof(text));
        EXPECT_STREQ(text, "12");
        SetDlgItemTextA(d, kBuddy, "x");
        GetDlgItemTextA(d, kBuddy, text, sizeof(text));
        EXPECT_STREQ(text, "x");
        // Puts a valid number back, as the arrows start from the buddy's text and "x" is none.
        SetDlgItemTextA(d, kBuddy, "1");
        // The arrows step and stop at the ends.
        plat::test::ClickUpDown(ud, true);
        EXPECT_EQ(LOWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 2);
        plat::test::ClickUpDown(ud, false);
        // From 2 the first click down gives 1, and this second one stays there: without UDS_WRAP
        // the position does not jump to 100.
        plat::test::ClickUpDown(ud, false);
        EXPECT_EQ(LOWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 1);
        SendMessageA(ud, UDM_SETPOS, 0, MAKELPARAM(500, 0));
        EXPECT_EQ(LOWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 100);
    });
}

TEST_F(ControlsTest, ComboBoxItemsDataAndSelection) {
    WithDialog([](HWND d) {
        HWND combo = GetDlgItem(d, kCombo);
        // Without CBS_SORT the items keep the order they were added in, and each call returns the
        // new item's index.
        EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Automatic")), 0);
        EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("640 by 480, 32 bit color")), 1);
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 0, -1), TRUE);
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 1, 7), TRUE);
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 2, 7), CB_ERR);
        // This -1 is the stored value, though CB_ERR is the same number; an item whose data is -1
        // cannot be told from an error by this answer alone.
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), -1);
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 7);
        // Adding items selects none of them, unlike the tab control, which selects its first tab.
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
        // An index past the end does more than fail: it also clears the selection, as the next
        // line checks.
        EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(Count(WM_COMMAND, kCombo, CBN_SELCHANGE), 0u);  // CB_SETCURSEL notifies nothing
        plat::test::SelectComboItem(combo, 1);
        EXPECT_EQ(Count(WM_COMMAND, kCombo, CBN_SELCHANGE), 1u);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
        char text[64] = {};
        // The length leaves out the terminating zero, so the buffer needs at least 25 bytes.
        EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 24);
        EXPECT_STREQ(text, "640 by 480, 32 bit color");
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        // With the items gone, index 0 is out of range, so this is the error and not the -1 stored
        // earlier.
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), CB_ERR);
    });
}

TEST_F(ControlsTest, TabControlNotifiesAfterTheSelectionChanged) {
    WithDialog([](HWND d) {
        HWND tabs = GetDlgItem(d, kTabs);
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), -1);
        for (int i = 0; i < 3; ++i) {
            std::string label = "Monitor " + std::to_string(i + 1);
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            // pszText is a pointer to writable characters, hence the address of the string's first
            // one.
            item.pszText = &label[0];
            EXPECT_EQ(SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)), i);
        }
        EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);  // the first tab is selected
        char label[32] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = label;
        item.cchTextMax = sizeof(label);
        EXPECT_TRUE(SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
        EXPECT_STREQ(label, "Monitor 3");
        // Inserting tabs and reading them back, even the first tab's automatic selection, notifies
        // nothing.
        EXPECT_TRUE(notes.empty());
        plat::test::SelectTab(tabs, 2);
        // An ASSERT, because the lines below index both entries.
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0].code, static_cast<UINT>(TCN_SELCHANGING));
        EXPECT_EQ(notes[1].code, static_cast<UINT>(TCN_SELCHANGE));
        EXPECT_EQ(notes[1].id, kTabs);
        EXPECT_EQ(notes[1].from, tabs);
        EXPECT_EQ(tabSeenInNotify, 2);
        // The answer is the tab that was selected before, 2, not the new one.
        EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 1, 0), 2);
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(notes.size(), 2u);  // TCM_SETCURSEL notifies nothing
    });
}

TEST_F(ControlsTest, StaticsBitmapsClicksAndVisibility) {
    WithDialog([](HWND d) {
        HWND logo = GetDlgItem(d, kLogo);
        EXPECT_TRUE(plat::test::ControlHasImage(logo));
        // A bitmap static takes the size of its image.
        const RECT r = plat::test::ControlRect(logo);
        EXPECT_EQ(r.right - r.left, 3);
        EXPECT_EQ(r.bottom - r.top, 2);
        EXPECT_FALSE(plat::test::ControlHasImage(GetDlgItem(d, kMissingBitmap)));
        plat::test::ClickControl(logo);
        EXPECT_EQ(Count(WM_COMMAND, kLogo, STN_CLICKED), 1u);
        plat::test::ClickControl(GetDlgItem(d, kMissingBitmap));  // no SS_NOTIFY: silent
        // The one entry is the logo's click, so the second static added nothing.
        EXPECT_EQ(notes.size(), 1u);

        HWND hidden = GetDlgItem(d, kHidden);
        EXPECT_FALSE(IsWindowVisible(hidden));
        char text[32] = {};
        GetDlgItemTextA(d, kHidden, text, sizeof(text));
        EXPECT_STREQ(text, "template %d");
        // ShowWindow returns whether the window was visible before the call: false on showing it,
        // true on hiding it again.
        EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
        EXPECT_TRUE(IsWindowVisible(hidden));
        EXPECT_TRUE(ShowWindow(hidden, SW_HIDE));
        EXPECT_FALSE(IsWindowVisible(hidden));
    });
}

// The structures and values the program hands the layer, as the SDK lays them out on x64.
static_assert(sizeof(NMHDR) == 24 && offsetof(NMHDR, code) == 16);
// Three 4-byte fields and 4 bytes of padding put the first pointer at 16; another pointer-sized
// field at 32 ends the structure at 40.
static_assert(sizeof(TCITEMA) == 40 && offsetof(TCITEMA, pszText) == 16 && offsetof(TCITEMA, lParam) == 32);
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);
// These codes are negative numbers, -551 and -552, seen as unsigned values, which is why Proc and
// the tests cast before comparing.
static_assert(TCN_SELCHANGE == 0xFFFFFDD9u && TCN_SELCHANGING == 0xFFFFFDD8u);
static_assert(TBM_SETRANGE == 0x406 && TBM_GETPOS == 0x400 && UDM_SETRANGE == 0x465 && UDM_GETPOS == 0x468);
static_assert(TCM_INSERTITEMA == 0x1307 && TCM_GETCURSEL == 0x130B && CB_SETITEMDATA == 0x151 && EM_LIMITTEXT == 0xC5);

TEST(DibImageTest, DecodesTheUncompressedLayouts) {
    plat::comctl::DibImage image;
    ASSERT_TRUE(plat::comctl::DecodeDib(kDib.data(), kDib.size(), &image));
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // Bottom-up rows: the first row in the data is the image's last; pixels are stored B, G, R.
    EXPECT_EQ(image.rgb[0], 202);
    EXPECT_EQ(image.rgb[1], 201);
    EXPECT_EQ(image.rgb[2], 200);
    // The decoded rows carry no padding, so the second begins at 3 × 3 = 9. It comes from the
    // bottom row, whose first pixel is stored as 1, 11, 21 and decoded as 21, 11, 1.
    EXPECT_EQ(image.rgb[9 + 0], 21);
    EXPECT_EQ(image.rgb[9 + 2], 1);

    // 8 bits with a two-colour table, top-down (negative height).
    std::vector<unsigned char> indexed(40 + 8 + 4, 0);
    const int32_t header[] = {40, 2, -1};
    std::memcpy(indexed.data(), header, sizeof(header));
    // The low byte of the 16-bit depth field; the planes field stays 0 here and the data must
    // still decode.
    indexed[14] = 8;
    indexed[32] = 2;  // colours used
    // Each colour takes four bytes: blue, green, red and one unused.
    const unsigned char palette[] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
    std::memcpy(indexed.data() + 40, palette, sizeof(palette));
    // The pixels use the indices 1 and 0, the reverse of the table's order, so the result must be
    // blue, then red. Ignoring the table or the row's direction of reading would show.
    indexed[48] = 1;
    indexed[49] = 0;
    ASSERT_TRUE(plat::comctl::DecodeDib(indexed.data(), indexed.size(), &image));
    EXPECT_EQ(std::vector<unsigned char>(image.rgb.begin(), image.rgb.end()),
              (std::vector<unsigned char>{0, 0, 255, 255, 0, 0}));
}

TEST(DibImageTest, RefusesDamagedData) {
    plat::comctl::DibImage image;
    std::vector<unsigned char> data = kDib;
    // Each row spoils one thing: it passes a shorter size or overwrites one byte of the good
    // bitmap, and offset -1 means no overwrite. One byte is enough for the width, as 3 fits in its
    // lowest byte, and a header size of 255 points past the 64 bytes there are.
    const struct {
        const char* what;
        size_t size;
        int offset;
        unsigned char value;
    } cases[] = {
        {"shorter than its rows", kDib.size() - 1, -1, 0},
        {"shorter than a header", 20, -1, 0},
        {"compressed", kDib.size(), 16, 1},
        {"unknown depth", kDib.size(), 14, 7},
        {"zero width", kDib.size(), 4, 0},
        {"header size past the end", kDib.size(), 0, 0xFF},
    };
    for (const auto& c : cases) {
        // Starts again from the good bitmap, so that damage from one row cannot make the next one
        // fail.
        data = kDib;
        if (c.offset >= 0) data[c.offset] = c.value;
        // The size comes from the row, not from the vector, so the decoder has to trust the length
        // it is told.
        EXPECT_FALSE(plat::comctl::DecodeDib(data.data(), c.size, &image)) << c.what;
        EXPECT_TRUE(image.rgb.empty()) << c.what;
    }
    EXPECT_FALSE(plat::comctl::DecodeDib(nullptr, 100, &image));
}

}  // namespace
