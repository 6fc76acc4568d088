// SoundSystem: Init with and without an audio device, the click and slot 7, the notification thread's
// start and end, and the stream table (removal, its limit, a signalled stream refilled by the thread).
#include "sound/SoundSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "dsound/TestHooks.h"
#include "kernel/KernelTestHooks.h"
#include "sound/SoundClip.h"
#include "sound/SoundDevice.h"
#include "sound/WaveReader.h"
#include "unit/sound/WaveBytes.h"

using namespace wavebytes;

namespace {

// The fixture serves a six-sample click as resource 127, and a SoundSystem loads it through Init
// when a test asks for a device. Tests then either play clips, with output paused and mixed by
// hand, or drive the notification thread through the stream table. Starting the thread clears that
// table, so streams are added after StartNotifyThread. Streams are paired with events, and
// signalling one makes the thread refill the next block of that clip.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when audio is opened, so it has to be set before a test calls
        // Init.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        click = Wave(1, 16, 44100, Pcm16({100, 2000, -3000, 50, 0, 0}));
        // The entry points into click without copying, so click must not be resized or replaced
        // while the table is in use. The type is given by name and the resource by number,
        // matching MAKEINTRESOURCEA(127).
        resources[0] = {{"WAV", 0}, {nullptr, 127}, click.data(), static_cast<uint32_t>(click.size())};
        table = {resources, 1, nullptr, 0, nullptr, 0};
        plat::test::SetResourceTable(&table);
        theSoundSystem = &system;
    }
    void TearDown() override {
        // Ends the thread before the global and the resource table are withdrawn. This also runs
        // after tests that never started a thread, so stopping must be harmless then.
        system.StopNotifyThread();
        theSoundSystem = nullptr;
        plat::test::SetResourceTable(nullptr);
    }

    // A clip with no buffers: enough to tell the slots apart.
    static SoundClip* Marker() { return new SoundClip(nullptr, 0, 0, nullptr); }

    Bytes click;
    plat::RawResource resources[1];
    plat::ResourceTable table{};
    // Declared last and so destroyed first, while the click bytes and the table still exist.
    SoundSystem system;
};

TEST_F(SoundSystemTest, InitLoadsTheClickAndPlayClickPlaysItAtMinusOneDecibel) {
    ASSERT_EQ(system.Init(nullptr), 0);
    ASSERT_NE(system.device, nullptr);
    ASSERT_NE(system.device->directSound, nullptr);
    SoundClip* clip = system.clips[SoundSystem::kClickSlot];
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->bufferCount, 1u);
    // Six 16-bit mono samples take 12 bytes.
    EXPECT_EQ(clip->bufferSize, 12u);
    // Possible only after Init, which creates the DirectSound object. From here on MixInto alone
    // advances the sound.
    plat::dsound::PauseOutput(system.device->directSound, true);

    system.PlayClick();
    IDirectSoundBuffer* b = clip->GetBuffer(0);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    EXPECT_FALSE(status & DSBSTATUS_LOOPING);
    LONG volume = 0;
    b->GetVolume(&volume);
    EXPECT_EQ(volume, -100);
    // Four stereo frames. The mono click goes to both channels, so out[2] is the left side of
    // frame 1 (sample 2000) and out[5] the right side of frame 2 (sample -3000). The gain is
    // 10^(-100/2000), about 0.891, which gives roughly 1782.5 and -2673.8.
    int16_t out[2 * 4];
    plat::dsound::MixInto(system.device->directSound, out, 4);
    EXPECT_EQ(out[2], 1782) << "2000 at -1 dB";
    EXPECT_EQ(out[5], -2674) << "-3000 at -1 dB";

    // Slot 7 is empty: nothing plays and nothing fails.
    system.PlaySoundSlot7();
    for (int slot = 1; slot < SoundSystem::kClipSlots; ++slot) EXPECT_EQ(system.clips[slot], nullptr) << slot;
}

// A missing device is not an Init error: the SoundDevice object exists but its directSound is
// null, and that is what later calls have to check.
TEST_F(SoundSystemTest, WithoutAnAudioDeviceInitSucceedsAndNothingPlays) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(system.Init(nullptr), 0);
    ASSERT_NE(system.device, nullptr);
    EXPECT_EQ(system.device->directSound, nullptr);
    for (SoundClip* clip : system.clips) EXPECT_EQ(clip, nullptr);
    system.PlayClick();
    system.PlaySoundSlot7();
    SoundClip* out = reinterpret_cast<SoundClip*>(1);
    // The arguments are all valid, so the error can come only from the missing DirectSound object.
    EXPECT_EQ(system.device->CreateClip(&out, MAKEINTRESOURCEA(127), 0, GUID{}, 1), CO_E_NOTINITIALIZED);
}

