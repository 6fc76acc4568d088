/*
 * Opens the DirectSound device, sets the primary buffer's format and builds clips from wave
 * resources. Initialize has to create the device first; until then the other two calls return
 * CO_E_NOTINITIALIZED. CreateClip gathers the buffers and the reader itself, then hands both to
 * the new SoundClip, which owns them from there on.
 */
#include "sound/SoundDevice.h"

#include <new>

#include "base/Ownership.h"
#include "sound/SoundClip.h"
#include "sound/WaveReader.h"

// S_FALSE, for COM already initialised on this thread, also counts as success and must be
// balanced; a failed call must not be.
SoundDevice::SoundDevice() : directSound(nullptr) { comInitialised_ = SUCCEEDED(CoInitialize(nullptr)); }

SoundDevice::~SoundDevice() {
    // The device is a COM object and has to be released before COM is shut down.
    SafeRelease(directSound);
    if (comInitialised_) CoUninitialize();
}

HRESULT SoundDevice::Initialize(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD samplesPerSecond,
                                DWORD bitsPerSample) {
    SafeRelease(directSound);
    HRESULT hr = DirectSoundCreate8(nullptr, &directSound, nullptr);
    if (FAILED(hr)) {
        directSound = nullptr;
        return hr;
    }
    hr = directSound->SetCooperativeLevel(window, cooperativeLevel);
    if (FAILED(hr)) return hr;
    return SetPrimaryBufferFormat(channels, samplesPerSecond, bitsPerSample);
}

HRESULT SoundDevice::SetPrimaryBufferFormat(DWORD channels, DWORD samplesPerSecond, DWORD bitsPerSample) {
    if (directSound == nullptr) return CO_E_NOTINITIALIZED;
    // A primary buffer must be described with zero size and no format, which the zeroed structure
    // provides; SetFormat follows separately.
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    HRESULT hr = directSound->CreateSoundBuffer(&desc, &primary, nullptr);
    if (FAILED(hr)) return hr;

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = samplesPerSecond;
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    // For 16 bits and 2 channels this gives 16 / 8 * 2 = 4 bytes a frame, and at 44100 Hz 176400
    // bytes a second.
    format.nBlockAlign = static_cast<WORD>(format.wBitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    hr = primary->SetFormat(&format);
    primary->Release();
    return hr;
}

HRESULT SoundDevice::CreateClip(SoundClip** clip, LPCSTR resourceName, DWORD creationFlags,
                                const GUID& algorithm3D, DWORD bufferCount) {
    if (directSound == nullptr) return CO_E_NOTINITIALIZED;
    if (resourceName == nullptr || clip == nullptr || bufferCount == 0) return E_INVALIDARG;
    *clip = nullptr;
    // The trailing parentheses null every entry, so fail can run over the whole table however few
    // buffers were made.
    auto* buffers = new (std::nothrow) IDirectSoundBuffer*[bufferCount]();
    if (buffers == nullptr) return E_OUTOFMEMORY;
    auto* reader = new (std::nothrow) WaveReader();
    if (reader == nullptr) {
        delete[] buffers;
        return E_OUTOFMEMORY;
    }
    // Every failure below gives back what was taken: the buffers made so far, the table and the reader.
    auto fail = [&](HRESULT code) {
        for (DWORD i = 0; i < bufferCount; ++i) SafeRelease(buffers[i]);
        delete[] buffers;
        delete reader;
        return code;
    };
    HRESULT hr = reader->Open(resourceName);
    if (FAILED(hr)) return fail(hr);
    if (reader->GetSize() == 0 || reader->format() == nullptr) return fail(E_FAIL);

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = creationFlags;
    desc.dwBufferBytes = reader->GetSize();
    desc.lpwfxFormat = reader->format();
    desc.guid3DAlgorithm = algorithm3D;
    HRESULT result = directSound->CreateSoundBuffer(&desc, &buffers[0], nullptr);
    // DS_NO_VIRTUALIZATION is a success code: the buffer exists, but without the requested 3D
    // algorithm. It is kept as the return value, while other successes become S_OK.
    if (result != DS_NO_VIRTUALIZATION && FAILED(result)) return fail(result);
    if (result != DS_NO_VIRTUALIZATION) result = S_OK;

    for (DWORD i = 1; i < bufferCount; ++i) {
        hr = directSound->DuplicateSoundBuffer(buffers[0], &buffers[i]);
        if (FAILED(hr)) return fail(hr);
    }
    auto* made = new (std::nothrow) SoundClip(buffers, reader->GetSize(), bufferCount, reader);
    if (made == nullptr) return fail(E_OUTOFMEMORY);
    *clip = made;
    return result;
}
