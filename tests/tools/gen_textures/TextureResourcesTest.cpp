// The "DDS" resources: every id is in the program's resources with the painted file's bytes, each image
// loads through D3DX at its size and format, and each is fit for its use: sprites fade to nothing at their
// edges, tiles wrap without a seam, the beam strip is the same all along, the pictures are opaque, colourful
// and unlike each other.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "d3dx9/TexImage.h"
#include "tools/gen_textures/GeneratedFiles.h"
#include "support/WindowDevice.h"

namespace {

using orv::test::ReadGenerated;
using orv::test::ResourceBytes;

// Runs the table of expected textures against the resource bytes: each test walks kTextures, reads
// the resource by id and checks one property. The header tests and the load test ask D3DX or read
// the raw bytes, while the appearance tests first turn the bytes into a texel array with Decode
// and then measure alpha, neighbouring lines or hue. The use value in a row decides which
// appearance test covers that texture, so a new row is picked up by its tests without further
// code. No test depends on another having run.
enum class Use { Sprite, Strip, Tile, Picture };

// One expected texture. Width and height are checked against the D3DX information, the raw header
// and the created texture, and they also fix the exact byte size of the resource.
struct TextureCase {
    int id;
    UINT width, height;
    Use use;
};

// Twenty-six rows: six tiles, ten sprites, one strip and nine pictures. Two counts further down,
// 27 ids with the atlas and 9 pictures, must change together with this table.
const TextureCase kTextures[] = {
    {102, 64, 64, Use::Tile},      {103, 64, 64, Use::Tile},      {104, 64, 64, Use::Tile},
    {105, 64, 64, Use::Tile},      {114, 128, 128, Use::Sprite},  {117, 128, 128, Use::Sprite},
    {118, 128, 128, Use::Sprite},  {119, 128, 128, Use::Sprite},  {120, 256, 256, Use::Sprite},
    {121, 256, 256, Use::Tile},    {124, 64, 128, Use::Strip},    {125, 128, 128, Use::Sprite},
    {130, 128, 128, Use::Sprite},  {131, 256, 256, Use::Sprite},  {133, 128, 128, Use::Sprite},
    {134, 128, 128, Use::Sprite},  {135, 256, 256, Use::Tile},    {137, 512, 512, Use::Picture},
    {138, 512, 512, Use::Picture}, {141, 512, 512, Use::Picture}, {142, 512, 512, Use::Picture},
    {143, 512, 512, Use::Picture}, {144, 512, 512, Use::Picture}, {146, 512, 512, Use::Picture},
    {147, 512, 512, Use::Picture}, {148, 512, 512, Use::Picture},
};

// Must match the names the painted files are stored under, for example texture_102.dds for id 102.
std::string FileOf(int id) { return "texture_" + std::to_string(id) + ".dds"; }

// Returns the top level only. The check here is EXPECT because ASSERT needs a function that
// returns void; a failed decode therefore marks the test as failed and, when there are no levels,
// carries on with an empty one.
orv::d3dx::PixelLevel Decode(const std::vector<uint8_t>& bytes) {
    orv::d3dx::DecodedImage image;
    EXPECT_EQ(orv::d3dx::DecodeImage(bytes.data(), bytes.size(), &image), orv::d3dx::DecodeStatus::Ok);
    return image.levels.empty() ? orv::d3dx::PixelLevel{} : image.levels[0];
}

// Shift 24 picks alpha, 16 red, 8 green and 0 blue. The result is a signed int so that two
// channels can be subtracted without wrapping.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
// Rows are stored top to bottom with no padding between them, so the index needs only the width.
uint32_t At(const orv::d3dx::PixelLevel& l, uint32_t x, uint32_t y) { return l.pixels[y * l.width + x]; }
// Sums the absolute differences of all four channels, so the range is 0 to 1020. For 0xFF102030
// against 0xFF000000 it gives 16 + 32 + 48 = 96.
int Difference(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int s = 0; s < 32; s += 8) sum += std::abs(Channel(a, s) - Channel(b, s));
    return sum;
}

