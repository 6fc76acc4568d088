// AppTimer keeps its state for the whole process. Ticks are 64-bit counts of the performance counter, or
// double seconds from the millisecond clock when there is no counter.
#include "base/AppTimer.h"

#include <mmsystem.h>

namespace {

const AppTimerClock kMachineClock = {QueryPerformanceFrequency, QueryPerformanceCounter, timeGetTime};

struct TimerState {
    bool initialised = false;
    bool useCounter = false;
    LONGLONG frequency = 0;
    // Counter times.
    LONGLONG baseTicks = 0, stopTicks = 0, lastElapsedTicks = 0;
    // Millisecond-clock times, in seconds.
    double baseSeconds = 0.0, stopSeconds = 0.0, lastElapsedSeconds = 0.0;
    // The timer starts out stopped with a stop time of 0, so the first start puts the base at that
    // moment and the app time counts from it.
    bool stopped = true;
};

const AppTimerClock* g_clock = &kMachineClock;
TimerState g_timer;

// Whether a command may read the stop time instead of the clock (it does when a stop time is set): start
// and the absolute time always read the running clock. Callers test this before they look at the stop
// time, so the sound thread's absolute-time reads touch no state the main thread writes.
bool MayReadStopTime(AppTimerCommand command) {
    return command != TimerStart && command != TimerAbsoluteTime;
}

float CounterCommand(AppTimerCommand command) {
    TimerState& t = g_timer;
    LONGLONG now;
    if (MayReadStopTime(command) && t.stopTicks != 0) {
        now = t.stopTicks;
    } else {
        LARGE_INTEGER count;
        count.QuadPart = 0;
        g_clock->queryCounter(&count);
        now = count.QuadPart;
    }
    const double frequency = static_cast<double>(t.frequency);
    switch (command) {
    case TimerReset:
        t.baseTicks = now;
        t.lastElapsedTicks = now;
        t.stopTicks = 0;
        t.stopped = false;
        return 0.0f;
    case TimerStart:
        if (t.stopped) t.baseTicks += now - t.stopTicks;
        t.stopTicks = 0;
        t.lastElapsedTicks = now;
        t.stopped = false;
        return 0.0f;
    case TimerStop:
        if (!t.stopped) {
            t.stopTicks = now;
            t.lastElapsedTicks = now;
            t.stopped = true;
        }
        return 0.0f;
    case TimerAdvance:
        // Stepping the stop time of a running timer would make it read as stopped from then on; only a
        // stopped timer is stepped.
        if (t.stopped) t.stopTicks += t.frequency / 10;
        return 0.0f;
    case TimerAbsoluteTime:
        return static_cast<float>(static_cast<double>(now) / frequency);
    case TimerAppTime:
        return static_cast<float>(static_cast<double>(now - t.baseTicks) / frequency);
    case TimerElapsedTime: {
        double elapsed = static_cast<double>(now - t.lastElapsedTicks) / frequency;
        t.lastElapsedTicks = now;
        return static_cast<float>(elapsed);
    }
    }
    return -1.0f;
}

float MillisecondCommand(AppTimerCommand command) {
    TimerState& t = g_timer;
    const double now = MayReadStopTime(command) && t.stopSeconds != 0.0 ? t.stopSeconds
                                                                          : g_clock->milliseconds() * 0.001;
    switch (command) {
    case TimerReset:
        t.baseSeconds = now;
        t.lastElapsedSeconds = now;
        t.stopSeconds = 0.0;
        t.stopped = false;
        return 0.0f;
    case TimerStart:
        if (t.stopped) t.baseSeconds += now - t.stopSeconds;
        t.stopSeconds = 0.0;
        t.lastElapsedSeconds = now;
        t.stopped = false;
        return 0.0f;
    case TimerStop:
        if (!t.stopped) {
            t.stopSeconds = now;
            t.lastElapsedSeconds = now;
            t.stopped = true;
        }
        return 0.0f;
    case TimerAdvance:
        if (t.stopped) t.stopSeconds += 0.1;
        return 0.0f;
    case TimerAbsoluteTime:
        return static_cast<float>(now);
    case TimerAppTime:
        return static_cast<float>(now - t.baseSeconds);
    case TimerElapsedTime: {
        double elapsed = now - t.lastElapsedSeconds;
        t.lastElapsedSeconds = now;
        return static_cast<float>(elapsed);
    }
    }
    return -1.0f;
}

}  // namespace

float AppTimer(AppTimerCommand command) {
    if (command < TimerReset || command > TimerElapsedTime) return -1.0f;
    TimerState& t = g_timer;
    if (!t.initialised) {
        // The clock source is settled once, by the main thread's first call.
        LARGE_INTEGER frequency;
        frequency.QuadPart = 0;
        t.useCounter = g_clock->queryFrequency(&frequency) && frequency.QuadPart > 0;
        t.frequency = t.useCounter ? frequency.QuadPart : 0;
        t.initialised = true;
    }
    return t.useCounter ? CounterCommand(command) : MillisecondCommand(command);
}

void AppTimerUseClock(const AppTimerClock* clock) {
    g_clock = clock ? clock : &kMachineClock;
    g_timer = TimerState();
}
