// SoundSystem: the sounds of the saver (the screenshot click in slot 0, the space-warp sound in slot 7) and
// a table of up to 200 streamed sounds refilled by the notification thread.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <atomic>
#include <cstdint>

class SoundClip;
class SoundDevice;

class SoundSystem {
public:
    static constexpr int kClipSlots = 19;
    static constexpr int kMaxStreams = 200;
    static constexpr int kClickSlot = 0;
    static constexpr int kWarpSlot = 7;
    static constexpr WORD kClickResource = 127;

    SoundSystem();
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Makes the device on `window` (the main window; DirectSound's cooperative level is set on it) and the
    // click. The notification thread gets the same window as its parameter.
    int32_t Init(HWND window);
    void StartNotifyThread();
    void PlayClick();
    void PlaySoundSlot7();

    // Puts `stream` (owned from now on; may be null) with its notification event in the next free slot.
    // Returns the slot's index, or -1 when the table is full (the stream is then deleted).
    int32_t AddStream(SoundClip* stream, HANDLE event, bool active);
    // Takes stream slot `index` out of the table: stops and deletes its stream, moves the later slots
    // down by one. The caller lowers every stream index above `index` that it keeps. False for a bad index.
    bool RemoveStream(int32_t index);

    // Ends the notification thread (WM_QUIT, then waits for it); safe when it is not running.
    void StopNotifyThread();

    SoundDevice* device;
    SoundClip* clips[kClipSlots];
    SoundClip* streams[kMaxStreams];
    int32_t streamActive[kMaxStreams];
    HANDLE streamEvents[kMaxStreams];
    std::atomic<int32_t> streamCount;
    HANDLE notifyThread;
    DWORD notifyThreadId;

private:
    HWND window_ = nullptr;
    void PlaySlot(int slot);
    void StartThread();
};

// The sound system of the run, set and cleared by the saver shell; the notification thread reads it.
extern SoundSystem* theSoundSystem;

// The notification thread's procedure; its parameter (the main window) is not used.
DWORD WINAPI SoundNotifyThread(LPVOID parameter);
