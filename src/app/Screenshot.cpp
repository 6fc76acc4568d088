/*
 * Turns what the screen shows into a BMP file in one pass through Screenshot. The front buffer is
 * copied into an offscreen surface, whose rows are flipped and packed into a heap buffer, and the
 * surface is released before any disk work begins. Headers and pixels then go to a ".tmp" file
 * that takes the final name only after a successful close. Failures leave through Fail, which
 * throws, so the surface and the file sit in small holder structs whose destructors clean up
 * during unwinding.
 */
#include "app/Screenshot.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/Ownership.h"

namespace {

constexpr const char* kNoDevice = "Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.";
constexpr const char* kNoSurface = "Function \"Screenshot\": IDirect3DDevice8::CreateImageSurface failed.";
constexpr const char* kNoFrontBuffer = "Function \"Screenshot\": IDirect3DDevice9::GetFrontBuffer failed.";
constexpr const char* kNoMemory = "Function \"Screenshot\": Could not allocate memory for bitmap bits.";
constexpr const char* kNoLock = "Function \"Screenshot\": IDirect3DSurface8::LockRect failed.";
constexpr const char* kNoFile = "Function \"Screenshot\": The file \"%s\" could not be created.";
constexpr const char* kShortWrite = "Function \"Screenshot\": Could not write all data to file \"%s\".";

// Formats twice: the first call only measures, the second fills a string of that length, its extra
// byte being the string's own terminator. Formats without a %s ignore the name, and a null name
// becomes empty text because %s must not receive null.
[[noreturn]] void Fail(const char* format, const char* fileName) {
    const char* name = fileName != nullptr ? fileName : "";
    const int length = std::snprintf(nullptr, 0, format, name);
    std::string message(length > 0 ? size_t(length) : 0, '\0');
    std::snprintf(&message[0], message.size() + 1, format, name);
    throw ScreenshotError(message.c_str());
}

void PutWord(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// Stores the lowest byte first whatever the machine's byte order, as BMP fields require: 54
// becomes 36 00 00 00 in hex.
void PutDword(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}

// The capture surface: unlocked and released on every way out.
struct SurfaceHold {
    IDirect3DSurface9* surface = nullptr;
    bool locked = false;
    ~SurfaceHold() { Drop(); }
    // Unlocks before releasing, since the lock belongs to the surface. Screenshot calls this early
    // and the destructor calls it again, so a hold without a surface must do nothing.
    void Drop() {
        if (surface == nullptr) {
            return;
        }
        if (locked) {
            surface->UnlockRect();
            locked = false;
        }
        SafeRelease(surface);
    }
};

// The file being written under its temporary name: closed on every way out, and removed unless it was
// completed and renamed.
struct PartFile {
    std::string path;
    FILE* file = nullptr;
    ~PartFile() {
        // A file still set here was never finished. It is closed before the removal because
        // Windows does not normally delete an open file.
        if (file != nullptr) {
            std::fclose(file);
            std::remove(path.c_str());
        }
    }
};

// Moves the complete file over the final name. The Windows C runtime does not rename over an existing file,
// so an older screenshot of the same second is removed first there.
bool MoveOver(const char* from, const char* to) {
    if (std::rename(from, to) == 0) {
        return true;
    }
    std::remove(to);
    return std::rename(from, to) == 0;
}

// Makes a date or time usable in a file name, where Windows forbids '/' and ':'. "12/31/99"
// becomes "12-31-99"; null gives an empty string, longer text is cut to eight characters, and
// shorter text keeps its separators.
void CopyStamp(char out[9], const char* stamp) {
    std::memset(out, 0, 9);
    if (stamp != nullptr) {
        std::strncpy(out, stamp, 8);
    }
    // Both forms have their separators at positions 2 and 5 ("MM/DD/YY", "HH:MM:SS").
    if (std::strlen(out) == 8) {
        out[2] = '-';
        out[5] = '-';
    }
}

}  // namespace

void WriteBmpHeaders(uint8_t out[kBmpHeaderBytes], uint32_t width, uint32_t height) {
    // The product is formed in 64 bits and then narrowed, so callers must rule out larger images
    // first, as Screenshot does. A 3 × 2 image has 12-byte rows, 24 image bytes and a file size of
    // 78.
    const uint32_t imageBytes = uint32_t(BmpRowBytes(width) * height);
    // Header fields not set below, such as the reserved words and the palette counts, rely on this
    // zeroing.
    std::memset(out, 0, kBmpHeaderBytes);
    PutWord(out + 0, 19778);  // "BM"
    PutDword(out + 2, uint32_t(kBmpHeaderBytes) + imageBytes);
    PutDword(out + 10, uint32_t(kBmpHeaderBytes));
    PutDword(out + 14, 40);
    PutDword(out + 18, width);
    PutDword(out + 22, height);  // positive: bottom-up rows
    PutWord(out + 26, 1);
    PutWord(out + 28, 24);
    PutDword(out + 30, 0);  // BI_RGB
    PutDword(out + 34, imageBytes);
}

void ConvertToBmpRows(const uint8_t* bits, int pitch, uint32_t width, uint32_t height, uint8_t* out) {
    const size_t rowBytes = size_t(BmpRowBytes(width));
    for (uint32_t row = 0; row < height; ++row) {
        // Rows are located by pitch because the surface may pad them beyond width × 4 bytes. With
        // a height of 3, output row 0 reads source row 2.
        const uint8_t* source = bits + ptrdiff_t(height - 1 - row) * pitch;
        uint8_t* target = out + size_t(row) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            // A8R8G8B8 lies in memory as blue, green, red, alpha.
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
            source += 4;
            target += 3;
        }
        // target now stands just past the last pixel, so this fills only the padding: one byte for
        // a width of 5 (15 of 16), none for a width of 4.
        std::memset(target, 0, rowBytes - size_t(width) * 3);
    }
}

