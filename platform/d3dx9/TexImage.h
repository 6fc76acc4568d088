// Image decoding for the D3DX texture loaders: uncompressed 32-bit DDS and PNG (through libpng) into
// 32-bit ARGB pixels, box-filtered mip levels, and conversion of those pixels into texel formats.
// Nothing here touches a device, so every path can be tested on bytes alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::d3dx {

enum class ImageFile { Dds, Png };

enum class DecodeStatus { Ok, InvalidData, OutOfMemory };

// One level of pixels, rows top-down, each pixel 0xAARRGGBB (alpha 0xFF for images without alpha).
struct PixelLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

struct ImageHeader {
    ImageFile file = ImageFile::Dds;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;  // levels the file itself holds
    bool hasAlpha = false;
};

struct DecodedImage {
    ImageHeader header;
    std::vector<PixelLevel> levels;  // the file's levels, top level first
};

// The largest side either decoder accepts; larger headers are treated as damaged rather than allocated.
constexpr uint32_t kMaxImageSide = 16384;

// Reads only the header; never reads past size bytes.
DecodeStatus ProbeImage(const void* data, size_t size, ImageHeader* header);
// Decodes every level the file holds; never reads past size bytes.
DecodeStatus DecodeImage(const void* data, size_t size, DecodedImage* image);

// The next level of a mip chain: each texel the mean of the (up to) 2 x 2 texels it covers.
PixelLevel HalveLevel(const PixelLevel& level);
// Resamples to a new size: with point sampling (pointFilter) or, without a filter, the source placed at
// the top-left corner and the rest transparent black.
PixelLevel ResizeLevel(const PixelLevel& level, uint32_t width, uint32_t height, bool pointFilter);
// Texels equal to the key (all four channels) become transparent black; a key of 0 keys nothing.
void ApplyColorKey(PixelLevel* level, uint32_t colorKey);

// Bytes per texel of a Direct3D format code this module can write, or 0 when it cannot.
uint32_t TexelBytes(uint32_t format);
// Writes one row of ARGB pixels as texels of the given format code (one of those TexelBytes accepts).
void WriteTexelRow(uint32_t format, const uint32_t* pixels, uint32_t count, void* texels);

}  // namespace orv::d3dx
