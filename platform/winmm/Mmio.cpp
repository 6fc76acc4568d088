// Multimedia file I/O over memory files only (FOURCC_MEM): the caller's block is the whole file and also the
// I/O buffer. Chunk navigation reads RIFF headers; every read and every chunk is bounded by the block, so a
// chunk that claims more bytes than its parent or the file holds is reported with the size actually there.
// Not implemented: disk files, custom I/O procedures, writing and chunk creation.
#include <mmsystem.h>

#include <cstring>
#include <new>

namespace {

struct MemoryFile {
    MMIOINFO info;  // pchBuffer/cchBuffer describe the file; pchNext is the current position
};

MemoryFile* FromHandle(HMMIO handle) { return reinterpret_cast<MemoryFile*>(handle); }

LONG Size(const MemoryFile& file) { return file.info.cchBuffer; }
LONG Position(const MemoryFile& file) { return static_cast<LONG>(file.info.pchNext - file.info.pchBuffer); }
void SetPosition(MemoryFile& file, LONG position) { file.info.pchNext = file.info.pchBuffer + position; }

DWORD ReadDword(const MemoryFile& file, LONG offset) {
    DWORD value;
    std::memcpy(&value, file.info.pchBuffer + offset, sizeof value);
    return value;  // little-endian, as RIFF and every target we build for
}

}  // namespace

extern "C" {

HMMIO WINAPI mmioOpenA(LPSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen) {
    if (pmmioinfo == nullptr) return nullptr;
    pmmioinfo->wErrorRet = MMSYSERR_NOERROR;
    if (pmmioinfo->fccIOProc != FOURCC_MEM || pmmioinfo->pIOProc != nullptr) {
        pmmioinfo->wErrorRet = MMIOERR_CANNOTOPEN;
        return nullptr;
    }
    if ((fdwOpen & MMIO_RWMODE) != MMIO_READ || pmmioinfo->pchBuffer == nullptr || pmmioinfo->cchBuffer < 0) {
        pmmioinfo->wErrorRet = MMIOERR_CANNOTOPEN;
        return nullptr;
    }
    auto* file = new (std::nothrow) MemoryFile{};
    if (file == nullptr) {
        pmmioinfo->wErrorRet = MMIOERR_OUTOFMEMORY;
        return nullptr;
    }
    file->info.dwFlags = fdwOpen;
    file->info.fccIOProc = FOURCC_MEM;
    file->info.cchBuffer = pmmioinfo->cchBuffer;
    file->info.pchBuffer = pmmioinfo->pchBuffer;
    file->info.pchNext = pmmioinfo->pchBuffer;
    file->info.pchEndRead = pmmioinfo->pchBuffer + pmmioinfo->cchBuffer;
    file->info.pchEndWrite = file->info.pchEndRead;
    file->info.lBufOffset = 0;
    file->info.lDiskOffset = pmmioinfo->cchBuffer;
    file->info.hmmio = reinterpret_cast<HMMIO>(file);
    (void)pszFileName;
    return file->info.hmmio;
}

MMRESULT WINAPI mmioClose(HMMIO hmmio, UINT fuClose) {
    if (hmmio == nullptr) return MMSYSERR_INVALHANDLE;
    delete FromHandle(hmmio);  // the block stays the caller's
    return MMSYSERR_NOERROR;
}

LONG WINAPI mmioRead(HMMIO hmmio, HPSTR pch, LONG cch) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr || cch < 0 || (pch == nullptr && cch > 0)) return -1;
    LONG left = Size(*file) - Position(*file);
    LONG count = cch < left ? cch : left;
    if (count > 0) std::memcpy(pch, file->info.pchNext, static_cast<size_t>(count));
    file->info.pchNext += count;
    return count;
}

LONG WINAPI mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr) return -1;
    long long base = 0;
    switch (iOrigin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = Position(*file); break;
        case SEEK_END: base = Size(*file); break;
        default: return -1;
    }
    long long target = base + lOffset;
    if (target < 0 || target > Size(*file)) return -1;
    SetPosition(*file, static_cast<LONG>(target));
    return static_cast<LONG>(target);
}

