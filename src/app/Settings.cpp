// The application settings: loaded from and saved to HKCU "Software\QEL\ORVANEL" (with the display settings
// of every monitor), and the settings dialog that edits them.
#include "app/Settings.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/SaverApp.h"
#include "base/RegistryValues.h"

#ifndef ORVANEL_WEB_PAGE
#define ORVANEL_WEB_PAGE "https://www.qel.example/screen_savers/"
#endif

namespace {

constexpr int SaverIcon = 108;

// A string value into a 256-byte field: at most 255 bytes and always a terminating zero. Anything but a
// REG_SZ leaves the field as it is.
void ReadMessage(HKEY key, const char* name, char (&field)[256]) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return;
    std::vector<char> data(size + 1, 0);
    DWORD got = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return;
    }
    const size_t length = strnlen(data.data(), std::min<size_t>(got, sizeof(field) - 1));
    std::memcpy(field, data.data(), length);
    std::memset(field + length, 0, sizeof(field) - length);
}

// The message with its terminating zero; a stored REG_SZ holds the text and nothing after it.
LONG WriteMessage(HKEY key, const char* name, const char (&field)[256]) {
    const size_t length = strnlen(field, sizeof(field) - 1);
    std::vector<char> data(field, field + length);
    data.push_back(0);
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

// The key, or null with the reason in `status` when it cannot be opened.
HKEY OpenAppKey(const char* path, REGSAM access, LONG* status = nullptr) {
    HKEY key = nullptr;
    const LONG opened =
        RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    if (status) *status = opened;
    return opened == ERROR_SUCCESS ? key : nullptr;
}

// Tells the user that the settings were not saved, and why.
void ShowSaveFailure(HWND owner, const char* title, HRESULT result) {
    const DWORD code = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<DWORD>(result);
    char reason[256] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                       sizeof(reason), nullptr) == 0) {
        std::snprintf(reason, sizeof(reason), "Error %lu.", static_cast<unsigned long>(code));
    }
    size_t length = std::strlen(reason);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' ')) {
        reason[--length] = '\0';
    }
    char text[400];
    std::snprintf(text, sizeof(text), "The settings could not be saved.\n\n%s", reason);
    MessageBoxA(owner, text, title, MB_OK | MB_ICONERROR);
}

}  // namespace

float SpeedFactorFromPosition(DWORD p) {
    const double factor = p >= 128 ? 1.0 + (static_cast<double>(p) - 128.0) * 0.0078125 * 9.0
                                   : 0.1 + static_cast<double>(p) * 0.0078125 * 0.9;
    return static_cast<float>(factor);
}

float ClampSpeedFactor(float factor) {
    if (!(factor >= 0.1f)) return 0.1f;  // also NaN
    if (factor > 10.0f) return 10.0f;
    return factor;
}

DWORD PositionFromSpeedFactor(float factor) {
    const double f = ClampSpeedFactor(factor);
    // Rounded, not truncated: a factor loaded from a position lies a float's step away from it on either side.
    const double p = f < 1.0 ? std::floor((f - 0.1) * (1280.0 / 9.0) + 0.5)
                             : 128.0 + std::floor((f - 1.0) * (128.0 / 9.0) + 0.5);
    return static_cast<DWORD>(std::fmin(std::fmax(p, 0.0), static_cast<double>(SpeedPositionMaximum)));
}

void SaverApp::OnReady(int /*adapterIndex*/) { LoadSettings(); }

HRESULT SaverApp::LoadSettings() {
    HKEY key = OpenAppKey(registryKeyPath, KEY_READ);
    if (!key) return S_OK;
    ReadDword(key, "Show Exit Message", &showExitMessage);
    ReadDword(key, "Interrupt on Any Input", &interruptOnAnyInput);
    DWORD position = SpeedPositionDefault;
    ReadDword(key, "Linear Speed Adjust", &position);
    speedFactor = SpeedFactorFromPosition(position);
    rotationFactor = 1.0f;
    DWORD frequency = 0;
    if (ReadDword(key, "Message Repeat Frequency", &frequency)) messageRepeatFrequency = static_cast<int>(frequency);
    ReadMessage(key, "EmbeddedMessage", embeddedMessage);
    LoadScreenSettings(key);
    RegCloseKey(key);
    return S_OK;
}

HRESULT SaverApp::SaveSettings() {
    LONG status = ERROR_SUCCESS;
    HKEY key = OpenAppKey(registryKeyPath, KEY_WRITE, &status);
    if (!key) return HRESULT_FROM_WIN32(status);
    KeepFirstFailure(&status, WriteDword(key, "Show Exit Message", showExitMessage));
    KeepFirstFailure(&status, WriteDword(key, "Interrupt on Any Input", interruptOnAnyInput));
    KeepFirstFailure(&status, WriteMessage(key, "EmbeddedMessage", embeddedMessage));
    KeepFirstFailure(&status, WriteDword(key, "Message Repeat Frequency", static_cast<DWORD>(messageRepeatFrequency)));
    speedFactor = ClampSpeedFactor(speedFactor);
    KeepFirstFailure(&status, WriteDword(key, "Linear Speed Adjust", PositionFromSpeedFactor(speedFactor)));
    KeepFirstFailure(&status, SaveScreenSettings(key));
    RegCloseKey(key);
    return HRESULT_FROM_WIN32(status);
}

