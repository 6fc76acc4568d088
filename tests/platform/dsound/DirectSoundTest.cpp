// The DirectSound layer against its documented behaviour: device creation, buffer descriptions, lock
// regions, play and stop, volume, duplicates, notifications, lost buffers and the mixer's output. The output
// callback is paused and the mixer run by hand, so every sample is known.
#include <dsound.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dsound/TestHooks.h"

namespace {

// Fixture that makes the mixer deterministic. Make creates buffers and keeps them for release,
// Fill16 gives them known samples, and Mix pulls an exact number of frames. Cursors and
// notifications therefore move only as far as a test asks, and a test can predict them by counting
// frames.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the device is created, since SDL looks at the variable when it opens
        // audio. The dummy driver needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        // Paused before any buffer exists, so that the callback cannot advance a cursor behind a
        // test's back.
        plat::dsound::PauseOutput(ds, true);
    }
    // Buffers go before the device that made them. Both steps cope with a SetUp that stopped
    // early.
    void TearDown() override {
        for (IDirectSoundBuffer* b : made) b->Release();
        if (ds) ds->Release();
    }

    // Returns a buffer the fixture releases, so callers must not; null if creation failed. The
    // default flags allow volume, pan and notifications, and passing 0 gives a buffer without
    // those controls.
    IDirectSoundBuffer* Make(WORD channels, WORD bits, DWORD rate, DWORD bytes,
                             DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLPOSITIONNOTIFY) {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = channels;
        f.wBitsPerSample = bits;
        f.nSamplesPerSec = rate;
        // Bytes per frame: 2 channels of 16 bits make 4, and at 44100 Hz that is 176400 bytes per
        // second.
        f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = flags;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        // Not an ASSERT, because those return without a value and cannot be used in a function
        // that returns one.
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        if (b) made.push_back(b);
        return b;
    }

    // Fills a 16-bit buffer with one value per frame, the same on every channel.
    static void Fill16(IDirectSoundBuffer* b, const std::vector<int16_t>& frames, int channels) {
        void* p = nullptr;
        DWORD n = 0;
        ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* s = static_cast<int16_t*>(p);
        // i counts samples and i / channels frames; the modulo repeats a short list. In stereo, i
        // = 5 is the right sample of frame 2, and a list of one value fills the whole buffer.
        for (size_t i = 0; i < n / 2; ++i) s[i] = frames[(i / channels) % frames.size()];
        ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    }

    // Output is interleaved 16-bit stereo: frame k has its left sample at 2 * k and its right one
    // at 2 * k + 1. Each call moves the playing buffers on, so successive calls continue where the
    // last one stopped.
    std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(2 * frames);
        plat::dsound::MixInto(ds, out.data(), frames);
        return out;
    }

    IDirectSound8* ds = nullptr;
    std::vector<IDirectSoundBuffer*> made;
};

// Does not use the fixture, whose SetUp needs a device that opens.
TEST(DirectSoundCreate, FailsWithNoDriverWhenNoAudioDeviceOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    IDirectSound8* ds = reinterpret_cast<IDirectSound8*>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    // The environment belongs to the whole process, so the working driver is put back before
    // anything else creates a device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, PrimaryBufferTakesTheFormatAndRejectsBadDescriptions) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX got{};
    EXPECT_EQ(primary->GetFormat(&got, sizeof got, nullptr), DS_OK);
    EXPECT_EQ(got.nSamplesPerSec, 44100u);
    EXPECT_EQ(got.wBitsPerSample, 16);
    // Differs from the accepted format in the tag alone, so nothing else can be the cause of the
    // refusal.
    WAVEFORMATEX bad = f;
    bad.wFormatTag = 2;
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
    void* p;
    DWORD n;
    // The priority level set in SetUp allows SetFormat, but writing to the primary buffer directly
    // needs the higher DSSCL_WRITEPRIMARY.
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
    primary->Release();

    // A primary buffer has no size or format of its own.
    d.dwBufferBytes = 64;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DSERR_INVALIDPARAM);

    // Two good descriptions, then rows with one bad value each: tag, channel count, sample size,
    // rate and buffer size. The last asks for 2 bytes, a whole 16-bit mono frame, and is still too
    // small.
    struct Case {
        WORD tag, channels, bits;
        DWORD rate, bytes;
        HRESULT expected;
    } cases[] = {
        {WAVE_FORMAT_PCM, 1, 16, 22050, 1000, DS_OK},
        {WAVE_FORMAT_PCM, 2, 8, 8000, 1000, DS_OK},
        {2, 1, 16, 22050, 1000, DSERR_BADFORMAT},
        {WAVE_FORMAT_PCM, 3, 16, 22050, 1000, DSERR_INVALIDPARAM},
        {WAVE_FORMAT_PCM, 1, 24, 22050, 1000, DSERR_INVALIDPARAM},
        {WAVE_FORMAT_PCM, 1, 16, 50, 1000, DSERR_INVALIDPARAM},
        {WAVE_FORMAT_PCM, 1, 16, 22050, 2, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        // The average byte rate is left at 0 even in the rows that succeed, so creation must not
        // insist on it.
        WAVEFORMATEX w{c.tag, c.channels, c.rate, 0, static_cast<WORD>(c.channels * c.bits / 8), c.bits, 0};
        DSBUFFERDESC s{};
        s.dwSize = sizeof s;
        s.dwBufferBytes = c.bytes;
        s.lpwfxFormat = &w;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&s, &b, nullptr), c.expected) << c.tag << " " << c.channels << " " << c.bits;
        if (b) b->Release();
    }
}

