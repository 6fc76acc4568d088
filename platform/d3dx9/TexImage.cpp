// DDS and PNG decoding into ARGB pixels, mip-level filtering and texel conversion for the D3DX loaders.
#include "d3dx9/TexImage.h"

#include <png.h>

#include <cstring>
#include <new>

namespace orv::d3dx {
namespace {

// DDS: the magic "DDS ", then a 124-byte header whose pixel format block starts at byte 72 of it.
constexpr uint32_t kDdsMagic = 0x20534444;
constexpr size_t kDdsHeaderSize = 124;
// Pixel data starts at byte 128, after the magic and the header.
constexpr size_t kDdsDataOffset = 4 + kDdsHeaderSize;
constexpr uint32_t kDdsdMipMapCount = 0x20000;
constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfFourCC = 0x4;
constexpr uint32_t kDdpfRgb = 0x40;
constexpr uint32_t kDdsCaps2CubeMap = 0x200;
constexpr uint32_t kDdsCaps2Volume = 0x200000;

// Assembles the value byte by byte, so p needs no alignment and the result doesn't depend on the
// machine's byte order.
uint32_t ReadLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A channel mask the loader accepts is one whole byte of the 32-bit texel; returns its shift.
bool ByteMaskShift(uint32_t mask, uint32_t* shift) {
    // 0x00FF0000 gives 16, while a mask such as 0xF800 matches no step. On failure shift keeps its
    // old value.
    for (uint32_t s = 0; s < 32; s += 8) {
        if (mask == 0xFFu << s) {
            *shift = s;
            return true;
        }
    }
    return false;
}

// The shifts say where each channel sits in a file texel; the defaults are those of A8R8G8B8.
// shiftA has a meaning only when header.hasAlpha is set.
struct DdsLayout {
    ImageHeader header;
    uint32_t shiftR = 16, shiftG = 8, shiftB = 0, shiftA = 24;
};

// Checks the header and the buffer size before any pixel is touched; DecodeDds relies on this and
// does no bounds checks of its own. layout->header is filled only on success, though the shifts
// may already have changed on a failure.
DecodeStatus ParseDds(const unsigned char* bytes, size_t size, DdsLayout* layout) {
    // The size test must come first: it covers every header read below and keeps size -
    // kDdsDataOffset from wrapping.
    if (size < kDdsDataOffset || ReadLe32(bytes) != kDdsMagic) return DecodeStatus::InvalidData;
    const unsigned char* h = bytes + 4;
    const unsigned char* pf = h + 72;
    if (ReadLe32(h) != kDdsHeaderSize || ReadLe32(pf) != 32) return DecodeStatus::InvalidData;
    const uint32_t flags = ReadLe32(h + 4);
    const uint32_t height = ReadLe32(h + 8);
    const uint32_t width = ReadLe32(h + 12);
    const uint32_t mipCount = ReadLe32(h + 24);
    const uint32_t pfFlags = ReadLe32(pf + 4);
    const uint32_t bitCount = ReadLe32(pf + 12);
    const uint32_t caps2 = ReadLe32(h + 108);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return DecodeStatus::InvalidData;
    // Block-compressed and other FourCC images, cube maps and volumes are not loaded.
    if ((pfFlags & kDdpfFourCC) || !(pfFlags & kDdpfRgb) || bitCount != 32) return DecodeStatus::InvalidData;
    if (caps2 & (kDdsCaps2CubeMap | kDdsCaps2Volume)) return DecodeStatus::InvalidData;
    if (!ByteMaskShift(ReadLe32(pf + 16), &layout->shiftR) || !ByteMaskShift(ReadLe32(pf + 20), &layout->shiftG) ||
        !ByteMaskShift(ReadLe32(pf + 24), &layout->shiftB))
        return DecodeStatus::InvalidData;
    // Alpha counts only when the flag is set and its mask is a whole byte. Otherwise the image is
    // still accepted and decoded as opaque.
    const bool alpha = (pfFlags & kDdpfAlphaPixels) && ByteMaskShift(ReadLe32(pf + 28), &layout->shiftA);

    uint32_t levels = 1;
    if ((flags & kDdsdMipMapCount) && mipCount > 1) {
        uint32_t full = 1;
        // Length of the full chain down to 1x1: 8x2 has 4 levels (8x2, 4x1, 2x1, 1x1), so a header
        // claiming 10 is cut to 4. The cut also keeps the shifts by i below 32.
        for (uint32_t w = width, hh = height; w > 1 || hh > 1; w = w > 1 ? w / 2 : 1, hh = hh > 1 ? hh / 2 : 1) ++full;
        levels = mipCount < full ? mipCount : full;
    }
    // Every level the header announces must be inside the buffer.
    uint64_t need = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        // A side shifted down to zero counts as 1. For 8x2 with 4 levels the sum is 16 + 4 + 2 + 1
        // = 23 texels, or 92 bytes.
        const uint64_t w = width >> i ? width >> i : 1;
        const uint64_t hh = height >> i ? height >> i : 1;
        need += w * hh * 4;
    }
    // Bytes beyond the last level are allowed and ignored.
    if (need > size - kDdsDataOffset) return DecodeStatus::InvalidData;

