// Writers of the file formats the resources are stored in: uncompressed A8R8G8B8 DDS, 8-bit RGB PNG,
// 24-bit BMP and ICO with 32-bit images. Input pixels are 0xAARRGGBB, rows top-down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

using Bytes = std::vector<uint8_t>;

// One level, no mip chain: the loader makes its own levels when asked.
Bytes EncodeDds(const std::vector<uint32_t>& argb, int width, int height);
// Colour type RGB (alpha dropped), no interlace, fixed compression settings and no time chunk, so the
// bytes depend on the pixels alone. Empty on failure.
Bytes EncodePngRgb(const std::vector<uint32_t>& argb, int width, int height);
// A 24-bit bottom-up BMP file with its file header (alpha dropped).
Bytes EncodeBmp24(const std::vector<uint32_t>& argb, int width, int height);

struct IconImage {
    int size = 0;  // square
    std::vector<uint32_t> argb;
};
// An ICO file: each image as a 32-bit BITMAPINFOHEADER image with its AND mask (set where alpha is 0).
Bytes EncodeIco(const std::vector<IconImage>& images);

// Writes the whole file at once; false on failure.
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace gen