// A lock running past the end continues at the start. In a 1000-byte buffer, 400 bytes from 800
// give 200 up to the end and 200 from byte 0; 1000 bytes from 999 give 1 and 999. An offset equal
// to the size, a length above it and a length of 0 are refused.
TEST_F(DirectSoundTest, LockGivesTwoRegionsWhenTheRangeWraps) {
    IDirectSoundBuffer* b = Make(1, 16, 44100, 1000);
    struct Case {
        DWORD offset, bytes;
        HRESULT expected;
        DWORD first, second;
    } cases[] = {
        {0, 1000, DS_OK, 1000, 0},
        {200, 300, DS_OK, 300, 0},
        {800, 400, DS_OK, 200, 200},
        {999, 1000, DS_OK, 1, 999},
        {1000, 10, DSERR_INVALIDPARAM, 0, 0},
        {0, 1001, DSERR_INVALIDPARAM, 0, 0},
        {0, 0, DSERR_INVALIDPARAM, 0, 0},
    };
    for (const Case& c : cases) {
        void *p1 = nullptr, *p2 = nullptr;
        // Zero beforehand, so that a refused lock is expected to leave or set both sizes at 0.
        DWORD n1 = 0, n2 = 0;
        EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), c.expected) << c.offset << "+" << c.bytes;
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        if (c.second > 0) {
            // Stepping back from the first region by the offset gives the buffer's base, where the
            // wrapped part must begin.
            EXPECT_EQ(static_cast<char*>(p1) - c.offset, p2) << "the second region is the buffer's start";
        }
        if (c.expected == DS_OK) {
            EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        }
    }
    // Without room for a second region a wrapping lock is refused.
    void* p1;
    DWORD n1;
    // The same range as the wrapping case above, so only the missing second pair of pointers makes
    // the difference.
    EXPECT_EQ(b->Lock(800, 400, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
}

// Two buffers of different formats play at once and their converted samples are added, with mono
// going to both sides. The third buffer then pushes the sum out of the 16-bit range.
TEST_F(DirectSoundTest, MixesEveryFormatIntoStereoAndClamps) {
    IDirectSoundBuffer* mono16 = Make(1, 16, 44100, 4000);
    Fill16(mono16, {1000}, 1);
    IDirectSoundBuffer* stereo8 = Make(2, 8, 44100, 2000);
    void* p;
    DWORD n;
    ASSERT_EQ(stereo8->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* bytes = static_cast<uint8_t*>(p);
    // 8-bit samples are unsigned with silence at 128, and a step of one is worth 256 at 16 bits.
    // The right side is -20 * 256 = -5120.
    for (DWORD i = 0; i < n; i += 2) {
        bytes[i] = 128 + 10;  // left: +10 * 256
        bytes[i + 1] = 128 - 20;
    }
    stereo8->Unlock(p, n, nullptr, 0);
    mono16->Play(0, 0, DSBPLAY_LOOPING);
    stereo8->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<int16_t> out = Mix(100);
    // Left is 1000 + 2560 = 3560, right 1000 - 5120 = -4120.
    EXPECT_EQ(out[0], 1000 + 2560);
    EXPECT_EQ(out[1], 1000 - 5120);
    // Index 198 is the left sample of frame 99, the last one mixed.
    EXPECT_EQ(out[198], 1000 + 2560);

    IDirectSoundBuffer* loud = Make(1, 16, 44100, 4000);
    Fill16(loud, {32000}, 1);
    loud->Play(0, 0, DSBPLAY_LOOPING);
    out = Mix(10);
    // The left sum is 32000 + 3560 = 35560; stored without the clamp it would wrap to -29976.
    EXPECT_EQ(out[0], 32767) << "the sum is clamped, not wrapped";
}

TEST_F(DirectSoundTest, VolumeIsHundredthsOfADecibel) {
    IDirectSoundBuffer* b = Make(1, 16, 44100, 4000);
    Fill16(b, {20000}, 1);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // The buffer keeps looping, so each new volume has to take effect on sound that is already
    // playing.
    for (LONG volume : {0L, -100L, -600L, -2000L, -10000L}) {
        ASSERT_EQ(b->SetVolume(volume), DS_OK);
        LONG got = 1;
        EXPECT_EQ(b->GetVolume(&got), DS_OK);
        EXPECT_EQ(got, volume);
        std::vector<int16_t> out = Mix(4);
        // Twenty decibels are a factor of ten, hence the 2000. A volume of -600 gives about 0.501
        // and 10024, -2000 gives 2000, and -10000 is expected as full silence.
        const double expected = volume == -10000 ? 0.0 : 20000.0 * std::pow(10.0, volume / 2000.0);
        EXPECT_NEAR(out[0], expected, 1.0) << volume;
        EXPECT_NEAR(out[1], expected, 1.0) << volume;
    }
    // Volume only attenuates: the range is -10000 to 0, and one step beyond either end is refused.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    // Pan attenuates the other side.
    b->SetVolume(0);
    // A negative pan leaves the left side at full level and lowers the right by the same scale as
    // volume, here to about 10024.
    ASSERT_EQ(b->SetPan(-600), DS_OK);
    std::vector<int16_t> out = Mix(4);
    EXPECT_EQ(out[0], 20000);
    EXPECT_NEAR(out[1], 20000.0 * std::pow(10.0, -0.3), 1.0);

    IDirectSoundBuffer* plain = Make(1, 16, 44100, 400, 0);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
}

TEST_F(DirectSoundTest, OneShotStopsAtItsEndAndLoopingWraps) {
    IDirectSoundBuffer* once = Make(1, 16, 44100, 200);  // 100 frames
    Fill16(once, {500}, 1);
    IDirectSoundBuffer* loop = Make(1, 16, 44100, 200);
    Fill16(loop, {-700}, 1);
    ASSERT_EQ(once->SetCurrentPosition(100), DS_OK);  // frame 50
    once->Play(0, 0, 0);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    DWORD status = 0;
    once->GetStatus(&status);
    // The one-shot reports playing without looping, so both bits are compared and not just the
    // first.
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DWORD(DSBSTATUS_PLAYING));
    loop->GetStatus(&status);
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));

    // 130 frames are enough for both endings: the one-shot has 50 frames left, and the loop passes
    // its 100 frames and goes 30 into the next round.
    std::vector<int16_t> out = Mix(130);
    EXPECT_EQ(out[2 * 49], -200) << "both play";
    EXPECT_EQ(out[2 * 50], -700) << "the one-shot ended after its last 50 frames";
    EXPECT_EQ(out[2 * 129], -700) << "the looping one wrapped";
    once->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    // Non-zero beforehand, so that the expected 0 has to come from the call.
    DWORD play = 1, write = 1;
    once->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u) << "the end of a circular buffer is its start";
    loop->GetCurrentPosition(&play, nullptr);
    // 130 - 100 = 30 frames of 2 bytes each.
    EXPECT_EQ(play, 60u);

    // Stop keeps the cursor; Play goes on from there.
    loop->Stop();
    // Mixing with nothing playing gives silence and must not move a stopped cursor.
    out = Mix(5);
    EXPECT_EQ(out[0], 0);
    loop->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 60u);
}

