// The dialog layer against what a Windows dialog does: the order of WM_INITDIALOG and showing, the result of
// EndDialog, Enter, Escape and the frame's close button, nested dialogs, owners, the layout from dialog
// units, and message boxes owned by a dialog.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "comctl/ComctlTestHooks.h"
#include "kernel/KernelTestHooks.h"
#include "kernel/ResourceTable.h"

namespace {

// Runs modal dialogs from an in-memory template table and drives them with queued callbacks. A
// test queues its action with OnNextDialog and then calls Run, which does not return until the
// dialog has ended or failed to open, so the action has to be queued first. RecordingProc logs
// init and command messages through the shared pointer seen and passes commands to the shared
// onCommand, which usually decides when the dialog ends. The fixture sets both globals before a
// test and clears them after it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Positions and sizes are in dialog units, not pixels. OK and Cancel must stay the first two
// entries, because the nested template takes just the first two controls of this array.
const plat::DialogControl kButtons[] = {
    {"BUTTON", "OK", -1, IDOK, 100, 80, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {"BUTTON", "Cancel", -1, IDCANCEL, 155, 80, 50, 14, kChild | WS_TABSTOP, 0, 0},
    {"BUTTON", "&Apply", -1, 300, 10, 80, 50, 14, kChild | WS_TABSTOP, 0, 0},
    {"EDIT", "", -1, 301, 10, 10, 100, 13, kChild | WS_TABSTOP | WS_BORDER, 0, 0},
    {"STATIC", "A note long enough to wrap over several lines of its control, as the notes of the settings dialogs do.", -1,
     302, 10, 30, 190, 40, kChild, 0, 0},
    {"COMBOBOX", "", -1, 303, 10, 72, 100, 120, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0},
};
const plat::DialogTemplate kDialogs[] = {
    {{nullptr, 10}, true, "Layer dialog", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 212, 100, "MS Shell Dlg", 8, 0, 0,
     0, nullptr, nullptr, kButtons, 6},
    {{nullptr, 11}, true, "Nested dialog", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 212, 100, "MS Shell Dlg", 8, 0,
     0, 0, nullptr, nullptr, kButtons, 2},
};
const plat::ResourceTable kTable = {nullptr, 0, nullptr, 0, kDialogs, 2};

// One message as RecordingProc received it. For WM_INITDIALOG, wParam is a window handle, so id
// and code hold its halves and mean something only for WM_COMMAND.
struct Seen {
    UINT message;
    WORD id;
    WORD code;
    bool visible;
};

// A dialog procedure is a plain function with no access to the fixture, so it reaches the running
// test's log through this pointer.
std::vector<Seen>* seen = nullptr;
std::function<void(HWND, WORD)> onCommand;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG || message == WM_COMMAND) {
        // Logged before anything below can end the dialog or open another, so the entries keep
        // arrival order and the visibility is that on arrival.
        seen->push_back({message, LOWORD(wParam), HIWORD(wParam), IsWindowVisible(dialog) != FALSE});
    }
    // An init parameter of 77 asks for the dialog to end before it is shown, with 77 as its
    // result.
    if (message == WM_INITDIALOG && lParam == 77) EndDialog(dialog, 77);
    if (message == WM_COMMAND && onCommand) onCommand(dialog, LOWORD(wParam));
    // TRUE for WM_INITDIALOG lets the system set the initial focus; FALSE for other messages
    // leaves them to default dialog handling.
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        plat::test::SetResourceTable(&kTable);
        seen = &log;
        onCommand = [](HWND dialog, WORD id) {
            if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
        };
    }
    void TearDown() override {
        plat::test::ClearDialogActions();
        plat::test::SetDialogMessageBoxAnswer(nullptr);
        plat::test::SetResourceTable(nullptr);
        onCommand = nullptr;
        seen = nullptr;
    }
    // Returns the value given to EndDialog, or the failure value of DialogBoxParamA, -1 or 0, when
    // no dialog could be made.
    INT_PTR Run(int id, LPARAM param = 0, HWND owner = nullptr) {
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner, RecordingProc, param);
    }
    std::vector<Seen> log;
};

