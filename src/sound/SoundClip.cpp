/*
 * Fills DirectSound buffers from a wave reader, plays them and keeps a streamed buffer supplied.
 * Both FillBuffer and RefillStream draw their bytes through ReadInto and pad any shortfall with
 * silence. Paths that lock or start a buffer first call RestoreBuffer, because a lost buffer needs
 * its contents written again. Streaming uses buffer 0 alone: Reset zeroes the offsets and the
 * finished flag, and each RefillStream call moves them on by one block. The notify block size must
 * be set before the first refill.
 */
#include "sound/SoundClip.h"

#include <cstring>

#include "base/Ownership.h"
#include "sound/WaveReader.h"

// Only the first buffer is filled, since DirectSound duplicates share its sample memory. A table
// that is not null must therefore have at least one entry.
SoundClip::SoundClip(IDirectSoundBuffer** clipBuffers, DWORD size, DWORD count, WaveReader* waveReader)
    : bufferSize(size), bufferCount(count), buffers(clipBuffers), reader(waveReader) {
    if (buffers == nullptr) {
        // A zero count keeps the destructor's release loop from touching the null table.
        bufferCount = 0;
        return;
    }
    FillBuffer(buffers[0], FALSE, TRUE);
    for (DWORD i = 0; i < bufferCount; ++i)
        if (buffers[i] != nullptr) buffers[i]->SetCurrentPosition(0);
}

SoundClip::~SoundClip() {
    for (DWORD i = 0; i < bufferCount; ++i) SafeRelease(buffers[i]);
    delete[] buffers;
    delete reader;
}

IDirectSoundBuffer* SoundClip::GetBuffer(DWORD index) const {
    if (buffers == nullptr || index >= bufferCount) return nullptr;
    return buffers[index];
}

HRESULT SoundClip::RestoreBuffer(IDirectSoundBuffer* buffer, BOOL* restored) {
    if (buffer == nullptr) return CO_E_NOTINITIALIZED;
    if (restored != nullptr) *restored = FALSE;
    DWORD status = 0;
    HRESULT hr = buffer->GetStatus(&status);
    if (FAILED(hr)) return hr;
    // S_FALSE is a success code, so callers test FAILED for errors and the restored flag to learn
    // whether the contents must be refilled.
    if (!(status & DSBSTATUS_BUFFERLOST)) return S_FALSE;
    // The device may stay with another application for a while: retry a bounded number of times, and give
    // up at once on any answer other than "still lost".
    for (int attempt = 0; attempt < kMaxRestoreAttempts; ++attempt) {
        hr = buffer->Restore();
        if (SUCCEEDED(hr)) {
            if (restored != nullptr) *restored = TRUE;
            return S_OK;
        }
        if (hr != DSERR_BUFFERLOST) return hr;
        // With 100 attempts, a buffer that stays lost blocks the caller for about a second.
        Sleep(10);
    }
    return DSERR_BUFFERLOST;
}

BYTE SoundClip::SilenceByte() {
    const WAVEFORMATEX* format = reader != nullptr ? reader->format() : nullptr;
    // 8-bit PCM is unsigned with its midpoint at 0x80; 16-bit PCM is signed and rests at zero.
    return format != nullptr && format->wBitsPerSample == 8 ? 0x80 : 0x00;
}

// With 300 bytes left of a 400-byte wave and a length of 1000, the reads bring 300, 400 and 300
// bytes. A wave that ends exactly at the block's end is not rewound until the next call, so
// wrapped stays false. The reader must not be null.
DWORD SoundClip::ReadInto(BYTE* block, DWORD length, bool repeat, bool* wrapped) {
    if (wrapped != nullptr) *wrapped = false;
    DWORD done = 0;
    reader->Read(block, length, &done);
    // Each rewind must bring data; a reader that cannot rewind or gives nothing ends the loop.
    while (repeat && done < length) {
        if (FAILED(reader->ResetFile())) break;
        if (wrapped != nullptr) *wrapped = true;
        DWORD more = 0;
        reader->Read(block + done, length - done, &more);
        if (more == 0) break;
        done += more;
    }
    return done;
}

