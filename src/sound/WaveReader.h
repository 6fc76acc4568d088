// WaveReader: a RIFF WAVE reader over multimedia file I/O, reading a WAV resource of the program from a
// private copy in memory.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>  // CO_E_NOTINITIALIZED on every platform we build for

#include <cstdint>
#include <vector>

class WaveReader {
public:
    WaveReader();
    ~WaveReader();
    WaveReader(const WaveReader&) = delete;
    WaveReader& operator=(const WaveReader&) = delete;

    // Finds resource `name` of type "WAVE" or "WAV", opens a copy as a memory file and reads its header;
    // positions the reader at the start of the wave data.
    HRESULT Open(LPCSTR name);
    // The same over bytes the caller gives (copied); what Open does after finding the resource.
    HRESULT OpenMemory(const void* bytes, DWORD size);
    HRESULT ReadHeader();
    HRESULT ResetFile();
    // Reads up to `size` bytes of wave data (never past the data chunk) into `destination`.
    HRESULT Read(BYTE* destination, DWORD size, DWORD* bytesRead);
    HRESULT Close();
    DWORD GetSize() const { return size; }

    // The format (18 bytes plus its extra bytes), or null before a header was read.
    WAVEFORMATEX* format() { return formatBytes.empty() ? nullptr : reinterpret_cast<WAVEFORMATEX*>(formatBytes.data()); }
    DWORD formatSize() const { return static_cast<DWORD>(formatBytes.size()); }

    std::vector<BYTE> formatBytes;
    HMMIO file;
    MMCKINFO riffChunk;
    MMCKINFO dataChunk;
    DWORD size;

private:
    std::vector<char> copy_;
};
