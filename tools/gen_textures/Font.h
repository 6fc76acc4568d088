// Text for the generated images through FreeType: a font found by family name with fontconfig (so "Arial"
// is a metric-compatible sans where Arial itself is missing), rendered anti-aliased at a pixel size.
// The output depends only on the font file and the sizes asked for.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gen_textures/Canvas.h"

namespace gen {

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position to the bitmap's top-left, y up
    int advance = 0;        // pixels
    std::vector<uint8_t> coverage;
};

class Font {
public:
    ~Font();
    // The file fontconfig picks for the family (regular weight, or bold); empty when there is none.
    static std::string FindFile(const std::string& family, bool bold = false);
    // Null when the file cannot be read as a font.
    static std::unique_ptr<Font> Open(const std::string& path, int pixelSize);

    bool HasGlyph(unsigned codepoint) const;
    // False when the font has no glyph for the code point.
    bool Render(unsigned codepoint, GlyphBitmap* glyph) const;
    int Ascender() const;   // pixels above the baseline
    int Descender() const;  // pixels below it (positive)
    int TextWidth(const std::string& text) const;
    // Draws text with its baseline at y, blending `colour` by coverage; returns the pen's end x.
    int DrawText(Canvas& canvas, int x, int y, const std::string& text, Rgba colour) const;

private:
    Font() = default;
    struct Face;
    std::unique_ptr<Face> face_;
};

}  // namespace gen