bool BuildScreenshotPath(char* out, size_t outSize, const char* folder, const char* date, const char* time) {
    if (out == nullptr || outSize == 0) {
        return false;
    }
    out[0] = '\0';
    if (folder == nullptr || folder[0] == '\0') {
        return false;
    }
    char day[9];
    char clock[9];
    CopyStamp(day, date);
    CopyStamp(clock, time);
    const int length = std::snprintf(out, outSize, "%s%c%s_qel_%s.bmp", folder, kPathSeparator, day, clock);
    // snprintf returns the length the whole path needs without its terminator, so a result equal
    // to outSize already means a cut path.
    if (length < 0 || size_t(length) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

HRESULT Screenshot(IDirect3DDevice9* device, const char* fileName) {
    if (device == nullptr) {
        Fail(kNoDevice, fileName);
    }

    UINT width = 0;
    UINT height = 0;
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    IDirect3D9* direct3d = nullptr;
    if (SUCCEEDED(device->GetCreationParameters(&creation)) && SUCCEEDED(device->GetDirect3D(&direct3d)) &&
        direct3d != nullptr) {
        D3DDISPLAYMODE displayMode = {};
        if (SUCCEEDED(direct3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &displayMode))) {
            width = displayMode.Width;
            height = displayMode.Height;
        }
    }
    // GetDirect3D added a reference, which must be given back whether or not the mode query
    // succeeded.
    SafeRelease(direct3d);

    // Without a display mode there is no image size to capture at.
    SurfaceHold capture;
    if (width == 0 || height == 0 ||
        FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &capture.surface, nullptr)) ||
        capture.surface == nullptr) {
        capture.surface = nullptr;
        Fail(kNoSurface, fileName);
    }
    if (FAILED(device->GetFrontBufferData(0, capture.surface))) {
        Fail(kNoFrontBuffer, fileName);
    }

    // The BMP's size fields are 32 bits wide; an image beyond them cannot be written.
    const uint64_t imageBytes = BmpRowBytes(width) * height;
    // The file size field also counts the headers, hence the subtraction. A 1920 × 1080 screen
    // needs 6,220,800 image bytes, far below the limit.
    if (imageBytes > uint64_t(UINT32_MAX) - kBmpHeaderBytes) {
        Fail(kNoMemory, fileName);
    }
    // The nothrow form lets a failed allocation end in a ScreenshotError like the other failures.
    // The buffer starts uninitialised; ConvertToBmpRows writes every byte, padding included.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(imageBytes)]);
    if (pixels == nullptr) {
        Fail(kNoMemory, fileName);
    }

    D3DLOCKED_RECT locked = {};
    if (FAILED(capture.surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || locked.pBits == nullptr) {
        Fail(kNoLock, fileName);
    }
    capture.locked = true;
    ConvertToBmpRows(static_cast<const uint8_t*>(locked.pBits), locked.Pitch, width, height, pixels.get());
    capture.Drop();

    uint8_t headers[kBmpHeaderBytes];
    WriteBmpHeaders(headers, width, height);

    PartFile part;
    // A null or empty name skips the open and so ends in the same failure as a file that cannot be
    // created.
    if (fileName != nullptr && fileName[0] != '\0') {
        part.path = std::string(fileName) + ".tmp";
        part.file = std::fopen(part.path.c_str(), "wb");
    }
    if (part.file == nullptr) {
        Fail(kNoFile, fileName);
    }
    const bool written = std::fwrite(headers, 1, sizeof(headers), part.file) == sizeof(headers) &&
                         std::fwrite(pixels.get(), 1, size_t(imageBytes), part.file) == size_t(imageBytes);
    FILE* file = part.file;
    // Cleared before fclose so that the destructor cannot close the stream a second time; from
    // here on, removing the temporary file is up to the failure branch below.
    part.file = nullptr;
    // fclose flushes what the stream still buffers, so its failure is a short write too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !MoveOver(part.path.c_str(), fileName)) {
        std::remove(part.path.c_str());
        Fail(kShortWrite, fileName);
    }
    return S_OK;
}