TEST_F(DirectSoundTest, ConvertsTheRate) {
    IDirectSoundBuffer* b = Make(1, 16, 22050, 2000);  // 1000 frames
    void* p;
    DWORD n;
    b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    auto* s = static_cast<int16_t*>(p);
    // A ramp makes the position readable from the value: source frame k holds 10 * k, and the
    // largest, 9990, fits in 16 bits.
    for (DWORD i = 0; i < n / 2; ++i) s[i] = static_cast<int16_t>(i * 10);
    b->Unlock(p, n, nullptr, 0);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = Mix(8);
    // Half rate: every source frame lasts two output frames, the in-between one interpolated.
    EXPECT_EQ(out[0], 0);
    // Output frame 1 lies at source position 0.5, halfway between 0 and 10.
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[4], 10);
    EXPECT_EQ(out[6], 15);
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 8u);  // 4 source frames of 2 bytes
}

TEST_F(DirectSoundTest, DuplicatesShareDataButNotStateOrVolume) {
    IDirectSoundBuffer* original = Make(1, 16, 44100, 400);
    Fill16(original, {1000}, 1);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(original, &copy), DS_OK);
    // The duplicate did not come from Make, so it is handed to the fixture for release here.
    made.push_back(copy);
    ASSERT_EQ(copy->SetVolume(-600), DS_OK);
    LONG volume = 0;
    original->GetVolume(&volume);
    EXPECT_EQ(volume, 0);

    copy->Play(0, 0, 0);
    DWORD status = 0;
    original->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u) << "the original does not play with its duplicate";
    std::vector<int16_t> out = Mix(10);
    EXPECT_NEAR(out[0], 1000 * std::pow(10.0, -0.3), 1.0) << "the duplicate plays the shared data";

    // Writing through one is heard through the other.
    Fill16(original, {-4000}, 1);
    out = Mix(1);
    EXPECT_NEAR(out[0], -4000 * std::pow(10.0, -0.3), 1.0);
    DWORD a = 0, b = 0;
    original->GetCurrentPosition(&a, nullptr);
    copy->GetCurrentPosition(&b, nullptr);
    EXPECT_EQ(a, 0u);
    // Eleven frames have been mixed, 10 and then 1, at 2 bytes each. The original never played and
    // stays at 0.
    EXPECT_EQ(b, 22u);
}