    layout->header.file = ImageFile::Dds;
    layout->header.width = width;
    layout->header.height = height;
    layout->header.mipLevels = levels;
    layout->header.hasAlpha = alpha;
    return DecodeStatus::Ok;
}

// Converts the levels, which lie one after another without row padding, into 0xAARRGGBB words. The
// image is not touched unless ParseDds accepts the data.
DecodeStatus DecodeDds(const unsigned char* bytes, size_t size, DecodedImage* image) {
    DdsLayout layout;
    const DecodeStatus status = ParseDds(bytes, size, &layout);
    if (status != DecodeStatus::Ok) return status;
    image->header = layout.header;
    image->levels.clear();
    const unsigned char* src = bytes + kDdsDataOffset;
    try {
        image->levels.resize(layout.header.mipLevels);
        for (uint32_t i = 0; i < layout.header.mipLevels; ++i) {
            PixelLevel& level = image->levels[i];
            // The level sizes must follow the same rule as the sum in ParseDds, as src simply runs
            // on from level to level and would otherwise leave the checked range.
            level.width = layout.header.width >> i ? layout.header.width >> i : 1;
            level.height = layout.header.height >> i ? layout.header.height >> i : 1;
            level.pixels.resize(size_t(level.width) * level.height);
            for (uint32_t& pixel : level.pixels) {
                const uint32_t t = ReadLe32(src);
                src += 4;
                // Without alpha the top byte of the texel is ignored and the pixel made opaque.
                // With red at shift 0 and blue at 16, the texel 0xFF0000FF becomes 0xFFFF0000.
                const uint32_t a = layout.header.hasAlpha ? (t >> layout.shiftA) & 0xFF : 0xFF;
                pixel = a << 24 | ((t >> layout.shiftR) & 0xFF) << 16 | ((t >> layout.shiftG) & 0xFF) << 8 |
                        ((t >> layout.shiftB) & 0xFF);
            }
        }
    } catch (const std::bad_alloc&) {
        // Levels filled so far are dropped, so a failed decode leaves no partial chain; the header
        // stays set.
        image->levels.clear();
        return DecodeStatus::OutOfMemory;
    }
    return DecodeStatus::Ok;
}

bool IsPng(const unsigned char* bytes, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first so that memcmp never reads past a short buffer.
    return size >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

// Reads the PNG header through libpng's simplified reader; the caller frees the image.
DecodeStatus BeginPng(const unsigned char* bytes, size_t size, png_image* png, ImageHeader* header) {
    // libpng expects a zeroed structure with the version set. It also lets the caller call
    // png_image_free whatever the outcome.
    std::memset(png, 0, sizeof(*png));
    png->version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(png, bytes, size)) return DecodeStatus::InvalidData;
    // Checked before header is written, so a refused image leaves the caller's header as it was.
    if (png->width == 0 || png->height == 0 || png->width > kMaxImageSide || png->height > kMaxImageSide)
        return DecodeStatus::InvalidData;
    header->file = ImageFile::Png;
    header->width = png->width;
    header->height = png->height;
    header->mipLevels = 1;
    // At this point format describes the file itself. DecodePng later overwrites it with the
    // output format, so the alpha flag has to be taken here.
    header->hasAlpha = (png->format & PNG_FORMAT_FLAG_ALPHA) != 0;
    return DecodeStatus::Ok;
}

// Decodes into a single level; mip levels are not made here. Every way out frees the png_image,
// including the one taken when a vector can't allocate.
DecodeStatus DecodePng(const unsigned char* bytes, size_t size, DecodedImage* image) {
    png_image png;
    DecodeStatus status = BeginPng(bytes, size, &png, &image->header);
    if (status != DecodeStatus::Ok) {
        png_image_free(&png);
        return status;
    }
    image->levels.clear();
    try {
        image->levels.resize(1);
        PixelLevel& level = image->levels[0];
        level.width = png.width;
        level.height = png.height;
        level.pixels.resize(size_t(png.width) * png.height);
        // BGRA bytes are 0xAARRGGBB words on a little-endian machine, which is all the layer runs on.
        png.format = PNG_FORMAT_BGRA;
        // The row stride is counted in components, which are single bytes in this format, hence
        // width * 4. No background is needed because the output keeps its alpha channel; files
        // without alpha come out opaque.
        if (!png_image_finish_read(&png, nullptr, level.pixels.data(), int(png.width * 4), nullptr)) {
            png_image_free(&png);
            image->levels.clear();
            return DecodeStatus::InvalidData;
        }
    } catch (const std::bad_alloc&) {
        png_image_free(&png);
        image->levels.clear();
        return DecodeStatus::OutOfMemory;
    }
    png_image_free(&png);
    return DecodeStatus::Ok;
}

}  // namespace

