/*
 * Finds font files through fontconfig, and measures and draws text with FreeType. Open yields a
 * Font fixed at one pixel size; Render turns a code point into a coverage bitmap, and both
 * TextWidth and DrawText advance by what it reports. Strings are read one byte per character, so
 * code points 0 to 255 can be drawn. Render loads into the face's single glyph slot, so even const
 * calls on one Font change shared state.
 */
#include "gen_textures/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace gen {

// Owns the FreeType handles. The face is released before the library it came from, and the null
// checks let a Face that was only partly opened be destroyed.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Defined here, where Face is a complete type, as destroying face_ requires.
Font::~Font() = default;

std::string Font::FindFile(const std::string& family, bool bold) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return {};
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to the match pattern, so it is copied before that pattern is
        // destroyed.
        path = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcFini();  // one look-up per run: hand back fontconfig's caches now
    return path;
}

// Each early return destroys the half-built Font, and Face's destructor releases whatever had been
// opened by then.
std::unique_ptr<Font> Font::Open(const std::string& path, int pixelSize) {
    std::unique_ptr<Font> font(new Font);
    font->face_ = std::make_unique<Face>();
    if (FT_Init_FreeType(&font->face_->library) != 0) return nullptr;
    if (FT_New_Face(font->face_->library, path.c_str(), 0, &font->face_->face) != 0) return nullptr;
    if (FT_Set_Pixel_Sizes(font->face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return nullptr;
    return font;
}

bool Font::HasGlyph(unsigned codepoint) const { return FT_Get_Char_Index(face_->face, codepoint) != 0; }

bool Font::Render(unsigned codepoint, GlyphBitmap* glyph) const {
    const FT_UInt index = FT_Get_Char_Index(face_->face, codepoint);
    // FreeType uses index 0 for a character the font lacks; refusing it keeps the placeholder box
    // out of the pictures.
    if (index == 0) return false;
    if (FT_Load_Glyph(face_->face, index, FT_LOAD_DEFAULT) != 0) return false;
    if (FT_Render_Glyph(face_->face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->width = static_cast<int>(bitmap.width);
    glyph->height = static_cast<int>(bitmap.rows);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 480 (7.5 pixels) gives
    // 512 >> 6 = 8.
    glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph->coverage.assign(static_cast<size_t>(glyph->width) * glyph->height, 0);
    for (int y = 0; y < glyph->height; ++y) {
        // Rows are pitch bytes apart, which can be more than the width, so they are copied one by
        // one into a tightly packed array. The copy also outlives the next glyph load, which
        // reuses the slot.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph->width; ++x) glyph->coverage[static_cast<size_t>(y) * glyph->width + x] = row[x];
    }
    return true;
}

// Both metrics are rounded up to whole pixels: 653 / 64 = 10.2 becomes 11. FreeType gives the
// descender as negative, below the baseline, so it is negated into a positive depth.
int Font::Ascender() const { return static_cast<int>((face_->face->size->metrics.ascender + 63) >> 6); }
int Font::Descender() const { return static_cast<int>((-face_->face->size->metrics.descender + 63) >> 6); }

int Font::TextWidth(const std::string& text) const {
    int width = 0;
    GlyphBitmap glyph;
    // Reading as unsigned char keeps bytes above 127 positive: 0xB7 is code point 183, not a huge
    // sign-extended number.
    for (unsigned char ch : text) {
        if (Render(ch, &glyph)) width += glyph.advance;
    }
    return width;
}

// Draws with the pen at x on baseline y and returns the pen position after the last glyph.
// Characters without a glyph take no space, as in TextWidth, so measured and drawn widths agree.
// Pixels outside the canvas are skipped, which clips the text.
int Font::DrawText(Canvas& canvas, int x, int y, const std::string& text, Rgba colour) const {
    GlyphBitmap glyph;
    for (unsigned char ch : text) {
        if (!Render(ch, &glyph)) continue;
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int px = x + glyph.left + gx, py = y - glyph.top + gy;
                if (px < 0 || py < 0 || px >= canvas.Width() || py >= canvas.Height()) continue;
                const float k = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx] / 255.0f;
                Rgba& p = canvas.At(px, py);
                // Mix would blend the alpha as well, so the old value is saved and combined by the
                // source-over rule: alpha 0.5 under full coverage of an opaque colour gives 0.5 +
                // 0.5 = 1, and an opaque canvas stays opaque.
                const float keepAlpha = p.a;
                p = Mix(p, colour, k * colour.a);
                p.a = keepAlpha + (1.0f - keepAlpha) * k * colour.a;
            }
        }
        x += glyph.advance;
    }
    return x;
}

}  // namespace gen
