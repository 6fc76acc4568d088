// SoundClip: one sound, a DirectSound secondary buffer and its duplicates filled from a WaveReader; a
// streamed clip loops one buffer and is refilled block by block from its position notifications.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

class WaveReader;

class SoundClip {
public:
    // Takes ownership of `buffers` (an array from new[] of `count` buffers) and of `reader`.
    SoundClip(IDirectSoundBuffer** buffers, DWORD bufferSize, DWORD count, WaveReader* reader);
    virtual ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    IDirectSoundBuffer* GetBuffer(DWORD index) const;
    // S_FALSE (1) when the buffer was not lost; S_OK with *restored = TRUE after a successful Restore.
    HRESULT RestoreBuffer(IDirectSoundBuffer* buffer, BOOL* restored);
    HRESULT FillBuffer(IDirectSoundBuffer* buffer, BOOL repeat, BOOL fromStart);
    HRESULT Play(DWORD priority, DWORD flags);
    HRESULT StopAll();
    HRESULT RewindAll();

    // Streaming: blocks of `blockSize` bytes refilled one at a time as the buffer's notifications fire.
    void SetNotifyBlockSize(DWORD blockSize) { notifyBlockSize = blockSize; }
    HRESULT Reset();
    HRESULT StopStream();
    HRESULT RefillStream(BOOL repeat);

    DWORD bufferSize;
    DWORD bufferCount;
    IDirectSoundBuffer** buffers;
    WaveReader* reader;

    DWORD notifyBlockSize = 0;
    DWORD writeOffset = 0;
    DWORD lastBlockOffset = 0;
    DWORD lastPlayPosition = 0;
    DWORD playedBytes = 0;
    bool finished = false;

private:
    BYTE SilenceByte();
    // Reads into `block` as far as the wave goes; with `repeat`, rewinds and goes on. Returns bytes read.
    DWORD ReadInto(BYTE* block, DWORD length, bool repeat, bool* wrapped);
};

// How many Restore calls RestoreBuffer makes, 10 ms apart, while the device stays lost.
inline constexpr int kMaxRestoreAttempts = 100;
