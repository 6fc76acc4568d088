// GDI objects of the Linux layer. Handles are the objects' addresses, checked against a table before use,
// so a stale or foreign handle fails instead of crashing. Drawing targets are 32-bit 0x00RRGGBB pixels.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::gdi {

enum class Kind { Dc, Bitmap, Brush, Pen, Font };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
    int selections = 0;         // DCs it is selected into
    bool deletePending = false;  // DeleteObject while selected: freed when the last DC lets it go
};

struct Bitmap final : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    int width = 0, height = 0;
    bool topDown = true;
    bool dibSection = false;
    uint8_t* bits = nullptr;  // height rows of width × 4 bytes, in memory order
};

struct Brush final : Object {
    Brush() : Object(Kind::Brush) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct Pen final : Object {
    Pen() : Object(Kind::Pen) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct FontFace;  // FreeType face and glyph cache (Text.cpp)

struct Font final : Object {
    Font() : Object(Kind::Font) {}
    ~Font() override;
    LOGFONTA logFont{};
    FontFace* face = nullptr;  // null when no font file could be opened
};

// Where a DC's pixels go.
struct Target {
    uint32_t* pixels = nullptr;  // row 0 is the top row unless `bottomUp`
    int width = 0, height = 0;
    bool bottomUp = false;
    uint32_t* Row(int y) const {
        return pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * static_cast<size_t>(width);
    }
};

struct Dc final : Object {
    Dc() : Object(Kind::Dc) {}
    HWND window = nullptr;   // window DC
    bool memory = false;     // memory DC (CreateCompatibleDC)
    Bitmap* bitmap = nullptr;  // selected bitmap of a memory DC
    std::unique_ptr<Bitmap> defaultBitmap;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    RECT clip{};                 // visible part, device coordinates
    std::vector<RECT> excluded;  // ExcludeClipRect
    RECT dirty{};                // what was painted since the DC was opened (window DCs)
};

// Table of live objects.
void Register(Object* object);
Object* Lookup(HGDIOBJ handle, Kind kind);
Dc* LookupDc(HDC dc);

Target TargetOf(Dc* dc);
inline uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline bool Visible(const Dc* dc, int x, int y) {
    if (x < dc->clip.left || x >= dc->clip.right || y < dc->clip.top || y >= dc->clip.bottom) return false;
    for (const RECT& r : dc->excluded) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return false;
    }
    return true;
}
// Fills `rect` (device coordinates) with a colour, within the DC's clipping; extends the dirty area.
void FillPixels(Dc* dc, const RECT& rect, uint32_t pixel);
void MarkDirty(Dc* dc, const RECT& rect);
// The font a DC draws with (the selected one, else the system font).
Font* FontOf(Dc* dc);
Font* StockFont(int index);

}  // namespace plat::gdi
