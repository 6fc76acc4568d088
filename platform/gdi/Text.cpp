// Fonts and text over fontconfig and FreeType. A face name is matched by fontconfig ("Arial" finds a
// metric-compatible face such as Liberation Sans); sizes follow GDI: a negative height is the character
// height (em size) in pixels, a positive one the cell height (ascent + descent from the OS/2 table). Glyphs
// are hinted and antialiased; their grey levels blend the text colour into the colour channels, and the top
// byte of every painted pixel is left 0, as GDI does. Advances are whole pixels without kerning, so an extent
// always equals the width ExtTextOutA paints. Not here: underline and strike-out, escapement, synthetic bold
// and italic, mapping modes.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "gdi/GdiObjects.h"

namespace plat::gdi {

// Picks a font file for a LOGFONTA, opens it at one pixel size, and measures and paints byte
// strings with it. CreateFontIndirectA and StockFont both get their FontFace from OpenFace;
// measuring and painting read characters through GlyphOf, which rasterises each one on first use
// and keeps it. DrawTextA splits its text with Lines and hands each line to ExtTextOutA, which
// applies the alignment, fills backgrounds and calls PaintText. Colours, alignment and background
// mode live in the Dc and are read at each paint call. FreeType calls are made under FreeTypeLock,
// which is not recursive.
struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0, top = 0, width = 0, height = 0;  // bitmap placement: left of the pen, top above the baseline
    // width * height grey levels in tight rows, from 0 (pixel untouched) to 255 (full text
    // colour). Empty for a character without a bitmap, such as a space.
    std::vector<uint8_t> coverage;
};

// One opened font at one pixel size. The cached glyphs fit only the size set in OpenFace, so
// another size needs another FontFace. A Font owns it and closes the FT_Face in its destructor.
struct FontFace {
    FT_Face face = nullptr;
    int ascent = 0, descent = 0, internalLeading = 0, averageWidth = 0, maxWidth = 0;
    // Indexed by the raw text byte, not by its Unicode value, so 256 entries cover any char.
    Glyph glyphs[256];
};

namespace {

// The mutex is allocated once and never destroyed, so a Font deleted during static destruction can
// still lock it.
std::mutex& FreeTypeLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// OpenFace calls this with FreeTypeLock held. A failed start is remembered as null, and each later
// OpenFace then returns null too.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Windows-1252 characters 0x80 to 0x9F; the rest of the code page is Latin-1.
const unsigned short kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Turns a text byte into the code point FreeType looks up: 0x80 becomes kCp1252[0] = 0x20AC, while
// 0x41 and 0xE9 are returned as they are.
unsigned long CodePoint(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252[c - 0x80] : c; }

// Asks fontconfig for the closest scalable font and returns its path and face index. Because the
// match is by closeness, an unknown face name normally yields a substitute, not a failure. `file`
// and `index` are written only when the result is true.
bool FindFontFile(const LOGFONTA& lf, std::string* file, int* index) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    // One byte longer than lfFaceName and zeroed, so the name is terminated even if the caller
    // filled all LF_FACESIZE bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    const char* family = face[0] ? face : "Arial";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // GDI's 0 means "don't care" and becomes 400. Fontconfig has its own weight scale, hence the
    // conversion on the next line.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: the first applies the configured aliases,
    // which is where metric-compatible families come from, and the second fills in properties the
    // pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int i = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // `path` points into `match`, so it is copied into the caller's string before the pattern is
    // destroyed below.
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        // The index selects one face inside a collection file; a match without one means the first
        // face.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &i) != FcResultMatch) i = 0;
        *index = i;
    }
    FcPatternDestroy(match);
    return ok;
}

