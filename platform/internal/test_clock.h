// Seam between platform/kernel (which owns the clocks) and platform/d3d9 (which sees every drawing pass end
// in presents): the test clock. With ORVANEL_FIXED_STEP_MS=<milliseconds> in the environment (a positive
// decimal number, at most 60000), the performance counter, timeGetTime and GetTickCount stand still and
// advance by exactly that step once per drawing pass, so a run shows the same frames whatever the machine's
// load. Without it, or with a value that is no such number, the clocks follow CLOCK_MONOTONIC.
#pragma once
#include <cstdint>

namespace plat {

// True when the test clock is on.
bool FixedClockRunning();

// Called by every successful Present with the step the presenting device saw at its own previous present
// (0 for a new device); returns the step to keep for the next one. A drawing pass presents each screen
// device once: the clock advances at the first present of a pass, which is the first present after the last
// step, or a present by a device that has presented since that step.
uint64_t NoteFixedClockPresent(uint64_t deviceStep);

}  // namespace plat
