// Staged program resources for the application's tests: small uncompressed 32-bit DDS images under chosen
// "DDS" ids, served through the kernel layer's resource table while the object lives.
#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "kernel/ResourceTable.h"

namespace orv::test {

// A DDS file of width x height texels of one ARGB colour (A8R8G8B8, one level).
std::vector<BYTE> MakeDds32(UINT width, UINT height, DWORD argb);

class StagedResources {
public:
    StagedResources() = default;
    ~StagedResources();
    StagedResources(const StagedResources&) = delete;
    StagedResources& operator=(const StagedResources&) = delete;

    // Adds (or replaces) the "DDS" resource of the id; takes effect at the next Install.
    void AddDds(int id, std::vector<BYTE> bytes);
    // Makes the staged table the program's resources (string 1, the window title, included).
    void Install();

private:
    std::map<int, std::vector<BYTE>> files_;
    std::vector<plat::RawResource> raw_;
    std::vector<plat::StringResource> strings_;
    plat::ResourceTable table_{};
    bool installed_ = false;
};

}  // namespace orv::test
