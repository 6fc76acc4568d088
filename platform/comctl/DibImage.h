// Decoding of the device-independent bitmaps that BITMAP resources hold (a BITMAPINFOHEADER, an optional
// colour table, then the pixel rows), for the dialogs' static bitmaps. Pure code, no GTK.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::comctl {

struct DibImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top-down rows of width * 3 bytes
};

// Uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32-bit images, bottom-up or top-down. False for anything else or
// for data that is shorter than its header says; `image` is then left empty.
bool DecodeDib(const uint8_t* data, size_t size, DibImage* image);

}  // namespace plat::comctl
