// Clocks: the performance counter, tick counts and the multimedia timer all read CLOCK_MONOTONIC, or all
// read the test clock (internal/test_clock.h) when ORVANEL_FIXED_STEP_MS is set.
#include <mmsystem.h>
#include <windows.h>

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "internal/test_clock.h"
#include "kernel/KernelTestHooks.h"

namespace {

std::atomic<bool> g_noCounter{false};

// The counter runs at 10 MHz, the rate current Windows reports.
constexpr LONGLONG kCounterFrequency = 10000000;
constexpr LONGLONG kTicksPerMillisecond = kCounterFrequency / 1000;
// The test clock starts at one minute: a machine's clocks never read zero, and the program's timer takes a
// zero stop time for "not stopped".
constexpr LONGLONG kFixedClockStart = 60 * kCounterFrequency;
constexpr double kLongestFixedStep = 60000.0;

struct FixedClock {
    std::atomic<LONGLONG> step{0};  // counter ticks per drawing pass; 0: the clock is off
    std::atomic<LONGLONG> now{kFixedClockStart};
};

// A step in milliseconds as counter ticks; 0 for text that is no positive number up to a minute.
LONGLONG StepTicks(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(ms) || ms <= 0.0 || ms > kLongestFixedStep) return 0;
    return std::max<LONGLONG>(1, std::llround(ms * static_cast<double>(kTicksPerMillisecond)));
}

FixedClock& Fixed() {
    static FixedClock* clock = [] {
        auto* made = new FixedClock;  // never destroyed: other threads may read it while the process exits
        made->step = StepTicks(std::getenv("ORVANEL_FIXED_STEP_MS"));
        return made;
    }();
    return *clock;
}

timespec Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// Counter ticks since an arbitrary start: the test clock's, else CLOCK_MONOTONIC's.
LONGLONG CounterNow() {
    FixedClock& fixed = Fixed();
    if (fixed.step.load(std::memory_order_relaxed) != 0) return fixed.now.load(std::memory_order_relaxed);
    const timespec now = Monotonic();
    return static_cast<LONGLONG>(now.tv_sec) * kCounterFrequency + now.tv_nsec / 100;
}

DWORD Milliseconds() {
    return static_cast<DWORD>(CounterNow() / kTicksPerMillisecond);  // wraps after 49.7 days, as on Windows
}

void FillSystemTime(const tm& parts, long nanoseconds, LPSYSTEMTIME out) {
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

}  // namespace

namespace plat {

bool FixedClockRunning() { return Fixed().step.load(std::memory_order_relaxed) != 0; }

void StepFixedClock() {
    FixedClock& fixed = Fixed();
    fixed.now += fixed.step.load(std::memory_order_relaxed);
}

}  // namespace plat

namespace plat::test {

void SetNoPerformanceCounter(bool none) { g_noCounter = none; }

void SetFixedClockStep(const char* milliseconds) {
    FixedClock& fixed = Fixed();
    fixed.step = StepTicks(milliseconds);
    fixed.now = kFixedClockStart;
}

}  // namespace plat::test

extern "C" {

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_noCounter) {
        count->QuadPart = 0;
        return FALSE;
    }
    count->QuadPart = CounterNow();
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_noCounter) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = kCounterFrequency;
    return TRUE;
}

DWORD WINAPI GetTickCount(void) { return Milliseconds(); }

DWORD WINAPI timeGetTime(void) { return Milliseconds(); }

MMRESULT WINAPI timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT WINAPI timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) {
            timespec day{86400, 0};
            nanosleep(&day, nullptr);
        }
    }
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void WINAPI GetLocalTime(LPSYSTEMTIME out) {
    if (out == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    FillSystemTime(parts, now.tv_nsec, out);
}

void WINAPI GetSystemTime(LPSYSTEMTIME out) {
    if (out == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    FillSystemTime(parts, now.tv_nsec, out);
}

}  // extern "C"