TEST_F(DirectSoundTest, NotificationsSignalAsTheCursorPassesAndOnStop) {
    IDirectSoundBuffer* b = Make(1, 16, 44100, 400);  // 200 frames
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    // All three events reset themselves when a wait succeeds, so a later wait on the same event
    // needs a new signal.
    HANDLE half = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE end = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Offsets are in bytes: 199 is the last byte of frame 99 and 399 the last of the buffer.
    DSBPOSITIONNOTIFY marks[] = {{199, half}, {399, end}, {DSBPN_OFFSETSTOP, stop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, marks), DS_OK);
    // Valid offsets end at 399. The refused call must leave the earlier marks in force, as the
    // waits below depend on them.
    DSBPOSITIONNOTIFY outside[] = {{400, half}};
    EXPECT_EQ(notify->SetNotificationPositions(1, outside), DSERR_INVALIDPARAM);

    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(notify->SetNotificationPositions(3, marks), DSERR_INVALIDCALL) << "not while playing";
    // 50 frames take the cursor to byte 100, short of the first mark. The next 60 bring it to 220,
    // past 199 only, and 100 more reach 420, which passes 399 and wraps to 20.
    Mix(50);
    EXPECT_EQ(WaitForSingleObject(half, 0), (DWORD)WAIT_TIMEOUT);
    Mix(60);
    EXPECT_EQ(WaitForSingleObject(half, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(end, 0), (DWORD)WAIT_TIMEOUT);
    Mix(100);
    EXPECT_EQ(WaitForSingleObject(end, 0), WAIT_OBJECT_0) << "across the wrap";
    // Wrapping in a loop is not a stop.
    EXPECT_EQ(WaitForSingleObject(stop, 0), (DWORD)WAIT_TIMEOUT);
    b->Stop();
    EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_OBJECT_0);

    // A one-shot reaching its end signals the stop event too.
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
    // 250 frames are more than the 200 the buffer holds, so the end is certain to be reached.
    Mix(250);
    EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_OBJECT_0);

    // Released here because the variable is used again for the buffer below, which lacks the
    // notification flag and so does not offer the interface.
    notify->Release();
    IDirectSoundBuffer* plain = Make(1, 16, 44100, 400, 0);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), E_NOINTERFACE);
    CloseHandle(half);
    CloseHandle(end);
    CloseHandle(stop);
}

TEST_F(DirectSoundTest, ALostBufferIsSilentUntilRestored) {
    IDirectSoundBuffer* b = Make(1, 16, 44100, 400);
    Fill16(b, {1000}, 1);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // The 2 is how many Restore calls still fail: the first two below are refused and the third
    // succeeds.
    plat::dsound::LoseBuffer(b, 2);
    DWORD status = 0;
    b->GetStatus(&status);
    // The loss also stops playback, so the playing bit must be clear as well.
    EXPECT_EQ(status & (DSBSTATUS_BUFFERLOST | DSBSTATUS_PLAYING), DWORD(DSBSTATUS_BUFFERLOST));
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    void* p;
    DWORD n;
    EXPECT_EQ(b->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DS_OK);
    b->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_BUFFERLOST, 0u);
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out = Mix(4);
    // Restore brings back the memory but not the 1000s written earlier; the owner has to fill the
    // buffer again.
    EXPECT_EQ(out[0], 0) << "the contents went with the loss";
}

}  // namespace