// Opens the matched file and works out its pixel size and cell metrics. Example with 1000 units
// per em, ascent 900 and descent 300: lfHeight 24 is a cell height, giving 24 * 1000 / 1200 = 20
// pixels per em, ascent 18, descent 6 and internal leading 4. With lfHeight -24 the em itself is
// 24 pixels. Null on any failure.
FontFace* OpenFace(const LOGFONTA& lf) {
    std::string file;
    int index = 0;
    if (!FindFontFile(lf, &file, &index)) return nullptr;
    // Held until return, so the FT_Done_Face on the failure path below is covered and must not
    // lock again.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
    // Fallback for fonts without usable OS/2 values. FreeType's descender is negative below the
    // baseline, while usWinDescent is positive, hence the sign change.
    double winAscent = face->ascender, winDescent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    double units = face->units_per_EM ? face->units_per_EM : 2048;
    double cellUnits = std::max(1.0, winAscent + winDescent);
    long height = lf.lfHeight;
    // Height 0 asks for the default size and is treated as a cell height of 16.
    double ppem = height < 0 ? -static_cast<double>(height) : (height == 0 ? 16.0 : height) * units / cellUnits;
    int pixels = std::clamp(static_cast<int>(std::lround(ppem)), 1, 2048);
    if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto* f = new FontFace();
    f->face = face;
    // Rounds up so that glyph edges stay inside the cell; the 0.05 keeps a tiny excess from adding
    // a row: 17.04 gives 17, 17.06 gives 18.
    f->ascent = static_cast<int>(std::ceil(winAscent * pixels / units - 0.05));
    f->descent = static_cast<int>(std::ceil(winDescent * pixels / units - 0.05));
    // The part of the cell height that exceeds the em size, held at 0 for fonts whose cell is
    // smaller than the em.
    f->internalLeading = std::max(0, f->ascent + f->descent - pixels);
    f->maxWidth = static_cast<int>(std::ceil(static_cast<double>(face->max_advance_width) * pixels / units));
    return f;
}

// Returns the cached glyph, rasterising it on first use. The reference points into the FontFace
// and is valid as long as that is.
const Glyph& GlyphOf(FontFace* f, unsigned char c) {
    Glyph& g = f->glyphs[c];
    if (g.loaded) return g;
    // Set before the load is tried, so a character that cannot be loaded is not tried again; it
    // stays blank with advance 0.
    g.loaded = true;
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Face face = f->face;
    if (FT_Load_Char(face, CodePoint(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    // FreeType advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 480 (7.5
    // pixels) becomes 512 >> 6 = 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& b = slot->bitmap;
    // The advance is already stored, so a character without a grey bitmap still moves the pen.
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || !b.buffer) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    // Copied row by row because the bitmap's pitch can exceed its width; the padding is dropped.
    // The copy is needed since the slot is reused by the next load on this face.
    for (int y = 0; y < g.height; ++y) {
        std::memcpy(&g.coverage[static_cast<size_t>(y) * g.width], b.buffer + static_cast<ptrdiff_t>(y) * b.pitch, g.width);
    }
    return g;
}

// Unlike CreateFontIndirectA, this returns a Font even when no face could be opened; `face` is
// then null, which the text functions check for.
Font* MakeStockFont(const char* face, int height, int weight) {
    auto* font = new Font();
    font->logFont.lfHeight = height;
    font->logFont.lfWeight = weight;
    std::strncpy(font->logFont.lfFaceName, face, LF_FACESIZE - 1);
    font->face = OpenFace(font->logFont);
    font->stock = true;
    Register(font);
    return font;
}

// Sums the same whole-pixel advances PaintText moves by. A count of 0 gives 0 without touching
// `text`.
int Width(FontFace* f, const char* text, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) width += GlyphOf(f, static_cast<unsigned char>(text[i])).advance;
    return width;
}

int CellHeight(FontFace* f) { return f ? f->ascent + f->descent : 0; }

// Weighted mean of two channel values, where 127 rounds to the nearest. From 200 to 0 at coverage
// 64: (200 * 191 + 127) / 255 = 150, where plain division would give 149. Coverage 0 returns
// `from` exactly and 255 returns `to`.
uint8_t Blend(uint8_t from, uint8_t to, unsigned coverage) {
    return static_cast<uint8_t>((from * (255 - coverage) + to * coverage + 127) / 255);
}

}  // namespace

// Takes FreeTypeLock itself, so a Font must not be deleted by code that already holds it.
Font::~Font() {
    if (face) {
        std::lock_guard<std::mutex> guard(FreeTypeLock());
        FT_Done_Face(face->face);
        delete face;
    }
}