// Fills the header without decoding pixels. For a PNG only the header is read, so DecodeImage can
// still fail later on damaged pixel data; for a DDS the buffer length has been checked too. The
// header is written only on Ok.
DecodeStatus ProbeImage(const void* data, size_t size, ImageHeader* header) {
    if (!data || !header) return DecodeStatus::InvalidData;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (IsPng(bytes, size)) {
        png_image png;
        const DecodeStatus status = BeginPng(bytes, size, &png, header);
        png_image_free(&png);
        return status;
    }
    DdsLayout layout;
    const DecodeStatus status = ParseDds(bytes, size, &layout);
    if (status == DecodeStatus::Ok) *header = layout.header;
    return status;
}

DecodeStatus DecodeImage(const void* data, size_t size, DecodedImage* image) {
    if (!data || !image) return DecodeStatus::InvalidData;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Whatever lacks the PNG signature goes to the DDS path, where ParseDds rejects it if the
    // magic is wrong.
    return IsPng(bytes, size) ? DecodePng(bytes, size, image) : DecodeDds(bytes, size, image);
}

// Averages blocks of 2x2 pixels, each channel on its own. With an odd side above 1 the last row or
// column is left out: width 5 gives 2, read from columns 0 to 3. A 1x1 level gives 1x1 again, so a
// caller building a chain has to stop by itself.
PixelLevel HalveLevel(const PixelLevel& level) {
    PixelLevel out;
    out.width = level.width > 1 ? level.width / 2 : 1;
    out.height = level.height > 1 ? level.height / 2 : 1;
    out.pixels.resize(size_t(out.width) * out.height);
    // A side of 1 has no second pixel to average, so the block shrinks to 1 that way instead of
    // reading outside the level.
    const uint32_t stepX = level.width > 1 ? 2 : 1;
    const uint32_t stepY = level.height > 1 ? 2 : 1;
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (uint32_t dy = 0; dy < stepY; ++dy) {
                for (uint32_t dx = 0; dx < stepX; ++dx) {
                    const uint32_t p = level.pixels[size_t(y * stepY + dy) * level.width + x * stepX + dx];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            }
            const uint32_t n = stepX * stepY;
            uint32_t p = 0;
            // Adding n / 2 rounds to nearest: a sum of 42 over 4 pixels gives 44 / 4 = 11. An
            // average never exceeds 255, so no channel spills into the next.
            for (int c = 0; c < 4; ++c) p |= ((sum[c] + n / 2) / n) << (8 * c);
            out.pixels[size_t(y) * out.width + x] = p;
        }
    }
    return out;
}

