// The DirectSound layer's mixer with 32 looping buffers of mixed formats playing into 44.1 kHz stereo.
// Reports the share of one core the mix takes in real time, in percent ("core_percent"; the aim is under 5).
#include <benchmark/benchmark.h>
#include <dsound.h>
#include <windows.h>

#include <time.h>

#include <cstdlib>
#include <vector>

#include "dsound/TestHooks.h"

namespace {

constexpr int kVoices = 32;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
constexpr uint32_t kFrames = 512;  // one callback's worth, as the output asks for it

IDirectSoundBuffer* MakeVoice(IDirectSound8* ds, int index) {
    const WORD channels = static_cast<WORD>(index % 2 + 1);
    const WORD bits = index % 4 < 2 ? 16 : 8;
    const DWORD rate = index % 3 == 0 ? 44100 : index % 3 == 1 ? 22050 : 32000;
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.wBitsPerSample = bits;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    d.dwBufferBytes = rate * f.nBlockAlign;  // one second
    d.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&d, &b, nullptr))) return nullptr;
    void* p = nullptr;
    DWORD n = 0;
    if (SUCCEEDED(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        auto* bytes = static_cast<unsigned char*>(p);
        for (DWORD i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + index);
        b->Unlock(p, n, nullptr, 0);
    }
    b->SetVolume(-300 - 50 * index);
    b->SetPan(index * 500 - 8000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    return b;
}

void MixThirtyTwoVoices(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    IDirectSound8* ds = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &ds, nullptr))) {
        state.SkipWithError("no audio device");
        return;
    }
    ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    plat::dsound::PauseOutput(ds, true);
    std::vector<IDirectSoundBuffer*> voices;
    for (int i = 0; i < kVoices; ++i) voices.push_back(MakeVoice(ds, i));
    std::vector<int16_t> out(2 * kFrames);
    // Thread CPU time: what the mix costs the core it runs on, whatever else the machine is doing.
    const double start = ThreadSeconds();
    for (auto _ : state) {
        plat::dsound::MixInto(ds, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    const double spent = ThreadSeconds() - start;
    state.SetItemsProcessed(state.iterations() * kFrames);
    // Each call mixes kFrames / 44100 s of sound: the time spent over the sound made is the core's share.
    const double sound = static_cast<double>(state.iterations()) * kFrames / 44100.0;
    state.counters["core_percent"] = sound > 0 ? 100.0 * spent / sound : 0.0;
    for (IDirectSoundBuffer* b : voices)
        if (b) b->Release();
    ds->Release();
}

}  // namespace

BENCHMARK(MixThirtyTwoVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
