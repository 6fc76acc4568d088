// Multimedia file I/O over memory, as the sound system reads its WAV resource: opening, chunk search by id
// and by form type, ascending past odd-sized chunks, seeks and buffer positions kept inside the block.
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstring>
#include <vector>

namespace {

// Natural alignment would round this size up to 20, and the structure would no longer match the
// format data in a WAV file.
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is packed to 18 bytes");
static_assert(sizeof(PCMWAVEFORMAT) == 16);
static_assert(sizeof(WAVEFORMAT) == 14);
static_assert(sizeof(MMCKINFO) == 20);
// The first letter sits in the lowest byte: 'R' is 0x52, the last byte of 0x46464952.
static_assert(FOURCC_RIFF == 0x46464952u && FOURCC_MEM == 0x204D454Du);

// Appends an eight-byte chunk header: four tag characters without a terminator, then the size with
// its low byte first. A size of 50 becomes 32 00 00 00 in hex.
void Put(std::vector<char>& b, const char* tag, uint32_t size) {
    b.insert(b.end(), tag, tag + 4);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(size >> (8 * i)));
}

// RIFF "TEST" { "odd " (3 bytes + pad), LIST "INFO" { "name" (2) }, "last" (4) }
std::vector<char> Sample() {
    std::vector<char> b;
    // The form type takes 4 bytes, "odd " 8 + 3 + 1 = 12, the list 8 + 14 = 22 and "last" 8 + 4 =
    // 12. That makes 50, and 58 for the whole block with the RIFF header.
    Put(b, "RIFF", 4 + 12 + 22 + 12);
    b.insert(b.end(), {'T', 'E', 'S', 'T'});
    // The chunk's own size leaves out the pad byte, while the size of the parent counts it.
    Put(b, "odd ", 3);
    b.insert(b.end(), {1, 2, 3, 0});
    // Form type 4, header of "name" 8 and its data 2.
    Put(b, "LIST", 14);
    b.insert(b.end(), {'I', 'N', 'F', 'O'});
    Put(b, "name", 2);
    b.insert(b.end(), {'h', 'i'});
    Put(b, "last", 4);
    b.insert(b.end(), {9, 8, 7, 6});
    return b;
}

// The file reads straight from the vector's storage, so the vector must outlive the handle and
// must not be resized while it is open.
HMMIO OpenMemory(std::vector<char>& bytes) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = static_cast<LONG>(bytes.size());
    return mmioOpenA(nullptr, &info, MMIO_READ | MMIO_ALLOCBUF);
}

TEST(MmioMemoryFile, OnlyMemoryFilesForReadingOpen) {
    std::vector<char> bytes = Sample();
    MMIOINFO info{};
    info.fccIOProc = FOURCC_DOS;
    EXPECT_EQ(mmioOpenA(const_cast<LPSTR>("file.wav"), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, static_cast<UINT>(MMIOERR_CANNOTOPEN));
    info = MMIOINFO{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = static_cast<LONG>(bytes.size());
    // The same description opens for reading below, so the write flag alone causes the refusal.
    EXPECT_EQ(mmioOpenA(nullptr, &info, MMIO_WRITE), nullptr);
    HMMIO file = OpenMemory(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(mmioClose(file, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

TEST(MmioMemoryFile, DescendFindsChunksInsideTheirParentOnly) {
    std::vector<char> bytes = Sample();
    HMMIO file = OpenMemory(bytes);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // The data of a RIFF chunk begins at its form type, right after the tag and the size.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(riff.cksize, bytes.size() - 8);

    MMCKINFO list{};
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    // "odd " has its data at 20 to 22 and the pad at 23, so the list header is found at 24.
    // Without the pad the search would start one byte early.
    ASSERT_EQ(mmioDescend(file, &list, &riff, MMIO_FINDLIST), static_cast<MMRESULT>(MMSYSERR_NOERROR))
        << "skips the odd-sized chunk and its pad byte";
    MMCKINFO inner{};
    inner.ckid = mmioFOURCC('l', 'a', 's', 't');
    EXPECT_EQ(mmioDescend(file, &inner, &list, MMIO_FINDCHUNK), static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND))
        << "\"last\" lies after the list";
    // Moves to the end of the list, 32 + 14 = 46, where the header of "last" begins. The failed
    // search above leaves no position to rely on.
    ASSERT_EQ(mmioAscend(file, &list, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_EQ(mmioDescend(file, &inner, &riff, MMIO_FINDCHUNK), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    char data[8] = {};
    // The data starts at 54 of 58 bytes, so only 4 of the 8 asked for are left.
    EXPECT_EQ(mmioRead(file, data, 8), 4) << "the file ends after the chunk";
    EXPECT_EQ(0, std::memcmp(data, "\x09\x08\x07\x06", 4));
    EXPECT_EQ(mmioRead(file, data, 8), 0);
    mmioClose(file, 0);
}

TEST(MmioMemoryFile, SeeksAndBufferPositionsStayInsideTheBlock) {
    std::vector<char> bytes = Sample();
    HMMIO file = OpenMemory(bytes);
    const LONG size = static_cast<LONG>(bytes.size());
    struct Case {
        LONG offset;
        int origin;
        LONG expected;
    } cases[] = {{0, SEEK_SET, 0}, {10, SEEK_SET, 10}, {5, SEEK_CUR, 15}, {-1, SEEK_END, size - 1},
                 {1, SEEK_END, -1}, {-100, SEEK_SET, -1}, {0, 7, -1}, {size, SEEK_SET, size}};
    // The cases share one handle and depend on their order: {5, SEEK_CUR} gives 15 because the
    // seek before it went to 10. The end itself is a valid position, one byte beyond it is not.
    for (const Case& c : cases) EXPECT_EQ(mmioSeek(file, c.offset, c.origin), c.expected) << c.offset << " " << c.origin;

    mmioSeek(file, 4, SEEK_SET);
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(file, &info, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(info.pchNext, bytes.data() + 4);
    EXPECT_EQ(info.pchEndRead, bytes.data() + size);
    info.pchNext += 2;
    ASSERT_EQ(mmioSetInfo(file, &info, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // Moving pchNext from 4 by two bytes and handing it back moves the file position to 6.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 6);
    info.pchNext = bytes.data() + size + 1;
    EXPECT_NE(mmioSetInfo(file, &info, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // The refused pointer must leave the earlier position untouched.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 6);

    // At the end, advancing brings nothing more.
    mmioSeek(file, 0, SEEK_END);
    mmioGetInfo(file, &info, 0);
    ASSERT_EQ(mmioAdvance(file, &info, MMIO_READ), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(info.pchNext, info.pchEndRead);
    mmioClose(file, 0);
}

}  // namespace