// With pointFilter the image is scaled by nearest sample. Without it nothing is scaled: pixels are
// copied one to one from the top left corner, cut off where the target is smaller and left at zero
// where it is larger.
PixelLevel ResizeLevel(const PixelLevel& level, uint32_t width, uint32_t height, bool pointFilter) {
    PixelLevel out;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sx = x, sy = y;
            if (pointFilter) {
                // Maps the centre of the target pixel back to the source: from width 4 to 2, x = 0
                // reads column 1 and x = 1 reads column 3. As 2x + 1 is below 2 * width, the
                // result stays under level.width; 64-bit products avoid overflow.
                sx = uint32_t((uint64_t(x) * 2 + 1) * level.width / (uint64_t(width) * 2));
                sy = uint32_t((uint64_t(y) * 2 + 1) * level.height / (uint64_t(height) * 2));
            } else if (x >= level.width || y >= level.height) {
                continue;
            }
            out.pixels[size_t(y) * width + x] = level.pixels[size_t(sy) * level.width + sx];
        }
    }
    return out;
}

// Turns matching pixels into transparent black; a key of 0 switches this off. The whole word is
// compared, alpha included, so the key 0xFFFF00FF leaves 0x80FF00FF alone.
void ApplyColorKey(PixelLevel* level, uint32_t colorKey) {
    if (colorKey == 0) return;
    for (uint32_t& p : level->pixels) {
        if (p == colorKey) p = 0;
    }
}

// Direct3D format codes (D3DFORMAT values).
namespace format {
constexpr uint32_t A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25, A4R4G4B4 = 26,
                   X4R4G4B4 = 30, A8B8G8R8 = 32, X8B8G8R8 = 33;
}

// 0 marks a format WriteTexelRow can't write. The two switches must list the same formats.
uint32_t TexelBytes(uint32_t f) {
    switch (f) {
    case format::A8R8G8B8:
    case format::X8R8G8B8:
    case format::A8B8G8R8:
    case format::X8B8G8R8:
        return 4;
    case format::R5G6B5:
    case format::X1R5G5B5:
    case format::A1R5G5B5:
    case format::A4R4G4B4:
    case format::X4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

// Converts count ARGB pixels to format f. texels needs room for count * TexelBytes(f) bytes,
// aligned for the 16- or 32-bit words written. Narrower channels keep their high bits without
// rounding or dithering, and the unused X bits are set to ones.
void WriteTexelRow(uint32_t f, const uint32_t* pixels, uint32_t count, void* texels) {
    auto* out32 = static_cast<uint32_t*>(texels);
    auto* out16 = static_cast<uint16_t*>(texels);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        switch (f) {
        case format::A8R8G8B8: out32[i] = p; break;
        case format::X8R8G8B8: out32[i] = p | 0xFF000000u; break;
        // Red and blue change places: 0xFF112233 becomes 0xFF332211.
        case format::A8B8G8R8: out32[i] = a << 24 | b << 16 | g << 8 | r; break;
        case format::X8B8G8R8: out32[i] = 0xFF000000u | b << 16 | g << 8 | r; break;
        // 0xFFFF8000 gives 31 << 11 | 32 << 5 | 0 = 0xFC00.
        case format::R5G6B5: out16[i] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); break;
        case format::X1R5G5B5: out16[i] = uint16_t(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); break;
        // The single alpha bit is the top bit of a, so alpha from 128 up is opaque and anything
        // lower transparent.
        case format::A1R5G5B5: out16[i] = uint16_t((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); break;
        case format::A4R4G4B4: out16[i] = uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); break;
        case format::X4R4G4B4: out16[i] = uint16_t(0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); break;
        default: break;
        }
    }
}

}  // namespace orv::d3dx
