#include "sound/SoundSystem.h"

#include "base/Ownership.h"
#include "sound/SoundClip.h"
#include "sound/SoundDevice.h"

SoundSystem* theSoundSystem = nullptr;

namespace {

constexpr DWORD kClickFlags = DSBCAPS_LOCDEFER | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_STICKYFOCUS |
                              DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;  // 0x540C0
constexpr LONG kClipVolume = -100;                                    // -1 dB
constexpr DWORD kThreadReadyTimeoutMs = 5000;

// The thread tells its starter once its message queue exists, so a quit posted at once is never refused.
std::atomic<HANDLE> threadReady{nullptr};

}  // namespace

SoundSystem::SoundSystem()
    : device(nullptr), clips{}, streams{}, streamActive{}, streamEvents{}, streamCount(0), notifyThread(nullptr),
      notifyThreadId(0) {}

SoundSystem::~SoundSystem() {
    StopNotifyThread();
    for (SoundClip*& clip : clips) DeleteAndNull(clip);
    const int32_t count = streamCount.load();
    for (int32_t i = 0; i < count && i < kMaxStreams; ++i) DeleteAndNull(streams[i]);
    streamCount = 0;
    DeleteAndNull(device);
}

int32_t SoundSystem::Init(HWND window) {
    window_ = window;
    device = new SoundDevice();
    // Neither result matters here: without a sound device the click slot stays empty and the saver is silent.
    device->Initialize(window, DSSCL_PRIORITY, 2, 44100, 16);
    const GUID noAlgorithm = {};
    device->CreateClip(&clips[kClickSlot], MAKEINTRESOURCEA(kClickResource), kClickFlags, noAlgorithm, 1);
    return 0;
}

void SoundSystem::StartNotifyThread() {
    StopNotifyThread();
    const int32_t count = streamCount.load();
    for (int32_t i = 0; i < count && i < kMaxStreams; ++i) delete streams[i];
    for (int i = 0; i < kMaxStreams; ++i) {
        streams[i] = nullptr;
        streamActive[i] = 0;
        streamEvents[i] = nullptr;
    }
    streamCount = 0;
    StartThread();
}

void SoundSystem::StartThread() {
    if (notifyThread != nullptr) return;
    const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    threadReady = ready;
    notifyThread = CreateThread(nullptr, 0, SoundNotifyThread, window_, 0, &notifyThreadId);
    if (notifyThread == nullptr) notifyThreadId = 0;
    if (ready != nullptr) {
        if (notifyThread != nullptr) {
            const HANDLE waits[2] = {ready, notifyThread};
            WaitForMultipleObjects(2, waits, FALSE, kThreadReadyTimeoutMs);
        }
        threadReady = nullptr;
        CloseHandle(ready);
    }
}

void SoundSystem::StopNotifyThread() {
    if (notifyThread == nullptr) return;
    PostThreadMessageA(notifyThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(notifyThread, INFINITE);
    CloseHandle(notifyThread);
    notifyThread = nullptr;
    notifyThreadId = 0;
}

void SoundSystem::PlaySlot(int slot) {
    SoundClip* clip = clips[slot];
    if (clip == nullptr) return;
    IDirectSoundBuffer* buffer = clip->GetBuffer(0);
    if (buffer == nullptr) return;
    buffer->SetVolume(kClipVolume);
    clip->Play(0, 0);
}

void SoundSystem::PlayClick() { PlaySlot(kClickSlot); }

void SoundSystem::PlaySoundSlot7() { PlaySlot(kWarpSlot); }

int32_t SoundSystem::AddStream(SoundClip* stream, HANDLE event, bool active) {
    const int32_t index = streamCount.load();
    if (index >= kMaxStreams) {
        delete stream;
        return -1;
    }
    // The thread reads the table without a lock: it is ended while the slot changes.
    const bool running = notifyThread != nullptr;
    StopNotifyThread();
    streams[index] = stream;
    streamActive[index] = active ? 1 : 0;
    streamEvents[index] = event;
    streamCount = index + 1;
    if (running) StartThread();
    return index;
}

bool SoundSystem::RemoveStream(int32_t index) {
    const int32_t count = streamCount.load();
    if (index < 0 || index >= count) return false;

    // The thread may be refilling this very stream: it ends before the stream is stopped and the table
    // changes.
    const bool running = notifyThread != nullptr;
    StopNotifyThread();
    if (streams[index] != nullptr) streams[index]->StopStream();
    delete streams[index];
    for (int32_t i = index; i + 1 < count; ++i) {
        streams[i] = streams[i + 1];
        streamActive[i] = streamActive[i + 1];
        streamEvents[i] = streamEvents[i + 1];
    }
    streams[count - 1] = nullptr;
    streamActive[count - 1] = 0;
    streamEvents[count - 1] = nullptr;
    streamCount = count - 1;
    // Restarting keeps the table: only StartNotifyThread, at the start of the run, clears it.
    if (running) StartThread();
    return true;
}

DWORD WINAPI SoundNotifyThread(LPVOID) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's message queue
    if (const HANDLE ready = threadReady.exchange(nullptr)) SetEvent(ready);

    HANDLE waits[MAXIMUM_WAIT_OBJECTS - 1];
    int32_t slotOf[MAXIMUM_WAIT_OBJECTS - 1];
    for (;;) {
        // Messages first: one already queued (a quit posted before we waited) must not wait for a wake-up.
        bool quit = false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == WM_QUIT) quit = true;
        if (quit) break;

        // Only streams that have an event are waited on; with none, the wait is on the queue alone.
        DWORD waitCount = 0;
        SoundSystem* system = theSoundSystem;
        if (system != nullptr) {
            const int32_t count = system->streamCount.load();
            for (int32_t i = 0; i < count && i < SoundSystem::kMaxStreams; ++i) {
                if (system->streamEvents[i] == nullptr) continue;
                if (waitCount == MAXIMUM_WAIT_OBJECTS - 1) break;
                waits[waitCount] = system->streamEvents[i];
                slotOf[waitCount] = i;
                ++waitCount;
            }
        }
        const DWORD answer = MsgWaitForMultipleObjects(waitCount, waits, FALSE, INFINITE, QS_ALLINPUT);
        if (answer == WAIT_FAILED) break;
        if (answer < WAIT_OBJECT_0 + waitCount && system != nullptr) {
            const int32_t slot = slotOf[answer - WAIT_OBJECT_0];
            if (system->streamActive[slot] && system->streams[slot] != nullptr) system->streams[slot]->RefillStream(TRUE);
        }
    }
    return 0;
}
