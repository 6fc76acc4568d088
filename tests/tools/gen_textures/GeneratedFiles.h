// Access to the resource files the build paints (in the build's generated folder) and to the resources the
// program carries, for the resource tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orv::test {

inline std::string GeneratedDir() { return std::string(ORV_BINARY_DIR) + "/generated"; }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> ReadGenerated(const std::string& name) { return ReadBytes(GeneratedDir() + "/" + name); }

// The bytes of a resource of the program's module; empty when it is missing.
inline std::vector<uint8_t> ResourceBytes(int id, LPCSTR type) {
    HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!info) return {};
    HGLOBAL handle = LoadResource(nullptr, info);
    const auto* data = static_cast<const uint8_t*>(LockResource(handle));
    const DWORD size = SizeofResource(nullptr, info);
    if (!data) return {};
    return std::vector<uint8_t>(data, data + size);
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}  // namespace orv::test
