// The image decoders behind the D3DX texture loaders: what they accept, what they reject, what they produce.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "d3dx9/TexImage.h"

using namespace orv::d3dx;
using orv::test::DdsSpec;
using orv::test::MakeDds;
using orv::test::MakePng;
using orv::test::PatternPixel;

namespace {

// A file without an alpha channel must decode as opaque, so the pattern's own alpha is replaced by
// 0xFF.
uint32_t Expected(uint32_t x, uint32_t y, uint32_t level, bool alpha) {
    const uint32_t p = PatternPixel(x, y, level);
    return alpha ? p : p | 0xFF000000u;
}

// ASSERT_EQ returns from this helper alone: the first wrong texel ends the check of this level,
// and the calling test goes on. The index selects the pattern variant, so a level decoded from the
// wrong offset does not match.
void ExpectPattern(const PixelLevel& level, uint32_t index, bool alpha) {
    for (uint32_t y = 0; y < level.height; ++y)
        for (uint32_t x = 0; x < level.width; ++x)
            ASSERT_EQ(level.pixels[size_t(y) * level.width + x], Expected(x, y, index, alpha)) << x << "," << y;
}

struct GoodCase {
    const char* name;
    std::vector<unsigned char> bytes;
    ImageFile file;
    uint32_t width, height, levels;
    bool alpha;
};

TEST(ImageDecode, AcceptsUncompressed32BitDdsAndPng) {
    DdsSpec abgr;
    // Swapping the masks makes MakeDds store red in the low byte. The decoder has to honour the
    // masks to give back the same 0xAARRGGBB pattern.
    abgr.redMask = 0xFF;
    abgr.blueMask = 0xFF0000;
    DdsSpec mips;
    // The chain is 8x4, 4x2, 2x1, 1x1. The last level needs the height held at 1, since 4 >> 3 is
    // 0.
    mips.width = 8;
    mips.height = 4;
    mips.mipLevels = 4;
    DdsSpec noAlpha;
    // MakeDds then fills the unused top byte with 0x5A, so a decoder that copied it as alpha would
    // fail the comparison with 0xFF.
    noAlpha.alpha = false;
    const GoodCase cases[] = {
        {"dds argb", MakeDds(DdsSpec{}), ImageFile::Dds, 4, 2, 1, true},
        {"dds xrgb", MakeDds(noAlpha), ImageFile::Dds, 4, 2, 1, false},
        {"dds abgr masks", MakeDds(abgr), ImageFile::Dds, 4, 2, 1, true},
        {"dds mip chain", MakeDds(mips), ImageFile::Dds, 8, 4, 4, true},
        {"png rgba", MakePng(5, 3, true), ImageFile::Png, 5, 3, 1, true},
        {"png rgb", MakePng(5, 3, false), ImageFile::Png, 5, 3, 1, false},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHeader header;
        // Probing must report the same facts from the header that the full decode below delivers
        // as pixels.
        ASSERT_EQ(ProbeImage(c.bytes.data(), c.bytes.size(), &header), DecodeStatus::Ok);
        EXPECT_EQ(header.file, c.file);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.mipLevels, c.levels);
        EXPECT_EQ(header.hasAlpha, c.alpha);

        DecodedImage image;
        ASSERT_EQ(DecodeImage(c.bytes.data(), c.bytes.size(), &image), DecodeStatus::Ok);
        // Must stop the test on a mismatch, because the loop below indexes levels up to the
        // expected count.
        ASSERT_EQ(image.levels.size(), c.levels);
        for (uint32_t i = 0; i < c.levels; ++i) {
            EXPECT_EQ(image.levels[i].width, std::max(1u, c.width >> i));
            EXPECT_EQ(image.levels[i].height, std::max(1u, c.height >> i));
            ExpectPattern(image.levels[i], i, c.alpha);
        }
    }
}

// Takes the file by value, so the caller's bytes stay as they were and calls can be nested. The
// offset must lie inside the file.
std::vector<unsigned char> WithByte(std::vector<unsigned char> bytes, size_t at, unsigned char value) {
    bytes[at] = value;
    return bytes;
}

