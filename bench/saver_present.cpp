// The whole saver in full screen (/s) on one 1920 x 1080 monitor, as the program runs it: its frame rate and
// the processor time it takes (every thread: the main loop, the sound thread and the GL driver's own). A
// saver that presents with D3DPRESENT_INTERVAL_ONE should draw at the monitor's refresh rate and take a
// fraction of a core; without pacing it draws as fast as the machine goes.
//
// Run it under its own Xvfb with a screen of that size:
//   ORV_XVFB_SCREEN=1920x1080x24 tests/run-with-xvfb build/bench/bench_saver_present
// Counters: fps (passes a second), refresh_hz (the monitor's rate, 60 where the X server gives none),
// fps_over_refresh, and cores (processor seconds per second of the run).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <time.h>

#include <cstdlib>

#include "app/SaverApp.h"
#include "kernel/KernelTestHooks.h"
#include "SaverBenchMain.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// The first passes make the device's objects and warm the driver's caches; they are not measured.
constexpr double kWarmUpSeconds = 1.0;
constexpr double kMeasuredSeconds = 5.0;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The application, counting its passes (one screen: one frame a pass) and ending itself after the
// measured time.
class MeasuredSaver : public SaverApp {
public:
    HRESULT RunScreenFrame() override {
        const HRESULT hr = SaverApp::RunScreenFrame();
        const double now = Seconds(CLOCK_MONOTONIC);
        if (startWall == 0.0) startWall = now;
        if (measureWall == 0.0 && now - startWall >= kWarmUpSeconds) {
            measureWall = now;
            measureCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            measuredFrames = 0;
        } else if (measureWall != 0.0 && endWall == 0.0) {
            ++measuredFrames;
            if (now - measureWall >= kMeasuredSeconds) {
                endWall = now;
                endCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                quitRequested = 1;
            }
        }
        return hr;
    }

    double startWall = 0.0, measureWall = 0.0, measureCpu = 0.0, endWall = 0.0, endCpu = 0.0;
    long measuredFrames = 0;
};

void SaverFullScreen(benchmark::State& state) {
    if (GetSystemMetrics(SM_CXSCREEN) != kWidth || GetSystemMetrics(SM_CYSCREEN) != kHeight) {
        state.SkipWithError("needs a display of 1920 x 1080 (ORV_XVFB_SCREEN=1920x1080x24 tests/run-with-xvfb)");
        return;
    }
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    for (auto _ : state) {
        plat::test::SetCommandLine({"orvanel", "/s"});
        MeasuredSaver saver;
        if (FAILED(saver.Start(GetModuleHandleA(nullptr)))) {
            state.SkipWithError("the saver did not start");
            return;
        }
        saver.Execute();
        if (saver.endWall == 0.0) {
            state.SkipWithError("the saver ended before the measured time");
            return;
        }
        const double wall = saver.endWall - saver.measureWall;
        const double fps = double(saver.measuredFrames) / wall;
        state.SetIterationTime(wall);
        state.counters["fps"] = fps;
        state.counters["refresh_hz"] = double(mode.dmDisplayFrequency);
        state.counters["fps_over_refresh"] = fps / double(mode.dmDisplayFrequency);
        state.counters["cores"] = (saver.endCpu - saver.measureCpu) / wall;
    }
}
// One run: the application object is the process's one.
BENCHMARK(SaverFullScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return RunSaverBenchmarks(argc, argv); }
