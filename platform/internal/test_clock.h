// Seam between platform/kernel (which owns the clocks) and platform/d3d9 (which sees every drawing pass begin
// in presents): the test clock. With ORVANEL_FIXED_STEP_MS=<milliseconds> in the environment (a positive
// decimal number, at most 60000), the performance counter, timeGetTime and GetTickCount stand still and
// advance by exactly that step once per drawing pass, so a run shows the same frames whatever the machine's
// load. Without it, or with a value that is no such number, the clocks follow CLOCK_MONOTONIC.
#pragma once

namespace plat {

// True when the test clock is on.
bool FixedClockRunning();

// Advances the test clock by one step (nothing when it is off). Called at the beginning of each drawing pass.
void StepFixedClock();

}  // namespace plat
