// The pieces of "hText shell" (GlyphColumns.cpp) besides its callbacks: the glyph atlas table, the random
// glyph and start point of a column, the placing of the effect in front of the viewer, and the glyph quad.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include "effects/engine/EffectBatch.h"

class BeamElement;
class EffectInstance;
class Entity;
class World;

// One cell of the glyph atlas (resource-texture slot 13): 10 x 10 cells, each 50 of its 512 texels square;
// glyph n shows the character 32 + n and sits in row n div 10, column n mod 10. Cells 96 to 99 are empty.
struct GlyphAtlasCell {
    float left, top, right, bottom;  // u, v, u, v
};
constexpr int kGlyphAtlasCells = 100;
constexpr int kGlyphAtlasSlot = 13;

// Fills the atlas table, one table for the whole program.
void BuildGlyphAtlasTable();
// The table's cell of a glyph number; a number outside 0 .. 99 reads as cell 0 (the space).
const GlyphAtlasCell& GlyphAtlasCellOf(int glyph);

// The glyph of a message byte: bytes 32 to 127 show as themselves, every other byte (control characters,
// and the bytes of characters beyond ASCII) as '?'.
int GlyphOfCharacter(unsigned char character);

// A glyph number from two draws of rand(): the first picks a range (space to '/' 40 in 100, digits 20,
// ':' to '@' 12, capitals 3, '[' to '`' 12, small letters 3, '{' to character 127 10), the second the glyph.
int RandomGlyph();

// A random start point of a column, in view space (x right, y up, z forward): in the background (depth
// (2b + 1.1) x R) or, with probability FG_BKGD, in the foreground (depth b x R), R = SYS_RADIUS x 1000,
// spread across the view at that depth. The instance's owner gives the view.
D3DXVECTOR3 RandomFrustumPoint(const EffectInstance& instance);

// Keeps the effect in front of the viewer: its sphere centred at the viewer with radius `distance` (so it
// always counts as in view) in the camera's cell, and its position `distance` along a direction 45 degrees
// above the horizontal view direction, straight ahead when looking up steeply, at the viewer when looking
// down steeply.
void PlaceHTextShellAtCamera(Entity* entity, float distance);

// Six vertices of a glyph at the cursor, which advances by six: the glyph's quad of half-size `size` along
// rows 0 and 1 of its frame, around its position re-expressed in the camera's cell when it lies in another,
// with the atlas cell of its number.
void WriteGlyphQuad(EffectVertex*& cursor, float size, const BeamElement& glyph, D3DCOLOR colour,
                    const World* world);
