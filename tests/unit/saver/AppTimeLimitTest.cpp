// Past the app-time limit every pass of drawing asks the saver to stop.
#include <gtest/gtest.h>

#include "ShellProbe.h"
#include "base/AppTimer.h"

namespace {

DWORD fakeMilliseconds = 0;

BOOL WINAPI NoFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 0;
    return FALSE;
}
BOOL WINAPI NoCounter(LARGE_INTEGER* count) {
    count->QuadPart = 0;
    return FALSE;
}
DWORD WINAPI FakeMilliseconds() {
    return fakeMilliseconds;
}

class AppTimeLimit : public testing::Test {
protected:
    void SetUp() override {
        static const AppTimerClock clock = {NoFrequency, NoCounter, FakeMilliseconds};
        fakeMilliseconds = 1000;
        AppTimerUseClock(&clock);
        AppTimer(TimerReset);
    }
    void TearDown() override { AppTimerUseClock(nullptr); }
};

TEST_F(AppTimeLimit, PassesBelowTheLimitGoOn) {
    ShellProbe shell;
    fakeMilliseconds += 99999000;  // 99999 s
    shell.DrawAllScreens();
    EXPECT_EQ(shell.quitRequested, 0);
    EXPECT_NEAR(shell.appTime, 99999.0f, 0.01f);
}

TEST_F(AppTimeLimit, EveryPassPastTheLimitRequestsAStop) {
    ShellProbe shell;
    fakeMilliseconds += 100000000;  // 100000 s
    shell.DrawAllScreens();
    EXPECT_EQ(shell.quitRequested, 1);
    // A refused password clears the flag; the next pass sets it again at once.
    shell.quitRequested = 0;
    fakeMilliseconds += 16;
    shell.DrawAllScreens();
    EXPECT_EQ(shell.quitRequested, 1);
}

}  // namespace
