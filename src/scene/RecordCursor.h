// RecordCursor: reads the little-endian fields of a record from a block of bytes that is not trusted. Every
// read is checked against the end of the block; a read that does not fit, a float that is not finite or a
// name without its NUL inside its field fails, consumes nothing and marks the cursor failed, and every read
// after it fails too, so a reader can read a record field by field and look at the outcome once. A cursor may
// start inside its block, at the offset of a record, and its offset after the read is where the next record
// begins. The scene reader and the flight paths it hands camera path records to share one cursor.
#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>

class RecordCursor {
public:
    RecordCursor(const BYTE* data, size_t size, size_t offset = 0);

    bool Skip(size_t bytes);
    // The next `bytes` bytes as they stand.
    bool ReadBytes(void* out, size_t bytes);
    bool ReadByte(BYTE* out);
    bool ReadUint16(uint16_t* out);
    bool ReadInt32(int32_t* out);
    bool ReadFloat(float* out);
    bool ReadVector(D3DXVECTOR3* out);
    // Sixteen floats in row order.
    bool ReadMatrix(D3DXMATRIX* out);
    // A run of bytes ending with a NUL, read into a field of fieldSize bytes: the NUL must come within the
    // field (at most fieldSize - 1 characters before it); out then holds the name and its NUL.
    bool ReadName(char* out, size_t fieldSize);
    // Fails the cursor from here on: for a value a reader refuses after reading it.
    void Fail() { failed_ = true; }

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
