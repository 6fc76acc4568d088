// Screenshots: the file name from the date and time, the BMP headers and rows, the whole capture through a
// device whose front buffer holds a known pattern, and every failure step with its message, nothing left
// held and no file left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/Screenshot.h"
#include "support/OverlayCaptureDevice.h"

using orv::test::OverlayCaptureDevice;

namespace {

namespace fs = std::filesystem;

uint32_t Dword(const std::vector<uint8_t>& b, size_t at) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A file that can't be opened gives an empty vector, so a missing screenshot shows up as a wrong
// size in the caller.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orv-shot-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    // Directory order is unspecified. The callers compare with no entry or a single one, and a
    // test expecting several names would have to sort them first.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
        return names;
    }
    fs::path path;
};

// Every field of the two headers for an image of the size.
void ExpectHeaders(const std::vector<uint8_t>& b, uint32_t width, uint32_t height, uint32_t rowBytes) {
    // A failed ASSERT leaves this helper but not the test that called it; here it keeps the field
    // reads below inside the vector.
    ASSERT_GE(b.size(), kBmpHeaderBytes);
    // 19778 is 0x4D42, which stored low byte first gives the letters "BM" that open a bitmap file.
    EXPECT_EQ(Word(b, 0), 19778);
    // Whole file size: a 10 by 3 image has 32-byte rows, so 54 + 32 * 3 = 150.
    EXPECT_EQ(Dword(b, 2), 54 + rowBytes * height);
    EXPECT_EQ(Word(b, 6), 0);
    EXPECT_EQ(Word(b, 8), 0);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    EXPECT_EQ(Dword(b, 10), 54u);
    EXPECT_EQ(Dword(b, 14), 40u);
    EXPECT_EQ(Dword(b, 18), width);
    // A positive height declares the rows bottom-up, which is the order ExpectPatternRows checks.
    EXPECT_EQ(Dword(b, 22), height);
    EXPECT_EQ(Word(b, 26), 1);
    EXPECT_EQ(Word(b, 28), 24);
    EXPECT_EQ(Dword(b, 30), 0u);
    EXPECT_EQ(Dword(b, 34), rowBytes * height);
    for (size_t i = 38; i < 54; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
}

// The BMP rows of the device pattern: bottom row first, blue, green, red, zero padding.
void ExpectPatternRows(const uint8_t* rows, uint32_t width, uint32_t height, uint32_t rowBytes) {
    for (uint32_t row = 0; row < height; ++row) {
        // Row 0 in the file is the lowest line of the image: with height 3, rows 0, 1, 2 hold y 2,
        // 1, 0.
        const uint32_t y = height - 1 - row;
        const uint8_t* r = rows + size_t(row) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // ASSERT stops at the first wrong byte, as one wrong offset would otherwise report
                // nearly every pixel of a large image.
                ASSERT_EQ(r[x * 3 + c], OverlayCaptureDevice::PatternByte(x, y, c))
                    << "x " << x << " y " << y << " channel " << c;
            }
        }
        // Width 10 uses 30 of 32 bytes, so bytes 30 and 31 must be zero; width 1024 fills its 3072
        // bytes and skips this loop.
        for (uint32_t p = width * 3; p < rowBytes; ++p) ASSERT_EQ(r[p], 0) << "padding of row " << row;
    }
}

TEST(ScreenshotPath, DateAndTimeSeparatorsBecomeDashes) {
    char path[300];
    ASSERT_TRUE(BuildScreenshotPath(path, sizeof(path), "/home/me/Desktop", "12/24/03", "10:05:30"));
    EXPECT_EQ(std::string(path), std::string("/home/me/Desktop") + kPathSeparator + "12-24-03_qel_10-05-30.bmp");
}

