// The application settings as the registry keeps them: the flight-speed mapping between the stored slider
// position and the speed factor, and the control ids of the settings dialog (resource 106).
#pragma once
#include <windows.h>

enum SettingsControl {
    SettingsShowExitMessage = 1000,
    SettingsInterruptOnInput = 1001,
    SettingsSpeedSlider = 1002,
    SettingsDisplayButton = 1006,
    SettingsLogo = 1007,
    SettingsMessageEdit = 1008,
    SettingsFrequencyUpDown = 1009,
    SettingsFrequencyEdit = 1010,
};

constexpr int SettingsDialogResource = 106;
constexpr DWORD SpeedPositionDefault = 128;
constexpr DWORD SpeedPositionMaximum = 256;
constexpr int RepeatFrequencyMinimum = 1;
constexpr int RepeatFrequencyMaximum = 100;

// The speed factor of a stored position: 0 → 0.1, 128 → 1.0, 256 → 10, linear on each half; a position
// above 256 gives a factor above 10.
float SpeedFactorFromPosition(DWORD position);

// The factor clamped to [0.1, 10].
float ClampSpeedFactor(float factor);

// The position of a factor (clamped first), rounded to the nearest, so that every position 0..256 comes back
// unchanged from SpeedFactorFromPosition.
DWORD PositionFromSpeedFactor(float factor);