TEST_F(DialogTest, InitDialogComesBeforeTheDialogShows) {
    plat::test::OnNextDialog([](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(dialog));
        plat::test::ClickControl(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Run(10), IDOK);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_FALSE(log[0].visible);
    EXPECT_EQ(log[1].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(log[1].id, IDOK);
    EXPECT_EQ(log[1].code, BN_CLICKED);
}

TEST_F(DialogTest, EndDialogDuringInitReturnsWithoutShowing) {
    bool acted = false;
    plat::test::OnNextDialog([&](HWND) { acted = true; });
    EXPECT_EQ(Run(10, 77), 77);
    EXPECT_FALSE(acted);
    // The action was never used and refers to the local acted, so it is dropped before that
    // variable goes out of scope.
    plat::test::ClearDialogActions();
}

// The two failures differ in their result: -1 for a template that is not in the table, 0 for an
// owner that is not a window. The empty log shows that the dialog procedure never ran.
TEST_F(DialogTest, MissingTemplateAndDeadOwnerFail) {
    EXPECT_EQ(Run(99), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(Run(10, 0, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ffffff0))), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(log.empty());
}

TEST_F(DialogTest, KeysAndTheFrameSendTheirCommands) {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter presses the default button", [](HWND d) { plat::test::PressKey(d, VK_RETURN); }, IDOK},
        {"Escape is Cancel", [](HWND d) { plat::test::PressKey(d, VK_ESCAPE); }, IDCANCEL},
        {"the close button is Cancel", [](HWND d) { plat::test::CloseByFrame(d); }, IDCANCEL},
        {"a click on Cancel", [](HWND d) { plat::test::ClickControl(GetDlgItem(d, IDCANCEL)); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so entries of the previous dialog would break the count of
        // two and the index below.
        log.clear();
        plat::test::OnNextDialog(c.act);
        EXPECT_EQ(Run(10), c.result) << c.what;
        ASSERT_EQ(log.size(), 2u) << c.what;
        EXPECT_EQ(log[1].id, c.result) << c.what;
    }
}

TEST_F(DialogTest, DisabledButtonsDoNotNotify) {
    // Replaces the default handler, so only command 300 ends this dialog and the last BM_CLICK has
    // to get through for Run to return 300.
    onCommand = [](HWND dialog, WORD id) {
        if (id == 300) EndDialog(dialog, 300);
    };
    plat::test::OnNextDialog([&](HWND dialog) {
        HWND apply = GetDlgItem(dialog, 300);
        ASSERT_NE(apply, nullptr);
        EXPECT_FALSE(EnableWindow(apply, FALSE));  // it was enabled
        EXPECT_FALSE(IsWindowEnabled(apply));
        plat::test::ClickControl(apply);
        SendMessageA(apply, BM_CLICK, 0, 0);
        EXPECT_EQ(log.size(), 1u);  // WM_INITDIALOG alone
        EXPECT_TRUE(EnableWindow(apply, TRUE));  // it was disabled
        SendMessageA(apply, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(Run(10), 300);
}

TEST_F(DialogTest, NestedDialogRunsInsideItsOwner) {
    HWND outer = nullptr, inner = nullptr;
    onCommand = [&](HWND dialog, WORD id) {
        if (id == 300) {
            // Queued while the outer dialog is handling its command, so the next dialog to take it
            // is the nested one. Enter there re-enters this same onCommand with IDOK, which ends
            // the nested dialog and lets the call below return.
            plat::test::OnNextDialog([&](HWND nested) {
                inner = nested;
                EXPECT_EQ(GetParent(nested), outer);
                plat::test::PressKey(nested, VK_RETURN);
            });
            EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(11), dialog, RecordingProc, 0), IDOK);
            EXPECT_FALSE(IsWindow(inner));
            EXPECT_TRUE(IsWindow(dialog));
            // Differs from the nested result IDOK, so Run returning 5 shows that each dialog keeps
            // its own result.
            EndDialog(dialog, 5);
        } else if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
        }
    };
    plat::test::OnNextDialog([&](HWND dialog) {
        outer = dialog;
        plat::test::ClickControl(GetDlgItem(dialog, 300));
    });
    EXPECT_EQ(Run(10), 5);
    EXPECT_NE(inner, nullptr);
    EXPECT_FALSE(IsWindow(outer));
}

TEST_F(DialogTest, LayoutFollowsDialogUnitsOfTheFont) {
    plat::test::OnNextDialog([](HWND dialog) {
        const SIZE base = plat::test::DialogBaseUnits(dialog);
        EXPECT_GE(base.cx, 4);
        EXPECT_LE(base.cx, 9);
        EXPECT_GE(base.cy, 10);
        EXPECT_LE(base.cy, 18);
        const SIZE client = plat::test::DialogClientSize(dialog);
        // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
        // height, rounded down. With a base of 6 by 13 the client area is 318 by 162.
        EXPECT_EQ(client.cx, 212 * base.cx / 4);
        EXPECT_EQ(client.cy, 100 * base.cy / 8);
        // A closed drop-down list is one line high, whatever height its template gives the open list.
        const RECT list = plat::test::ControlRect(GetDlgItem(dialog, 303));
        // The template puts the list at 72 with height 120, which would end at 192 in a dialog 100
        // units high.
        EXPECT_LE(list.bottom, client.cy);
        const RECT cancel = plat::test::ControlRect(GetDlgItem(dialog, IDCANCEL));
        EXPECT_EQ(cancel.left, 155 * base.cx / 4);
        EXPECT_EQ(cancel.top, 80 * base.cy / 8);
        // The width is scaled on its own, not taken between scaled edges: at base width 5 it is 50
        // * 5 / 4 = 62, while the edges 193 and 256 would give 63.
        EXPECT_EQ(cancel.right - cancel.left, 50 * base.cx / 4);
        EXPECT_EQ(cancel.bottom - cancel.top, 14 * base.cy / 8);
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(Run(10), 1);
}

TEST_F(DialogTest, DialogTextIconAndDefaultButton) {
    plat::test::OnNextDialog([](HWND dialog) {
        char title[64] = {};
        EXPECT_EQ(GetWindowTextA(dialog, title, sizeof(title)), 12);
        EXPECT_STREQ(title, "Layer dialog");
        HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1234));
        EXPECT_EQ(SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
        EXPECT_EQ(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
        // WM_SETICON returns the icon it replaces: null the first time, the made-up handle here.
        // Setting null also takes that handle off the dialog again.
        EXPECT_EQ(SendMessageA(dialog, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
        // The high word of the DM_GETDEFID result is a flag that a default button exists, so only
        // the low word is compared.
        EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
        EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 300)), 300);
        EXPECT_EQ(GetParent(GetDlgItem(dialog, 300)), dialog);
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(Run(10), 1);
}

TEST_F(DialogTest, MessageBoxOverADialogIsOwnedByIt) {
    std::string text, caption;
    HWND owner = nullptr;
    // Answers in place of a real box and keeps the arguments for the checks after Run. It captures
    // locals by reference; TearDown removes it.
    plat::test::SetDialogMessageBoxAnswer([&](HWND o, const std::string& t, const std::string& c, UINT type) {
        owner = o;
        text = t;
        caption = c;
        EXPECT_EQ(type, static_cast<UINT>(MB_ICONINFORMATION));
        return IDOK;
    });
    HWND shown = nullptr;
    plat::test::OnNextDialog([&](HWND dialog) {
        shown = dialog;
        EXPECT_EQ(MessageBoxA(dialog, "Body", "Title", MB_ICONINFORMATION), IDOK);
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(owner, shown);
    EXPECT_EQ(text, "Body");
    EXPECT_EQ(caption, "Title");
}

}  // namespace