TEST(ScreenshotPath, NoFolderOrNoRoomGivesNoPath) {
    struct {
        const char* folder;
        size_t size;
    } cases[] = {
        {"", 300},
        {nullptr, 300},
        {"/home/me/Desktop", 20},                                  // the folder alone does not fit
        {"/home/me/Desktop", sizeof("/home/me/Desktop/12-24-03_qel_10-05-30.bmp") - 1},  // one short
    };
    for (const auto& c : cases) {
        char path[300];
        // The filler makes the check for an empty string meaningful: the terminator at path[0]
        // must come from the call, even when it refuses.
        std::memset(path, 'x', sizeof(path));
        EXPECT_FALSE(BuildScreenshotPath(path, c.size, c.folder, "12/24/03", "10:05:30")) << c.size;
        EXPECT_EQ(path[0], '\0');
    }
    // sizeof counts the terminating zero, so this is the smallest buffer that can hold the path,
    // one byte more than the last case above.
    char exact[sizeof("/home/me/Desktop/12-24-03_qel_10-05-30.bmp")];
    EXPECT_TRUE(BuildScreenshotPath(exact, sizeof(exact), "/home/me/Desktop", "12/24/03", "10:05:30"));
}

TEST(BmpHeaders, FieldsAndRowPadding) {
    // Rows are three bytes per pixel rounded up to a multiple of four: width 10 gives 30, then 32;
    // width 1 gives 3, then 4; width 3 gives 9, then 12; width 1024 is already even at 3072.
    struct {
        uint32_t width, height, rowBytes;
    } cases[] = {{10, 3, 32}, {1024, 768, 3072}, {1, 1, 4}, {3, 2, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(BmpRowBytes(c.width), c.rowBytes);
        // Prefilled with a nonzero byte, so a header field that is skipped fails instead of
        // passing as zero.
        std::vector<uint8_t> b(kBmpHeaderBytes, 0xCD);
        WriteBmpHeaders(b.data(), c.width, c.height);
        ExpectHeaders(b, c.width, c.height, c.rowBytes);
    }
}

TEST(BmpRows, BottomRowFirstBlueGreenRedFromAPitchWiderThanTheRow) {
    for (uint32_t width : {10u, 1024u}) {
        SCOPED_TRACE(width);
        const uint32_t height = 5;
        // Twenty extra bytes follow each source row, 60 instead of 40 for width 10, so stepping by
        // the width instead of the pitch would misplace every row after the first.
        const int pitch = int(width * 4 + 20);
        std::vector<uint8_t> bits(size_t(pitch) * height, OverlayCaptureDevice::kPitchPadding);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) bits[y * pitch + x * 4 + c] = OverlayCaptureDevice::PatternByte(x, y, c);
        const uint32_t rowBytes = uint32_t(BmpRowBytes(width));
        // The nonzero fill proves that the conversion writes the padding zeros itself.
        std::vector<uint8_t> out(size_t(rowBytes) * height, 0xCD);
        ConvertToBmpRows(bits.data(), pitch, width, height, out.data());
        ExpectPatternRows(out.data(), width, height, rowBytes);
    }
}

TEST(Screenshot, WritesTheFrontBufferAtTheDisplayModeSize) {
    struct {
        uint32_t width, height, rowBytes;
    } cases[] = {{10, 3, 32}, {1024, 768, 3072}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TempFolder folder;
        OverlayCaptureDevice device(c.width, c.height);
        const fs::path file = folder.path / "shot.bmp";
        EXPECT_EQ(Screenshot(&device, file.c_str()), S_OK);

        EXPECT_EQ(device.lastWidth, c.width);
        EXPECT_EQ(device.lastHeight, c.height);
        EXPECT_EQ(device.lastFormat, D3DFMT_A8R8G8B8);
        EXPECT_EQ(device.lastPool, D3DPOOL_SCRATCH);
        EXPECT_EQ(device.liveSurfaces, 0);
        EXPECT_EQ(device.lockedSurfaces, 0);

        const std::vector<uint8_t> b = ReadFile(file);
        // The size has to be right before the rows are read through a bare pointer at offset 54.
        ASSERT_EQ(b.size(), 54 + size_t(c.rowBytes) * c.height);
        ExpectHeaders(b, c.width, c.height, c.rowBytes);
        ExpectPatternRows(b.data() + 54, c.width, c.height, c.rowBytes);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.bmp"});
    }
}

