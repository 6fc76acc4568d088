// SoundDevice: the DirectSound 8 device of the sound system, with COM initialised for its lifetime.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

class SoundClip;

// Holds one device reference and at most one COM initialisation; copying is disabled because a
// second owner would give both back twice.
class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    HRESULT Initialize(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD samplesPerSecond,
                       DWORD bitsPerSample);
    HRESULT SetPrimaryBufferFormat(DWORD channels, DWORD samplesPerSecond, DWORD bitsPerSample);
    HRESULT CreateClip(SoundClip** clip, LPCSTR resourceName, DWORD creationFlags, const GUID& algorithm3D,
                       DWORD bufferCount);

    // Null until Initialize creates the device, and again if a later creation fails.
    IDirectSound8* directSound;

private:
    bool comInitialised_;
};
