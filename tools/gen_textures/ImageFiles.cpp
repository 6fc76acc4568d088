/*
 * Encodes pixel arrays as DDS, PNG, BMP and ICO files in memory and writes such buffers to disk.
 * DDS, BMP and ICO are built field by field through Put16 and Put32, the last two sharing one info
 * header, while PNG goes through libpng with a callback that appends to the same kind of buffer.
 * The encoders do not check sizes: the pixel vector must hold width * height entries.
 */
#include "gen_textures/ImageFiles.h"

#include <png.h>

#include <cstdio>

namespace gen {

namespace {

// Low byte first whatever the host's byte order; bits above the 16th are dropped, so 0x1234
// becomes 34 12.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// BITMAPINFOHEADER, 40 bytes, uncompressed.
void PutInfoHeader(Bytes& out, int width, int height, int bitCount, uint32_t imageSize) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height means the rows are stored bottom-up, which is why the callers loop from
    // the last row.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitCount));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Nothing is buffered here, but a null callback would make libpng use its default, which treats
// the io pointer as a FILE*.
void PngFlush(png_structp) {}

}  // namespace

Bytes EncodeDds(const std::vector<uint32_t>& argb, int width, int height) {
    Bytes out;
    Put32(out, 0x20534444);  // "DDS "
    // The header size leaves out the four magic bytes, so the pixels start at byte 128.
    Put32(out, 124);
    Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    Put32(out, static_cast<uint32_t>(height));
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(width) * 4);  // pitch
    Put32(out, 0);                                 // depth
    Put32(out, 0);                                 // mip count (not flagged)
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, 32);          // pixel format size
    Put32(out, 0x40 | 0x1);  // RGB with alpha
    Put32(out, 0);           // no four-cc
    Put32(out, 32);
    // Red, green, blue and alpha masks, matching the 0xAARRGGBB input so pixels go out unchanged.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, 0x1000);  // DDSCAPS_TEXTURE
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    out.reserve(out.size() + argb.size() * 4);
    for (uint32_t p : argb) Put32(out, p);  // B, G, R, A in memory
    return out;
}

Bytes EncodePngRgb(const std::vector<uint32_t>& argb, int width, int height) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Constructed before setjmp, so an error jump does not pass over its construction and its
    // destructor still runs on return.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // libpng reports errors by jumping back here with a non-zero result; the partial output is
    // dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeBmp24(const std::vector<uint32_t>& argb, int width, int height) {
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * static_cast<uint32_t>(height);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 14 + 40 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, width, height, 24, imageSize);
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return out;
}

Bytes EncodeIco(const std::vector<IconImage>& images) {
    std::vector<Bytes> bodies;
    for (const IconImage& image : images) {
        const int n = image.size;
        // One bit per pixel, padded to 32 bits: size 48 gives 2 * 4 = 8 bytes a row.
        const uint32_t maskStride = ((static_cast<uint32_t>(n) + 31) / 32) * 4;
        const uint32_t imageSize = static_cast<uint32_t>(n * n * 4) + maskStride * static_cast<uint32_t>(n);
        Bytes body;
        PutInfoHeader(body, n, n * 2, 32, imageSize);  // the height counts the colour and mask halves
        for (int y = n - 1; y >= 0; --y) {
            for (int x = 0; x < n; ++x) Put32(body, image.argb[static_cast<size_t>(y) * n + x]);
        }
        for (int y = n - 1; y >= 0; --y) {
            Bytes row(maskStride, 0);
            for (int x = 0; x < n; ++x) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if ((image.argb[static_cast<size_t>(y) * n + x] >> 24) == 0) row[x / 8] |= 0x80 >> (x % 8);
            }
            body.insert(body.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(body));
    }
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<uint32_t>(images.size()));
    // The image data follows the 6-byte header and 16 bytes per entry, so with three images the
    // first starts at 54. The bodies are built beforehand because the entries need their sizes.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int n = images[i].size;
        // The field is one byte, and 0 stands for 256.
        out.push_back(static_cast<uint8_t>(n >= 256 ? 0 : n));
        out.push_back(static_cast<uint8_t>(n >= 256 ? 0 : n));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<uint32_t>(bodies[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An empty buffer still creates or truncates the file and counts as success, and a failed write
// can leave a partial file behind.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the expression so it also happens after a short write; buffered data
    // may fail to reach the disk only at this point.
    return std::fclose(f) == 0 && ok;
}

}  // namespace gen
