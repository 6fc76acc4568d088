// The shipped show over its whole camera route under the test clock: the frame rate of the saver drawing it
// full screen on the layer (llvmpipe under Xvfb), and the processor time of the simulation alone.
//
//   cmake --build build --target bench_show_route
//   ORV_XVFB_SCREEN=1920x1080x24 tests/run-with-xvfb build/bench/bench_show_route
//
// The step of the test clock is ORVANEL_FIXED_STEP_MS (50 ms, the golden replay's step, when unset), so both
// runs draw the same frame sequence whatever the machine's load; presents are unpaced under it.
//
// ShowRouteFrameRate: the saver in /s on the X screen (its size is the figure's size: 1920 x 1080 is the
// one that counts; a smaller screen shows what the fill costs). Counters: fps_median (the median of the
// run's consecutive one-second windows), fps_worst (the fewest frames presented in any one second of the
// run), worst_at_s (the route time where that second starts), frames, cores (processor seconds, every
// thread, per second), main_ms (the main thread's processor time a pass: the program, the layer and the GL
// driver's front end) and others_ms (every other thread's a pass: nearly all of it llvmpipe's rasterizer
// threads, that is the fill).
//
// ShowRouteSimulation: the same passes driven against a device that draws nothing (the tests' recording
// device with its draws made no-ops and its call log emptied every pass), so the time is the program's own:
// frame step, collisions, the effects' Animate and Update, culling, the Render callbacks with their vertex
// writes and texture animation, and the overlay. Counters: ms_mean, ms_median, ms_p99, ms_max per pass,
// ms_at_cap (the mean over passes that draw at least 98% of the route's largest glyph count) and glyphs_max.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/SaverApp.h"
#include "base/AppTimer.h"
#include "base/CursorList.h"
#include "camera/FlightPath.h"
#include "effects/engine/EffectInstance.h"
#include "kernel/KernelTestHooks.h"
#include "scene/Entity.h"
#include "scene/Scene.h"
#include "support/RecordingDevice.h"
#include "SaverBenchMain.h"

namespace {

constexpr const char* kDefaultStepMs = "50";
constexpr int kGlyphColumnsType = 41;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const char* StepMs() {
    const char* step = std::getenv("ORVANEL_FIXED_STEP_MS");
    return step != nullptr && *step != '\0' ? step : kDefaultStepMs;
}

// Where the application is on the camera route: not on it yet, flying it, or past its end.
class RouteWatch {
public:
    enum Phase { kBefore, kOn, kAfter };
    Phase Update(const SaverApp& app) {
        FlightPath* path = app.cameraEntity != nullptr ? app.cameraEntity->FlightPathPayload() : nullptr;
        const bool flying = path != nullptr && path->active;
        if (phase_ == kBefore && flying && app.sceneLoaded) {
            route_ = path;
            phase_ = kOn;
        } else if (phase_ == kOn && (path != route_ || !flying)) {
            phase_ = kAfter;
        }
        return phase_;
    }
    float Elapsed() const { return route_ != nullptr ? route_->elapsed : 0.0f; }

private:
    Phase phase_ = kBefore;
    FlightPath* route_ = nullptr;
};

// The glyphs the glyph columns hold this pass, over every instance of the type.
int GlyphCount(const SaverApp& app) {
    if (app.scene == nullptr) return 0;
    int glyphs = 0;
    ForEachItem<Entity>(app.scene->effects, [&glyphs](Entity* entity) {
        const EffectInstance* instance = entity->EffectPayload();
        if (instance != nullptr && instance->typeId == kGlyphColumnsType) glyphs += instance->elementCount;
    });
    return glyphs;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// ---- The frame rate on the layer ----

// The saver, noting the wall time of every pass on the route and ending itself after the route.
class RouteSaver : public SaverApp {
public:
    HRESULT RunScreenFrame() override {
        const HRESULT hr = SaverApp::RunScreenFrame();
        switch (watch.Update(*this)) {
        case RouteWatch::kBefore:
            break;
        case RouteWatch::kOn:
            if (passWall.empty()) {
                startCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                startMainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
            }
            passWall.push_back(Seconds(CLOCK_MONOTONIC));
            passRoute.push_back(watch.Elapsed());
            break;
        case RouteWatch::kAfter:
            if (endCpu == 0.0) {
                endCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                endMainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
            }
            quitRequested = 1;
            break;
        }
        return hr;
    }

    RouteWatch watch;
    std::vector<double> passWall;
    std::vector<float> passRoute;
    double startCpu = 0.0, endCpu = 0.0, startMainCpu = 0.0, endMainCpu = 0.0;
};

void ShowRouteFrameRate(benchmark::State& state) {
    plat::test::SetFixedClockStep(StepMs());
    for (auto _ : state) {
        plat::test::SetCommandLine({"orvanel", "/s"});
        RouteSaver saver;
        saver.passWall.reserve(1 << 16);
        saver.passRoute.reserve(1 << 16);
        if (FAILED(saver.Start(GetModuleHandleA(nullptr)))) {
            state.SkipWithError("the saver did not start");
            return;
        }
        saver.Execute();
        const std::vector<double>& t = saver.passWall;
        if (saver.endCpu == 0.0 || t.size() < 2) {
            state.SkipWithError("the saver ended before the route did");
            return;
        }
        const double wall = t.back() - t.front();
        // Consecutive windows for the median; every one-second span starting at a pass for the worst.
        std::vector<double> windows;
        size_t first = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] - t[first] >= 1.0) {
                windows.push_back(double(i - first));
                first = i;
            }
        }
        size_t worst = t.size(), worstAt = 0, end = 0;
        for (size_t i = 0; i < t.size() && t[i] + 1.0 <= t.back(); ++i) {
            while (end < t.size() && t[end] < t[i] + 1.0) ++end;
            if (end - i < worst) {
                worst = end - i;
                worstAt = i;
            }
        }
        state.SetIterationTime(wall);
        state.counters["width"] = double(GetSystemMetrics(SM_CXSCREEN));
        state.counters["height"] = double(GetSystemMetrics(SM_CYSCREEN));
        state.counters["frames"] = double(t.size());
        state.counters["fps_mean"] = double(t.size() - 1) / wall;
        state.counters["fps_median"] = Percentile(windows, 0.5);
        state.counters["fps_worst"] = worst == t.size() ? 0.0 : double(worst);
        state.counters["worst_at_s"] = double(saver.passRoute[worstAt]);
        const double cpu = saver.endCpu - saver.startCpu, mainCpu = saver.endMainCpu - saver.startMainCpu;
        state.counters["cores"] = cpu / wall;
        state.counters["main_ms"] = mainCpu * 1000.0 / double(t.size());
        state.counters["others_ms"] = (cpu - mainCpu) * 1000.0 / double(t.size());
    }
}
// One run: the application object is the process's one while it lives.
BENCHMARK(ShowRouteFrameRate)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- The simulation alone ----

