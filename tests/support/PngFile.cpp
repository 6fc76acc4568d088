/*
 * Packs 32-bit pixels into tight three-byte RGB rows, dropping alpha, and hands them to libpng's
 * simplified write API.
 */
#include "support/PngFile.h"

#include <png.h>

#include <cstring>

namespace orv::test {

bool WritePng(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height) {
    // Surplus pixels are ignored; size_t keeps the product from wrapping at 32 bits.
    if (pixels.size() < size_t(width) * height) return false;
    std::vector<png_byte> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // 0xFF102030 becomes 0x10, 0x20, 0x30.
        rgb[3 * i] = png_byte(pixels[i] >> 16);
        rgb[3 * i + 1] = png_byte(pixels[i] >> 8);
        rgb[3 * i + 2] = png_byte(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace orv::test
