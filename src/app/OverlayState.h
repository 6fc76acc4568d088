// The overlay's state across frames: the exit hint's idle and shown timers, the speed texts' timer, and what
// the current pass shows. The timers and the keys advance once per pass of drawing, so with several screen
// devices every device shows the same overlay and no timer runs faster.
#pragma once
#include <climits>

struct OverlayState {
    // Seconds without input after which input brings up the exit hint.
    static constexpr float kHintPause = 20.0f;
    // Seconds the exit hint stays.
    static constexpr float kHintDuration = 3.0f;
    // Seconds the speed texts stay after the last speed key.
    static constexpr float kSpeedTextDuration = 2.5f;

    float hintIdleTime = kHintPause;
    float hintShownTime = 0.0f;
    float speedTextTime = kSpeedTextDuration;
    bool hintVisible = false;
    bool speedTextsVisible = false;
    // The texts of the speeds, formatted once per pass.
    char baseSpeedText[64] = {};
    char rotationSpeedText[64] = {};
    // The message of the last failed screenshot, kept for whoever wants to show it.
    char screenshotError[320] = {};
    // The unit of the last overlay; an overlay on a unit not after it starts a new pass.
    unsigned lastUnit = UINT_MAX;

    // Whether the overlay of this unit begins a new pass.
    bool BeginsPass(unsigned unit);
    // One pass of the exit hint; `enabled` is "Show Exit Message". Sets hintVisible.
    void StepHint(bool enabled, bool activity, float frameTime);
    // One pass of the speed texts. Sets speedTextsVisible.
    void StepSpeedTexts(bool speedKeyDown, float frameTime);
};
