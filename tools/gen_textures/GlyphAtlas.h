// The glyph atlas of the falling glyph columns: 512 x 512, light glyphs on black, glyph n (character 32 + n)
// in the 50-texel cell of row n / 10 and column n % 10; cells 96 to 99 and the texels past 500 stay black.
#pragma once
#include "gen_textures/Canvas.h"
#include "gen_textures/Font.h"

namespace gen {

constexpr int kAtlasSize = 512;
constexpr int kAtlasCell = 50;
constexpr int kAtlasGlyphs = 96;
// Texels kept black inside every cell edge, so filtering and the glow never reach a neighbour.
constexpr int kAtlasMargin = 3;

// The character glyph n shows: 32 + n; 127 has no glyph of its own and shows the house sign where the font
// has one.
unsigned AtlasCodepoint(int n);

// Picks the largest pixel size (from `startSize` down) at which every glyph fits inside its cell's margin.
// False when the font file cannot be used.
bool BuildGlyphAtlas(const std::string& fontFile, int startSize, Canvas* atlas);

}  // namespace gen
