// The main of the benchmarks that run the whole saver: Google Benchmark's, with no sound device, since the
// disk or ALSA probe would only add its own threads to the figures.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>

inline int RunSaverBenchmarks(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