MMRESULT WINAPI mmioGetInfo(HMMIO hmmio, LPMMIOINFO pmmioinfo, UINT fuInfo) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (pmmioinfo == nullptr) return MMSYSERR_INVALPARAM;
    *pmmioinfo = file->info;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mmioSetInfo(HMMIO hmmio, LPCMMIOINFO pmmioinfo, UINT fuInfo) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (pmmioinfo == nullptr) return MMSYSERR_INVALPARAM;
    // Only the position is taken back, and only when it lies inside the block.
    HPSTR next = pmmioinfo->pchNext;
    if (next < file->info.pchBuffer || next > file->info.pchBuffer + file->info.cchBuffer) return MMSYSERR_INVALPARAM;
    file->info.pchNext = next;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mmioAdvance(HMMIO hmmio, LPMMIOINFO pmmioinfo, UINT fuAdvance) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (fuAdvance != MMIO_READ) return MMIOERR_CANNOTWRITE;
    if (pmmioinfo != nullptr) {
        MMRESULT result = mmioSetInfo(hmmio, pmmioinfo, 0);
        if (result != MMSYSERR_NOERROR) return result;
    }
    // The whole file is already in the buffer: there is nothing more to bring in. At the end of the file
    // pchNext equals pchEndRead afterwards, which is how callers see it.
    if (pmmioinfo != nullptr) *pmmioinfo = file->info;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mmioDescend(HMMIO hmmio, LPMMCKINFO pmmcki, const MMCKINFO* pmmckiParent, UINT fuDescend) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (pmmcki == nullptr) return MMSYSERR_INVALPARAM;

    long long end = Size(*file);
    if (pmmckiParent != nullptr) {
        long long parentEnd = static_cast<long long>(pmmckiParent->dwDataOffset) + pmmckiParent->cksize;
        if (parentEnd < end) end = parentEnd;
    }
    const UINT search = fuDescend & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
    const FOURCC wantedId = search == MMIO_FINDRIFF ? FOURCC_RIFF
                            : search == MMIO_FINDLIST ? FOURCC_LIST
                                                      : pmmcki->ckid;
    const FOURCC wantedType = pmmcki->fccType;

    long long position = Position(*file);
    for (;;) {
        if (position + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found{};
        found.ckid = ReadDword(*file, static_cast<LONG>(position));
        long long size = ReadDword(*file, static_cast<LONG>(position + 4));
        long long dataOffset = position + 8;
        if (dataOffset + size > end) size = end - dataOffset;
        found.cksize = static_cast<DWORD>(size);
        found.dwDataOffset = static_cast<DWORD>(dataOffset);
        long long after = dataOffset;
        const bool hasType = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (hasType) {
            if (size < 4) return MMIOERR_CANNOTREAD;
            found.fccType = ReadDword(*file, static_cast<LONG>(dataOffset));
            after += 4;
        }
        const bool match = search == 0 ||
                           (found.ckid == wantedId && (search == MMIO_FINDCHUNK || found.fccType == wantedType));
        if (match) {
            *pmmcki = found;
            SetPosition(*file, static_cast<LONG>(after));
            return MMSYSERR_NOERROR;
        }
        // Skip the chunk and its pad byte.
        position = dataOffset + size + (size & 1);
    }
}

MMRESULT WINAPI mmioAscend(HMMIO hmmio, LPMMCKINFO pmmcki, UINT fuAscend) {
    MemoryFile* file = FromHandle(hmmio);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (pmmcki == nullptr) return MMSYSERR_INVALPARAM;
    long long target = static_cast<long long>(pmmcki->dwDataOffset) + pmmcki->cksize + (pmmcki->cksize & 1);
    if (target > Size(*file)) target = Size(*file);
    SetPosition(*file, static_cast<LONG>(target));
    return MMSYSERR_NOERROR;
}

}  // extern "C"
