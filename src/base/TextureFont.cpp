/*
 * Turns a GDI font into a glyph texture and draws or measures text with it. BuildGlyphTexture
 * comes first: it stores the device and fills the table of texture rectangles that drawing and
 * measuring share. CreateDeviceResources then adds the vertex buffer and two state blocks, which
 * have to be released before a device reset and created again after it, while the managed texture
 * survives. DrawString turns characters into quads between capturing and reapplying the caller's
 * states. MeasureText walks the text by the same rules without touching the device.
 */
#include "base/TextureFont.h"

#include <cstring>
#include <initializer_list>

#include "base/Ownership.h"

namespace {

// A character's index in the glyph table is its code minus this: 'A' (65) is entry 33 and '~'
// (126) is entry 94.
constexpr int kFirstChar = 32;
constexpr int kLastRasterised = 126;

// Characters that draw a glyph: 32 to 126. Text is read as signed 8-bit values, so 128 and up fall below 32.
bool Printable(char c) {
    const signed char s = static_cast<signed char>(c);
    return s >= kFirstChar && s <= kLastRasterised;
}

// The states the font draws with, recorded into a state block.
void RecordDrawingStates(IDirect3DDevice9* d, IDirect3DTexture9* texture) {
    d->SetTexture(0, texture);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // This blend pair is replaced by DrawString after the block is applied. Recording it still
    // matters, because it puts both factors among the states that are saved and restored.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    // With a reference of 0 this comparison passes every pixel, so the alpha test rejects nothing,
    // whatever the caller had set.
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Without depth testing the text is not hidden by the scene, and the fixed depth of 0.9 in its
    // vertices is not compared with anything.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 0x0F);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Texel times vertex colour: a white texel yields the text colour and a black one stays black.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Disabling stage 1 ends the texture cascade there, so a second texture left bound by earlier
    // drawing has no effect.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

}  // namespace

// Stores the request only; the device objects are made later by the two create calls. Every
// pointer starts null, so releasing an object that was never built does nothing.
TextureFont::TextureFont(const char* face, unsigned pointHeight, unsigned fontFlags)
    : height(pointHeight),
      flags(fontFlags),
      device(nullptr),
      texture(nullptr),
      vertexBuffer(nullptr),
      textureWidth(0),
      textureHeight(0),
      textureScale(1.0f),
      savedState(nullptr),
      drawState(nullptr) {
    std::memset(faceName, 0, sizeof(faceName));
    // Copies at most 79 characters into the zeroed array, so a longer name is cut and still ends
    // in a null.
    if (face) std::strncpy(faceName, face, sizeof(faceName) - 1);
    std::memset(glyphs, 0, sizeof(glyphs));
}

TextureFont::~TextureFont() { Release(); }

// Rasterises each character into a 32-bit GDI bitmap, records its rectangle, then converts the
// bitmap to 4-bit alpha texels. The device pointer is borrowed: no reference is added.
HRESULT TextureFont::BuildGlyphTexture(IDirect3DDevice9* d) {
    if (!d) return E_FAIL;
    ReleaseTexture();
    device = d;
    textureScale = 1.0f;
    // Heights up to 20 use 256 texels a side, 21 to 40 use 512, and larger ones 1024.
    DWORD size = height > 40 ? 1024 : height > 20 ? 512 : 256;
    D3DCAPS9 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth != 0 && caps.MaxTextureWidth < size) {
        // On a device limited to 512, a wanted size of 1024 gives a scale of 0.5. The font is
        // rasterised at half size, and drawing divides by the scale to restore the requested size.
        textureScale = float(caps.MaxTextureWidth) / float(size);
        size = caps.MaxTextureWidth;
    }
    textureWidth = textureHeight = size;

