// Writes 0xAARRGGBB pixels (rows top-down, as WindowDevice reads them) as an RGB PNG file, so a test's image
// can be looked at.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace orv::test {

// False when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height);

}  // namespace orv::test
