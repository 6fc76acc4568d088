/*
 * Turns the bytes of a WAV into a format block and a stream of sample data. Open finds a resource
 * and passes it to OpenMemory, which copies it, has ReadHeader check the container and build the
 * format, then has ResetFile stop at the data chunk. Read copies from there and uses
 * dataChunk.cksize as its count of bytes left, so ResetFile must run before the data can be read
 * again. The multimedia file works directly on copy_, which must stay unchanged while the file is
 * open.
 */
#include "sound/WaveReader.h"

#include <cstring>

namespace {
constexpr DWORD kPcmFormatBytes = 16;  // sizeof(PCMWAVEFORMAT)
}

WaveReader::WaveReader() : file(nullptr), riffChunk{}, dataChunk{}, size(0) {}

WaveReader::~WaveReader() { Close(); }

HRESULT WaveReader::Open(LPCSTR name) {
    formatBytes.clear();
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, name, "WAVE");
    if (info == nullptr) info = FindResourceA(module, name, "WAV");
    if (info == nullptr) return E_FAIL;
    HGLOBAL handle = LoadResource(module, info);
    if (handle == nullptr) return E_FAIL;
    const DWORD bytes = SizeofResource(module, info);
    if (bytes == 0) return E_FAIL;
    const void* data = LockResource(handle);
    if (data == nullptr) return E_FAIL;
    return OpenMemory(data, bytes);
}

HRESULT WaveReader::OpenMemory(const void* bytes, DWORD length) {
    // Close drops the file and the copy but keeps formatBytes and size, so both are cleared here;
    // an open that fails early then reports no format and length 0.
    Close();
    formatBytes.clear();
    size = 0;
    // cchBuffer below is a signed LONG, so a longer length would turn negative.
    if (bytes == nullptr || length == 0 || length > 0x7FFFFFFF) return E_FAIL;
    try {
        copy_.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + length);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.cchBuffer = static_cast<LONG>(length);
    info.pchBuffer = copy_.data();
    file = mmioOpenA(nullptr, &info, MMIO_ALLOCBUF | MMIO_READ);
    if (file == nullptr) return E_FAIL;

    HRESULT hr = ReadHeader();
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    // ReadHeader stops behind the "fmt " chunk; this moves on to the samples and fills dataChunk.
    hr = ResetFile();
    if (FAILED(hr)) {
        Close();
        formatBytes.clear();
        return hr;
    }
    // Kept apart because Read counts dataChunk.cksize down, while GetSize must go on giving the
    // full length.
    size = dataChunk.cksize;
    return S_OK;
}

HRESULT WaveReader::ReadHeader() {
    if (file == nullptr) return CO_E_NOTINITIALIZED;
    formatBytes.clear();
    auto fail = [this] {
        formatBytes.clear();
        return E_FAIL;
    };
    if (mmioSeek(file, 0, SEEK_SET) != 0) return fail();
    riffChunk = MMCKINFO{};
    if (mmioDescend(file, &riffChunk, nullptr, 0) != MMSYSERR_NOERROR) return fail();
    if (riffChunk.ckid != FOURCC_RIFF || riffChunk.fccType != mmioFOURCC('W', 'A', 'V', 'E')) return fail();

    MMCKINFO formatChunk{};
    formatChunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &formatChunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return fail();
    if (formatChunk.cksize < kPcmFormatBytes) return fail();

    PCMWAVEFORMAT pcm{};
    if (mmioRead(file, reinterpret_cast<HPSTR>(&pcm), sizeof pcm) != static_cast<LONG>(sizeof pcm)) return fail();

    if (pcm.wf.wFormatTag == WAVE_FORMAT_PCM) {
        // A PCM header has 16 bytes and WAVEFORMATEX 18; the zero fill leaves cbSize, the last
        // two, at 0.
        formatBytes.assign(sizeof(WAVEFORMATEX), 0);
        std::memcpy(formatBytes.data(), &pcm, sizeof pcm);
    } else {
        // Other formats announce extra bytes; they must lie inside the "fmt " chunk.
        WORD extra = 0;
        if (formatChunk.cksize < kPcmFormatBytes + sizeof extra) return fail();
        if (mmioRead(file, reinterpret_cast<HPSTR>(&extra), sizeof extra) != static_cast<LONG>(sizeof extra))
            return fail();
        // With 32 extra bytes the chunk needs 16 + 2 + 32 = 50; a smaller one would let the read
        // run into the next chunk.
        if (kPcmFormatBytes + sizeof extra + extra > formatChunk.cksize) return fail();
        formatBytes.assign(sizeof(WAVEFORMATEX) + extra, 0);
        std::memcpy(formatBytes.data(), &pcm, sizeof pcm);
        std::memcpy(formatBytes.data() + sizeof pcm, &extra, sizeof extra);
        if (extra > 0 &&
            mmioRead(file, reinterpret_cast<HPSTR>(formatBytes.data() + sizeof(WAVEFORMATEX)), extra) != extra)
            return fail();
    }
    if (mmioAscend(file, &formatChunk, 0) != MMSYSERR_NOERROR) return fail();
    return S_OK;
}

HRESULT WaveReader::ResetFile() {
    if (file == nullptr) return CO_E_NOTINITIALIZED;
    // The RIFF chunk's data begins with its form type, so the first inner chunk lies four bytes
    // further: 8 + 4 = 12 when RIFF starts the file.
    const LONG start = static_cast<LONG>(riffChunk.dwDataOffset + sizeof(FOURCC));
    if (mmioSeek(file, start, SEEK_SET) == -1) return E_FAIL;
    dataChunk = MMCKINFO{};
    dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &dataChunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return E_FAIL;
    return S_OK;
}

HRESULT WaveReader::Read(BYTE* destination, DWORD wanted, DWORD* bytesRead) {
    if (destination == nullptr || bytesRead == nullptr) return E_INVALIDARG;
    *bytesRead = 0;
    if (file == nullptr) return CO_E_NOTINITIALIZED;
    MMIOINFO info{};
    if (mmioGetInfo(file, &info, 0) != MMSYSERR_NOERROR) return E_FAIL;

    // With 100 bytes left, a request for 4096 gives 100, and the next one gives 0 with S_OK: the
    // end of the data is no error.
    DWORD count = wanted < dataChunk.cksize ? wanted : dataChunk.cksize;
    DWORD done = 0;
    while (done < count) {
        if (info.pchNext == info.pchEndRead) {
            if (mmioAdvance(file, &info, MMIO_READ) != MMSYSERR_NOERROR || info.pchNext == info.pchEndRead) {
                mmioSetInfo(file, &info, 0);
                // The bytes copied before the failure still count as read, so the remainder and
                // the caller's count stay in step.
                dataChunk.cksize -= done;
                *bytesRead = done;
                return E_FAIL;
            }
        }
        DWORD span = static_cast<DWORD>(info.pchEndRead - info.pchNext);
        if (span > count - done) span = count - done;
        std::memcpy(destination + done, info.pchNext, span);
        info.pchNext += span;
        done += span;
    }
    dataChunk.cksize -= done;
    if (mmioSetInfo(file, &info, 0) != MMSYSERR_NOERROR) return E_FAIL;
    *bytesRead = done;
    return S_OK;
}

HRESULT WaveReader::Close() {
    // The file goes before copy_, since its buffer is copy_'s memory. Repeated calls do nothing
    // more.
    if (file != nullptr) mmioClose(file, 0);
    file = nullptr;
    copy_.clear();
    return S_OK;
}
