// Test hooks of the dialog layer: tests drive running dialogs through them as a user would. Program code
// never includes this header.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace plat::test {

// Runs `action` once the next dialog has shown (after WM_INITDIALOG, inside its modal loop). Actions queue:
// each dialog that shows takes the oldest one. A dialog with no action waiting runs as for a user.
void OnNextDialog(std::function<void(HWND dialog)> action);
// Drops the actions still waiting.
void ClearDialogActions();

// While set, every message box (MessageBoxA, whoever owns it) is answered by `answer` instead of being shown.
void SetDialogMessageBoxAnswer(
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)> answer);

// What a user does to a control, through the widget so the control notifies as it would for a user.
void ClickControl(HWND control);            // buttons, check boxes, radio buttons, notifying statics
void TypeText(HWND edit, const char* text); // replaces an edit's text as typing would
void DragTrackbar(HWND trackbar, int position);
void SelectComboItem(HWND combo, int index);
void SelectTab(HWND tab, int index);
void ClickUpDown(HWND upDown, bool up);
// Enter (VK_RETURN) or Escape (VK_ESCAPE) pressed in the dialog; closing the window by its frame.
void PressKey(HWND dialog, int virtualKey);
void CloseByFrame(HWND dialog);

// The dialog's client size in pixels as its layout asks for it, and the dialog base units it was laid out with.
SIZE DialogClientSize(HWND dialog);
SIZE DialogBaseUnits(HWND dialog);
// Whether the dialog's window shows an icon (set through WM_SETICON).
bool DialogShowsIcon(HWND dialog);
// A control's rectangle in the dialog's client area, in pixels.
RECT ControlRect(HWND control);
// Whether the control shows an image (a static bitmap whose resource was found).
bool ControlHasImage(HWND control);

}  // namespace plat::test
