// Builds small RIFF files for the sound tests, chunk by chunk, so each case states only what differs.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavebytes {

using Bytes = std::vector<uint8_t>;

inline void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void U16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A chunk: id, the size written in its header (by default the body's) and its body, padded to even length.
inline Bytes Chunk(const char* id, const Bytes& body, int64_t declaredSize = -1) {
    Bytes b;
    Tag(b, id);
    U32(b, declaredSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declaredSize));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

inline Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra = {},
                    bool withExtraSize = false) {
    Bytes b;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    U16(b, tag);
    U16(b, channels);
    U32(b, rate);
    U32(b, rate * align);
    U16(b, align);
    U16(b, bits);
    if (withExtraSize) {
        U16(b, static_cast<uint16_t>(extra.size()));
        b.insert(b.end(), extra.begin(), extra.end());
    }
    return b;
}

inline Bytes Riff(const char* form, const std::vector<Bytes>& chunks, const char* id = "RIFF") {
    Bytes body;
    Tag(body, form);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk(id, body);
}

inline Bytes Pcm16(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) U16(b, static_cast<uint16_t>(s));
    return b;
}

// A complete PCM wave.
inline Bytes Wave(uint16_t channels, uint16_t bits, uint32_t rate, const Bytes& data) {
    return Riff("WAVE", {Chunk("fmt ", Format(1, channels, rate, bits)), Chunk("data", data)});
}

}  // namespace wavebytes
