// The display settings per monitor: the "Screen %d" subkeys of the application key and the display-settings
// dialogs, 200 for one adapter and 201 with a tab per monitor. Changes go to the adapter records at once;
// the settings dialog's OK writes them to the registry, and Cancel here puts back what was there before.
#include "saver/DisplaySettings.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "base/Ownership.h"
#include "base/RegistryValues.h"
#include "saver/SaverShell.h"

namespace {

// Moves per-monitor settings between the registry, the adapter records and the dialog controls.
// Loading and saving reach a record through its monitor's adapterIndex, so monitors and adapters
// must be enumerated first. When a dialog opens, the records are copied to displaySettingsBackup;
// the command handlers then edit the records, and RefreshScreenPage fills the controls from them.
// Closing the dialog either drops that copy or restores it, without touching the registry.
void ReadFlag(HKEY key, const char* name, int* field) {
    DWORD value = 0;
    if (ReadDword(key, name, &value)) *field = static_cast<int>(value);
}

// "Adapter ID" is a GUID: only a binary value of exactly 16 bytes counts; anything else reads as zero.
GUID ReadAdapterId(HKEY key) {
    GUID id{};
    unsigned char data[sizeof(GUID)] = {};
    DWORD type = 0, size = sizeof(data);
    // A longer value makes the query itself fail, and a shorter one fails the size test, so a
    // partly filled buffer never becomes an id.
    if (RegQueryValueExA(key, "Adapter ID", nullptr, &type, data, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size == sizeof(GUID)) {
        std::memcpy(&id, data, sizeof(id));
    }
    return id;
}

bool IsZero(const GUID& id) {
    static const GUID zero{};
    return std::memcmp(&id, &zero, sizeof(GUID)) == 0;
}

// The subkey, or null with the reason in `status` when it cannot be opened.
HKEY OpenScreenKey(HKEY parent, int monitorIndex, LONG* status = nullptr) {
    char name[32];
    // Key names count from 1: monitor index 0 uses "Screen 1".
    std::snprintf(name, sizeof(name), "Screen %d", monitorIndex + 1);
    HKEY key = nullptr;
    const LONG opened =
        RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status) *status = opened;
    return opened == ERROR_SUCCESS ? key : nullptr;
}

std::string DialogText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

std::string LoadText(HINSTANCE module, UINT id) {
    char text[512] = {};
    LoadStringA(module, id, text, sizeof(text));
    return text;
}

void EnableItem(HWND dialog, int id, bool enable) {
    // An id the dialog does not contain is passed over, which lets one set of code serve both
    // dialog templates.
    if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable ? TRUE : FALSE);
}

void EnableModeControls(HWND dialog, bool enable) {
    for (int id : {DisplayModeList, DisplayModeLabel, DisplayModeGroup, DisplayModeNote}) EnableItem(dialog, id, enable);
}

}  // namespace

// Walks from hardware to software and returns at the first case that fits. For example, hardware
// that is available, not disabled and not usable, next to usable software, gives 2201; disabling
// the hardware in the same situation gives 2207.
UINT DisplayHelpTextId(const AdapterRecord* a, bool hasMonitor) {
    if (!a || !hasMonitor) return 2206;
    if (a->hardwareAvailable) {
        if (a->disableHardware) {
            if (!a->softwareAvailable) return 2209;
            return a->softwareUsable ? 2207 : 2208;
        }
        if (a->hardwareUsable) return 2200;
        if (!a->softwareAvailable) return 2203;
        return a->softwareUsable ? 2201 : 2202;
    }
    if (!a->softwareAvailable) return 2206;
    return a->softwareUsable ? 2204 : 2205;
}

// Names the first way of rendering that works: 2210 for hardware, 2211 for software, 2212 for
// neither. Ticking "Disable Hardware" on a usable card therefore changes 2210 to 2211, or to 2212
// when software is not usable either.
UINT DisplayRenderingTextId(const AdapterRecord* a) {
    if (a && a->hardwareAvailable && !a->disableHardware && a->hardwareUsable) return 2210;
    if (a && a->softwareAvailable && a->softwareUsable) return 2211;
    return 2212;
}