// Mean texel difference between column (or row) a and b.
double LineDifference(const orv::d3dx::PixelLevel& l, bool columns, uint32_t a, uint32_t b) {
    // A column holds as many texels as the image is high and a row as many as it is wide.
    const uint32_t n = columns ? l.height : l.width;
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += columns ? Difference(At(l, a, i), At(l, b, i)) : Difference(At(l, i, a), At(l, i, b));
    return sum / n;
}

TEST(TextureResources, EveryTextureIdIsAResourceHoldingThePaintedFile) {
    std::vector<int> ids;
    for (const TextureCase& t : kTextures) ids.push_back(t.id);
    // The glyph atlas is a PNG without a use value, so it is not in the table and is added here by
    // hand.
    ids.push_back(156);
    ASSERT_EQ(ids.size(), 27u);
    for (int id : ids) {
        const std::vector<uint8_t> file = ReadGenerated(id == 156 ? "glyph_atlas.png" : FileOf(id));
        // Without this stop, a missing file and a missing resource could both read as empty and
        // compare equal.
        ASSERT_FALSE(file.empty()) << id;
        EXPECT_EQ(ResourceBytes(id, "DDS"), file) << "resource " << id;
    }
}

TEST(TextureResources, HeadersGiveSizeAndThirtyTwoBitFormat) {
    for (const TextureCase& t : kTextures) {
        const std::vector<uint8_t> bytes = ResourceBytes(t.id, "DDS");
        D3DXIMAGE_INFO info{};
        // A failed call leaves info zeroed, so the field checks below would only add noise.
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK)
            << t.id;
        EXPECT_EQ(info.Width, t.width) << t.id;
        EXPECT_EQ(info.Height, t.height) << t.id;
        EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8) << t.id;
        EXPECT_EQ(info.MipLevels, 1u) << t.id;
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE) << t.id;
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS) << t.id;
        // The 128 bytes are the DDS magic and header; after them comes one level of four bytes per
        // texel and nothing else. A 64 x 64 tile is 128 + 16384 = 16512 bytes.
        EXPECT_EQ(bytes.size(), 128u + t.width * t.height * 4u) << t.id;
    }
}

// The documented DDS layout, field by field, as the Windows loader reads it too.
TEST(TextureResources, HeadersAreUncompressedArgbDdsHeaders) {
    using orv::test::Le32;
    for (const TextureCase& t : kTextures) {
        const std::vector<uint8_t> b = ResourceBytes(t.id, "DDS");
        // The last field read below ends at byte 116, so a shorter block must stop here before it
        // is indexed.
        ASSERT_GE(b.size(), 128u) << t.id;
        EXPECT_EQ(Le32(b, 0), 0x20534444u) << t.id;  // "DDS "
        EXPECT_EQ(Le32(b, 4), 124u) << t.id;
        const uint32_t required = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
        // Masking lets a writer set further flags, such as the pitch flag, while still demanding
        // these four.
        EXPECT_EQ(Le32(b, 8) & required, required) << t.id;
        EXPECT_EQ(Le32(b, 12), t.height) << t.id;
        EXPECT_EQ(Le32(b, 16), t.width) << t.id;
        EXPECT_EQ(Le32(b, 20), t.width * 4) << t.id;  // pitch
        EXPECT_EQ(Le32(b, 76), 32u) << t.id;          // pixel format size
        // 0x40 marks uncompressed RGB and 0x01 valid alpha. The comparison is exact, so a
        // compressed format flag fails.
        EXPECT_EQ(Le32(b, 80), 0x41u) << t.id;        // RGB with alpha, no four-cc
        EXPECT_EQ(Le32(b, 88), 32u) << t.id;
        // The four masks put blue in the lowest byte, which is the D3DFMT_A8R8G8B8 order that
        // Channel's shifts rely on.
        EXPECT_EQ(Le32(b, 92), 0x00FF0000u) << t.id;
        EXPECT_EQ(Le32(b, 96), 0x0000FF00u) << t.id;
        EXPECT_EQ(Le32(b, 100), 0x000000FFu) << t.id;
        EXPECT_EQ(Le32(b, 104), 0xFF000000u) << t.id;
        EXPECT_EQ(Le32(b, 108) & 0x1000u, 0x1000u) << t.id;  // a texture
        EXPECT_EQ(Le32(b, 112), 0u) << t.id;                 // neither cube map nor volume
    }
}

