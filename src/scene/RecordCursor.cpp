/*
 * Decodes fields from a byte block through three gates that move the offset: Take, ReadFloats and
 * ReadName. Each tests the sticky failure flag and the space left before it advances, and the
 * other readers are built on them. The offset stays at or below the size, which keeps the unsigned
 * subtraction in Remaining from wrapping.
 */
#include "scene/RecordCursor.h"

#include <cmath>
#include <cstring>

namespace {

// Bytes 78 56 34 12 (hex) give 0x12345678. Building the value byte by byte needs no alignment of p
// and no particular host byte order.
uint32_t LittleEndian32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

RecordCursor::RecordCursor(const BYTE* data, size_t size, size_t offset)
    : data_(data), size_(data ? size : 0), offset_(offset) {
    // A cursor placed beyond its block reads nothing.
    if (offset_ > size_) {
        offset_ = size_;
        failed_ = true;
    }
}

const BYTE* RecordCursor::Take(size_t bytes) {
    // Comparing with what remains avoids the sum offset_ + bytes, which could wrap for a huge
    // request.
    if (failed_ || bytes > Remaining()) {
        failed_ = true;
        return nullptr;
    }
    const BYTE* p = data_ + offset_;
    offset_ += bytes;
    return p;
}

bool RecordCursor::Skip(size_t bytes) { return Take(bytes) != nullptr; }

bool RecordCursor::ReadBytes(void* out, size_t bytes) {
    const BYTE* p = Take(bytes);
    if (!p) return false;
    if (bytes > 0) std::memcpy(out, p, bytes);
    return true;
}

bool RecordCursor::ReadByte(BYTE* out) { return ReadBytes(out, 1); }

bool RecordCursor::ReadUint16(uint16_t* out) {
    const BYTE* p = Take(2);
    if (!p) return false;
    *out = static_cast<uint16_t>(p[0] | p[1] << 8);
    return true;
}

bool RecordCursor::ReadInt32(int32_t* out) {
    const BYTE* p = Take(4);
    if (!p) return false;
    *out = static_cast<int32_t>(LittleEndian32(p));
    return true;
}

bool RecordCursor::ReadFloats(float* out, int count) {
    const size_t bytes = static_cast<size_t>(count) * 4;
    if (failed_ || bytes > Remaining()) {
        failed_ = true;
        return false;
    }
    // Holds up to 16 values, the count ReadMatrix asks for; a larger count needs a larger array.
    // Decoding here first leaves out untouched when a later value is not finite.
    float values[16];
    for (int i = 0; i < count; ++i) {
        const uint32_t bits = LittleEndian32(data_ + offset_ + static_cast<size_t>(i) * 4);
        std::memcpy(&values[i], &bits, sizeof(float));
        if (!std::isfinite(values[i])) {
            failed_ = true;
            return false;
        }
    }
    offset_ += bytes;
    std::memcpy(out, values, bytes);
    return true;
}

bool RecordCursor::ReadFloat(float* out) { return ReadFloats(out, 1); }

bool RecordCursor::ReadVector(D3DXVECTOR3* out) {
    float v[3];
    if (!ReadFloats(v, 3)) return false;
    *out = D3DXVECTOR3(v[0], v[1], v[2]);
    return true;
}

bool RecordCursor::ReadMatrix(D3DXMATRIX* out) {
    float m[16];
    if (!ReadFloats(m, 16)) return false;
    *out = D3DXMATRIX(m);
    return true;
}

bool RecordCursor::ReadName(char* out, size_t fieldSize) {
    if (failed_ || fieldSize == 0) {
        failed_ = true;
        return false;
    }
    // With a field of 32 bytes and 10 left in the block, 10 are searched. A NUL at index 4 copies
    // five bytes and advances by five, not by the field size.
    const size_t reach = fieldSize < Remaining() ? fieldSize : Remaining();
    const BYTE* start = data_ + offset_;
    const void* end = reach > 0 ? std::memchr(start, 0, reach) : nullptr;
    if (!end) {
        failed_ = true;
        return false;
    }
    const size_t length = static_cast<size_t>(static_cast<const BYTE*>(end) - start);
    std::memcpy(out, start, length + 1);
    offset_ += length + 1;
    return true;
}