    HRESULT hr = device->CreateTexture(size, size, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture, nullptr);
    if (FAILED(hr)) return hr;

    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(size);
    info.bmiHeader.biHeight = -LONG(size);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    DWORD* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0)
                        : nullptr;
    HFONT font = nullptr;
    if (bitmap && bits) {
        SetMapMode(dc, MM_TEXT);
        // The negative sign asks GDI for character height rather than cell height. 12 points at 96
        // dpi give -16; with a scale of 0.5 they give -8.
        const int fontHeight = -MulDiv(int(height), int(float(GetDeviceCaps(dc, LOGPIXELSY)) * textureScale), 72);
        font = CreateFontA(fontHeight, 0, 0, 0, (flags & kBold) ? FW_BOLD : FW_NORMAL, (flags & kItalic) ? TRUE : FALSE,
                           FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           VARIABLE_PITCH, faceName);
    }
    if (!font) {
        // Without a DC, bitmap or font there is nothing to rasterise.
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        if (font) DeleteObject(font);
        SafeRelease(texture);
        return E_FAIL;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, 0x00000000);
    SetTextAlign(dc, TA_TOP);

    std::memset(glyphs, 0, sizeof(glyphs));
    LONG x = 0, y = 0;
    for (int c = kFirstChar; c <= kLastRasterised; ++c) {
        const char ch = char(c);
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, &ch, 1, &extent);
        // Starts a new row when the glyph and its one-texel gap no longer fit. The gap keeps
        // linear filtering from picking up the neighbouring glyph.
        if (x + extent.cx + 1 > LONG(size)) {
            x = 0;
            y += extent.cy + 1;
        }
        ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &ch, 1, nullptr);
        float* g = glyphs[c - kFirstChar];
        g[0] = float(x) / float(size);
        g[1] = float(y) / float(size);
        g[2] = float(x + extent.cx) / float(size);
        g[3] = float(y + extent.cy) / float(size);
        x += extent.cx + 1;
    }
    // GDI may batch its drawing, so it must be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();

    D3DLOCKED_RECT rect{};
    hr = texture->LockRect(0, &rect, nullptr, 0);
    if (SUCCEEDED(hr)) {
        auto* row = static_cast<BYTE*>(rect.pBits);
        for (DWORD ty = 0; ty < size; ++ty, row += rect.Pitch) {
            auto* texels = reinterpret_cast<WORD*>(row);
            // Bitmap rows are exactly size pixels apart because 32-bit rows need no padding;
            // texture rows must be stepped by the pitch.
            const DWORD* pixels = bits + size_t(ty) * size;
            for (DWORD tx = 0; tx < size; ++tx) {
                // The high nibble of the blue byte is the glyph's coverage: white with that alpha.
                const WORD a = WORD((pixels[tx] >> 4) & 0x0F);
                // A blue byte of 0x80 gives 0x8FFF. Zero coverage must be black, not merely
                // transparent, because DrawString blends by colour and ignores alpha.
                texels[tx] = a ? WORD(a << 12 | 0x0FFF) : 0;
            }
        }
        texture->UnlockRect(0);
    }

    // The DC goes first so that the bitmap and the font are no longer selected when they are deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
    if (FAILED(hr)) SafeRelease(texture);
    return hr;
}