// The call the application makes for each slot: data's own size and format, one level, managed pool.
TEST(TextureResources, LoadAsManagedTexturesTheWayTheApplicationLoadsThem) {
    orv::test::WindowDevice window;
    ASSERT_EQ(window.Create(64, 64), D3D_OK);
    for (const TextureCase& t : kTextures) {
        const std::vector<uint8_t> bytes = ResourceBytes(t.id, "DDS");
        IDirect3DTexture9* texture = nullptr;
        // D3DX_DEFAULT takes the size from the data and rounds it up to a power of two; every size
        // in the table already is one, so it comes through unchanged. D3DFMT_UNKNOWN likewise
        // keeps the data's format, and without a filter nothing is resampled.
        ASSERT_EQ(
            D3DXCreateTextureFromFileInMemoryEx(window.device, bytes.data(), static_cast<UINT>(bytes.size()),
                                                D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
            D3D_OK)
            << t.id;
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, t.width) << t.id;
        EXPECT_EQ(desc.Height, t.height) << t.id;
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << t.id;
        EXPECT_EQ(texture->GetLevelCount(), 1u) << t.id;
        // The create call gives the caller one reference, which is dropped here in each pass while
        // the device is still alive.
        texture->Release();
    }
}

TEST(TextureResources, SpritesFadeToNothingAtTheirEdgesAndShowInTheMiddle) {
    for (const TextureCase& t : kTextures) {
        if (t.use != Use::Sprite) continue;
        const orv::d3dx::PixelLevel l = Decode(ResourceBytes(t.id, "DDS"));
        int edgeAlpha = 0, peakAlpha = 0;
        // One index serves both axes, which relies on every sprite in the table being square.
        for (uint32_t i = 0; i < l.width; ++i) {
            edgeAlpha = std::max({edgeAlpha, Channel(At(l, i, 0), 24), Channel(At(l, i, l.height - 1), 24),
                                  Channel(At(l, 0, i), 24), Channel(At(l, l.width - 1, i), 24)});
        }
        for (uint32_t p : l.pixels) peakAlpha = std::max(peakAlpha, Channel(p, 24));
        EXPECT_LE(edgeAlpha, 2) << t.id;
        EXPECT_GE(peakAlpha, 160) << t.id;
        // Soft, not cut out: a good share of the texels are partly transparent.
        const auto partial = std::count_if(l.pixels.begin(), l.pixels.end(),
                                           [](uint32_t p) { return Channel(p, 24) > 8 && Channel(p, 24) < 248; });
        // For a 128 x 128 sprite the limit is 1638, so at least 1639 texels need an alpha between
        // 9 and 247.
        EXPECT_GT(partial, static_cast<long>(l.pixels.size() / 10)) << t.id;
    }
}

TEST(TextureResources, TilesWrapWithoutASeam) {
    // The step from the last line back to the first is no larger than the largest step inside the tile.
    for (const TextureCase& t : kTextures) {
        if (t.use != Use::Tile) continue;
        const orv::d3dx::PixelLevel l = Decode(ResourceBytes(t.id, "DDS"));
        for (bool columns : {true, false}) {
            const uint32_t last = (columns ? l.width : l.height) - 1;
            double largest = 0;
            // In a 64 texel tile this covers the 63 steps from 0-1 to 62-63; the wrap from 63 to 0
            // is left for the comparison below.
            for (uint32_t i = 0; i < last; ++i) largest = std::max(largest, LineDifference(l, columns, i, i + 1));
            // The slack is a tenth plus two: a largest inner step of 20 allows a seam of 24, and a
            // perfectly flat tile still allows 2.
            EXPECT_LE(LineDifference(l, columns, last, 0), largest * 1.1 + 2.0)
                << t.id << (columns ? " across" : " down");
        }
    }
}

