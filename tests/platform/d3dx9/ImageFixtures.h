// Small in-memory image files for the texture loader tests: DDS written field by field, PNG through libpng;
// and the texels the loaded textures hold, read back.
#pragma once
#include <d3d9.h>

#include <cstdint>
#include <vector>

namespace orv::test {

struct DdsSpec {
    uint32_t width = 4;
    uint32_t height = 2;
    bool alpha = true;              // DDPF_ALPHAPIXELS with an alpha mask
    uint32_t fourCC = 0;            // nonzero: a FourCC (compressed) pixel format
    uint32_t bitCount = 32;
    uint32_t mipLevels = 1;         // >1 sets DDSD_MIPMAPCOUNT and writes the whole chain
    uint32_t redMask = 0x00FF0000;  // with green 0xFF00 and blue 0xFF as in A8R8G8B8
    uint32_t blueMask = 0x000000FF;
};

// Pixel (x, y) of level i of the fixtures' pattern, as 0xAARRGGBB.
uint32_t PatternPixel(uint32_t x, uint32_t y, uint32_t level);

std::vector<unsigned char> MakeDds(const DdsSpec& spec);
// A PNG of the pattern: RGBA when alpha, else RGB.
std::vector<unsigned char> MakePng(uint32_t width, uint32_t height, bool alpha);
// A small PNG whose header declares this size (with a valid checksum) over the pixels of a 1 x 1 image.
std::vector<unsigned char> PngDeclaring(uint32_t width, uint32_t height);

// Texel (x, y) of a level of a 32-bit texture, read through a read-only lock (which the test expects to succeed).
DWORD Texel32(IDirect3DTexture9* texture, UINT level, UINT x, UINT y);

}  // namespace orv::test