int DisplayModeBits(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

std::string FillNumberTemplate(const char* pattern, int first, int second, int third) {
    const int numbers[3] = {first, second, third};
    int used = 0;
    std::string out;
    for (const char* p = pattern ? pattern : ""; *p; ++p) {
        // The pattern "%d x %d, %d" with 1024, 768 and 32 becomes "1024 x 768, 32"; a fourth "%d"
        // would be copied as it stands. Looking at p[1] stays within the string, since after a
        // final "%" it is the terminator.
        if (p[0] == '%' && p[1] == 'd' && used < 3) {
            out += std::to_string(numbers[used++]);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void SaverShell::LoadScreenSettings(HKEY key) {
    DWORD same = 0;
    // A value missing from the registry leaves the current setting unchanged; the same holds for
    // the flags read below.
    if (ReadDword(key, "AllScreensSame", &same)) allScreensSame = same;
    for (unsigned m = 0; m < monitorCount && m < MaxScreenRecords; ++m) {
        const int a = monitors[m].adapterIndex;
        // A monitor may have no adapter record, and then it has nowhere to keep settings. Its
        // subkey is not even opened.
        if (a < 0 || static_cast<unsigned>(a) >= adapterCount || !adapters[a]) continue;
        AdapterRecord& adapter = *adapters[a];
        HKEY screen = OpenScreenKey(key, static_cast<int>(m));
        if (!screen) continue;
        // A missing or malformed id reads as zero and counts as a match below, so settings stored
        // without an id are still used.
        const GUID id = ReadAdapterId(screen);
        ReadFlag(screen, "Leave Black", &adapter.leaveBlack);
        // Values stored for another graphics card are not this adapter's, except whether the monitor stays black.
        if (IsZero(id) || std::memcmp(&id, &adapter.identifier.DeviceIdentifier, sizeof(GUID)) == 0) {
            ReadFlag(screen, "Disable Hardware", &adapter.disableHardware);
            ReadDword(screen, "Width", &adapter.storedWidth);
            ReadDword(screen, "Height", &adapter.storedHeight);
            ReadDword(screen, "Format", &adapter.storedFormat);
        }
        RegCloseKey(screen);
    }
}

LONG SaverShell::SaveScreenSettings(HKEY key) {
    LONG first = WriteDword(key, "AllScreensSame", allScreensSame);
    // Writing goes on after a failure, so one value that cannot be stored does not hold back the
    // others or the remaining monitors.
    auto keep = [&first](LONG status) { KeepFirstFailure(&first, status); };
    for (unsigned m = 0; m < monitorCount && m < MaxScreenRecords; ++m) {
        const int a = monitors[m].adapterIndex;
        if (a < 0 || static_cast<unsigned>(a) >= adapterCount || !adapters[a]) continue;
        const AdapterRecord& adapter = *adapters[a];
        LONG opened = ERROR_SUCCESS;
        HKEY screen = OpenScreenKey(key, static_cast<int>(m), &opened);
        // Recorded before the skip, or a subkey that cannot be opened would go unreported.
        keep(opened);
        if (!screen) continue;
        keep(WriteDword(screen, "Leave Black", static_cast<DWORD>(adapter.leaveBlack)));
        keep(WriteDword(screen, "Disable Hardware", static_cast<DWORD>(adapter.disableHardware)));
        keep(WriteDword(screen, "Width", adapter.storedWidth));
        keep(WriteDword(screen, "Height", adapter.storedHeight));
        keep(WriteDword(screen, "Format", adapter.storedFormat));
        // Stored beside the settings so that LoadScreenSettings can tell whether they were made
        // for the adapter now on this monitor.
        keep(RegSetValueExA(screen, "Adapter ID", 0, REG_BINARY,
                            reinterpret_cast<const BYTE*>(&adapter.identifier.DeviceIdentifier), sizeof(GUID)));
        RegCloseKey(screen);
    }
    return first;
}

void SaverShell::ShowDisplaySettings(HWND owner) {
    // Tabs are used only with at least two adapters and when the saver is not limited to one
    // screen.
    const int id = adapterCount < 2 || oneScreenOnly ? DisplaySettingsSingleDialog : DisplaySettingsTabbedDialog;
    HINSTANCE module = instance ? instance : GetModuleHandleA(nullptr);
    // The call is modal and returns after EndDialog, so the backup is needed only while it runs.
    DialogBoxParamA(module, MAKEINTRESOURCEA(id), owner, StaticDisplaySettingsProc, 0);
}

// Windows needs a plain function here; it passes each message to the framework object. FALSE, when
// there is none, leaves the message to the default dialog handling.
INT_PTR CALLBACK SaverShell::StaticDisplaySettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return theShell ? theShell->DisplaySettingsProc(dialog, message, wParam, lParam) : FALSE;
}

int SaverShell::DisplaySettingsMonitor(HWND dialog) {
    // Index 0 stands when the dialog has no tab control and the saver is not limited to one
    // screen.
    int m = 0;
    if (oneScreenOnly) {
        // Without a usable adapter there is no primary one, and so no monitor to show.
        const int a = PickPrimaryAdapter();
        m = a >= 0 && static_cast<unsigned>(a) < adapterCount && adapters[a] ? adapters[a]->monitorIndex : -1;
    } else if (HWND tabs = GetDlgItem(dialog, DisplayTabs)) {
        // Tabs are inserted in monitor order, so the tab index is the monitor index. Without a
        // selection the control answers -1, which the final range test passes on as "none".
        m = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    }
    return m >= 0 && static_cast<unsigned>(m) < monitorCount && m < static_cast<int>(MaxScreenRecords) ? m : -1;
}

// Expects an index from DisplaySettingsMonitor: a negative one gives null, but the upper bound is
// not tested here. Callers must also handle null for a monitor without an adapter.
static AdapterRecord* AdapterOfMonitor(SaverShell& shell, int m) {
    if (m < 0) return nullptr;
    const int a = shell.monitors[m].adapterIndex;
    return a >= 0 && static_cast<unsigned>(a) < shell.adapterCount ? shell.adapters[a] : nullptr;
}

// Rebuilds every control that depends on the chosen monitor from its adapter record. It runs when
// the dialog opens, when the tab changes and when hardware use is switched, and it changes no
// record, so it can be repeated at will.
void SaverShell::RefreshScreenPage(HWND dialog) {
    HINSTANCE module = instance ? instance : GetModuleHandleA(nullptr);
    const int m = DisplaySettingsMonitor(dialog);
    AdapterRecord* adapter = AdapterOfMonitor(*this, m);

    SetDlgItemTextA(dialog, DisplayAdapterName, m >= 0 ? monitors[m].adapterDescription : "");
    SetDlgItemTextA(dialog, DisplayRenderingText, LoadText(module, DisplayRenderingTextId(adapter)).c_str());

    // The test leaves out disableHardware on purpose: the box must stay enabled while it is
    // ticked, or the user could not untick it.
    if (adapter && adapter->hardwareAvailable && adapter->hardwareUsable) {
        EnableItem(dialog, DisplayDisableHardware, true);
        CheckDlgButton(dialog, DisplayDisableHardware, adapter->disableHardware ? BST_CHECKED : BST_UNCHECKED);
    } else {
        EnableItem(dialog, DisplayDisableHardware, false);
        CheckDlgButton(dialog, DisplayDisableHardware, BST_UNCHECKED);
    }

    // With usable hardware that is disabled and no usable software, nothing can be shown: the
    // choice is greyed and "show nothing" appears selected. The record's leaveBlack keeps its
    // value, so the user's choice returns once the hardware is enabled again.
    const bool canShow = adapter && ((adapter->hardwareUsable && !adapter->disableHardware) || adapter->softwareUsable);
    for (int id : {DisplayShowSaver, DisplayShowNothing, DisplayUsageGroup}) EnableItem(dialog, id, canShow);
    const bool black = !canShow || adapter->leaveBlack;
    CheckDlgButton(dialog, DisplayShowSaver, black ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, DisplayShowNothing, black ? BST_CHECKED : BST_UNCHECKED);
    // Reads back the button set just above, so the mode list is also greyed when black is forced
    // rather than chosen.
    EnableModeControls(dialog, IsDlgButtonChecked(dialog, DisplayShowNothing) != BST_CHECKED);

    // Emptied before the adapter test, so that a monitor without an adapter does not show the
    // modes of the previous tab.
    SendDlgItemMessageA(dialog, DisplayModeList, CB_RESETCONTENT, 0, 0);
    if (!adapter) return;
    const std::string automatic = DialogText(dialog, DisplayAutomaticText);
    SendDlgItemMessageA(dialog, DisplayModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(automatic.c_str()));
    // The automatic entry carries -1, which no mode index can equal. The selection handler
    // recognises it by position 0, so it has to be added first and the list must keep insertion
    // order.
    SendDlgItemMessageA(dialog, DisplayModeList, CB_SETITEMDATA, 0, static_cast<LPARAM>(-1));
    // Automatic stays selected when the stored mode is not among those listed, for example when 0
    // by 0 is stored.
    int selected = 0;
    if (adapter->currentDeviceType >= 0 && static_cast<unsigned>(adapter->currentDeviceType) < adapter->deviceTypeCount) {
        const DeviceTypeRecord& type = adapter->deviceTypes[adapter->currentDeviceType];
        const std::string pattern = DialogText(dialog, DisplayModeTemplate);
        for (unsigned k = 0; k < type.modeCount && k < MaxModesPerType; ++k) {
            const DisplayModeEntry& mode = type.modes[k];
            const std::string text = FillNumberTemplate(pattern.c_str(), static_cast<int>(mode.width),
                                                        static_cast<int>(mode.height), DisplayModeBits(mode.format));
            const LRESULT item =
                SendDlgItemMessageA(dialog, DisplayModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (item < 0) continue;
            // The mode index is kept with the item because positions differ from it: the automatic
            // entry shifts mode 0 to position 1, and an entry that could not be added shifts the
            // rest again.
            SendDlgItemMessageA(dialog, DisplayModeList, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(k));
            if (mode.width == adapter->storedWidth && mode.height == adapter->storedHeight &&
                static_cast<DWORD>(mode.format) == adapter->storedFormat) {
                selected = static_cast<int>(item);
            }
        }
    }
    SendDlgItemMessageA(dialog, DisplayModeList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

INT_PTR SaverShell::DisplaySettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    HINSTANCE module = instance ? instance : GetModuleHandleA(nullptr);
    switch (message) {
    case WM_INITDIALOG: {
        HICON icon = LoadIconA(module, MAKEINTRESOURCEA(SaverIconResource));
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        // Only a dialog with a tab control gets labels; elsewhere this step is skipped.
        if (HWND tabs = GetDlgItem(dialog, DisplayTabs)) {
            const std::string pattern = DialogText(dialog, DisplayTabTemplate);
            for (unsigned m = 0; m < monitorCount && m < MaxScreenRecords; ++m) {
                std::string label = FillNumberTemplate(pattern.c_str(), static_cast<int>(m + 1));
                TCITEMA item{};
                item.mask = TCIF_TEXT;
                // The structure wants a writable pointer. The string has to live until
                // SendMessageA returns, which it does as a local of the loop body.
                item.pszText = &label[0];
                SendMessageA(tabs, TCM_INSERTITEMA, m, reinterpret_cast<LPARAM>(&item));
            }
        }
        // A copy left from an earlier dialog is freed before it is replaced.
        delete displaySettingsBackup;
        // Null when memory runs out, so each later use tests the pointer first. The copy must be
        // taken before any command can edit a record.
        displaySettingsBackup = new (std::nothrow) DisplaySettingsBackup{};
        for (unsigned a = 0; displaySettingsBackup && a < adapterCount && a < MaxScreenRecords; ++a) {
            if (!adapters[a]) continue;
            const AdapterRecord& r = *adapters[a];
            displaySettingsBackup->adapters[a] = {r.storedWidth, r.storedHeight, r.storedFormat, r.leaveBlack,
                                                  r.disableHardware};
        }
        if (displaySettingsBackup) displaySettingsBackup->allScreensSame = allScreensSame;
        RefreshScreenPage(dialog);
        CheckDlgButton(dialog, DisplaySameImage, allScreensSame ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // This notification arrives after the selection has moved, so the refresh already reads
        // the new tab.
        if (header && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
            RefreshScreenPage(dialog);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND: break;
    default: return FALSE;
    }

    // Looked up afresh for each command because the tab may have changed since the last one. The
    // adapter can be null, and the cases that edit it test for that.
    const int m = DisplaySettingsMonitor(dialog);
    AdapterRecord* adapter = AdapterOfMonitor(*this, m);
    switch (LOWORD(wParam)) {
    case IDOK:
        // The records already hold the edits, so accepting them means just giving up the copy.
        DeleteAndNull(displaySettingsBackup);
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        if (displaySettingsBackup) {
            // Restores all adapters, not just the visible tab's, since the user may have edited
            // several. Indexes and bounds match those used when the copy was made.
            for (unsigned a = 0; a < adapterCount && a < MaxScreenRecords; ++a) {
                if (!adapters[a]) continue;
                const ScreenSettingsRecord& b = displaySettingsBackup->adapters[a];
                adapters[a]->storedWidth = b.storedWidth;
                adapters[a]->storedHeight = b.storedHeight;
                adapters[a]->storedFormat = b.storedFormat;
                adapters[a]->leaveBlack = b.leaveBlack;
                adapters[a]->disableHardware = b.disableHardware;
            }
            allScreensSame = displaySettingsBackup->allScreensSame;
            DeleteAndNull(displaySettingsBackup);
        }
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case DisplayHelpButton: {
        // A monitor record without a system handle counts as no monitor and gets help text 2206.
        const bool hasMonitor = m >= 0 && monitors[m].monitor != nullptr;
        const std::string text = LoadText(module, DisplayHelpTextId(adapter, hasMonitor));
        MessageBoxA(dialog, text.c_str(), m >= 0 ? monitors[m].adapterDescription : "", MB_ICONINFORMATION);
        return TRUE;
    }
    case DisplayDisableHardware:
        if (adapter) {
            adapter->disableHardware = IsDlgButtonChecked(dialog, DisplayDisableHardware) == BST_CHECKED;
            // A full refresh is needed, as this flag also decides the rendering text and whether
            // the saver can be shown at all.
            RefreshScreenPage(dialog);
        }
        return TRUE;
    case DisplayShowSaver:
    case DisplayShowNothing:
        if (adapter) {
            adapter->leaveBlack = IsDlgButtonChecked(dialog, DisplayShowNothing) == BST_CHECKED;
            // Here just the mode controls depend on the choice, so the page is not rebuilt and the
            // list keeps its selection.
            EnableModeControls(dialog, !adapter->leaveBlack);
        }
        return TRUE;
    case DisplayModeList: {
        // The list also reports events such as opening and closing; those are taken as handled
        // without changing anything.
        if (HIWORD(wParam) != CBN_SELCHANGE || !adapter) return TRUE;
        const LRESULT selection = SendDlgItemMessageA(dialog, DisplayModeList, CB_GETCURSEL, 0, 0);
        if (selection < 0) return TRUE;
        if (selection == 0) {
            // Zero width, height and format together mean the automatic mode, so no separate flag
            // is stored.
            adapter->storedWidth = adapter->storedHeight = adapter->storedFormat = 0;
            return TRUE;
        }
        const LRESULT k = SendDlgItemMessageA(dialog, DisplayModeList, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
        // Repeats the check made when the list was filled, because the mode index means something
        // only within the current device type.
        if (adapter->currentDeviceType < 0 || static_cast<unsigned>(adapter->currentDeviceType) >= adapter->deviceTypeCount) {
            return TRUE;
        }
        const DeviceTypeRecord& type = adapter->deviceTypes[adapter->currentDeviceType];
        // The lower bound rejects the -1 that a failed query returns; the upper one keeps the
        // index inside the list of modes.
        if (k >= 0 && static_cast<unsigned>(k) < type.modeCount) {
            adapter->storedWidth = type.modes[k].width;
            adapter->storedHeight = type.modes[k].height;
            adapter->storedFormat = static_cast<DWORD>(type.modes[k].format);
        }
        return TRUE;
    }
    case DisplaySameImage:
        // Applies to the whole saver rather than to the selected monitor, so it works without an
        // adapter.
        allScreensSame = IsDlgButtonChecked(dialog, DisplaySameImage) == BST_CHECKED;
        return TRUE;
    default: return FALSE;
    }
}