TEST(TextureResources, BeamStripIsTheSameAlongItsLengthAndBrightInTheMiddle) {
    const orv::d3dx::PixelLevel l = Decode(ResourceBytes(124, "DDS"));
    for (uint32_t y = 0; y < l.height; ++y) {
        // Each row must be one colour from end to end, so column 0 can stand for the whole strip
        // in the alpha checks that follow.
        for (uint32_t x = 1; x < l.width; ++x) ASSERT_EQ(At(l, x, y), At(l, 0, y)) << x << "," << y;
    }
    EXPECT_GE(Channel(At(l, 0, l.height / 2), 24), 240);
    EXPECT_LE(Channel(At(l, 0, 0), 24), 2);
    EXPECT_LE(Channel(At(l, 0, l.height - 1), 24), 2);
}

// Hue family (of twelve) of a texel that has a clear colour, or -1.
int HueFamily(uint32_t p) {
    const float r = Channel(p, 16) / 255.0f, g = Channel(p, 8) / 255.0f, b = Channel(p, 0) / 255.0f;
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    // Dark or greyish texels are dropped. What remains has a spread of at least 0.05, so the
    // divisions below never divide by zero.
    if (hi < 0.2f || hi - lo < 0.25f * hi) return -1;
    // Measures hue in sixths of the colour circle, with red at 0, green at 2 and blue at 4. Reds
    // leaning to blue come out negative and are wrapped by adding 6.
    float h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2.0f + (b - r) / (hi - lo) : 4.0f + (r - g) / (hi - lo);
    if (h < 0) h += 6.0f;
    // Doubling gives twelve families of 30 degrees. 0xFFFF8000 has h = 0.502 and lands in family
    // 1; 0xFFFF0080 has h = -0.502, wraps to 5.498 and lands in family 10.
    return static_cast<int>(h * 2.0f) % 12;
}

TEST(TextureResources, PicturesAreOpaqueColourfulAndUnlikeEachOther) {
    std::vector<orv::d3dx::PixelLevel> pictures;
    for (const TextureCase& t : kTextures) {
        if (t.use != Use::Picture) continue;
        pictures.push_back(Decode(ResourceBytes(t.id, "DDS")));
        // This reference holds only until the next push_back may move the vector's contents, so it
        // is not used beyond this pass.
        const orv::d3dx::PixelLevel& l = pictures.back();
        EXPECT_TRUE(std::all_of(l.pixels.begin(), l.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }))
            << t.id;
        int counts[12] = {};
        for (uint32_t p : l.pixels) {
            const int family = HueFamily(p);
            if (family >= 0) ++counts[family];
        }
        // A family counts once it covers more than one percent of the picture: over 2621 of the
        // 262144 texels, so stray pixels do not pass as a colour.
        const auto families = std::count_if(std::begin(counts), std::end(counts),
                                            [&](int c) { return c > static_cast<int>(l.pixels.size() / 100); });
        EXPECT_GE(families, 3) << "picture " << t.id << " has too few colours";
    }
    ASSERT_EQ(pictures.size(), 9u);
    for (size_t a = 0; a < pictures.size(); ++a) {
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            double sum = 0;
            // Both pictures are indexed by the size of the first, which works because all picture
            // rows in the table are 512 x 512.
            for (size_t i = 0; i < pictures[a].pixels.size(); ++i)
                sum += Difference(pictures[a].pixels[i], pictures[b].pixels[i]);
            // Opaque pictures differ in three channels only, so the mean can reach 765 at most.
            // The two numbers in the message are positions among the pictures, not resource ids.
            EXPECT_GT(sum / pictures[a].pixels.size(), 60.0) << "pictures " << a << " and " << b << " look alike";
        }
    }
}

}  // namespace
