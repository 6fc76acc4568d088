/*
 * Builds plain DDS images in memory and serves them, with a title string, as the program's
 * resources. AddDds keeps the bytes by id, Install builds a table pointing at them and registers
 * it, and the destructor withdraws it. The table refers to the object's own members, so the object
 * must outlive every use of it, and Install must follow each change of the images.
 */
#include "support/AppResources.h"

#include <cstring>

#include "kernel/KernelTestHooks.h"

namespace orv::test {

namespace {

// Stores the low byte first; at + 3 must lie inside the vector.
void PutLe32(std::vector<BYTE>& out, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

const char kTitle[] = "Orvanel [QEL 3D]";

}  // namespace

std::vector<BYTE> MakeDds32(UINT width, UINT height, DWORD argb) {
    // The magic takes 4 bytes and the header 124, so a 2 by 2 image has 144. Widening to size_t
    // first keeps the product from wrapping at 32 bits.
    std::vector<BYTE> dds(128 + size_t(width) * height * 4, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    PutLe32(dds, 4, 124);                        // header size
    PutLe32(dds, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);  // caps, height, width, pixel format, pitch
    PutLe32(dds, 12, height);
    PutLe32(dds, 16, width);
    PutLe32(dds, 20, width * 4);                 // pitch
    PutLe32(dds, 28, 1);                         // mip levels
    PutLe32(dds, 76, 32);                        // pixel format size
    PutLe32(dds, 80, 0x40 | 0x1);                // RGB with alpha
    PutLe32(dds, 88, 32);                        // bits per texel
    PutLe32(dds, 92, 0x00FF0000);
    PutLe32(dds, 96, 0x0000FF00);
    PutLe32(dds, 100, 0x000000FF);
    PutLe32(dds, 104, 0xFF000000);
    PutLe32(dds, 108, 0x1000);                   // texture
    for (size_t i = 128; i < dds.size(); i += 4) PutLe32(dds, i, argb);
    return dds;
}

StagedResources::~StagedResources() {
    // An object that was never installed must not withdraw another one's table.
    if (installed_) plat::test::SetResourceTable(nullptr);
}

void StagedResources::AddDds(int id, std::vector<BYTE> bytes) { files_[id] = std::move(bytes); }

void StagedResources::Install() {
    // Starting afresh keeps a repeated Install from listing an id twice.
    raw_.clear();
    for (const auto& [id, bytes] : files_) {
        raw_.push_back(plat::RawResource{{"DDS", 0}, {nullptr, static_cast<uint16_t>(id)}, bytes.data(),
                                         static_cast<uint32_t>(bytes.size())});
    }
    strings_ = {plat::StringResource{1, kTitle, static_cast<uint32_t>(sizeof(kTitle) - 1)}};
    // Taken only after both vectors are filled, since growing them could move their storage.
    table_ = plat::ResourceTable{raw_.data(), static_cast<uint32_t>(raw_.size()), strings_.data(),
                                 static_cast<uint32_t>(strings_.size()), nullptr, 0};
    plat::test::SetResourceTable(&table_);
    installed_ = true;
}

}  // namespace orv::test