// The state blocks record the texture pointer, so this must run after BuildGlyphTexture, and again
// whenever the texture is rebuilt. After a failure the parts already made stay until the next
// release, and DrawString refuses to draw.
HRESULT TextureFont::CreateDeviceResources() {
    if (!device) return E_FAIL;
    ReleaseDeviceResources();
    HRESULT hr = device->CreateVertexBuffer(kBufferVertices * sizeof(Vertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                            0, D3DPOOL_DEFAULT, &vertexBuffer, nullptr);
    if (FAILED(hr)) return hr;
    // The same block twice: the first keeps the states drawing replaces, the second sets them.
    for (IDirect3DStateBlock9** block : {&savedState, &drawState}) {
        // Until EndStateBlock, the Set calls are recorded into the block and do not change the
        // device.
        hr = device->BeginStateBlock();
        if (FAILED(hr)) return hr;
        RecordDrawingStates(device, texture);
        hr = device->EndStateBlock(block);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

void TextureFont::ReleaseDeviceResources() {
    SafeRelease(vertexBuffer);
    SafeRelease(savedState);
    SafeRelease(drawState);
}

void TextureFont::ReleaseTexture() {
    SafeRelease(texture);
    // Forgetting the device makes CreateDeviceResources and DrawString fail until the texture is
    // built again.
    device = nullptr;
}

void TextureFont::Release() {
    ReleaseDeviceResources();
    ReleaseTexture();
}

float TextureFont::LineHeight() const {
    // Uses the space's rectangle, as one font gives all its characters the same height. 8 texels
    // at a scale of 0.5 make a line of 16 pixels.
    return (glyphs[0][3] - glyphs[0][1]) * float(textureHeight) / textureScale;
}

HRESULT TextureFont::DrawString(float x, float y, D3DCOLOR color, const char* text) {
    // Drawing needs the restored resources as well as the device.
    if (!device || !vertexBuffer || !savedState || !drawState || !text) return E_FAIL;

    // Capture refreshes the states recorded in the block from the device. The vertex format and
    // stream source are not among them, so they stay changed after the call.
    savedState->Capture();
    drawState->Apply();
    device->SetFVF(kFvf);
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(Vertex));
    // Black texels keep the background, white ones take the colour.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);

    const float startX = x;
    Vertex* v = nullptr;
    // Discarding hands out fresh memory, so the previous batch can still be in use by the GPU
    // without a wait.
    HRESULT hr = vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD);
    UINT triangles = 0;
    for (const char* p = text; SUCCEEDED(hr) && *p; ++p) {
        if (*p == '\n') {
            x = startX;
            y += LineHeight();
            continue;
        }
        if (!Printable(*p)) continue;
        const float* g = glyphs[*p - kFirstChar];
        const float w = (g[2] - g[0]) * float(textureWidth) / textureScale;
        const float h = (g[3] - g[1]) * float(textureHeight) / textureScale;
        // Direct3D 9 puts pixel centres at whole coordinates; the half-pixel shift lines texels up
        // with pixels.
        const float left = x - 0.5f, top = y - 0.5f, right = x + w - 0.5f, bottom = y + h - 0.5f;
        *v++ = {left, bottom, 0.9f, 1.0f, color, g[0], g[3]};
        *v++ = {left, top, 0.9f, 1.0f, color, g[0], g[1]};
        *v++ = {right, bottom, 0.9f, 1.0f, color, g[2], g[3]};
        *v++ = {right, top, 0.9f, 1.0f, color, g[2], g[1]};
        *v++ = {right, bottom, 0.9f, 1.0f, color, g[2], g[3]};
        *v++ = {left, top, 0.9f, 1.0f, color, g[0], g[1]};
        triangles += 2;
        x += w;
        // The buffer is full at 300 / 3 = 100 triangles, so it is drawn and locked again. If that
        // lock fails, the loop condition ends the text before the null pointer is written.
        if (triangles == kBufferVertices / 3) {
            vertexBuffer->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
            triangles = 0;
            v = nullptr;
            hr = vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD);
        }
    }
    // Success here means the buffer is still locked. After exactly 50 characters it is locked but
    // empty, so it is unlocked without a draw.
    if (SUCCEEDED(hr)) {
        vertexBuffer->Unlock();
        if (triangles > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    }
    savedState->Apply();
    return hr;
}

// The width is that of the widest line and the height counts every newline, even a trailing one:
// "ab\n" is two lines high. Empty text has no width but one line of height. Fractions are cut off.
HRESULT TextureFont::MeasureText(const char* text, SIZE* size) const {
    if (!text || !size) return E_FAIL;
    const float lineHeight = LineHeight();
    float width = 0.0f, line = 0.0f;
    int lines = 1;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            if (line > width) width = line;
            line = 0.0f;
            ++lines;
            continue;
        }
        if (!Printable(*p)) continue;
        const float* g = glyphs[*p - kFirstChar];
        line += (g[2] - g[0]) * float(textureWidth) / textureScale;
    }
    if (line > width) width = line;
    size->cx = LONG(width);
    size->cy = LONG(lineHeight * float(lines));
    return D3D_OK;
}