// A null output pointer, a null resource name and a count of zero are rejected as invalid
// arguments, while a well-formed name with no resource behind it gives E_FAIL. The output stays
// null after these failures.
TEST_F(SoundSystemTest, CreateClipChecksItsArgumentsAndTheResource) {
    ASSERT_EQ(system.Init(nullptr), 0);
    SoundDevice& device = *system.device;
    SoundClip* out = nullptr;
    EXPECT_EQ(device.CreateClip(nullptr, MAKEINTRESOURCEA(127), 0, GUID{}, 1), E_INVALIDARG);
    EXPECT_EQ(device.CreateClip(&out, nullptr, 0, GUID{}, 1), E_INVALIDARG);
    EXPECT_EQ(device.CreateClip(&out, MAKEINTRESOURCEA(127), 0, GUID{}, 0), E_INVALIDARG);
    EXPECT_EQ(device.CreateClip(&out, MAKEINTRESOURCEA(99), 0, GUID{}, 1), E_FAIL);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(device.CreateClip(&out, MAKEINTRESOURCEA(127), DSBCAPS_CTRLVOLUME, GUID{}, 3), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->bufferCount, 3u);
    for (DWORD i = 0; i < 3; ++i) EXPECT_NE(out->GetBuffer(i), nullptr);
    // This clip was never put into a slot or the stream table, so the test has to delete it.
    delete out;
}

TEST_F(SoundSystemTest, ANonPcmWaveIsRefusedByTheMixerAndLeavesTheSlotEmpty) {
    // Our mixer takes PCM only: the buffer is refused, and neither reader nor buffers are kept.
    const Bytes adpcm = Riff("WAVE", {Chunk("fmt ", Format(2, 1, 22050, 4, Bytes{1, 2, 3, 4}, true)),
                                      Chunk("data", Bytes(64, 0x33))});
    // The swap must come before Init, which loads the click from this entry.
    resources[0].data = adpcm.data();
    resources[0].size = static_cast<uint32_t>(adpcm.size());
    // A click that cannot be loaded does not make Init fail.
    ASSERT_EQ(system.Init(nullptr), 0);
    EXPECT_EQ(system.clips[SoundSystem::kClickSlot], nullptr);
    SoundClip* out = nullptr;
    EXPECT_EQ(system.device->CreateClip(&out, MAKEINTRESOURCEA(127), 0, GUID{}, 2), DSERR_BADFORMAT);
    EXPECT_EQ(out, nullptr);
    system.PlayClick();
}

TEST_F(SoundSystemTest, TheThreadStartsAndEndsWithNoStreams) {
    system.StartNotifyThread();
    ASSERT_NE(system.notifyThread, nullptr);
    EXPECT_NE(system.notifyThreadId, 0u);
    system.StopNotifyThread();  // the quit is posted at once, before or after the thread first waits
    EXPECT_EQ(system.notifyThread, nullptr);
    // Quick restarts vary how far the new thread has got when the quit arrives, including before
    // its first wait.
    for (int round = 0; round < 20; ++round) {
        system.StartNotifyThread();
        system.StopNotifyThread();
    }
    system.StartNotifyThread();  // the destructor ends it
}

TEST_F(SoundSystemTest, RemovingTheMiddleOfThreeStreamsMovesTheLaterOneDown) {
    system.StartNotifyThread();
    SoundClip* clips[3];
    HANDLE events[3];
    for (int i = 0; i < 3; ++i) {
        clips[i] = Marker();
        events[i] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        // The middle stream alone is added inactive. After the removal, an active flag of 1 in
        // slot 1 shows that the flag moved down together with the clip and the event.
        EXPECT_EQ(system.AddStream(clips[i], events[i], i != 1), i);
    }
    ASSERT_TRUE(system.RemoveStream(1));
    EXPECT_EQ(system.streamCount.load(), 2);
    EXPECT_EQ(system.streams[0], clips[0]);
    EXPECT_EQ(system.streams[1], clips[2]);
    EXPECT_EQ(system.streamEvents[1], events[2]);
    EXPECT_EQ(system.streamActive[1], 1);
    EXPECT_EQ(system.streams[2], nullptr);
    EXPECT_EQ(system.streamEvents[2], nullptr);
    // Removal stops and restarts the thread. A plain StartNotifyThread empties the table, so this
    // restart has to skip that step.
    EXPECT_NE(system.notifyThread, nullptr) << "the thread runs again, with the table kept";

    // Below the table, the first index past the two remaining streams, and an index far past them.
    for (int32_t bad : {-1, 2, 200}) EXPECT_FALSE(system.RemoveStream(bad)) << bad;
    EXPECT_EQ(system.streamCount.load(), 2);
    ASSERT_TRUE(system.RemoveStream(1));
    ASSERT_TRUE(system.RemoveStream(0));
    EXPECT_FALSE(system.RemoveStream(0)) << "an empty table never goes below zero";
    EXPECT_EQ(system.streamCount.load(), 0);
    // Removing a stream leaves its event open, and closing it is up to the caller.
    for (HANDLE e : events) CloseHandle(e);
}

