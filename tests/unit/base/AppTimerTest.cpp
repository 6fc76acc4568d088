// AppTimer on a clock the test turns by hand: the seven commands, the stopped state and the millisecond
// clock the timer falls back on when there is no performance counter.
#include "base/AppTimer.h"

#include <gtest/gtest.h>
#include <mmsystem.h>

#include "kernel/KernelTestHooks.h"

namespace {

// The hand-turned clock: a counter of 1000 ticks per second, or a millisecond clock.
bool g_hasCounter = true;
LONGLONG g_ticks = 0;
DWORD g_milliseconds = 0;

BOOL WINAPI FakeFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = g_hasCounter ? 1000 : 0;
    return g_hasCounter ? TRUE : FALSE;
}

BOOL WINAPI FakeCounter(LARGE_INTEGER* count) {
    count->QuadPart = g_ticks;
    return TRUE;
}

DWORD WINAPI FakeMilliseconds() { return g_milliseconds; }

const AppTimerClock kFakeClock = {FakeFrequency, FakeCounter, FakeMilliseconds};

struct Step {
    long long clock;  // counter ticks or milliseconds: one second is 1000 of either
    int command;
    float expected;
};

// One run of the timer, the same in counter ticks and in milliseconds.
const Step kScript[] = {
    {5000, TimerReset, 0},
    {7500, TimerAppTime, 2.5f},
    {7500, TimerAbsoluteTime, 7.5f},
    {7500, TimerElapsedTime, 2.5f},
    {7500, TimerElapsedTime, 0},  // twice in a row: nothing has passed
    {8000, TimerStop, 0},
    {10000, TimerAppTime, 3.0f},       // stopped: measured against the stop time
    {10000, TimerElapsedTime, 0},      // the stop took the last elapsed time
    {10000, TimerAbsoluteTime, 10.0f},  // the running clock
    {10000, TimerStop, 0},              // a second stop changes nothing
    {10500, TimerAppTime, 3.0f},
    {10500, TimerAdvance, 0},
    {10500, TimerAppTime, 3.1f},  // the stop time stepped on by a tenth
    {10500, TimerElapsedTime, 0.1f},
    {12000, TimerStart, 0},  // the 3.9 s stopped do not count
    {13000, TimerAppTime, 4.1f},
    {13000, TimerElapsedTime, 1.0f},
    {13000, TimerAdvance, 0},     // running: ignored, the timer keeps running
    {14000, TimerAppTime, 5.1f},  // still following the clock
    {14000, TimerStart, 0},       // start while running only takes the elapsed time
    {14500, TimerElapsedTime, 0.5f},
    {14500, TimerAppTime, 5.6f},
    {15000, TimerStop, 0},
    {16000, TimerReset, 0},  // a reset while stopped starts from the stop time and runs
    {16000, TimerAppTime, 1.0f},
    {16000, 7, -1.0f},
    {16000, -1, -1.0f},
};

class AppTimerOnFakeClock : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_hasCounter = GetParam();
        AppTimerUseClock(&kFakeClock);
    }
    void TearDown() override { AppTimerUseClock(nullptr); }

    // Sets the clock the timer reads and leaves the other one at a value that would give wrong answers.
    void SetClock(long long value) {
        if (g_hasCounter) {
            g_ticks = value;
            g_milliseconds = 123456;
        } else {
            g_milliseconds = static_cast<DWORD>(value);
            g_ticks = 987654;
        }
    }
};

TEST_P(AppTimerOnFakeClock, FollowsTheCommandScript) {
    int line = 0;
    for (const Step& step : kScript) {
        SetClock(step.clock);
        EXPECT_NEAR(AppTimer(static_cast<AppTimerCommand>(step.command)), step.expected, 1e-4f)
            << "step " << line << ": command " << step.command << " at " << step.clock;
        ++line;
    }
}

TEST_P(AppTimerOnFakeClock, AppTimeCountsFromTheFirstStart) {
    SetClock(2000);
    EXPECT_NEAR(AppTimer(TimerAppTime), 2.0f, 1e-4f) << "before the start: from the clock's zero";
    AppTimer(TimerStart);
    SetClock(2500);
    EXPECT_NEAR(AppTimer(TimerAppTime), 0.5f, 1e-4f);
    EXPECT_NEAR(AppTimer(TimerElapsedTime), 0.5f, 1e-4f);
    EXPECT_NEAR(AppTimer(TimerAbsoluteTime), 2.5f, 1e-4f);
}

TEST_P(AppTimerOnFakeClock, AdvanceWhileRunningNeverFreezesTheAppTime) {
    SetClock(1000);
    AppTimer(TimerStart);
    AppTimer(TimerAdvance);
    SetClock(3000);
    EXPECT_NEAR(AppTimer(TimerAppTime), 2.0f, 1e-4f);
    // And the timer can still be stopped and started as usual.
    AppTimer(TimerStop);
    SetClock(4000);
    EXPECT_NEAR(AppTimer(TimerAppTime), 2.0f, 1e-4f);
    AppTimer(TimerStart);
    SetClock(4500);
    EXPECT_NEAR(AppTimer(TimerAppTime), 2.5f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ClockSource, AppTimerOnFakeClock, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "PerformanceCounter" : "MillisecondClock";
                         });

// The default clock is the machine's: the layer's counter, or its millisecond clock when it has none.
TEST(AppTimerOnMachineClock, ReadsTheCounterOrTheMillisecondClock) {
    for (bool noCounter : {false, true}) {
        SCOPED_TRACE(noCounter ? "no counter" : "counter");
        plat::test::SetNoPerformanceCounter(noCounter);
        AppTimerUseClock(nullptr);
        double expected;
        if (noCounter) {
            expected = timeGetTime() * 0.001;
        } else {
            LARGE_INTEGER count, frequency;
            QueryPerformanceCounter(&count);
            QueryPerformanceFrequency(&frequency);
            expected = static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
        }
        // A float of a large uptime keeps about seven digits.
        EXPECT_NEAR(AppTimer(TimerAbsoluteTime), expected, 0.05 + expected * 1e-6);
        AppTimer(TimerStart);
        Sleep(20);
        float app = AppTimer(TimerAppTime);
        EXPECT_GT(app, 0.0f);
        EXPECT_LT(app, 5.0f);
    }
    plat::test::SetNoPerformanceCounter(false);
    AppTimerUseClock(nullptr);
}

}  // namespace