void SaverApp::ShowSettings() {
    // The window number of "/c:<n>" comes from outside; a number that names no window gives no owner.
    HWND owner = parentWindow && IsWindow(parentWindow) ? parentWindow : nullptr;
    HINSTANCE module = instance ? instance : GetModuleHandleA(nullptr);
    DialogBoxParamA(module, MAKEINTRESOURCEA(SettingsDialogResource), owner, StaticSettingsDialogProc, 0);
}

INT_PTR CALLBACK SaverApp::StaticSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return theApp ? theApp->SettingsDialogProc(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR SaverApp::SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HINSTANCE module = instance ? instance : GetModuleHandleA(nullptr);
        HICON icon = LoadIconA(module, MAKEINTRESOURCEA(SaverIcon));
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        // Writing the loaded values back at once also creates the ones that were missing.
        SaveSettings();
        SendDlgItemMessageA(dialog, SettingsSpeedSlider, TBM_SETRANGE, TRUE, MAKELPARAM(0, SpeedPositionMaximum));
        SendDlgItemMessageA(dialog, SettingsSpeedSlider, TBM_SETPOS, TRUE,
                            static_cast<LPARAM>(PositionFromSpeedFactor(speedFactor)));
        SendDlgItemMessageA(dialog, SettingsFrequencyUpDown, UDM_SETRANGE, 0,
                            MAKELPARAM(RepeatFrequencyMaximum, RepeatFrequencyMinimum));
        SendDlgItemMessageA(dialog, SettingsFrequencyUpDown, UDM_SETPOS, 0, MAKELPARAM(messageRepeatFrequency, 0));
        CheckDlgButton(dialog, SettingsShowExitMessage, showExitMessage ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, SettingsInterruptOnInput, interruptOnAnyInput ? BST_CHECKED : BST_UNCHECKED);
        // The field holds 255 characters and its zero; the edit takes no more.
        SendDlgItemMessageA(dialog, SettingsMessageEdit, EM_LIMITTEXT, sizeof(embeddedMessage) - 1, 0);
        SendDlgItemMessageA(dialog, SettingsMessageEdit, EM_SETSEL, 0, -1);
        SendDlgItemMessageA(dialog, SettingsMessageEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(embeddedMessage));
        return TRUE;
    }
    case WM_COMMAND: break;
    default: return FALSE;
    }
    switch (LOWORD(wParam)) {
    case IDOK:
        showExitMessage = IsDlgButtonChecked(dialog, SettingsShowExitMessage) == BST_CHECKED ? 1 : 0;
        speedFactor = SpeedFactorFromPosition(
            static_cast<DWORD>(SendDlgItemMessageA(dialog, SettingsSpeedSlider, TBM_GETPOS, 0, 0)));
        if (const HRESULT saved = SaveSettings(); FAILED(saved)) {
            // The dialog stays open with the user's choices, to try again or cancel.
            ShowSaveFailure(dialog, windowTitle, saved);
            break;
        }
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL:
        LoadSettings();
        EndDialog(dialog, IDCANCEL);
        break;
    case SettingsShowExitMessage: ToggleExitMessage(dialog); break;
    case SettingsInterruptOnInput: ToggleInterruptOnInput(dialog); break;
    case SettingsDisplayButton: ShowDisplaySettings(dialog); break;
    case SettingsLogo: OpenWebPage(); break;
    case SettingsMessageEdit: StoreEmbeddedMessage(dialog); break;
    case SettingsFrequencyEdit: StoreRepeatFrequency(dialog); break;
    default: break;
    }
    (void)lParam;
    return TRUE;
}

void SaverApp::ToggleExitMessage(HWND dialog) {
    showExitMessage = showExitMessage ? 0 : 1;
    CheckDlgButton(dialog, SettingsShowExitMessage, showExitMessage ? BST_CHECKED : BST_UNCHECKED);
}

void SaverApp::ToggleInterruptOnInput(HWND dialog) {
    interruptOnAnyInput = interruptOnAnyInput ? 0 : 1;
    CheckDlgButton(dialog, SettingsInterruptOnInput, interruptOnAnyInput ? BST_CHECKED : BST_UNCHECKED);
}

void SaverApp::StoreEmbeddedMessage(HWND dialog) {
    char text[sizeof(embeddedMessage)] = {};
    GetDlgItemTextA(dialog, SettingsMessageEdit, text, sizeof(text));
    std::memcpy(embeddedMessage, text, sizeof(embeddedMessage));
    embeddedMessage[sizeof(embeddedMessage) - 1] = 0;
    // The message is kept at once, so a Cancel afterwards does not lose it.
    if (HKEY key = OpenAppKey(registryKeyPath, KEY_WRITE)) {
        WriteMessage(key, "EmbeddedMessage", embeddedMessage);
        RegCloseKey(key);
    }
}

void SaverApp::StoreRepeatFrequency(HWND dialog) {
    const LRESULT result = SendDlgItemMessageA(dialog, SettingsFrequencyUpDown, UDM_GETPOS, 0, 0);
    // The high word flags buddy text that is no number in the range; only a valid position is kept.
    const int position = static_cast<short>(LOWORD(result));
    if (HIWORD(result) == 0 && position >= RepeatFrequencyMinimum && position <= RepeatFrequencyMaximum) {
        messageRepeatFrequency = position;
    }
}

void SaverApp::OpenWebPage() {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE;
    info.lpVerb = "open";
    info.lpFile = ORVANEL_WEB_PAGE;
    info.nShow = SW_SHOW;
    if (ShellExecuteExA(&info) && info.hProcess) {
        WaitForSingleObject(info.hProcess, 200);
        CloseHandle(info.hProcess);
    }
}