TEST_F(SoundSystemTest, RemovingAStreamEndsTheThreadBeforeItStopsTheStream) {
    // The thread is busy refilling the stream (its buffer is lost and takes half a second to restore) when
    // the stream is removed. The stream's duplicate buffer plays until the stream is stopped, so it tells
    // when that happens: never while the thread is still at the refill.
    ASSERT_EQ(system.Init(nullptr), 0);
    ASSERT_NE(system.device->directSound, nullptr);
    plat::dsound::PauseOutput(system.device->directSound, true);
    system.StartNotifyThread();
    SoundClip* stream = nullptr;
    ASSERT_EQ(system.device->CreateClip(&stream, MAKEINTRESOURCEA(127), DSBCAPS_CTRLVOLUME, GUID{}, 2), S_OK);
    stream->SetNotifyBlockSize(4);
    IDirectSoundBuffer* refilled = stream->GetBuffer(0);
    IDirectSoundBuffer* duplicate = stream->GetBuffer(1);
    refilled->AddRef();  // both outlive the stream, which the removal deletes
    duplicate->AddRef();
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(system.AddStream(stream, event, true), 0);
    ASSERT_EQ(duplicate->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Fifty refusals keep the refill busy for about half a second, roughly 10 ms each. The
    // duplicate is not lost and keeps playing.
    plat::dsound::LoseBuffer(refilled, 50);
    SetEvent(event);
    Sleep(150);  // the thread is in the refill's restore loop

    std::atomic<bool> removed{false};
    // RemoveStream blocks until the notification thread has ended, so it runs on its own thread
    // while this one watches the buffers.
    std::thread remover([&] {
        EXPECT_TRUE(system.RemoveStream(0));
        removed = true;
    });
    bool stoppedDuringRefill = false;
    while (!removed) {
        DWORD played = 0, lost = 0;
        // The order of these two reads matters. If the duplicate is already stopped and the other
        // buffer is still lost afterwards, the stop came during the refill. Read the other way
        // round, a refill that ended between the reads could look like a failure.
        duplicate->GetStatus(&played);
        refilled->GetStatus(&lost);
        if (!(played & DSBSTATUS_PLAYING) && (lost & DSBSTATUS_BUFFERLOST)) stoppedDuringRefill = true;
        Sleep(1);
    }
    remover.join();
    EXPECT_FALSE(stoppedDuringRefill) << "the stream was stopped while the thread was refilling it";
    DWORD played = 0;
    duplicate->GetStatus(&played);
    EXPECT_FALSE(played & DSBSTATUS_PLAYING) << "the removal stops the stream";
    EXPECT_EQ(system.streamCount.load(), 0);
    EXPECT_NE(system.notifyThread, nullptr);
    // Gives back the extra references taken above, which kept both buffers readable after the clip
    // was deleted.
    refilled->Release();
    duplicate->Release();
    CloseHandle(event);
}

TEST_F(SoundSystemTest, TheStreamTableHoldsAtMostTwoHundred) {
    // The thread runs throughout: slots without an event never make its wait fail.
    system.StartNotifyThread();
    // Null clips and null events are accepted and still take up a slot. The returned index equals
    // the number of streams added before.
    for (int i = 0; i < SoundSystem::kMaxStreams; ++i) ASSERT_EQ(system.AddStream(nullptr, nullptr, false), i);
    EXPECT_EQ(system.AddStream(Marker(), nullptr, false), -1);
    EXPECT_EQ(system.streamCount.load(), SoundSystem::kMaxStreams);
    EXPECT_NE(system.notifyThread, nullptr);
    system.StopNotifyThread();
    system.StartNotifyThread();
    EXPECT_EQ(system.streamCount.load(), 0) << "starting the run's thread clears the table";
}

TEST_F(SoundSystemTest, TheThreadRefillsASignalledActiveStream) {
    ASSERT_EQ(system.Init(nullptr), 0);
    plat::dsound::PauseOutput(system.device->directSound, true);
    system.StartNotifyThread();
    SoundClip* stream = nullptr;
    ASSERT_EQ(system.device->CreateClip(&stream, MAKEINTRESOURCEA(127), 0, GUID{}, 1), S_OK);
    // Blocks of 4 bytes divide the 12-byte click buffer into three, so one refill moves the write
    // offset from 0 to 4.
    stream->SetNotifyBlockSize(4);
    // An auto-reset event: one SetEvent releases one wait, so exactly one block is expected.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(system.AddStream(stream, event, true), 0);
    SetEvent(event);
    // Polls for up to a second, since the refill happens on the other thread.
    for (int i = 0; i < 200 && stream->writeOffset == 0; ++i) Sleep(5);
    EXPECT_EQ(stream->writeOffset, 4u);
    // The thread waits on this event, so it must end before the handle is closed.
    system.StopNotifyThread();
    CloseHandle(event);
}

}  // namespace
