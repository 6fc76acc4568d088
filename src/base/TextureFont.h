// TextureFont: the overlay font. The printable ASCII characters of a GDI font are rasterised once into a
// texture; strings are drawn as screen-space quads from one dynamic vertex buffer, in batches of 50
// characters (100 triangles, the whole buffer).
#pragma once
#include <windows.h>
#include <d3d9.h>

class TextureFont {
public:
    static constexpr unsigned kBold = 1;
    static constexpr unsigned kItalic = 2;
    static constexpr UINT kBatchCharacters = 50;
    static constexpr UINT kBufferVertices = kBatchCharacters * 6;

    // The 28-byte vertex the font draws with.
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };
    static constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    TextureFont(const char* faceName, unsigned height, unsigned flags = 0);
    ~TextureFont();
    TextureFont(const TextureFont&) = delete;
    TextureFont& operator=(const TextureFont&) = delete;

    // Device-created hook: the glyph texture.
    HRESULT BuildGlyphTexture(IDirect3DDevice9* device);
    // Device-restored hook: the vertex buffer and the two state blocks.
    HRESULT CreateDeviceResources();
    // Device-lost hook.
    void ReleaseDeviceResources();
    // Releases the texture and forgets the device.
    void ReleaseTexture();
    void Release();

    HRESULT DrawString(float x, float y, D3DCOLOR color, const char* text);
    // The size DrawString gives the text, in whole pixels.
    HRESULT MeasureText(const char* text, SIZE* size) const;

    char faceName[80];
    unsigned height;
    unsigned flags;
    IDirect3DDevice9* device;
    IDirect3DTexture9* texture;
    IDirect3DVertexBuffer9* vertexBuffer;
    unsigned textureWidth;
    unsigned textureHeight;
    float textureScale;
    // Per character from 32 to 127: left, top, right, bottom texture coordinates. Character 127 is not
    // rasterised; its rectangle stays empty and it is drawn and measured as nothing.
    float glyphs[96][4];
    IDirect3DStateBlock9* savedState;
    IDirect3DStateBlock9* drawState;

private:
    float LineHeight() const;
};
