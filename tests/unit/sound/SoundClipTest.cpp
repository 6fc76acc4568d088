// SoundClip over the real DirectSound layer (dummy audio driver, output paused): filling with silence of
// the right value, repeating, a reader that cannot rewind, restoring a lost buffer before playing, and the
// bounded restore loop.
#include "sound/SoundClip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "dsound/TestHooks.h"
#include "sound/WaveReader.h"
#include "unit/sound/WaveBytes.h"

using namespace wavebytes;

namespace {

// Each test builds one clip from a wave held in memory and then reads back the bytes, status or
// position of its DirectSound buffers. MakeClip opens a WaveReader, creates buffer 0 in the wave's
// format, duplicates it for the rest and hands everything to the SoundClip. Contents copies a
// buffer out for comparison. Because output is paused, a play position changes only through calls,
// not through time passing.
class SoundClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
        ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        plat::dsound::PauseOutput(ds, true);
    }
    void TearDown() override {
        // The clip goes first, while the DirectSound object that created its buffers still exists.
        // The null check below covers a SetUp that failed to create that object.
        clip.reset();
        if (ds) ds->Release();
    }

    // A clip of `count` buffers of `bufferSize` bytes over the wave `file`.
    void MakeClip(const Bytes& file, DWORD bufferSize, DWORD count = 1) {
        auto* reader = new WaveReader();
        ASSERT_EQ(reader->OpenMemory(file.data(), static_cast<DWORD>(file.size())), S_OK);
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DSBCAPS_CTRLVOLUME;
        d.dwBufferBytes = bufferSize;
        d.lpwfxFormat = reader->format();
        // The array starts out all null. It and the reader are handed to the clip, and nothing in
        // the tests frees them afterwards.
        auto** buffers = new IDirectSoundBuffer*[count]();
        ASSERT_EQ(ds->CreateSoundBuffer(&d, &buffers[0], nullptr), DS_OK);
        // A duplicate shares the sample memory of buffer 0, so a fill of buffer 0 serves them all.
        for (DWORD i = 1; i < count; ++i) ASSERT_EQ(ds->DuplicateSoundBuffer(buffers[0], &buffers[i]), DS_OK);
        clip = std::make_unique<SoundClip>(buffers, bufferSize, count, reader);
    }

    Bytes Contents(IDirectSoundBuffer* b) {
        void* p = nullptr;
        DWORD n = 0;
        // With the entire-buffer flag the size argument is ignored. A lock from offset 0 cannot
        // wrap, so no second region is requested.
        EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        Bytes out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        b->Unlock(p, n, nullptr, 0);
        return out;
    }

    IDirectSound8* ds = nullptr;
    std::unique_ptr<SoundClip> clip;
};

// Silence is the midpoint of the sample range: 0x80 for unsigned 8-bit samples, 0 for signed
// 16-bit ones. The test calls no fill itself, so the bytes it reads were put there while the clip
// was constructed: 6 from the wave, then 10 of silence in the 16-byte buffer.
TEST_F(SoundClipTest, TheRestOfAShortWaveIsSilenceOfItsSampleSize) {
    struct Case {
        uint16_t bits;
        uint8_t silence;
    } cases[] = {{8, 0x80}, {16, 0x00}};
    for (const Case& c : cases) {
        MakeClip(Wave(1, c.bits, 8000, Bytes(6, 0x11)), 16);
        const Bytes got = Contents(clip->GetBuffer(0));
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(got[i], 0x11) << c.bits;
        for (size_t i = 6; i < 16; ++i) EXPECT_EQ(got[i], c.silence) << c.bits << " bits, byte " << i;
    }
}

// Three bytes into eight takes two whole passes of the wave and a third cut off after 2 bytes.
TEST_F(SoundClipTest, RepeatFillsTheBlockWithTheWaveAgain) {
    MakeClip(Wave(1, 8, 8000, Bytes{1, 2, 3}), 8);
    ASSERT_EQ(clip->FillBuffer(clip->GetBuffer(0), TRUE, TRUE), DS_OK);
    EXPECT_EQ(Contents(clip->GetBuffer(0)), (Bytes{1, 2, 3, 1, 2, 3, 1, 2}));
}

// Repeat is requested, yet with no readable data the fill must neither loop forever nor fail: all
// 8 bytes become silence and the result is still DS_OK.
TEST_F(SoundClipTest, AReaderThatCannotRewindEndsTheFillWithSilence) {
    MakeClip(Wave(1, 8, 8000, Bytes{1, 2, 3}), 8);
    clip->reader->Close();  // Read and ResetFile now fail
    ASSERT_EQ(clip->FillBuffer(clip->GetBuffer(0), TRUE, TRUE), DS_OK);
    EXPECT_EQ(Contents(clip->GetBuffer(0)), Bytes(8, 0x80));
}

