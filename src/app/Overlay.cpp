// The overlay drawn at the end of every scene drawing outside the preview: the screenshot key, the exit
// hint, the view switch, the help toggle, the speed texts and the help page. Keys and timers are handled
// once per pass of drawing; every screen device then draws what that pass shows.
#include <windows.h>
#include <shlobj.h>
#include <time.h>

#include <cstdio>
#include <exception>

#include "app/SaverApp.h"
#include "app/Screenshot.h"
#include "base/TextureFont.h"
#include "camera/Autopilot.h"
#include "input/InputDevices.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "sound/SoundSystem.h"

namespace {

constexpr D3DCOLOR kOverlayColour = 0xFF32B4C8;
constexpr const char* kExitHint = "Press [SPACE BAR] to Exit  [F1] for Help";
constexpr float kHintX = 10.0f;
constexpr float kHintY = 10.0f;
constexpr float kSpeedX = 600.0f;
constexpr float kBaseSpeedY = 60.0f;
constexpr float kRotationSpeedY = 80.0f;

// One line of the help page: what, its key and its alternative (null where the column is empty).
struct HelpLine {
    float y;
    const char* what;
    const char* key;
    const char* alternative;
};

constexpr float kHelpWhatX = 30.0f;
constexpr float kHelpKeyX = 150.0f;
constexpr float kHelpAlternativeX = 300.0f;

constexpr HelpLine kHelpPage[] = {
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

// A key's press is answered once: a press that lasts a single poll also reads as pressed in the poll of its
// release, which would toggle twice.
void ClearPressed(InputDevices& input, int action) {
    if (input.bindings[action] != nullptr) {
        input.bindings[action]->pressed = 0;
    }
}

bool SpeedKeyDown(const InputDevices& input) {
    return input.ActionDown(ActionSpeedUp) || input.ActionDown(ActionSpeedDown) ||
           input.ActionDown(ActionTurnSpeedUp) || input.ActionDown(ActionTurnSpeedDown);
}

}  // namespace

void SaverApp::DrawOverlay() {
    if (mode == ModePreview) {
        return;
    }
    if (overlay.BeginsPass(currentUnit)) {
        if (input != nullptr && input->ActionPressed(ActionScreenshot)) {
            TakeScreenshot();
        }
        const bool activity = input != nullptr && (input->rotating || input->translating || input->anyKey);
        overlay.StepHint(showExitMessage != 0, activity, frameTime);
        if (input != nullptr && input->ActionPressed(ActionViewSwitch)) {
            SwitchView();
            ClearPressed(*input, ActionViewSwitch);
        }
        if (input != nullptr && input->ActionPressed(ActionHelp)) {
            helpPage = helpPage + 1 > 1 ? 0 : helpPage + 1;
            ClearPressed(*input, ActionHelp);
        }
        overlay.StepSpeedTexts(input != nullptr && SpeedKeyDown(*input), frameTime);
        if (overlay.speedTextsVisible) {
            std::snprintf(overlay.baseSpeedText, sizeof(overlay.baseSpeedText), "BASE Speed: %f",
                          double(baseSpeed));
            std::snprintf(overlay.rotationSpeedText, sizeof(overlay.rotationSpeedText), "Rotation Speed: %f",
                          double(rotationSpeed));
        }
    }

    if (font == nullptr) {
        return;
    }
    if (overlay.hintVisible) {
        font->DrawString(kHintX, kHintY, kOverlayColour, kExitHint);
    }
    if (overlay.speedTextsVisible) {
        font->DrawString(kSpeedX, kBaseSpeedY, kOverlayColour, overlay.baseSpeedText);
        font->DrawString(kSpeedX, kRotationSpeedY, kOverlayColour, overlay.rotationSpeedText);
    }
    if (helpPage == 1) {
        for (const HelpLine& line : kHelpPage) {
            font->DrawString(kHelpWhatX, line.y, kOverlayColour, line.what);
            if (line.key != nullptr) {
                font->DrawString(kHelpKeyX, line.y, kOverlayColour, line.key);
            }
            if (line.alternative != nullptr) {
                font->DrawString(kHelpAlternativeX, line.y, kOverlayColour, line.alternative);
            }
        }
    }
}

// The click comes first, then the name from the desktop folder, the date and the time. A failed screenshot
// is kept as a message and never ends the saver; the key's pressed state is cleared whatever happened, so
// one press takes one screenshot.
void SaverApp::TakeScreenshot() {
    if (theSoundSystem) {
        theSoundSystem->PlayClick();
    }
    char date[16] = {};
    char clock[16] = {};
    _strdate(date);
    _strtime(clock);
    char folder[MAX_PATH] = {};
    char path[MAX_PATH + 32] = {};
    overlay.screenshotError[0] = '\0';
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) {
        folder[0] = '\0';
    }
    if (BuildScreenshotPath(path, sizeof(path), folder, date, clock)) {
        try {
            Screenshot(device, path);
        } catch (const std::exception& error) {
            lstrcpynA(overlay.screenshotError, error.what(), sizeof(overlay.screenshotError));
        }
    } else {
        lstrcpynA(overlay.screenshotError, "Function \"Screenshot\": no file name in the desktop folder.",
                  sizeof(overlay.screenshotError));
    }
    if (input != nullptr) {
        ClearPressed(*input, ActionScreenshot);
    }
}

// Back to the home cell, onto the recorded path of its camera nearest the cell's centre, from the path's
// start. Without such a path (no camera there, or none that can fly) the viewer stays where it is.
void SaverApp::SwitchView() {
    if (autopilot == nullptr || world == nullptr) {
        return;
    }
    const int32_t cell = world->currentCell;
    const D3DXVECTOR3 centre = world->currentCellCentre;
    world->currentCell = World::kStartCell;
    world->currentCellCentre = world->CellCentre(World::kStartCell);
    if (!autopilot->JumpToRecordedPath(World::kStartCell)) {
        world->currentCell = cell;
        world->currentCellCentre = centre;
    }
}
