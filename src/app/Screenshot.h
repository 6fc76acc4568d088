// Screenshots: the front buffer of a device written as a 24-bit uncompressed BMP of the display mode's size,
// named after the date and time in the desktop folder. Screenshot is the one function of the program that
// throws; every failure carries a message that names the step.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// The separator between a folder and a file name on this platform; decided here alone.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The BMP headers: the 14-byte file header and the 40-byte information header.
constexpr size_t kBmpHeaderBytes = 54;

class ScreenshotError : public std::runtime_error {
public:
    explicit ScreenshotError(const char* message) : std::runtime_error(message) {}
};

// Bytes of one pixel row of a 24-bit BMP: three per pixel, padded to a multiple of four.
inline uint64_t BmpRowBytes(uint32_t width) { return (uint64_t(width) * 3 + 3) & ~uint64_t(3); }

// Writes the two headers of a bottom-up 24-bit image of the size into out.
void WriteBmpHeaders(uint8_t out[kBmpHeaderBytes], uint32_t width, uint32_t height);

// Converts A8R8G8B8 rows (top row first, `pitch` bytes apart) into BMP rows: bottom row first, blue, green,
// red per pixel, each row padded with zero bytes. out holds BmpRowBytes(width) × height bytes.
void ConvertToBmpRows(const uint8_t* bits, int pitch, uint32_t width, uint32_t height, uint8_t* out);

// The screenshot's path: "<folder><separator><date>_qel_<time>.bmp", with the separators of the date
// ("MM/DD/YY") and the time ("HH:MM:SS") at positions 2 and 5 written as '-'. False, and out empty, when the
// folder is empty or the path does not fit.
bool BuildScreenshotPath(char* out, size_t outSize, const char* folder, const char* date, const char* time);

// Writes the front buffer of the device to the file; S_OK, or throws ScreenshotError. The file is written
// under a temporary name and renamed when complete, so a failure never leaves a partial file under the name.
HRESULT Screenshot(IDirect3DDevice9* device, const char* fileName);
