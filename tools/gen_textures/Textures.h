// The "DDS" texture resources: which id holds which image, its size, and the painter that draws it.
#pragma once
#include <string>
#include <vector>

#include "gen_textures/Canvas.h"

namespace gen {

struct TextureSpec {
    int id;
    const char* use;  // what the image is drawn for
    int width;
    int height;
    Canvas (*paint)(int width, int height);
};

// Every uncompressed texture resource, by id.
const std::vector<TextureSpec>& TextureSpecs();
// The file a texture resource is written to (and that resources/orvanel.rc names).
std::string TextureFileName(int id);

// Sprites, glows and tiles (Sprites.cpp).
Canvas PaintSoftSprite(int w, int h);
Canvas PaintSparkle(int w, int h);
Canvas PaintHalo(int w, int h);
Canvas PaintBubble(int w, int h);
Canvas PaintCorona(int w, int h);
Canvas PaintConeWeave(int w, int h);
Canvas PaintArcStrip(int w, int h);
Canvas PaintSmokePuff(int w, int h);
Canvas PaintLensGhost(int w, int h);
Canvas PaintLensStreak(int w, int h);
Canvas PaintFlame(int w, int h);
Canvas PaintCrystal(int w, int h);
Canvas PaintHexTile(int w, int h);
Canvas PaintChecker(int w, int h);
Canvas PaintDotGrid(int w, int h);
Canvas PaintGradientTile(int w, int h);
Canvas PaintCloudTile(int w, int h);

// The nine plate pictures (Pictures.cpp).
Canvas PaintPlasmaPicture(int w, int h);
Canvas PaintSunsetPicture(int w, int h);
Canvas PaintRingsPicture(int w, int h);
Canvas PaintNebulaPicture(int w, int h);
Canvas PaintTilingPicture(int w, int h);
Canvas PaintFractalPicture(int w, int h);
Canvas PaintAuroraPicture(int w, int h);
Canvas PaintPlanetPicture(int w, int h);
Canvas PaintGlassPicture(int w, int h);

}  // namespace gen