TEST(Screenshot, ASecondShotUnderTheSameNameReplacesTheFirst) {
    TempFolder folder;
    const fs::path file = folder.path / "shot.bmp";
    // The larger image goes first: 150 bytes, then 54 + 8 * 2 = 70. Overwriting without truncating
    // would leave the old tail and fail the size check.
    OverlayCaptureDevice large(10, 3);
    Screenshot(&large, file.c_str());
    OverlayCaptureDevice small(2, 2);
    Screenshot(&small, file.c_str());
    EXPECT_EQ(ReadFile(file).size(), 54u + 8u * 2u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.bmp"});
}

// Lowers the largest file this process may write, so a write runs short as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error the code under test can report.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        // The hard limit stays as it was, since an unprivileged process could not raise it again
        // in the destructor.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler, so no write can meet the low limit while
        // the signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST(Screenshot, EveryFailureThrowsItsMessageReleasesEverythingAndLeavesNoFile) {
    struct Case {
        const char* step;
        std::function<void(OverlayCaptureDevice&)> arrange;
        bool missingFolder;
        std::string message;  // "%s" stands for the file name
    };
    const Case cases[] = {
        {"surface", [](OverlayCaptureDevice& d) { d.surfaceFailure = E_OUTOFMEMORY; }, false,
         "Function \"Screenshot\": IDirect3DDevice8::CreateImageSurface failed."},
        {"no display mode", [](OverlayCaptureDevice& d) { d.creationFailure = D3DERR_INVALIDCALL; }, false,
         "Function \"Screenshot\": IDirect3DDevice8::CreateImageSurface failed."},
        {"front buffer", [](OverlayCaptureDevice& d) { d.frontBufferFailure = D3DERR_DEVICELOST; }, false,
         "Function \"Screenshot\": IDirect3DDevice9::GetFrontBuffer failed."},
        {"memory",
         [](OverlayCaptureDevice& d) {
             // 40000 * 3 * 40000 is 4,800,000,000 bytes, more than 32 bits can count. The mode is
             // changed after the device was built at 64 by 64.
             d.displayMode.Width = 40000;
             d.displayMode.Height = 40000;
         },
         false, "Function \"Screenshot\": Could not allocate memory for bitmap bits."},
        {"lock", [](OverlayCaptureDevice& d) { d.lockFailure = D3DERR_INVALIDCALL; }, false,
         "Function \"Screenshot\": IDirect3DSurface8::LockRect failed."},
        {"file", [](OverlayCaptureDevice&) {}, true, "Function \"Screenshot\": The file \"%s\" could not be created."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TempFolder folder;
        OverlayCaptureDevice device(64, 64);
        c.arrange(device);
        // The folder "gone" is never made, so creating the file fails while the device works
        // normally.
        const fs::path file = (c.missingFolder ? folder.path / "gone" : folder.path) / "shot.bmp";
        std::string expected = c.message;
        if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, file.string());
        try {
            Screenshot(&device, file.c_str());
            ADD_FAILURE() << "no error";
        } catch (const ScreenshotError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_EQ(device.liveSurfaces, 0);
        EXPECT_EQ(device.lockedSurfaces, 0);
        EXPECT_TRUE(folder.Entries().empty());
    }
}

TEST(Screenshot, NoDeviceThrowsItsMessage) {
    try {
        Screenshot(nullptr, "/tmp/never.bmp");
        ADD_FAILURE() << "no error";
    } catch (const ScreenshotError& e) {
        EXPECT_STREQ(e.what(), "Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
    }
    EXPECT_FALSE(fs::exists("/tmp/never.bmp"));
}

TEST(Screenshot, AShortWriteLeavesNoFileAndKeepsAnOlderShot) {
    TempFolder folder;
    const fs::path file = folder.path / "shot.bmp";
    {
        std::ofstream older(file, std::ios::binary);
        older << "older";
    }
    OverlayCaptureDevice device(64, 64);  // 12 342 bytes, past the limit below
    std::string message;
    {
        // The inner scope lifts the limit before any expectation runs, so test output written to a
        // file is not cut by it. The message is kept for checking afterwards, and stays empty if
        // nothing is thrown.
        FileSizeLimit limit(4096);
        try {
            Screenshot(&device, file.c_str());
        } catch (const ScreenshotError& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Function \"Screenshot\": Could not write all data to file \"" + file.string() + "\".");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.bmp"});
    // Five bytes are the word "older": the failed capture neither truncated nor replaced the
    // earlier file.
    EXPECT_EQ(ReadFile(file).size(), 5u);
    EXPECT_EQ(device.liveSurfaces, 0);
}

}  // namespace
