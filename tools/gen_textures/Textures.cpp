/*
 * Holds the table that ties each texture id to its size and painter, plus the rule that turns an
 * id into a file name. The generator walks the table in order, calls each row's painter with that
 * row's width and height, encodes the canvas as DDS and writes it under the name built here. A new
 * texture therefore needs a row here and a painter declared in the header.
 */
#include "gen_textures/Textures.h"

namespace gen {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Rows run by id, not by slot: 133 is slot 11 and 134 is slot 10. Ids must stay unique,
// or a later row would overwrite an earlier row's file.
const std::vector<TextureSpec>& TextureSpecs() {
    // Sprites and glows are white or pale so the effects' vertex colours and materials tint them; their
    // alpha falls softly to 0 before the edge, since they are blended additively by source alpha.
    static const std::vector<TextureSpec> specs = {
        {102, "spare: soft checker tile", 64, 64, PaintChecker},
        {103, "spare: dot grid tile", 64, 64, PaintDotGrid},
        {104, "spare: colour gradient tile", 64, 64, PaintGradientTile},
        {105, "spare: cloud tile", 64, 64, PaintCloudTile},
        {114, "slot 0: soft round sprite (beams, particles, default surface)", 128, 128, PaintSoftSprite},
        {117, "slot 1: four-rayed sparkle", 128, 128, PaintSparkle},
        {118, "slot 2: halo ring", 128, 128, PaintHalo},
        {119, "slot 3: bubble", 128, 128, PaintBubble},
        {120, "slot 4: corona with rays", 256, 256, PaintCorona},
        {121, "slot 5: tiling weave of the shell's cones", 256, 256, PaintConeWeave},
        {124, "slot 6: beam strip, bright along the middle of v", 64, 128, PaintArcStrip},
        {125, "slot 7: smoke puff", 128, 128, PaintSmokePuff},
        {130, "slot 8: hexagonal lens ghost", 128, 128, PaintLensGhost},
        {131, "slot 9: lens streak and glint", 256, 256, PaintLensStreak},
        {133, "slot 11: six-armed crystal", 128, 128, PaintCrystal},
        {134, "slot 10: flame", 128, 128, PaintFlame},
        {135, "slot 12: tiling hexagon cells", 256, 256, PaintHexTile},
        {137, "slot 14: picture, colour plasma", 512, 512, PaintPlasmaPicture},
        {138, "slot 15: picture, sunset over the sea", 512, 512, PaintSunsetPicture},
        {141, "slot 16: picture, interfering rings", 512, 512, PaintRingsPicture},
        {142, "slot 17: picture, nebula and stars", 512, 512, PaintNebulaPicture},
        {143, "slot 18: picture, woven arcs tiling", 512, 512, PaintTilingPicture},
        {144, "slot 19: picture, fractal valley", 512, 512, PaintFractalPicture},
        {146, "slot 20: picture, aurora over the hills", 512, 512, PaintAuroraPicture},
        {147, "slot 21: picture, ringed planet", 512, 512, PaintPlanetPicture},
        {148, "slot 22: picture, stained glass", 512, 512, PaintGlassPicture},
    };
    return specs;
}

// Gives a bare name without a folder, which the caller puts in front: 114 becomes
// "texture_114.dds".
std::string TextureFileName(int id) { return "texture_" + std::to_string(id) + ".dds"; }

}  // namespace gen
