/*
 * Builds DDS and PNG files in memory from one arithmetic pixel pattern, so a test can compute the
 * expected texel at a coordinate instead of storing an image. MakeDds lays out header and texels
 * by hand, while MakePng passes the same pattern to libpng. PngDeclaring patches the size in a
 * finished PNG and then renews its checksum. Texel32 works at the other end and reads a texel back
 * from a Direct3D texture. No state is kept between calls.
 */
#include "ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace orv::test {
namespace {
// Little-endian, as DDS fields are. The buffer is not grown, so four bytes must exist at the
// offset.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// Most significant byte first, as PNG stores its integers.
void PutBe32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
// The CRC-32 that PNG chunks carry.
uint32_t Crc32(const unsigned char* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // The subtraction gives an all-ones mask when the low bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}
}  // namespace

uint32_t PatternPixel(uint32_t x, uint32_t y, uint32_t level) {
    // For example, (1, 1) at level 0 has alpha 0x40 + 0x30 * 2 = 0xA0, red 37, green 60 and blue
    // 13, which gives 0xA0253C0D.
    return uint32_t(0x40 + 0x30 * ((x + y) % 4)) << 24 | (x * 37 + level * 11) % 256 << 16 |
           (y * 53 + 7) % 256 << 8 | (x * y * 13 + level) % 256;
}

std::vector<unsigned char> MakeDds(const DdsSpec& spec) {
    size_t data = 0;
    // Each dimension halves per level but stops at 1. An 8x4 chain of four levels has 32 + 8 + 2 +
    // 1 = 43 texels, or 172 bytes at 32 bits.
    for (uint32_t i = 0; i < spec.mipLevels; ++i) {
        const uint32_t w = spec.width >> i ? spec.width >> i : 1, h = spec.height >> i ? spec.height >> i : 1;
        data += size_t(w) * h * spec.bitCount / 8;
    }
    // The magic takes 4 bytes and the header 124. Zero fill covers the fields not set below.
    std::vector<unsigned char> out(128 + data, 0);
    Put32(out, 0, 0x20534444);  // "DDS "
    Put32(out, 4, 124);
    Put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (spec.mipLevels > 1 ? 0x20000 : 0));
    Put32(out, 12, spec.height);
    Put32(out, 16, spec.width);
    Put32(out, 20, spec.width * spec.bitCount / 8);
    Put32(out, 28, spec.mipLevels > 1 ? spec.mipLevels : 0);
    Put32(out, 76, 32);
    Put32(out, 80, spec.fourCC ? 0x4 : 0x40 | (spec.alpha ? 0x1 : 0));
    Put32(out, 84, spec.fourCC);
    Put32(out, 88, spec.fourCC ? 0 : spec.bitCount);
    Put32(out, 92, spec.redMask);
    Put32(out, 96, 0x0000FF00);
    Put32(out, 100, spec.blueMask);
    Put32(out, 104, spec.alpha ? 0xFF000000 : 0);
    Put32(out, 108, 0x1000);
    size_t at = 128;
    // Other depths keep a zeroed body of the right length.
    for (uint32_t i = 0; i < spec.mipLevels && spec.bitCount == 32; ++i) {
        const uint32_t w = spec.width >> i ? spec.width >> i : 1, h = spec.height >> i ? spec.height >> i : 1;
        for (uint32_t y = 0; y < h; ++y) {
            // The offset runs on across rows and levels, because the data has no padding.
            for (uint32_t x = 0; x < w; ++x, at += 4) {
                const uint32_t p = PatternPixel(x, y, i);
                const uint32_t r = (p >> 16) & 0xFF, b = p & 0xFF;
                uint32_t t = (spec.alpha ? p & 0xFF000000 : 0x5A000000) | (p & 0xFF00);
                // Only the red mask selects the order, so a spec that moves red must move blue to
                // match.
                t |= spec.redMask == 0xFF ? r | b << 16 : r << 16 | b;
                Put32(out, at, t);
            }
        }
    }
    return out;
}

std::vector<unsigned char> MakePng(uint32_t width, uint32_t height, bool alpha) {
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = PatternPixel(x, y, 0);
            unsigned char* q = &rgba[(size_t(y) * width + x) * 4];
            // PNG wants the bytes as R, G, B, A, while the pattern packs alpha on top.
            q[0] = (p >> 16) & 0xFF;
            q[1] = (p >> 8) & 0xFF;
            q[2] = p & 0xFF;
            q[3] = p >> 24;
        }
    }
    std::vector<unsigned char> rows;
    if (alpha) {
        rows = rgba;
    } else {
        for (size_t i = 0; i < rgba.size(); i += 4) rows.insert(rows.end(), &rgba[i], &rgba[i] + 3);
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second call writes the file. A
    // row stride of 0 tells libpng that the rows are tightly packed.
    png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
    std::vector<unsigned char> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr);
    out.resize(size);
    png_image_free(&image);
    return out;
}

std::vector<unsigned char> PngDeclaring(uint32_t width, uint32_t height) {
    std::vector<unsigned char> png = MakePng(1, 1, true);
    // The signature (8 bytes), then IHDR: length, type, width, height, five bytes of fields, CRC.
    PutBe32(png, 16, width);
    PutBe32(png, 20, height);
    // The checksum covers the chunk type and data, 4 + 13 = 17 bytes from offset 12, so it must be
    // computed after both sizes are written.
    PutBe32(png, 29, Crc32(&png[12], 17));
    return png;
}

DWORD Texel32(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
    D3DLOCKED_RECT rect{};
    EXPECT_EQ(texture->LockRect(level, &rect, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and may exceed the width times 4, so the row is found on a byte pointer
    // before the cast.
    const DWORD v = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch)[x];
    texture->UnlockRect(level);
    return v;
}

}  // namespace orv::test