HRESULT SoundClip::FillBuffer(IDirectSoundBuffer* buffer, BOOL repeat, BOOL fromStart) {
    if (buffer == nullptr || reader == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT hr = RestoreBuffer(buffer, nullptr);
    if (FAILED(hr)) return hr;
    void* locked = nullptr;
    DWORD lockedSize = 0;
    // Locking the whole buffer from offset 0 cannot run past its end, so no second region is
    // requested.
    hr = buffer->Lock(0, bufferSize, &locked, &lockedSize, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    if (fromStart) reader->ResetFile();
    BYTE* block = static_cast<BYTE*>(locked);
    const DWORD done = ReadInto(block, lockedSize, repeat != FALSE, nullptr);
    // If 6000 of 8000 bytes were read, bytes 6000 to 7999 become silence instead of keeping old
    // sound.
    if (done < lockedSize) std::memset(block + done, SilenceByte(), lockedSize - done);
    return buffer->Unlock(locked, lockedSize, nullptr, 0);
}

HRESULT SoundClip::Play(DWORD priority, DWORD flags) {
    if (buffers == nullptr) return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* buffer = GetBuffer(0);
    if (buffer == nullptr) return E_FAIL;
    BOOL restored = FALSE;
    HRESULT hr = RestoreBuffer(buffer, &restored);
    if (FAILED(hr)) return hr;
    if (restored) {
        // Restore brings back the memory but not the samples, so the wave is written again before
        // playing.
        hr = FillBuffer(buffer, FALSE, TRUE);
        if (FAILED(hr)) return hr;
        RewindAll();
    }
    return buffer->Play(0, priority, flags | DSBPLAY_LOCSOFTWARE);
}

HRESULT SoundClip::StopAll() {
    if (buffers == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    // The results are merged bitwise: one failure leaves the sign bit set, so FAILED works on the
    // sum, but the value may match no single error code.
    for (DWORD i = 0; i < bufferCount; ++i)
        if (buffers[i] != nullptr) hr |= buffers[i]->Stop();
    return hr;
}

HRESULT SoundClip::RewindAll() {
    if (buffers == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    for (DWORD i = 0; i < bufferCount; ++i)
        if (buffers[i] != nullptr) hr |= buffers[i]->SetCurrentPosition(0);
    return hr;
}

HRESULT SoundClip::Reset() {
    IDirectSoundBuffer* buffer = GetBuffer(0);
    if (buffer == nullptr || reader == nullptr) return CO_E_NOTINITIALIZED;
    lastPlayPosition = 0;
    playedBytes = 0;
    writeOffset = 0;
    lastBlockOffset = 0;
    // If this stayed set, RefillStream would go on writing silence after the rewind.
    finished = false;
    BOOL restored = FALSE;
    HRESULT hr = RestoreBuffer(buffer, &restored);
    if (FAILED(hr)) return hr;
    if (restored) FillBuffer(buffer, TRUE, TRUE);
    reader->ResetFile();
    return buffer->SetCurrentPosition(0);
}

HRESULT SoundClip::StopStream() {
    IDirectSoundBuffer* buffer = GetBuffer(0);
    if (buffer == nullptr || reader == nullptr) return CO_E_NOTINITIALIZED;
    StopAll();
    reader->ResetFile();
    writeOffset = lastBlockOffset = lastPlayPosition = playedBytes = 0;
    Reset();
    // Reset does not raise the volume again, so a restarted stream stays inaudible until its
    // volume is set.
    return buffer->SetVolume(DSBVOLUME_MIN);
}

HRESULT SoundClip::RefillStream(BOOL repeat) {
    IDirectSoundBuffer* buffer = GetBuffer(0);
    if (buffer == nullptr || reader == nullptr) return CO_E_NOTINITIALIZED;
    if (notifyBlockSize == 0 || notifyBlockSize > bufferSize) return E_INVALIDARG;
    BOOL restored = FALSE;
    HRESULT hr = RestoreBuffer(buffer, &restored);
    if (FAILED(hr)) return hr;
    if (restored) return FillBuffer(buffer, repeat, TRUE);

    void* first = nullptr;
    void* second = nullptr;
    DWORD firstSize = 0, secondSize = 0;
    hr = buffer->Lock(writeOffset, notifyBlockSize, &first, &firstSize, &second, &secondSize, 0);
    if (FAILED(hr)) return hr;
    // A second region means the block crosses the buffer's end. The buffer size must be a multiple
    // of the block size: 16000 bytes suit blocks of 4000, but blocks of 6000 would cross at offset
    // 12000.
    if (second != nullptr) {
        buffer->Unlock(first, firstSize, second, secondSize);
        return E_UNEXPECTED;
    }
    BYTE* block = static_cast<BYTE*>(first);
    if (finished) {
        std::memset(block, SilenceByte(), firstSize);
    } else {
        bool wrapped = false;
        const DWORD done = ReadInto(block, firstSize, repeat != FALSE, &wrapped);
        if (wrapped) playedBytes = 0;
        if (done < firstSize) {
            std::memset(block + done, SilenceByte(), firstSize - done);
            finished = true;  // the wave ended (or could not be rewound): silence from here on
        }
    }
    buffer->Unlock(first, firstSize, nullptr, 0);

    DWORD play = 0;
    hr = buffer->GetCurrentPosition(&play, nullptr);
    if (FAILED(hr)) return hr;
    // The play cursor may have passed the buffer's end: with 16000 bytes, a last position of 15000
    // and a cursor at 1000, 16000 - 15000 + 1000 = 2000 bytes were played. This holds only if less
    // than one full lap passes between calls.
    playedBytes += play >= lastPlayPosition ? play - lastPlayPosition : bufferSize - lastPlayPosition + play;
    lastPlayPosition = play;
    const DWORD waveSize = reader->GetSize();
    // Reading the last bytes does not mean they were heard, so the buffer runs on until the played
    // count reaches the wave's size.
    if (finished && playedBytes >= waveSize) buffer->Stop();
    if (waveSize > 0 && playedBytes >= waveSize) playedBytes = 0;

    lastBlockOffset = writeOffset;
    writeOffset = (writeOffset + notifyBlockSize) % bufferSize;
    return S_OK;
}
