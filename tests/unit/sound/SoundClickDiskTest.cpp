// The screenshot click as it leaves the program: SDL's disk audio driver writes the mix to a file, and the
// file must hold one burst per click, each with the click's own peak at -1 dB (measured with sox).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kernel/KernelTestHooks.h"
#include "sound/SoundClip.h"
#include "sound/SoundSystem.h"

namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The largest sample magnitude of a 16-bit PCM wave file written by tools/click (plain 44-byte header).
int WavePeak(const std::vector<unsigned char>& wave) {
    int peak = 0;
    for (size_t i = 44; i + 1 < wave.size(); i += 2) {
        const int s = static_cast<int16_t>(wave[i] | (wave[i + 1] << 8));
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

double SoxPeak(const std::string& raw) {
    const std::string command = "sox -t raw -r 44100 -e signed -b 16 -c 2 '" + raw + "' -n stat 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    double maximum = -1, minimum = 1;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::sscanf(line, "Maximum amplitude: %lf", &maximum);
        std::sscanf(line, "Minimum amplitude: %lf", &minimum);
    }
    pclose(pipe);
    return std::max(maximum, -minimum);
}

constexpr long kQuietBytes = 44100 * 4 / 5;  // 200 ms of 16-bit stereo

long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// Waits until the driver has written `bytes` more to `path`; false after 10 s.
bool WaitForOutput(const std::string& path, long bytes) {
    const long target = FileSize(path) + bytes;
    for (int i = 0; i < 1000; ++i) {
        if (FileSize(path) >= target) return true;
        Sleep(10);
    }
    return false;
}

bool WaitUntilStopped(IDirectSoundBuffer* buffer) {
    for (int i = 0; i < 1000; ++i) {
        DWORD status = 0;
        buffer->GetStatus(&status);
        if (!(status & DSBSTATUS_PLAYING)) return true;
        Sleep(10);
    }
    return false;
}

TEST(SoundClickOnDisk, TwoClicksGiveTwoBurstsAtTheClicksPeakMinusOneDecibel) {
    const std::string wavePath = std::string(ORV_BINARY_DIR) + "/generated/click.wav";
    const std::vector<unsigned char> wave = ReadFile(wavePath);
    ASSERT_GT(wave.size(), 44u) << "build orv_click_wav first: " << wavePath;
    const int clickPeak = WavePeak(wave);
    ASSERT_GT(clickPeak, 1000);

    const plat::RawResource resources[] = {
        {{"WAV", 0}, {nullptr, 127}, wave.data(), static_cast<uint32_t>(wave.size())}};
    const plat::ResourceTable table{resources, 1, nullptr, 0, nullptr, 0};
    plat::test::SetResourceTable(&table);

    const std::string raw = std::string(ORV_BINARY_DIR) + "/sound_click_disk.raw";
    std::remove(raw.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        SoundSystem system;
        theSoundSystem = &system;
        ASSERT_EQ(system.Init(nullptr), 0);
        ASSERT_NE(system.clips[SoundSystem::kClickSlot], nullptr);
        system.StartNotifyThread();
        // The driver writes as fast as it is paced, not as our clock runs: wait on what it has written.
        IDirectSoundBuffer* click = system.clips[SoundSystem::kClickSlot]->GetBuffer(0);
        ASSERT_TRUE(WaitForOutput(raw, kQuietBytes));
        for (int round = 0; round < 2; ++round) {
            system.PlayClick();
            ASSERT_TRUE(WaitUntilStopped(click));
            ASSERT_TRUE(WaitForOutput(raw, kQuietBytes));
        }
        theSoundSystem = nullptr;
    }  // closing the device ends the file
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::test::SetResourceTable(nullptr);

    const double expected = clickPeak / 32768.0 * std::pow(10.0, -100 / 2000.0);
    EXPECT_NEAR(SoxPeak(raw), expected, 0.0015);

    // Bursts: runs of loud samples apart by more than 100 ms of quiet.
    const std::vector<unsigned char> mix = ReadFile(raw);
    const int threshold = clickPeak / 20;
    std::vector<int> burstPeaks;
    long lastLoud = -1000000;
    for (size_t frame = 0; frame * 4 + 3 < mix.size(); ++frame) {
        int loudest = 0;
        for (int channel = 0; channel < 2; ++channel) {
            const size_t at = frame * 4 + 2 * channel;
            loudest = std::max(loudest, std::abs(static_cast<int16_t>(mix[at] | (mix[at + 1] << 8))));
        }
        if (loudest < threshold) continue;
        if (static_cast<long>(frame) - lastLoud > 4410) burstPeaks.push_back(0);
        burstPeaks.back() = std::max(burstPeaks.back(), loudest);
        lastLoud = static_cast<long>(frame);
    }
    ASSERT_EQ(burstPeaks.size(), 2u) << "both clicks are heard";
    for (int peak : burstPeaks) EXPECT_NEAR(peak / 32768.0, expected, 0.0015);
    std::remove(raw.c_str());
}

}  // namespace