// Creates each stock font on first request and returns the same pointer from then on. Its own lock
// is held while OpenFace takes FreeTypeLock, so never call this with FreeTypeLock held.
Font* StockFont(int index) {
    static std::mutex lock;
    static Font* fonts[20] = {};
    if (index < 0 || index >= 20) return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!fonts[index]) {
        switch (index) {
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: fonts[index] = MakeStockFont("Courier New", 16, FW_NORMAL); break;
        case ANSI_VAR_FONT: fonts[index] = MakeStockFont("Arial", 13, FW_NORMAL); break;
        // Negative, so 11 is the em size; the positive heights of the other cases are cell
        // heights.
        case DEFAULT_GUI_FONT: fonts[index] = MakeStockFont("Arial", -11, FW_NORMAL); break;
        // Covers the remaining indices from 0 to 19, among them SYSTEM_FONT, which FontOf falls
        // back on.
        default: fonts[index] = MakeStockFont("Arial", 16, FW_BOLD); break;
        }
    }
    return fonts[index];
}

Font* FontOf(Dc* dc) { return dc->font ? dc->font : StockFont(SYSTEM_FONT); }

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

// Draws one line of text with its top-left cell corner at (x, top); `clipTo` limits it further.
void PaintText(Dc* dc, FontFace* f, int x, int top, const char* text, int count, const INT* dx, const RECT* clipTo) {
    Target t = TargetOf(dc);
    // A DC without pixels draws nothing, and ExtTextOutA still reports success for it.
    if (!t.pixels || !f) return;
    RECT limit = dc->clip;
    if (clipTo && !IntersectRect(&limit, &limit, clipTo)) return;
    uint32_t color = Pixel(dc->textColor);
    // The text colour is split with the same shifts that take the destination pixel apart below;
    // the two must stay in step or channels get swapped.
    uint8_t cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    int pen = x;
    int baseline = top + f->ascent;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = GlyphOf(f, static_cast<unsigned char>(text[i]));
        // `top` counts upwards from the baseline while y grows downwards, so it is subtracted:
        // baseline 30 and top 12 put the first row at y 18.
        int gx = pen + g.left, gy = baseline - g.top;
        for (int row = 0; row < g.height; ++row) {
            int y = gy + row;
            if (y < limit.top || y >= limit.bottom) continue;
            uint32_t* line = t.Row(y);
            const uint8_t* in = &g.coverage[static_cast<size_t>(row) * g.width];
            for (int col = 0; col < g.width; ++col) {
                int px = gx + col;
                unsigned c = in[col];
                // Pixels with zero coverage are skipped, not blended, so they keep all four of
                // their bytes.
                if (!c || px < limit.left || px >= limit.right || !Visible(dc, px, y)) continue;
                uint32_t d = line[px];
                line[px] = (static_cast<uint32_t>(Blend((d >> 16) & 0xFF, cr, c)) << 16) |
                           (static_cast<uint32_t>(Blend((d >> 8) & 0xFF, cg, c)) << 8) | Blend(d & 0xFF, cb, c);
            }
        }
        MarkDirty(dc, RECT{gx, gy, gx + g.width, gy + g.height});
        // A caller's dx replaces the font's advance completely, so spacing follows the array even
        // where glyphs then overlap.
        pen += dx ? dx[i] : g.advance;
    }
}

