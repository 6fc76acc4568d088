// AppTimer keeps its state for the whole process. Ticks are 64-bit counts of the performance counter, or
// double seconds from the millisecond clock when there is no counter.
#include "base/AppTimer.h"

#include <mmsystem.h>

namespace {

const AppTimerClock kMachineClock = {QueryPerformanceFrequency, QueryPerformanceCounter, timeGetTime};

// The times of one clock source: 64-bit counter ticks, or double seconds from the millisecond clock.
template <typename Time>
struct TimerTimes {
    Time base = 0, stop = 0, lastElapsed = 0;
};

struct TimerState {
    bool initialised = false;
    bool useCounter = false;
    LONGLONG frequency = 0;
    TimerTimes<LONGLONG> ticks;
    TimerTimes<double> seconds;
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

// One command over either clock source: `now` reads the clock, `tenth` is a tenth of a second and `unit`
// the seconds of one time step.
template <typename Time, typename ReadClock>
float RunCommand(TimerTimes<Time>& c, bool& stopped, AppTimerCommand command, ReadClock now_, Time tenth,
                 double unit) {
    const Time now = MayReadStopTime(command) && c.stop != 0 ? c.stop : now_();
    switch (command) {
    case TimerReset:
        c.base = now;
        c.lastElapsed = now;
        c.stop = 0;
        stopped = false;
        return 0.0f;
    case TimerStart:
        if (stopped) c.base += now - c.stop;
        c.stop = 0;
        c.lastElapsed = now;
        stopped = false;
        return 0.0f;
    case TimerStop:
        if (!stopped) {
            c.stop = now;
            c.lastElapsed = now;
            stopped = true;
        }
        return 0.0f;
    case TimerAdvance:
        // Stepping the stop time of a running timer would make it read as stopped from then on; only a
        // stopped timer is stepped.
        if (stopped) c.stop += tenth;
        return 0.0f;
    case TimerAbsoluteTime:
        return static_cast<float>(static_cast<double>(now) * unit);
    case TimerAppTime:
        return static_cast<float>(static_cast<double>(now - c.base) * unit);
    case TimerElapsedTime: {
        const double elapsed = static_cast<double>(now - c.lastElapsed) * unit;
        c.lastElapsed = now;
        return static_cast<float>(elapsed);
    }
    }
    return -1.0f;
}

float CounterCommand(AppTimerCommand command) {
    TimerState& t = g_timer;
    auto read = [] {
        LARGE_INTEGER count;
        count.QuadPart = 0;
        g_clock->queryCounter(&count);
        return count.QuadPart;
    };
    return RunCommand(t.ticks, t.stopped, command, read, t.frequency / 10, 1.0 / static_cast<double>(t.frequency));
}

float MillisecondCommand(AppTimerCommand command) {
    TimerState& t = g_timer;
    auto read = [] { return g_clock->milliseconds() * 0.001; };
    return RunCommand(t.seconds, t.stopped, command, read, 0.1, 1.0);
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
