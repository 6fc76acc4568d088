// The WAV walk of WaveReader: RIFF/WAVE, the "fmt " chunk and its extra bytes, the "data" chunk, reads
// bounded by the data left, and opening the program's WAV resource.
#include "sound/WaveReader.h"

#include <gtest/gtest.h>

#include "kernel/KernelTestHooks.h"
#include "unit/sound/WaveBytes.h"

using namespace wavebytes;

namespace {

// Byte i is i * 7 + 1 modulo 256 (1, 8, 15, ...). As 7 is odd, no value repeats within 256 bytes,
// so a skipped or shifted byte shows up in a comparison.
Bytes Data(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(WaveReaderWalk, AcceptsWellFormedWavesAndRefusesMalformedOnes) {
    const Bytes fmt = Chunk("fmt ", Format(1, 2, 22050, 16));
    const Bytes data = Chunk("data", Data(40));
    // The headers still announce a 16-byte format, but the cut leaves 10 bytes of it, so the walk
    // finds the chunk and then runs short while reading its body.
    Bytes truncatedFormat = Riff("WAVE", {Chunk("fmt ", Format(1, 2, 22050, 16))});
    truncatedFormat.resize(12 + 8 + 10);  // the file ends inside "fmt "
    // One file and what opening it must give. The size is the number of data bytes the reader may
    // deliver: a chunk that declares 4000 bytes but holds 40 counts as 40, and a refused file
    // counts as 0.
    struct Case {
        const char* name;
        Bytes file;
        HRESULT expected;
        DWORD size;
    } cases[] = {
        {"plain PCM", Riff("WAVE", {fmt, data}), S_OK, 40},
        {"other chunks first, odd sizes padded", Riff("WAVE", {Chunk("LIST", Data(5)), fmt, Chunk("junk", Data(3)), data}),
         S_OK, 40},
        {"data before fmt", Riff("WAVE", {data, fmt}), S_OK, 40},
        {"data claiming more than the file holds", Riff("WAVE", {fmt, Chunk("data", Data(40), 4000)}), S_OK, 40},
        {"not RIFF", Riff("WAVE", {fmt, data}, "RIFX"), E_FAIL, 0},
        {"not WAVE", Riff("AVI ", {fmt, data}), E_FAIL, 0},
        {"fmt shorter than 16 bytes", Riff("WAVE", {Chunk("fmt ", Bytes(14, 1)), data}), E_FAIL, 0},
        {"no fmt", Riff("WAVE", {data}), E_FAIL, 0},
        {"no data", Riff("WAVE", {fmt}), E_FAIL, 0},
        {"short read of fmt", truncatedFormat, E_FAIL, 0},
        {"empty", Bytes{}, E_FAIL, 0},
        {"only a header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0}, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        WaveReader reader;
        EXPECT_EQ(reader.OpenMemory(c.file.data(), static_cast<DWORD>(c.file.size())), c.expected) << c.name;
        EXPECT_EQ(reader.GetSize(), c.size) << c.name;
        // The "fmt " bodies here are 16 bytes long and have no extra-size field, yet the reader
        // must hand out a full WAVEFORMATEX. That is why cbSize is checked for zero.
        if (c.expected == S_OK) {
            ASSERT_NE(reader.format(), nullptr) << c.name;
            EXPECT_EQ(reader.format()->nChannels, 2) << c.name;
            EXPECT_EQ(reader.format()->nSamplesPerSec, 22050u) << c.name;
            EXPECT_EQ(reader.format()->cbSize, 0) << c.name;
            EXPECT_EQ(reader.formatSize(), sizeof(WAVEFORMATEX)) << c.name;
        } else {
            EXPECT_EQ(reader.format(), nullptr) << c.name << ": a failed header frees the format";
        }
    }
}

// The format body is 16 fixed bytes, a 2-byte extra size and 6 extra bytes. The reader must keep
// all 24 in one block, with the extra bytes directly behind the WAVEFORMATEX.
TEST(WaveReaderWalk, NonPcmFormatsCarryTheirExtraBytes) {
    const Bytes extra{9, 8, 7, 6, 5, 4};
    const Bytes file = Riff("WAVE", {Chunk("fmt ", Format(2, 1, 11025, 4, extra, true)), Chunk("data", Data(10))});
    WaveReader reader;
    ASSERT_EQ(reader.OpenMemory(file.data(), static_cast<DWORD>(file.size())), S_OK);
    ASSERT_NE(reader.format(), nullptr);
    EXPECT_EQ(reader.format()->wFormatTag, 2);
    EXPECT_EQ(reader.format()->cbSize, extra.size());
    ASSERT_EQ(reader.formatSize(), sizeof(WAVEFORMATEX) + extra.size());
    EXPECT_EQ(0, std::memcmp(reader.formatBytes.data() + sizeof(WAVEFORMATEX), extra.data(), extra.size()));

    // Extra bytes announced beyond the end of "fmt " are refused rather than read from the next chunk.
    Bytes lying = Format(2, 1, 11025, 4, extra, true);
    // Offset 16 is the low byte of the extra size, after the 2 + 2 + 4 + 4 + 2 + 2 bytes of fixed
    // fields. It now claims 60 bytes where 6 follow; the 100 data bytes behind keep the file long
    // enough, so only the chunk's own bound can refuse it.
    lying[16] = 60;
    const Bytes bad = Riff("WAVE", {Chunk("fmt ", lying), Chunk("data", Data(100))});
    WaveReader other;
    EXPECT_EQ(other.OpenMemory(bad.data(), static_cast<DWORD>(bad.size())), E_FAIL);
    EXPECT_EQ(other.format(), nullptr);
}

// The "LIST" chunk after the data gives an unbounded read real bytes to return, so stopping at 10
// shows that the limit is the data chunk and not the end of the file.
TEST(WaveReaderRead, StopsAtTheEndOfTheDataAndRewinds) {
    const Bytes samples = Data(10);
    const Bytes file = Riff("WAVE", {Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", samples), Chunk("LIST", Data(30))});
    WaveReader reader;
    ASSERT_EQ(reader.OpenMemory(file.data(), static_cast<DWORD>(file.size())), S_OK);
    BYTE out[64] = {};
    // Starts at a count that no read here can produce, so the first check proves that Read stored
    // its own.
    DWORD got = 99;
    ASSERT_EQ(reader.Read(out, 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    ASSERT_EQ(reader.Read(out + 4, 60, &got), S_OK);
    EXPECT_EQ(got, 6u) << "never past the data chunk into the next one";
    EXPECT_EQ(0, std::memcmp(out, samples.data(), 10));
    // At the end of the data a read still succeeds and reports zero bytes; callers tell the end by
    // the count, not by the result code.
    ASSERT_EQ(reader.Read(out, 60, &got), S_OK);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(reader.ResetFile(), S_OK);
    ASSERT_EQ(reader.Read(out, 60, &got), S_OK);
    EXPECT_EQ(got, 10u);

    EXPECT_EQ(reader.Read(nullptr, 4, &got), E_INVALIDARG);
    EXPECT_EQ(reader.Read(out, 4, nullptr), E_INVALIDARG);
    reader.Close();
    EXPECT_EQ(reader.ResetFile(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(reader.Read(out, 4, &got), CO_E_NOTINITIALIZED);
    // A read on a closed reader must also set the count to zero, so a caller that looks only at
    // the count sees no data.
    EXPECT_EQ(got, 0u);
}

// Resource 127 holds three 16-bit samples, hence 6 data bytes. 126 is not in the table, and 128
// has a valid pointer but a length of zero; both must fail to open.
TEST(WaveReaderOpen, FindsTheWavResourceByTypeAndFailsWithoutIt) {
    const Bytes file = Wave(1, 16, 44100, Pcm16({1, 2, 3}));
    const plat::RawResource resources[] = {
        {{"WAV", 0}, {nullptr, 127}, file.data(), static_cast<uint32_t>(file.size())},
        {{"WAV", 0}, {nullptr, 128}, file.data(), 0},
    };
    const plat::ResourceTable table{resources, 2, nullptr, 0, nullptr, 0};
    plat::test::SetResourceTable(&table);
    WaveReader reader;
    EXPECT_EQ(reader.Open(MAKEINTRESOURCEA(127)), S_OK);
    EXPECT_EQ(reader.GetSize(), 6u);
    WaveReader missing;
    EXPECT_EQ(missing.Open(MAKEINTRESOURCEA(126)), E_FAIL);
    WaveReader empty;
    EXPECT_EQ(empty.Open(MAKEINTRESOURCEA(128)), E_FAIL);
    // The table and the file bytes are locals of this test, so the hook is cleared before they go
    // out of scope.
    plat::test::SetResourceTable(nullptr);
}

}  // namespace
