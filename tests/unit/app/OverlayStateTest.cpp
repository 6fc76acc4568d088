// The overlay's timers and passes: when the exit hint comes and how long it stays, how long the speed texts
// outlast the speed keys, and which overlay begins a pass of drawing.
#include <gtest/gtest.h>

#include <vector>

#include "app/OverlayState.h"

namespace {

// A frame time that adds up without rounding, so the durations come out exact.
constexpr float kFrame = 0.25f;

int Frames(float seconds) { return int(seconds / kFrame); }

// Runs frames with the given activity and returns, per frame, whether the hint shows.
std::vector<bool> Hint(OverlayState& state, bool activity, int frames, bool enabled = true) {
    std::vector<bool> shown;
    for (int i = 0; i < frames; ++i) {
        state.StepHint(enabled, activity, kFrame);
        shown.push_back(state.hintVisible);
    }
    return shown;
}

int CountShown(const std::vector<bool>& shown) {
    int n = 0;
    for (bool s : shown) n += s;
    return n;
}

TEST(ExitHint, InputInTheFirstFrameShowsNothingOneQuietFrameIsPauseEnough) {
    OverlayState busyStart;
    EXPECT_EQ(CountShown(Hint(busyStart, true, 1)), 0);
    EXPECT_EQ(CountShown(Hint(busyStart, true, Frames(30))), 0) << "input without a pause never shows it";

    OverlayState quietStart;
    EXPECT_EQ(CountShown(Hint(quietStart, false, 1)), 0);
    EXPECT_EQ(Hint(quietStart, true, 1), std::vector<bool>{true});
}

TEST(ExitHint, StaysItsDurationWhateverInputFollows) {
    for (bool inputGoesOn : {true, false}) {
        SCOPED_TRACE(inputGoesOn);
        OverlayState state;
        Hint(state, false, 1);
        std::vector<bool> shown = Hint(state, true, 1);
        const std::vector<bool> rest = Hint(state, inputGoesOn, Frames(10));
        shown.insert(shown.end(), rest.begin(), rest.end());
        EXPECT_EQ(CountShown(shown), Frames(OverlayState::kHintDuration));
        for (int i = 0; i < Frames(OverlayState::kHintDuration); ++i) EXPECT_TRUE(shown[i]) << i;
    }
}

TEST(ExitHint, ComesBackOnlyAfterInputFollowsAPauseLongerThanTwentySeconds) {
    struct {
        int quietFrames;
        bool shows;
    } cases[] = {
        {Frames(OverlayState::kHintPause), false},
        {Frames(OverlayState::kHintPause) + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quietFrames);
        OverlayState state;
        Hint(state, false, 1);
        Hint(state, true, Frames(5));  // the first hint, and input past its end
        Hint(state, false, c.quietFrames);
        EXPECT_EQ(Hint(state, true, 1).front(), c.shows);
    }
}

TEST(ExitHint, NeverWithShowExitMessageOff) {
    OverlayState state;
    Hint(state, false, 1, false);
    EXPECT_EQ(CountShown(Hint(state, true, Frames(5), false)), 0);
    Hint(state, false, Frames(30), false);
    EXPECT_EQ(CountShown(Hint(state, true, Frames(5), false)), 0);
}

TEST(SpeedTexts, ShowWhileASpeedKeyIsHeldAndTwoAndAHalfSecondsAfter) {
    OverlayState state;
    state.StepSpeedTexts(false, kFrame);
    EXPECT_FALSE(state.speedTextsVisible) << "nothing before the first speed key";

    for (int i = 0; i < Frames(5); ++i) {
        state.StepSpeedTexts(true, kFrame);
        ASSERT_TRUE(state.speedTextsVisible) << i;
    }
    // The last frame with the key held counts its frame; the texts then last the rest of 2.5 s.
    int after = 0;
    for (int i = 0; i < Frames(10); ++i) {
        state.StepSpeedTexts(false, kFrame);
        after += state.speedTextsVisible;
    }
    EXPECT_EQ(after, Frames(OverlayState::kSpeedTextDuration) - 1);
}

TEST(OverlayPasses, AnOverlayOnAUnitNotAfterTheLastBeginsAPass) {
    struct {
        std::vector<unsigned> units;
        std::vector<bool> begins;
    } cases[] = {
        {{0, 0, 0}, {true, true, true}},
        {{0, 1, 0, 1}, {true, false, true, false}},
        {{0, 1, 2, 1, 2}, {true, false, false, true, false}},  // unit 0 skipped a pass
    };
    for (const auto& c : cases) {
        OverlayState state;
        std::vector<bool> begins;
        for (unsigned u : c.units) begins.push_back(state.BeginsPass(u));
        EXPECT_EQ(begins, c.begins);
    }
}

}  // namespace