// DrawTextA's lines: `&` prefixes removed unless DT_NOPREFIX, tabs expanded, broken at words for DT_WORDBREAK.
std::vector<std::string> Lines(FontFace* f, const std::string& text, UINT format, int limit) {
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // "&&" leaves one '&'; a single '&' vanishes and the character after it stays, so "&File"
        // becomes "File".
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                clean += '&';
                ++i;
            }
            continue;
        }
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            clean.append(8 - clean.size() % 8, ' ');
            continue;
        }
        clean += c;
    }
    std::vector<std::string> paragraphs;
    // Line ends are removed with nothing put in their place, so "a\r\nb" becomes "ab". Returning
    // here means DT_WORDBREAK has no effect on single-line text.
    if (format & DT_SINGLELINE) {
        std::string line;
        for (char c : clean) {
            if (c != '\r' && c != '\n') line += c;
        }
        paragraphs.push_back(line);
        return paragraphs;
    }
    std::string current;
    for (size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] == '\r') {
            // "\r\n" counts as one line end; a lone '\r' or '\n' also ends a line.
            if (i + 1 < clean.size() && clean[i + 1] == '\n') ++i;
            paragraphs.push_back(current);
            current.clear();
        } else if (clean[i] == '\n') {
            paragraphs.push_back(current);
            current.clear();
        } else {
            current += clean[i];
        }
    }
    // Always adds the last piece, so empty text gives one empty line and a trailing line end adds
    // another.
    paragraphs.push_back(current);
    if (!(format & DT_WORDBREAK)) return paragraphs;
    std::vector<std::string> lines;
    for (const std::string& p : paragraphs) {
        size_t start = 0;
        if (p.empty()) {
            lines.emplace_back();
            continue;
        }
        // Example with 10-pixel characters and limit 50: in "aa bb cc" the ends 2 (20 pixels) and
        // 5 (50) fit and 8 (80) does not, so "aa bb" is emitted and the next line starts at "cc".
        while (start < p.size()) {
            // Longest run of whole words that fits; a word wider than the box stands alone on its line.
            size_t fit = std::string::npos;
            size_t scan = start;
            for (;;) {
                size_t next = p.find(' ', scan);
                if (next == std::string::npos) next = p.size();
                int w = Width(f, p.data() + start, static_cast<int>(next - start));
                // The first candidate is accepted whatever its width. Without that, a word wider
                // than the limit would leave `fit` unset.
                if (fit == std::string::npos || w <= limit) fit = next;
                if (w > limit || next == p.size()) break;
                scan = next + 1;
            }
            size_t stop = fit;
            size_t trimmed = stop;
            while (trimmed > start && p[trimmed - 1] == ' ') --trimmed;
            lines.push_back(p.substr(start, trimmed - start));
            start = stop;
            while (start < p.size() && p[start] == ' ') ++start;
        }
    }
    return lines;
}

}  // namespace

extern "C" {

// The handle is the address of the Font's Object base, hence the cast through Object*. A font
// without a face is deleted before it is registered, so a returned handle has a usable face.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) return nullptr;
    auto* font = new Font();
    font->logFont = *lf;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    font->face = OpenFace(font->logFont);
    if (!font->face) {
        delete font;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    Register(font);
    return reinterpret_cast<HFONT>(static_cast<Object*>(font));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared with 0 before narrowing, since a plain cast to BYTE would turn a value like 0x100
    // into false.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // `lf` starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
    // terminated. A null face leaves it empty, which FindFontFile matches as Arial.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL WINAPI GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, LPSIZE size) {
    Dc* dc = LookupDc(handle);
    // Null text is accepted with count 0; the result is then width 0 and the full cell height.
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    FontFace* f = FontOf(dc)->face;
    if (!f) return FALSE;
    size->cx = Width(f, text, count);
    size->cy = CellHeight(f);
    return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC handle, LPTEXTMETRICA tm) {
    Dc* dc = LookupDc(handle);
    if (!dc || !tm) return FALSE;
    Font* font = FontOf(dc);
    FontFace* f = font->face;
    if (!f) return FALSE;
    // Members not assigned below are reported as 0.
    std::memset(tm, 0, sizeof(*tm));
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    tm->tmHeight = f->ascent + f->descent;
    tm->tmInternalLeading = f->internalLeading;
    // The advance of 'x' stands in for the average character width.
    tm->tmAveCharWidth = GlyphOf(f, 'x').advance;
    tm->tmMaxCharWidth = f->maxWidth;
    tm->tmWeight = font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = font->logFont.lfItalic;
    tm->tmPitchAndFamily = 0x06;  // variable pitch, TrueType
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* dx) {
    Dc* dc = LookupDc(handle);
    // The cap on count also keeps the conversion to int below from wrapping.
    if (!dc || (count > 0 && !text) || count > (1u << 20)) return FALSE;
    FontFace* f = FontOf(dc)->face;
    if (!f) return FALSE;
    int n = static_cast<int>(count);
    int width = 0;
    if (dx) {
        for (int i = 0; i < n; ++i) width += dx[i];
    } else {
        width = Width(f, text, n);
    }
    int height = CellHeight(f);
    // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared as a whole; testing the
    // TA_RIGHT bit alone would also catch centred text.
    UINT horizontal = dc->textAlign & (TA_CENTER | TA_RIGHT);
    if (horizontal == TA_CENTER) {
        x -= width / 2;
    } else if (horizontal == TA_RIGHT) {
        x -= width;
    }
    int top = y;
    // Baseline is tested first, with its full mask, because TA_BASELINE includes the TA_BOTTOM
    // bit.
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE) {
        top = y - f->ascent;
    } else if (dc->textAlign & TA_BOTTOM) {
        top = y - height;
    }
    uint32_t background = Pixel(dc->bkColor);
    // ETO_OPAQUE fills the caller's rectangle whatever the background mode; OPAQUE mode separately
    // fills the text cell below. Both come before PaintText, which blends into what is already
    // there.
    if ((options & ETO_OPAQUE) && rect) FillPixels(dc, *rect, background);
    const RECT* clip = (options & ETO_CLIPPED) ? rect : nullptr;
    if (dc->bkMode == OPAQUE && n > 0) {
        RECT cell{x, top, x + width, top + height};
        if (clip && !IntersectRect(&cell, &cell, clip)) SetRectEmpty(&cell);
        FillPixels(dc, cell, background);
    }
    PaintText(dc, f, x, top, text, n, dx, clip);
    return TRUE;
}

BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int count) {
    if (count < 0) return FALSE;
    return ExtTextOutA(handle, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int WINAPI DrawTextA(HDC handle, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = LookupDc(handle);
    if (!dc || !rect || !text) return 0;
    FontFace* f = FontOf(dc)->face;
    if (!f) return 0;
    // A count never reads past a terminating zero.
    std::string s = count < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<size_t>(count)));
    int boxWidth = rect->right - rect->left;
    // A box with negative width is passed as 0, which puts each word on its own line under
    // DT_WORDBREAK.
    std::vector<std::string> lines = Lines(f, s, format, std::max(0, boxWidth));
    int lineHeight = CellHeight(f);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, Width(f, l.data(), static_cast<int>(l.size())));
    int total = lineHeight * static_cast<int>(lines.size());
    // Measures only: right and bottom are rewritten from the text and nothing is painted.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect->bottom - lineHeight;
        }
    }
    // x and y below are top-left corners, but ExtTextOutA applies the DC's alignment, so it is
    // reset for the loop and restored afterwards.
    UINT savedAlign = dc->textAlign;
    dc->textAlign = TA_LEFT | TA_TOP;
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        int w = Width(f, l.data(), static_cast<int>(l.size()));
        int x = rect->left;
        if (format & DT_CENTER) {
            x = rect->left + (boxWidth - w) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - w;
        }
        ExtTextOutA(handle, x, y + static_cast<int>(i) * lineHeight, options, rect, l.data(),
                    static_cast<UINT>(l.size()), nullptr);
    }
    dc->textAlign = savedAlign;
    // The distance from the rectangle's top to the bottom of the text: a 16-pixel line centred in
    // a 40-pixel box starts at 12 and returns 28.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect->top + lineHeight;
    return total;
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
    Dc* dc = LookupDc(handle);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->textColor;
    // Clearing the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
    // result.
    dc->textColor = color & 0x00FFFFFF;
    return old;
}

COLORREF WINAPI GetTextColor(HDC handle) {
    Dc* dc = LookupDc(handle);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF color) {
    Dc* dc = LookupDc(handle);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFF;
    return old;
}

COLORREF WINAPI GetBkColor(HDC handle) {
    Dc* dc = LookupDc(handle);
    return dc ? dc->bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC handle, int mode) {
    Dc* dc = LookupDc(handle);
    // Neither valid mode is 0, so a 0 result clearly means failure.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC handle) {
    Dc* dc = LookupDc(handle);
    return dc ? dc->bkMode : 0;
}

UINT WINAPI SetTextAlign(HDC handle, UINT align) {
    Dc* dc = LookupDc(handle);
    if (!dc) return GDI_ERROR;
    UINT old = dc->textAlign;
    // Takes effect in ExtTextOutA, and so in TextOutA; DrawTextA overrides it while it paints.
    dc->textAlign = align;
    return old;
}

UINT WINAPI GetTextAlign(HDC handle) {
    Dc* dc = LookupDc(handle);
    return dc ? dc->textAlign : GDI_ERROR;
}

}  // extern "C"
