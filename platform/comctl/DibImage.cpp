/*
 * Turns an uncompressed bitmap held in memory into top-down RGB bytes. The decoder reads the
 * header through two little-endian helpers, rejects layouts it does not handle, and then locates
 * the colour table and the pixel rows. Both are checked against the buffer size before the output
 * is allocated, so the pixel loop does no bounds checks on its input and relies on those earlier
 * ones.
 */
#include "comctl/DibImage.h"

#include <cstring>

namespace plat::comctl {
namespace {

// The top byte is widened to unsigned before its shift, as a value of 128 or more would not fit a
// signed int.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr int kMaxSide = 8192;  // larger than any dialog can show

}  // namespace

bool DecodeDib(const uint8_t* data, size_t size, DibImage* image) {
    *image = DibImage{};
    // The fields read below end at byte 36, so 40 bytes cover them all.
    if (!data || size < 40) return false;
    const uint32_t headerSize = Read32(data);
    if (headerSize < 40 || headerSize > size) return false;
    const int32_t width = static_cast<int32_t>(Read32(data + 4));
    const int32_t rawHeight = static_cast<int32_t>(Read32(data + 8));
    const uint16_t bits = Read16(data + 14);
    const uint32_t compression = Read32(data + 16);
    uint32_t colorsUsed = Read32(data + 32);
    // The lower bound on the height also keeps the negation below from overflowing.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide) {
        return false;
    }
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32))) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

    // A longer header is taken to contain any masks itself, so only its own size is skipped.
    size_t offset = headerSize;
    // With BI_BITFIELDS a 40-byte header is followed by three masks; we take the standard layouts only.
    if (compression == kBiBitfields && headerSize == 40) offset += 12;
    const uint8_t* palette = nullptr;
    uint32_t paletteCount = 0;
    if (bits <= 8) {
        paletteCount = colorsUsed ? colorsUsed : (1u << bits);
        if (paletteCount > (1u << bits)) paletteCount = 1u << bits;
        if (offset + paletteCount * 4ull > size) return false;
        palette = data + offset;
        offset += paletteCount * 4;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which gives
    // 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (offset + stride * height > size) return false;

    image->width = width;
    image->height = height;
    image->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up image of height 3, output row 0 comes from stored row 2.
        const uint8_t* row = data + offset + stride * (topDown ? y : height - 1 - y);
        uint8_t* out = image->rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            uint8_t r = 0, g = 0, b = 0;
            if (bits <= 8) {
                const unsigned perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const unsigned shift = (perByte - 1 - x % perByte) * bits;
                const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                // An index beyond a short colour table leaves the pixel black.
                if (index < paletteCount) {
                    b = palette[index * 4];
                    g = palette[index * 4 + 1];
                    r = palette[index * 4 + 2];
                }
            } else if (bits == 16) {
                const unsigned v = Read16(row + x * 2);
                // Scales 0..31 to 0..255, rounding down: 16 becomes 131 and 31 becomes 255.
                r = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
                g = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
                b = static_cast<uint8_t>((v & 31) * 255 / 31);
            } else {
                // The fourth byte of a 32-bit pixel is skipped, so no alpha reaches the output.
                const uint8_t* p = row + x * (bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
        }
    }
    return true;
}

}  // namespace plat::comctl
