// The glyph atlas (resource 156, PNG data): 512 x 512 without alpha, light grey glyphs on black, glyph n in
// the 50-texel cell of row n / 10 and column n % 10, each glyph inside its own cell.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "d3dx9/TexImage.h"
#include "tools/gen_textures/GeneratedFiles.h"

namespace {

constexpr int kCell = 50;
// Texels along every cell edge that must stay black, so bilinear filtering never pulls in a neighbour.
constexpr int kEdge = 2;

class GlyphAtlas : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = orv::test::ResourceBytes(156, "DDS");
        ASSERT_FALSE(bytes_.empty());
        ASSERT_EQ(orv::d3dx::DecodeImage(bytes_.data(), bytes_.size(), &image_), orv::d3dx::DecodeStatus::Ok);
        ASSERT_EQ(image_.levels.size(), 1u);
    }
    uint32_t At(int x, int y) const { return image_.levels[0].pixels[static_cast<size_t>(y) * 512 + x]; }
    int Level(int x, int y) const {
        const uint32_t p = At(x, y);
        return std::max(
            {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)});
    }
    // The brightest texel of glyph cell n, within [inset, 50 - inset) of the cell on both axes.
    int CellPeak(int n, int inset = 0) const {
        int peak = 0;
        for (int y = inset; y < kCell - inset; ++y) {
            for (int x = inset; x < kCell - inset; ++x)
                peak = std::max(peak, Level((n % 10) * kCell + x, (n / 10) * kCell + y));
        }
        return peak;
    }
    std::vector<uint32_t> Cell(int n) const {
        std::vector<uint32_t> texels;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) texels.push_back(At((n % 10) * kCell + x, (n / 10) * kCell + y));
        }
        return texels;
    }

    std::vector<uint8_t> bytes_;
    orv::d3dx::DecodedImage image_;
};

TEST_F(GlyphAtlas, IsA512SquareRgbPng) {
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes_.data(), static_cast<UINT>(bytes_.size()), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(info.Width, 512u);
    EXPECT_EQ(info.Height, 512u);
    EXPECT_FALSE(image_.header.hasAlpha);
    // Grey: the effect's vertex colours give the glyphs their colour.
    for (uint32_t p : image_.levels[0].pixels) {
        ASSERT_EQ(p >> 16 & 0xFF, p & 0xFF);
        ASSERT_EQ(p >> 8 & 0xFF, p & 0xFF);
    }
}

TEST_F(GlyphAtlas, EveryVisibleCharacterHasBrightInkInItsCell) {
    for (int n = 1; n <= 94; ++n) EXPECT_GE(CellPeak(n), 200) << "character '" << static_cast<char>(32 + n) << "'";
}

TEST_F(GlyphAtlas, TheSpaceAndTheCellsPastTheGlyphsAreBlack) {
    for (int n : {0, 96, 97, 98, 99}) EXPECT_EQ(CellPeak(n), 0) << "cell " << n;
    for (int y = 0; y < 512; ++y) {
        for (int x = 500; x < 512; ++x) {
            ASSERT_EQ(Level(x, y), 0) << x << "," << y;
            ASSERT_EQ(Level(y, x), 0) << y << "," << x;
        }
    }
}

TEST_F(GlyphAtlas, GlyphsStayInsideTheirCells) {
    for (int n = 0; n < 100; ++n) {
        const int originX = (n % 10) * kCell, originY = (n / 10) * kCell;
        for (int i = 0; i < kCell; ++i) {
            for (int e = 0; e < kEdge; ++e) {
                ASSERT_EQ(Level(originX + i, originY + e), 0) << "cell " << n;
                ASSERT_EQ(Level(originX + i, originY + kCell - 1 - e), 0) << "cell " << n;
                ASSERT_EQ(Level(originX + e, originY + i), 0) << "cell " << n;
                ASSERT_EQ(Level(originX + kCell - 1 - e, originY + i), 0) << "cell " << n;
            }
        }
    }
}

TEST_F(GlyphAtlas, CellsShowTheirOwnGlyphs) {
    std::set<std::vector<uint32_t>> seen;
    for (int n = 1; n <= 94; ++n)
        EXPECT_TRUE(seen.insert(Cell(n)).second) << "character '" << static_cast<char>(32 + n) << "' repeats another";
    // Letters that reach below the baseline reach lower in their cells than capitals.
    auto lowestInk = [this](int n) {
        for (int y = kCell - 1; y >= 0; --y) {
            for (int x = 0; x < kCell; ++x) {
                if (Level((n % 10) * kCell + x, (n / 10) * kCell + y) > 128) return y;
            }
        }
        return -1;
    };
    EXPECT_GT(lowestInk('g' - 32), lowestInk('A' - 32));
    EXPECT_GT(lowestInk('p' - 32), lowestInk('E' - 32));
}

}  // namespace