TEST_F(SoundClipTest, PlayUsesBufferZeroOnly) {
    MakeClip(Wave(1, 16, 44100, Pcm16({100, 200, 300, 400})), 8, 3);
    // Valid indexes are 0 to 2 here, and the first one past the end gives null.
    EXPECT_EQ(clip->GetBuffer(3), nullptr);
    ASSERT_EQ(clip->Play(0, 0), DS_OK);
    for (DWORD i = 0; i < 3; ++i) {
        DWORD status = 0;
        clip->GetBuffer(i)->GetStatus(&status);
        EXPECT_EQ((status & DSBSTATUS_PLAYING) != 0, i == 0) << i;
    }
}

TEST_F(SoundClipTest, ALostBufferIsRestoredAndRefilledBeforeItPlays) {
    const Bytes samples = Pcm16({1000, -1000, 2000, -2000});
    MakeClip(Wave(1, 16, 44100, samples), 8);
    IDirectSoundBuffer* b = clip->GetBuffer(0);
    // Moves off the start, so that the position of 0 checked below proves a rewind.
    b->SetCurrentPosition(4);
    plat::dsound::LoseBuffer(b, 3);  // three more refusals while the device is elsewhere
    ASSERT_EQ(clip->Play(0, 0), DS_OK);
    // 9 lies outside the 8-byte buffer, so a position that was never written would fail the check.
    DWORD status = 0, play = 9;
    b->GetStatus(&status);
    EXPECT_EQ(status & (DSBSTATUS_BUFFERLOST | DSBSTATUS_PLAYING), DWORD(DSBSTATUS_PLAYING));
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u) << "rewound after the refill";
    b->Stop();
    EXPECT_EQ(Contents(b), samples);
}

TEST_F(SoundClipTest, TheRestoreLoopIsBoundedAndStopsOnOtherErrors) {
    MakeClip(Wave(1, 16, 44100, Pcm16({1, 2})), 4);
    IDirectSoundBuffer* b = clip->GetBuffer(0);
    // Starts as TRUE to show that the call clears the flag when there was nothing to restore.
    BOOL restored = TRUE;
    EXPECT_EQ(clip->RestoreBuffer(b, &restored), S_FALSE) << "not lost";
    EXPECT_FALSE(restored);

    // Three refusals are queued with an error other than a lost buffer. RestoreBuffer must give up
    // on the first, which leaves two for the direct Restore calls before the third of those
    // succeeds.
    plat::dsound::LoseBuffer(b, 3, DSERR_GENERIC);
    EXPECT_EQ(clip->RestoreBuffer(b, &restored), DSERR_GENERIC);
    EXPECT_FALSE(restored);
    EXPECT_EQ(b->Restore(), DSERR_GENERIC) << "only one attempt was spent";
    EXPECT_EQ(b->Restore(), DSERR_GENERIC);
    EXPECT_EQ(b->Restore(), DS_OK);

    // Enough refusals for two full runs of the loop with 5 to spare, because both RestoreBuffer
    // and Play below go through it.
    plat::dsound::LoseBuffer(b, 2 * kMaxRestoreAttempts + 5);
    EXPECT_EQ(clip->RestoreBuffer(b, &restored), DSERR_BUFFERLOST);
    EXPECT_FALSE(restored);
    EXPECT_EQ(clip->Play(0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(clip->RestoreBuffer(nullptr, &restored), CO_E_NOTINITIALIZED);
}

TEST_F(SoundClipTest, AStreamRefillsBlockByBlockAndFinishesWithSilence) {
    // A wave of 6 bytes streamed through an 8-byte buffer in blocks of 4.
    MakeClip(Wave(1, 8, 8000, Bytes{1, 2, 3, 4, 5, 6}), 8);
    clip->SetNotifyBlockSize(4);
    // Construction has already read the wave, so it must be rewound before streaming starts.
    ASSERT_EQ(clip->Reset(), DS_OK);
    ASSERT_EQ(clip->RefillStream(FALSE), S_OK);
    EXPECT_EQ(clip->writeOffset, 4u);
    // The second block takes the last two bytes, 5 and 6, and pads with two of silence. The write
    // offset goes from 4 to 8, the buffer's end, and so wraps to 0.
    ASSERT_EQ(clip->RefillStream(FALSE), S_OK);
    EXPECT_EQ(clip->writeOffset, 0u);
    EXPECT_TRUE(clip->finished);
    EXPECT_EQ(Contents(clip->GetBuffer(0)), (Bytes{1, 2, 3, 4, 5, 6, 0x80, 0x80}));
    // A refill after the end still succeeds. It overwrites only the first block with silence and
    // leaves the second as it was.
    ASSERT_EQ(clip->RefillStream(FALSE), S_OK);
    EXPECT_EQ(Contents(clip->GetBuffer(0)), (Bytes{0x80, 0x80, 0x80, 0x80, 5, 6, 0x80, 0x80}));

    // With repeat the wave starts again inside the block.
    ASSERT_EQ(clip->Reset(), DS_OK);
    // Two refills again cover the buffer: 1 2 3 4, then 5 6 followed by 1 2 from the restarted
    // wave. A repeating stream therefore never counts as finished.
    clip->RefillStream(TRUE);
    clip->RefillStream(TRUE);
    EXPECT_FALSE(clip->finished);
    EXPECT_EQ(Contents(clip->GetBuffer(0)), (Bytes{1, 2, 3, 4, 5, 6, 1, 2}));
}

}  // namespace
