// The software mixer behind platform/dsound: every secondary buffer is a Voice; the SDL audio callback mixes
// the playing voices into 16-bit stereo at the device rate, converting 8/16-bit, mono/stereo and any rate
// with linear interpolation. The callback takes the mixer's mutex for the length of one mix and allocates
// nothing; the main thread takes it only to read or change a voice's state.
#pragma once
#include <dsound.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::dsound {

// Sample bytes and format, shared by a buffer and its duplicates.
struct SoundData {
    std::vector<uint8_t> bytes;
    WAVEFORMATEX format{};
};

struct Voice {
    std::shared_ptr<SoundData> data;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;        // bytes, a whole number of frames
    uint32_t blockAlign = 1;  // bytes per frame
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t frequency = 44100;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    uint32_t position = 0;  // play cursor in bytes, always on a frame
    uint32_t fraction = 0;  // sub-frame part of the cursor, 1/65536 of a frame
    int32_t gainLeft = 65536;  // 16.16
    int32_t gainRight = 65536;
    std::vector<DSBPOSITIONNOTIFY> notifications;  // changed only while stopped
};

class Mixer {
public:
    explicit Mixer(uint32_t outputRate);

    // Mixes `frames` stereo frames into `out` (interleaved int16), signalling notifications as cursors pass.
    void Mix(int16_t* out, uint32_t frames);

    void Add(Voice* voice);
    void Remove(Voice* voice);

    std::mutex mutex;
    uint32_t outputRate;

private:
    void MixVoice(Voice& voice, int32_t* accumulator, uint32_t frames);

    std::vector<Voice*> voices_;
    std::vector<int32_t> accumulator_;  // sized once, never grown in the callback
};

// Gain in 16.16 for a volume in hundredths of a decibel (10^(v/2000)); the minimum is silence.
int32_t GainFromVolume(LONG volume);

// Signals the events of every notification whose offset the cursor passes moving `distance` bytes forward
// from `from` in a buffer of `size` bytes. Called with the mixer's mutex held.
void SignalPassed(const Voice& voice, uint32_t from, uint64_t distance);
void SignalStop(const Voice& voice);

}  // namespace plat::dsound