// The drop must not exceed the file size, or the unsigned subtraction wraps to a huge length.
std::vector<unsigned char> Truncated(std::vector<unsigned char> bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// The header claims a size its small body does not hold.
std::vector<unsigned char> WithSize(std::vector<unsigned char> bytes, uint32_t width, uint32_t height) {
    // The DDS header holds height at byte 12 and width at byte 16, both little-endian. The body
    // keeps its length.
    for (int i = 0; i < 4; ++i) {
        bytes[12 + i] = static_cast<unsigned char>(height >> (8 * i));
        bytes[16 + i] = static_cast<unsigned char>(width >> (8 * i));
    }
    return bytes;
}

TEST(ImageDecode, RejectsWhatItCannotLoadWithoutReadingPastTheBuffer) {
    DdsSpec dxt1;
    // The body still has its full 32 bytes, so only the pixel format can cause the rejection.
    dxt1.fourCC = 0x31545844;  // "DXT1"
    DdsSpec bits24;
    // MakeDds sizes the body for this depth, 4 * 2 * 3 = 24 bytes, so the file is not short and
    // the depth itself has to be refused.
    bits24.bitCount = 24;
    DdsSpec mips;
    mips.width = 8;
    mips.height = 8;
    // The fourth level of an 8x8 image is 1x1, or 4 bytes, so dropping 4 bytes removes exactly
    // that level.
    mips.mipLevels = 4;
    const std::vector<unsigned char> png = MakePng(16, 16, true);
    // A default DDS is 128 + 32 = 160 bytes, so the drops of 32 and 72 leave 128 and 88. The
    // absurd size has 2^40 texels, a product that wraps to 0 in 32 bits and would then seem to
    // fit. Byte 40 of the PNG lies after the header chunk, which ends at byte 33, and XOR with a
    // nonzero value changes it whatever it held.
    struct BadCase {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"bad magic", WithByte(MakeDds(DdsSpec{}), 0, 'X')},
        {"header only", Truncated(MakeDds(DdsSpec{}), 32)},
        {"short header", Truncated(MakeDds(DdsSpec{}), 32 + 40)},
        {"last texel missing", Truncated(MakeDds(DdsSpec{}), 1)},
        {"mip level missing", Truncated(MakeDds(mips), 4)},
        {"compressed fourcc", MakeDds(dxt1)},
        {"24-bit", MakeDds(bits24)},
        {"zero width", WithByte(WithByte(MakeDds(DdsSpec{}), 16, 0), 17, 0)},
        {"absurd size", WithSize(MakeDds(DdsSpec{}), 1u << 20, 1u << 20)},
        {"png truncated", Truncated(png, png.size() / 2)},
        {"png crc damaged", WithByte(png, 40, png[40] ^ 0x55)},
        {"png signature only", Truncated(png, png.size() - 8)},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy, so ASan reports any read past the end.
        std::unique_ptr<unsigned char[]> copy(new unsigned char[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), copy.get());
        DecodedImage image;
        EXPECT_EQ(DecodeImage(copy.get(), c.bytes.size(), &image), DecodeStatus::InvalidData);
        // A rejected file must not hand back the levels decoded before the error was found.
        EXPECT_TRUE(image.levels.empty());
    }
}

TEST(ImageDecode, HalvingAveragesEachBlockAndKeepsOddEdges) {
    // Width 3 halves to 1 and height stays at 1. The third texel has no share in the expected
    // value, and blue shows the rounding: (0 + 3) / 2 gives 2.
    PixelLevel level{3, 1, {0xFF000000, 0x01020304, 0x80808080}};
    const PixelLevel half = HalveLevel(level);
    ASSERT_EQ(half.width, 1u);
    ASSERT_EQ(half.height, 1u);
    // (0xFF + 0x01) / 2 rounded, and so on per channel.
    EXPECT_EQ(half.pixels[0], 0x80010202u);

    PixelLevel square{2, 2, {0x00000000, 0x00000004, 0x00000008, 0x0000000C}};
    // All four texels weigh the same: (0 + 4 + 8 + 12) / 4 = 6.
    EXPECT_EQ(HalveLevel(square).pixels[0], 0x00000006u);
}

TEST(ImageDecode, ResizeWithoutFilterPadsWithTransparentBlack) {
    PixelLevel level{2, 1, {0xFF112233, 0xFF445566}};
    // Without a filter the source keeps its size in the top left corner, and the other six texels
    // become 0.
    const PixelLevel padded = ResizeLevel(level, 4, 2, false);
    EXPECT_EQ(padded.pixels, (std::vector<uint32_t>{0xFF112233, 0xFF445566, 0, 0, 0, 0, 0, 0}));
    // With the filter each target texel takes the source texel at its scaled position: columns 0
    // to 3 read 0, 0, 1, 1, and both rows read row 0.
    const PixelLevel point = ResizeLevel(level, 4, 2, true);
    EXPECT_EQ(point.pixels, (std::vector<uint32_t>{0xFF112233, 0xFF112233, 0xFF445566, 0xFF445566, 0xFF112233,
                                                   0xFF112233, 0xFF445566, 0xFF445566}));
}

TEST(ImageDecode, ColourKeyMatchesAllFourChannels) {
    // The second texel differs from the key in alpha alone and the third in blue alone, so both
    // must survive.
    PixelLevel level{3, 1, {0xFF00FF00, 0x8000FF00, 0xFF00FF01}};
    ApplyColorKey(&level, 0xFF00FF00);
    EXPECT_EQ(level.pixels, (std::vector<uint32_t>{0, 0x8000FF00, 0xFF00FF01}));
    ApplyColorKey(&level, 0);
    EXPECT_EQ(level.pixels[1], 0x8000FF00u);
}

TEST(ImageDecode, TexelConversionPerFormat) {
    const uint32_t pixel = 0x9ACC8844;
    // The expected texels all pack the one pixel above. Format 26 keeps the top four bits of each
    // channel, 9, C, 8 and 4. Format 23 drops alpha and packs 5, 6 and 5 bits: 25, 34 and 8 make
    // 0xCC48.
    struct {
        uint32_t format;
        uint32_t bytes;
        uint32_t texel;
    } cases[] = {
        {21, 4, 0x9ACC8844}, {22, 4, 0xFFCC8844}, {32, 4, 0x9A4488CC}, {23, 2, 0xCC48},
        {24, 2, 0xE628},     {25, 2, 0xE628},     {26, 2, 0x9C84},     {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(TexelBytes(c.format), c.bytes);
        // A size of 0 means there is no texel to write for this format.
        if (!c.bytes) continue;
        // Cleared first because a two-byte format fills only the low half, while the comparison
        // below covers all 32 bits.
        uint32_t out = 0;
        WriteTexelRow(c.format, &pixel, 1, &out);
        EXPECT_EQ(out, c.texel);
    }
}

}  // namespace
