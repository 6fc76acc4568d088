// The program's one timer: a single function taking a command, in seconds as a float. It counts with the
// performance counter when the machine has one, else with the millisecond clock.
#pragma once
#include <windows.h>

enum AppTimerCommand : int {
    TimerReset = 0,         // the app time starts again from now
    TimerStart = 1,         // go on after a stop; the stopped span does not count
    TimerStop = 2,          // the app and elapsed times stand still
    TimerAdvance = 3,       // a stopped timer steps on by a tenth of a second
    TimerAbsoluteTime = 4,  // the running clock
    TimerAppTime = 5,       // seconds since the reset, less the stopped spans
    TimerElapsedTime = 6,   // seconds since the previous elapsed-time query
};

// Returns the command's result in seconds (0 for the commands that only change state), −1 for an
// unknown command.
float AppTimer(AppTimerCommand command);

// The clock the timer reads. Tests give their own; the default is the machine's.
struct AppTimerClock {
    BOOL(WINAPI* queryFrequency)(LARGE_INTEGER* frequency);
    BOOL(WINAPI* queryCounter)(LARGE_INTEGER* count);
    DWORD(WINAPI* milliseconds)();
};

// Puts the timer on a clock (null: the machine's) and forgets its state, so the next command decides the
// clock source again. Only for tests and before the first command.
void AppTimerUseClock(const AppTimerClock* clock);
