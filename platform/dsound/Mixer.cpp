// The software mixer: voices into 16-bit stereo, one chunk of at most kChunkFrames at a time.
#include "Mixer.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::dsound {

namespace {

// Turns the playing voices into clamped 16-bit stereo. Mix clears a 32-bit accumulator for each
// chunk and lets MixVoice add every voice that is playing and not lost; clipping waits until all
// are summed. MixVoice picks the MixLoop for the sample format, then uses the distance the cursor
// moved to signal position events. Mix takes the mutex itself, while Add, Remove and the signal
// functions take none. Voices are borrowed pointers, so a voice must be removed before it is
// destroyed.
constexpr uint32_t kChunkFrames = 4096;

// 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 becomes -32768, 255
// becomes 32512.
template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* p, int32_t& left, int32_t& right) {
    if constexpr (Bits == 8) {
        left = (static_cast<int32_t>(p[0]) - 128) * 256;
        right = Channels == 2 ? (static_cast<int32_t>(p[1]) - 128) * 256 : left;
    } else {
        int16_t a;
        std::memcpy(&a, p, 2);
        left = a;
        if constexpr (Channels == 2) {
            int16_t b;
            std::memcpy(&b, p + 2, 2);
            right = b;
        } else {
            right = left;
        }
    }
}

// Mixes one voice; returns the frames the cursor moved and whether a one-shot voice reached its end.
template <int Bits, int Channels>
uint64_t MixLoop(Voice& voice, int32_t* accumulator, uint32_t frames, uint32_t step, bool& ended) {
    constexpr uint32_t kBlock = Bits / 8 * Channels;
    // Must not be zero, as the wrap below divides by it; MixVoice turns away voices shorter than
    // one frame.
    const uint32_t frameCount = voice.size / kBlock;
    const uint8_t* bytes = voice.bytes;
    const int64_t gainLeft = voice.gainLeft;
    const int64_t gainRight = voice.gainRight;
    const bool looping = voice.looping;
    uint32_t frame = voice.position / kBlock;
    uint32_t fraction = voice.fraction;
    uint64_t moved = 0;
    ended = false;
    for (uint32_t i = 0; i < frames; ++i) {
        int32_t l0, r0, l1, r1;
        ReadFrame<Bits, Channels>(bytes + static_cast<size_t>(frame) * kBlock, l0, r0);
        uint32_t next = frame + 1;
        // A loop blends its last frame into its first; a one-shot voice holds its last frame.
        if (next == frameCount) next = looping ? 0 : frame;
        ReadFrame<Bits, Channels>(bytes + static_cast<size_t>(next) * kBlock, l1, r1);
        const int32_t weight = static_cast<int32_t>(fraction >> 1);  // 15 bits keeps the product in range
        const int32_t left = l0 + (((l1 - l0) * weight) >> 15);
        const int32_t right = r0 + (((r1 - r0) * weight) >> 15);
        accumulator[2 * i] += static_cast<int32_t>((left * gainLeft) >> 16);
        accumulator[2 * i + 1] += static_cast<int32_t>((right * gainRight) >> 16);

        // 16.16 stepping: a step of 32768 advances one source frame every two output frames.
        fraction += step;
        const uint32_t whole = fraction >> 16;
        fraction &= 0xFFFF;
        moved += whole;
        frame += whole;
        if (frame >= frameCount) {
            if (!looping) {
                // Takes back the overshoot, so the distance ends exactly at the buffer's end.
                moved -= frame - frameCount;
                ended = true;
                break;
            }
            // A modulo, since one step can be longer than a short buffer.
            frame %= frameCount;
        }
    }
    voice.position = ended ? 0 : frame * kBlock;
    voice.fraction = ended ? 0 : fraction;
    return moved;
}

}  // namespace

int32_t GainFromVolume(LONG volume) {
    if (volume <= DSBVOLUME_MIN) return 0;
    // Volumes above the maximum do not amplify; below it, -2000 gives 0.1 × 65536, rounded to
    // 6554.
    if (volume >= DSBVOLUME_MAX) return 65536;
    return static_cast<int32_t>(std::lround(std::pow(10.0, volume / 2000.0) * 65536.0));
}

void SignalPassed(const Voice& voice, uint32_t from, uint64_t distance) {
    if (voice.notifications.empty() || distance == 0 || voice.size == 0) return;
    for (const DSBPOSITIONNOTIFY& n : voice.notifications) {
        if (n.dwOffset == DSBPN_OFFSETSTOP) continue;
        // Distance to the mark around the ring: size 1000, from 900 and offset 100 give 200. The
        // start counts and the end does not, so a mark on the boundary of two mixes fires once.
        const uint32_t ahead = (n.dwOffset + voice.size - from) % voice.size;
        if (ahead < distance) SetEvent(n.hEventNotify);
    }
}

void SignalStop(const Voice& voice) {
    for (const DSBPOSITIONNOTIFY& n : voice.notifications)
        if (n.dwOffset == DSBPN_OFFSETSTOP) SetEvent(n.hEventNotify);
}

Mixer::Mixer(uint32_t rate) : outputRate(rate), accumulator_(2 * kChunkFrames) { voices_.reserve(64); }

void Mixer::Add(Voice* voice) { voices_.push_back(voice); }

void Mixer::Remove(Voice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

void Mixer::MixVoice(Voice& voice, int32_t* accumulator, uint32_t frames) {
    if (voice.size < voice.blockAlign || voice.bytes == nullptr) {
        voice.playing = false;
        return;
    }
    // Widened to 64 bits because a rate of 65536 or more would overflow the shift.
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(voice.frequency) << 16) / outputRate);
    // Saved now, because MixLoop overwrites the position.
    const uint32_t from = voice.position;
    bool ended = false;
    uint64_t moved = 0;
    const int kind = (voice.bits == 8 ? 0 : 2) + (voice.channels == 2 ? 1 : 0);
    switch (kind) {
        case 0: moved = MixLoop<8, 1>(voice, accumulator, frames, step, ended); break;
        case 1: moved = MixLoop<8, 2>(voice, accumulator, frames, step, ended); break;
        case 2: moved = MixLoop<16, 1>(voice, accumulator, frames, step, ended); break;
        default: moved = MixLoop<16, 2>(voice, accumulator, frames, step, ended); break;
    }
    SignalPassed(voice, from, moved * voice.blockAlign);
    if (ended) {
        voice.playing = false;
        voice.looping = false;
        SignalStop(voice);
    }
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> lock(mutex);
    while (frames > 0) {
        const uint32_t chunk = std::min(frames, kChunkFrames);
        int32_t* accumulator = accumulator_.data();
        std::fill(accumulator, accumulator + 2 * chunk, 0);
        for (Voice* voice : voices_)
            if (voice->playing && !voice->lost) MixVoice(*voice, accumulator, chunk);
        // Loud voices may exceed 16 bits while summing and still cancel out.
        for (uint32_t i = 0; i < 2 * chunk; ++i)
            out[i] = static_cast<int16_t>(std::clamp(accumulator[i], -32768, 32767));
        out += 2 * chunk;
        frames -= chunk;
    }
}

}  // namespace plat::dsound
