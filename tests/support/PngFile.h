// PngFile: writes pixels a test read back (as WindowDevice reads them) as a PNG file, to be looked at.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace orv::test {

// 0xAARRGGBB pixels, rows top-down, written as an opaque RGB PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height);

}  // namespace orv::test
