// RecordCursor: reads the little-endian fields of a record from a block of bytes that is not trusted. Every
// read is checked against the end of the block; a read that does not fit, or a float that is not finite,
// fails, consumes nothing and marks the cursor failed, and every read after it fails too, so a reader can
// read a record field by field and look at the outcome once. A cursor may start inside its block, at the
// offset of a record, and its offset after the read is where the next record begins.
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>

class RecordCursor {
public:
    RecordCursor(const BYTE* data, size_t size, size_t offset = 0);

    bool Skip(size_t bytes);
    bool ReadInt32(int32_t* out);
    bool ReadFloat(float* out);
    bool ReadVector(D3DXVECTOR3* out);
    // Sixteen floats in row order.
    bool ReadMatrix(D3DXMATRIX* out);

    size_t Offset() const { return offset_; }
    size_t Remaining() const { return size_ - offset_; }
    bool Failed() const { return failed_; }

private:
    // The next `bytes` bytes, or null (and failed) when they do not fit.
    const BYTE* Take(size_t bytes);
    bool ReadFloats(float* out, int count);

    const BYTE* data_;
    size_t size_;
    size_t offset_;
    bool failed_ = false;
};
