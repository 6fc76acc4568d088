// Passes of presents, the test clock's steps and the pacing of presents to the display's refresh, on the real
// monotonic clock (the test clock stands still). A pass that comes in time sleeps until one refresh after the
// pass before began, and counts as begun then, not when the sleep happened to end, so the rate does not drift
// below the refresh rate; a pass that comes late goes at once and the refreshes count from it.
#include "d3d9/PresentPacing.h"

#include "internal/test_clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace d3d9gl {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

struct Passes {
    std::mutex lock;
    uint64_t current = 0;      // the pass the last present belonged to
    bool begun = false;        // false until the first present after a device was made
    int64_t periodNs = 0;      // the longest refresh period of the current pass's paced devices; 0: unpaced
    int64_t refreshNs = 0;     // when the current pass began
};

Passes& ThePasses() {
    static Passes* passes = new Passes;  // never destroyed: a device may present while the process exits
    return *passes;
}

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void SleepUntilNs(int64_t when) {
    const timespec until{time_t(when / kNanosecondsPerSecond), long(when % kNanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

void BeginPresent(PresentPass& device) {
    Passes& passes = ThePasses();
    int64_t wakeNs = 0;
    {
        std::lock_guard<std::mutex> guard(passes.lock);
        const bool fixedClock = plat::FixedClockRunning();
        if (!passes.begun || device.last == passes.current) {
            passes.current += 1;
            passes.begun = true;
            const int64_t now = MonotonicNs();
            if (fixedClock) {
                plat::StepFixedClock();
            } else if (passes.periodNs > 0) {
                const int64_t due = passes.refreshNs + passes.periodNs;
                wakeNs = now < due ? due : 0;
                passes.refreshNs = std::max(now, due);
            } else {
                passes.refreshNs = now;
            }
            passes.periodNs = 0;
        }
        if (!fixedClock && device.refreshHz != 0) {
            passes.periodNs = std::max(passes.periodNs, kNanosecondsPerSecond / int64_t(device.refreshHz));
        }
        device.last = passes.current;
    }
    if (wakeNs != 0) SleepUntilNs(wakeNs);
}

void StartNewPass() {
    Passes& passes = ThePasses();
    std::lock_guard<std::mutex> guard(passes.lock);
    passes.begun = false;
}

}  // namespace d3d9gl
