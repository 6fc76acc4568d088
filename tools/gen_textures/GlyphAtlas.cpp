/*
 * Draws the printable characters of one font into a square atlas of fixed cells. BuildGlyphAtlas
 * steps the pixel size down until the common extent from Measure fits a cell, then renders the
 * glyphs again at that size. Each goes through a float cell that AddGlow blurs before its interior
 * is copied out. Measuring has to come first, because the shared baseline is derived from the
 * extent.
 */
#include "gen_textures/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gen {

unsigned AtlasCodepoint(int n) { return n == 95 ? 0x2302u : static_cast<unsigned>(32 + n); }

namespace {

struct Extent {
    int above = 0, below = 0, width = 0;
};

// Takes each maximum separately, so `above` and `below` may come from different glyphs. A glyph
// with top 30 and height 40 reaches 10 below the baseline; one floating above it gives a negative
// value and leaves `below` alone.
Extent Measure(const Font& font) {
    Extent e;
    GlyphBitmap glyph;
    for (int n = 0; n < kAtlasGlyphs; ++n) {
        if (!font.Render(AtlasCodepoint(n), &glyph) || glyph.width == 0) continue;
        e.above = std::max(e.above, glyph.top);
        e.below = std::max(e.below, glyph.height - glyph.top);
        e.width = std::max(e.width, glyph.width);
    }
    return e;
}

// A soft glow around the strokes: a 5 x 5 binomial blur of the coverage, added faintly.
void AddGlow(std::vector<float>& cell) {
    static const float kWeights[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};
    std::vector<float> across(cell.size(), 0.0f), blurred(cell.size(), 0.0f);
    auto at = [](int x, int y) { return static_cast<size_t>(y) * kAtlasCell + x; };
    for (int y = 0; y < kAtlasCell; ++y) {
        for (int x = 2; x < kAtlasCell - 2; ++x) {
            for (int k = -2; k <= 2; ++k) across[at(x, y)] += cell[at(x + k, y)] * kWeights[k + 2];
        }
    }
    for (int y = 2; y < kAtlasCell - 2; ++y) {
        for (int x = 0; x < kAtlasCell; ++x) {
            for (int k = -2; k <= 2; ++k) blurred[at(x, y)] += across[at(x, y + k)] * kWeights[k + 2];
        }
    }
    // Taking the larger value keeps the strokes at their full coverage.
    for (size_t i = 0; i < cell.size(); ++i) cell[i] = std::max(cell[i], 0.45f * blurred[i]);
}

}  // namespace

bool BuildGlyphAtlas(const std::string& fontFile, int startSize, Canvas* atlas) {
    *atlas = Canvas(kAtlasSize, kAtlasSize, Rgb(0, 0, 0));
    // The glyph box must leave the margin plus the glow's reach of 2 texels free on every side.
    const int inner = kAtlasCell - 2 * (kAtlasMargin + 2);
    std::unique_ptr<Font> font;
    Extent extent;
    for (int size = startSize; size > 4; --size) {
        font = Font::Open(fontFile, size);
        if (!font) return false;
        extent = Measure(*font);
        if (extent.above + extent.below <= inner && extent.width <= inner) break;
    }
    if (!font) return false;
    // Centres the common box: above 30 and below 8 give (50 - 38) / 2 + 30 = 36.
    const int baseline = (kAtlasCell - (extent.above + extent.below)) / 2 + extent.above;
    GlyphBitmap glyph;
    for (int n = 0; n < kAtlasGlyphs; ++n) {
        if (!font->Render(AtlasCodepoint(n), &glyph) || glyph.width == 0) continue;
        std::vector<float> cell(static_cast<size_t>(kAtlasCell) * kAtlasCell, 0.0f);
        // Centred on its ink across the cell, all glyphs on one baseline.
        const int left = (kAtlasCell - glyph.width) / 2, top = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                const int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= kAtlasCell || cy >= kAtlasCell) continue;
                cell[static_cast<size_t>(cy) * kAtlasCell + cx] =
                    glyph.coverage[static_cast<size_t>(y) * glyph.width + x] / 255.0f;
            }
        }
        AddGlow(cell);
        // Glyph 37 goes to column 7, row 3, with its origin at (350, 150).
        const int originX = (n % 10) * kAtlasCell, originY = (n / 10) * kAtlasCell;
        // Skipping the margin leaves the black fill there.
        for (int y = kAtlasMargin; y < kAtlasCell - kAtlasMargin; ++y) {
            for (int x = kAtlasMargin; x < kAtlasCell - kAtlasMargin; ++x) {
                const float k = cell[static_cast<size_t>(y) * kAtlasCell + x];
                atlas->At(originX + x, originY + y) = Rgb(k, k, k);
            }
        }
    }
    return true;
}

}  // namespace gen