// The recording device without its records: draws read nothing and the log is emptied every pass.
class NullDevice final : public orv::test::RecordingDevice {
public:
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE, UINT, UINT) override { return S_OK; }
    STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return S_OK; }
    STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE, UINT, CONST void*, UINT) override { return S_OK; }
    STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE, UINT, UINT, UINT, CONST void*, D3DFORMAT, CONST void*,
                                      UINT) override {
        return S_OK;
    }
};

// The test clock of the simulation run: the app timer's counter, in microseconds, stepped by the loop.
int64_t g_clockMicroseconds = 0;
BOOL WINAPI ClockFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000;
    return TRUE;
}
BOOL WINAPI ClockCounter(LARGE_INTEGER* count) {
    count->QuadPart = g_clockMicroseconds;
    return TRUE;
}
DWORD WINAPI ClockMilliseconds() { return DWORD(g_clockMicroseconds / 1000); }
const AppTimerClock kSteppedClock = {ClockFrequency, ClockCounter, ClockMilliseconds};

void ShowRouteSimulation(benchmark::State& state) {
    const int64_t step = int64_t(std::atof(StepMs()) * 1000.0 + 0.5);
    constexpr UINT kWidth = 1920, kHeight = 1080;
    for (auto _ : state) {
        g_clockMicroseconds = 0;
        AppTimerUseClock(&kSteppedClock);
        std::srand(0);
        NullDevice device;
        device.caps.MaxTextureWidth = 4096;
        device.caps.MaxTextureHeight = 4096;
        device.displayMode = {kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
        std::vector<double> ms;
        std::vector<int> glyphs;
        ms.reserve(1 << 16);
        glyphs.reserve(1 << 16);
        {
            SaverApp app;
            app.screens[0].device = &device;
            app.screens[0].presentParameters.BackBufferWidth = kWidth;
            app.screens[0].presentParameters.BackBufferHeight = kHeight;
            app.backBufferDesc.Width = kWidth;
            app.backBufferDesc.Height = kHeight;
            app.backBufferDesc.Format = D3DFMT_X8R8G8B8;
            app.screenCount = 1;
            app.SelectUnit(0);
            if (FAILED(app.OnDeviceCreated()) || FAILED(app.OnDeviceRestored())) {
                state.SkipWithError("the application's device objects were not made");
                return;
            }
            app.screens[0].objectsCreated = 1;
            app.screens[0].objectsRestored = 1;
            RouteWatch watch;
            AppTimer(TimerReset);
            while (watch.Update(app) != RouteWatch::kAfter) {
                g_clockMicroseconds += step;
                device.ClearCalls();
                const double start = Seconds(CLOCK_THREAD_CPUTIME_ID);
                app.DrawAllScreens();
                const double spent = Seconds(CLOCK_THREAD_CPUTIME_ID) - start;
                if (watch.Update(app) == RouteWatch::kOn) {
                    ms.push_back(spent * 1000.0);
                    glyphs.push_back(GlyphCount(app));
                }
            }
            app.ReleaseScreens();
        }
        AppTimerUseClock(nullptr);
        if (ms.empty()) {
            state.SkipWithError("the route never flew");
            return;
        }
        double total = 0.0, atCap = 0.0;
        int atCapCount = 0;
        const int most = *std::max_element(glyphs.begin(), glyphs.end());
        for (size_t i = 0; i < ms.size(); ++i) {
            total += ms[i];
            if (double(glyphs[i]) >= 0.98 * double(most)) {
                atCap += ms[i];
                ++atCapCount;
            }
        }
        state.SetIterationTime(total / 1000.0);
        state.counters["frames"] = double(ms.size());
        state.counters["ms_mean"] = total / double(ms.size());
        state.counters["ms_median"] = Percentile(ms, 0.5);
        state.counters["ms_p99"] = Percentile(ms, 0.99);
        state.counters["ms_max"] = *std::max_element(ms.begin(), ms.end());
        state.counters["ms_at_cap"] = atCapCount > 0 ? atCap / double(atCapCount) : 0.0;
        state.counters["glyphs_max"] = double(most);
    }
}
BENCHMARK(ShowRouteSimulation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return RunSaverBenchmarks(argc, argv); }
