#include "app/OverlayState.h"

bool OverlayState::BeginsPass(unsigned unit) {
    const bool begins = lastUnit == UINT_MAX || unit <= lastUnit;
    lastUnit = unit;
    return begins;
}

// The hint comes with input after a pause (at the start, one quiet frame is pause enough, as the idle time
// starts full), stays its duration whatever input follows, and then waits for the next pause.
void OverlayState::StepHint(bool enabled, bool activity, float frameTime) {
    if (!enabled) {
        hintVisible = false;
        return;
    }
    hintVisible = (activity && hintIdleTime > kHintPause) ||
                  (hintShownTime > 0.0f && hintShownTime < kHintDuration);
    if (hintVisible) {
        hintShownTime += frameTime;
        hintIdleTime = 0.0f;
    } else {
        hintShownTime = 0.0f;
        hintIdleTime += frameTime;
    }
    if (activity) {
        hintIdleTime = 0.0f;
    }
}

void OverlayState::StepSpeedTexts(bool speedKeyDown, float frameTime) {
    if (speedKeyDown) {
        speedTextTime = 0.0f;
    }
    speedTextsVisible = speedTextTime < kSpeedTextDuration;
    if (speedTextsVisible) {
        speedTextTime += frameTime;
    }
}
