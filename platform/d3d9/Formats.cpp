// Pixel formats, vertex formats and the documented default state of a device.
#include "d3d9/D3D9Internal.h"

#include <cstring>

namespace d3d9gl {

// Converts pixels between Direct3D 9 layouts and RGBA bytes, and works out vertex layouts, vertex
// counts, matrix products and the starting values of a device. Pixel data passes through one
// 32-bit colour, alpha in the top byte, then red, green and blue: the image loops take the pixel
// size from the format table and hand each pixel to the single-pixel reader or writer. A new
// colour format therefore needs a case in the table, the texture list, the reader and the writer
// alike. A format missing from the table has a size of 0 bytes. Nothing is kept between calls.
FormatInfo DescribeFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return {format, 4, true};
    case D3DFMT_X8R8G8B8: return {format, 4, false};
    case D3DFMT_A8B8G8R8: return {format, 4, true};
    case D3DFMT_X8B8G8R8: return {format, 4, false};
    case D3DFMT_R5G6B5: return {format, 2, false};
    case D3DFMT_X1R5G5B5: return {format, 2, false};
    case D3DFMT_A1R5G5B5: return {format, 2, true};
    case D3DFMT_A4R4G4B4: return {format, 2, true};
    case D3DFMT_X4R4G4B4: return {format, 2, false};
    case D3DFMT_A8: return {format, 1, true};
    case D3DFMT_L8: return {format, 1, false};
    case D3DFMT_R8G8B8: return {format, 3, false};
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1: return {format, 2, false};
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32: return {format, 4, false};
    default: return {format, 0, false};
    }
}

// Accepts exactly the formats that ReadPixel and WritePixel can convert, so the three switches
// have to change together.
bool IsTextureFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_R8G8B8: return true;
    default: return false;
    }
}

// A subset of the texture formats: the ones with blue in the low bits and at least 16 bits per
// pixel, except X4R4G4B4 and R8G8B8.
bool IsRenderTargetFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return true;
    default: return false;
    }
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32: return true;
    default: return false;
    }
}

namespace {
// Widening by bit replication matches the unorm conversion a GPU makes (v / (2^n − 1) × 255).
inline DWORD Expand(DWORD v, int bits) {
    // The top bits are repeated in the freed low bits so that full scale stays full scale: for 5
    // bits, 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. For 4 bits, v * 17 is the same
    // as (v << 4) | v.
    switch (bits) {
    case 1: return v ? 255 : 0;
    case 4: return v * 17;
    case 5: return (v << 3) | (v >> 2);
    case 6: return (v << 2) | (v >> 4);
    default: return v;
    }
}
// Narrowing with rounding to nearest.
inline DWORD Narrow(DWORD v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }
}  // namespace

// Returns the pixel as 0xAARRGGBB whatever its stored layout. Formats without alpha read as
// opaque, and a format with no case gives 0. The copies through memcpy let p have any alignment.
D3DCOLOR ReadPixel(D3DFORMAT format, const BYTE* p) {
    DWORD v;
    switch (format) {
    case D3DFMT_A8R8G8B8: std::memcpy(&v, p, 4); return v;
    case D3DFMT_X8R8G8B8: std::memcpy(&v, p, 4); return v | 0xff000000u;
    // Red and blue trade places while alpha and green stay: 0x80112233 becomes 0x80332211.
    case D3DFMT_A8B8G8R8: std::memcpy(&v, p, 4); return (v & 0xff00ff00u) | ((v & 0xff) << 16) | ((v >> 16) & 0xff);
    case D3DFMT_X8B8G8R8:
        std::memcpy(&v, p, 4);
        return 0xff000000u | (v & 0x0000ff00u) | ((v & 0xff) << 16) | ((v >> 16) & 0xff);
    case D3DFMT_R8G8B8: return 0xff000000u | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
    // An alpha-only pixel reads as black with that alpha.
    case D3DFMT_A8: return DWORD(p[0]) << 24;
    // The multiplication copies the grey byte into red, green and blue: 0x40 becomes 0xff404040.
    case D3DFMT_L8: return 0xff000000u | p[0] * 0x010101u;
    default: break;
    }
    WORD w;
    std::memcpy(&w, p, 2);
    // Alpha starts opaque, and only the two 16-bit formats that store alpha replace it below.
    DWORD a = 255, r, g, b;
    switch (format) {
    case D3DFMT_R5G6B5:
        r = Expand((w >> 11) & 31, 5);
        g = Expand((w >> 5) & 63, 6);
        b = Expand(w & 31, 5);
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        if (format == D3DFMT_A1R5G5B5) a = Expand(w >> 15, 1);
        r = Expand((w >> 10) & 31, 5);
        g = Expand((w >> 5) & 31, 5);
        b = Expand(w & 31, 5);
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        if (format == D3DFMT_A4R4G4B4) a = Expand(w >> 12, 4);
        r = Expand((w >> 8) & 15, 4);
        g = Expand((w >> 4) & 15, 4);
        b = Expand(w & 15, 4);
        break;
    default: return 0;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The reverse of ReadPixel, taking 0xAARRGGBB. Narrow formats lose precision: a red of 128 is
// stored in 5 bits as (128 * 31 + 127) / 255 = 16 and reads back as 132. A format with no case
// leaves p untouched.
void WritePixel(D3DFORMAT format, BYTE* p, D3DCOLOR c) {
    DWORD a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    WORD w;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    // The X byte receives the colour's alpha as it is; this does no harm to a later read, since
    // ReadPixel forces that byte to 0xff.
    case D3DFMT_X8R8G8B8: std::memcpy(p, &c, 4); return;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: {
        DWORD v = (a << 24) | (b << 16) | (g << 8) | r;
        std::memcpy(p, &v, 4);
        return;
    }
    case D3DFMT_R8G8B8:
        p[0] = BYTE(b);
        p[1] = BYTE(g);
        p[2] = BYTE(r);
        return;
    case D3DFMT_A8: p[0] = BYTE(a); return;
    // The weights add up to 256, so the shift by 8 keeps white at 255 and a grey input unchanged.
    case D3DFMT_L8: p[0] = BYTE((r * 77 + g * 150 + b * 29) >> 8); return;
    case D3DFMT_R5G6B5: w = WORD((Narrow(r, 5) << 11) | (Narrow(g, 6) << 5) | Narrow(b, 5)); break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha: 128 and above is stored as opaque, anything lower as transparent.
        w = WORD(((a >= 128 ? 1u : 0u) << 15) | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) | Narrow(b, 5));
        // The unused bit is set whatever the alpha was, so the stored word is the same as for an
        // opaque pixel.
        if (format == D3DFMT_X1R5G5B5) w |= 0x8000;
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        w = WORD((Narrow(a, 4) << 12) | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4));
        if (format == D3DFMT_X4R4G4B4) w |= 0xf000;
        break;
    default: return;
    }
    std::memcpy(p, &w, 2);
}

// Rows in src start pitch bytes apart, which may be more than the pixels take up; dst is packed
// with no gaps and needs width * height * 4 bytes. The bytes go out as R, G, B, A, the order of
// GL_RGBA with GL_UNSIGNED_BYTE.
void ConvertToRgba(D3DFORMAT format, const BYTE* src, INT pitch, UINT width, UINT height, BYTE* dst) {
    const UINT bpp = DescribeFormat(format).bytesPerPixel;
    for (UINT y = 0; y < height; ++y) {
        const BYTE* row = src + size_t(y) * pitch;
        for (UINT x = 0; x < width; ++x, dst += 4) {
            D3DCOLOR c = ReadPixel(format, row + size_t(x) * bpp);
            dst[0] = BYTE(c >> 16);
            dst[1] = BYTE(c >> 8);
            dst[2] = BYTE(c);
            dst[3] = BYTE(c >> 24);
        }
    }
}

// The mirror of ConvertToRgba: src is packed and dst has the pitch. Padding at the end of a
// destination row is not written.
void ConvertFromRgba(D3DFORMAT format, const BYTE* src, UINT width, UINT height, BYTE* dst, INT pitch) {
    const UINT bpp = DescribeFormat(format).bytesPerPixel;
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = dst + size_t(y) * pitch;
        for (UINT x = 0; x < width; ++x, src += 4) {
            D3DCOLOR c = (DWORD(src[3]) << 24) | (DWORD(src[0]) << 16) | (DWORD(src[1]) << 8) | src[2];
            WritePixel(format, row + size_t(x) * bpp, c);
        }
    }
}

// Walks the vertex in the fixed order Direct3D lays it out, with offset as the running byte
// position, so the order of the tests below must not change. For XYZRHW, diffuse and one 2-float
// set: diffuse at 16, coordinates at 20, stride 28. Valid and stride are set only at the very end,
// so an early return leaves both at their initial values.
FvfLayout DecodeFvf(DWORD fvf) {
    FvfLayout l;
    UINT offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
        // These positions are already in screen space, which separates them from XYZW, also four
        // floats but still to be transformed.
        l.rhw = true;
        l.positionSize = 4;
        offset = 16;
        break;
    case D3DFVF_XYZW:
        l.positionSize = 4;
        offset = 16;
        break;
    // Each blend weight adds 4 bytes after the 12 of the position. The weights are only stepped
    // over; no offset is recorded for them.
    case D3DFVF_XYZB1: offset = 16; break;
    case D3DFVF_XYZB2: offset = 20; break;
    case D3DFVF_XYZB3: offset = 24; break;
    case D3DFVF_XYZB4: offset = 28; break;
    case D3DFVF_XYZB5: offset = 32; break;
    default: return l;  // no position: not drawable
    }
    if (fvf & D3DFVF_NORMAL) {
        l.normalOffset = int(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        l.pointSizeOffset = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuseOffset = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.specularOffset = int(offset);
        offset += 4;
    }
    UINT count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field has room for values above the 8 sets Direct3D allows, and the check keeps
    // the loop within 8 entries.
    if (count > 8) return l;
    l.texCount = int(count);
    for (UINT i = 0; i < count; ++i) {
        static const int kSizes[4] = {2, 3, 4, 1};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
        // Each set has a two-bit size code starting at bit 16, and the codes are not in order of
        // size: 0 means 2 floats, 1 means 3, 2 means 4 and 3 means 1. Set 1 is read from bits 18
        // and 19.
        int size = kSizes[(fvf >> (16 + 2 * i)) & 3];
        l.texOffset[i] = int(offset);
        l.texSize[i] = size;
        offset += UINT(size) * 4;
    }
    l.stride = offset;
    l.valid = true;
    return l;
}

// Turns a primitive count into the number of vertices or indices it consumes. Four triangles take
// 12 as a list but 6 as a strip or fan. Zero primitives must give 0, not the 1 or 2 starting
// vertices of a strip, and an unknown type gives 0 too.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n * 2;
    case D3DPT_LINESTRIP: return n ? n + 1 : 0;
    case D3DPT_TRIANGLELIST: return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n ? n + 2 : 0;
    default: return 0;
    }
}

// Computes a * b. With Direct3D's row vectors this applies a first and b second, so world, view
// and projection are multiplied in that order. The result is built in a local, so assigning it
// back to either argument works.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Packs the sparse transform numbers into 0 to 10, texture stage 7 being 3 + 7 = 10. Anything
// else, including world matrices beyond the first, gives -1, which must be checked before it is
// used as an index.
int TransformSlot(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_WORLD) return 0;
    if (state == D3DTS_VIEW) return 1;
    if (state == D3DTS_PROJECTION) return 2;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return 3 + (state - D3DTS_TEXTURE0);
    return -1;
}

// True when at least one piece of state is marked. A kind of state added to the mask has to be
// added here, or a mask holding nothing else would count as empty.
bool StateMask::Any() const {
    return renderStates.any() || stageStates.any() || samplerStates.any() || transforms.any() || textures.any() ||
           clipPlanes.any() || lights.any() || material || viewport || scissor || stream || indices || fvf;
}

namespace {
// Render states are DWORDs, and float ones hold the bit pattern, not a converted number: 1.f is
// stored as 0x3f800000, where a cast would store 1.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}
}  // namespace

void SetDefaultState(DeviceState& s, UINT width, UINT height, bool hasDepth) {
    // Clears everything first, so a state not listed below keeps the value DeviceState itself
    // starts with. This has to come before the assignments, which it would otherwise wipe out.
    s = DeviceState();
    DWORD* rs = s.renderStates;
    // The depth test starts on only when the device has a depth buffer.
    rs[D3DRS_ZENABLE] = hasDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_FOGENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    rs[D3DRS_FOGSTART] = FloatBits(0.f);
    rs[D3DRS_FOGEND] = FloatBits(1.f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.f);
    rs[D3DRS_RANGEFOGENABLE] = FALSE;
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILREF] = 0;
    rs[D3DRS_STENCILMASK] = 0xffffffff;
    rs[D3DRS_STENCILWRITEMASK] = 0xffffffff;
    rs[D3DRS_TEXTUREFACTOR] = 0xffffffff;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_NORMALIZENORMALS] = FALSE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
    rs[D3DRS_CLIPPLANEENABLE] = 0;
    rs[D3DRS_POINTSIZE] = FloatBits(1.f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.f);
    rs[D3DRS_POINTSPRITEENABLE] = FALSE;
    rs[D3DRS_POINTSCALEENABLE] = FALSE;
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.f);
    rs[D3DRS_POINTSCALE_B] = FloatBits(0.f);
    rs[D3DRS_POINTSCALE_C] = FloatBits(0.f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xffffffff;
    rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
    rs[D3DRS_DEBUGMONITORTOKEN] = D3DDMT_ENABLE;
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.f);
    rs[D3DRS_INDEXEDVERTEXBLENDENABLE] = FALSE;
    // One bit per channel: 1 red, 2 green, 4 blue, 8 alpha.
    rs[D3DRS_COLORWRITEENABLE] = 0x0000000f;
    rs[D3DRS_TWEENFACTOR] = FloatBits(0.f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
    rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
    rs[D3DRS_SCISSORTESTENABLE] = FALSE;
    rs[D3DRS_SLOPESCALEDEPTHBIAS] = 0;
    rs[D3DRS_ANTIALIASEDLINEENABLE] = FALSE;
    rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.f);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.f);
    rs[D3DRS_ADAPTIVETESS_X] = FloatBits(0.f);
    rs[D3DRS_ADAPTIVETESS_Y] = FloatBits(0.f);
    rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.f);
    rs[D3DRS_ADAPTIVETESS_W] = FloatBits(0.f);
    rs[D3DRS_ENABLEADAPTIVETESSELLATION] = FALSE;
    rs[D3DRS_TWOSIDEDSTENCILMODE] = FALSE;
    rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_COLORWRITEENABLE1] = 0x0000000f;
    rs[D3DRS_COLORWRITEENABLE2] = 0x0000000f;
    rs[D3DRS_COLORWRITEENABLE3] = 0x0000000f;
    rs[D3DRS_BLENDFACTOR] = 0xffffffff;
    rs[D3DRS_SRGBWRITEENABLE] = 0;
    // A float state like the slope-scaled bias above; plain 0 works because 0.f has all bits
    // clear.
    rs[D3DRS_DEPTHBIAS] = 0;
    rs[D3DRS_SEPARATEALPHABLENDENABLE] = FALSE;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    for (int i = 0; i < kMaxStages; ++i) {
        DWORD* ts = s.stageStates[i];
        // Only stage 0 is active, since the first disabled stage ends the chain. There
        // D3DTA_CURRENT means the diffuse colour, so the default output is texture times diffuse,
        // with alpha from the texture alone.
        ts[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = DWORD(i);
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        DWORD* ss = s.samplerStates[i];
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_BORDERCOLOR] = 0;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MIPMAPLODBIAS] = 0;
        ss[D3DSAMP_MAXMIPLEVEL] = 0;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (auto& m : s.transforms) {
        // Zeroes the matrix before the diagonal is set, which makes every transform the identity.
        m = D3DMATRIX();
        m._11 = m._22 = m._33 = m._44 = 1.f;
    }
    s.viewport = {0, 0, width, height, 0.f, 1.f};
    // Right and bottom are exclusive edges, so this covers the whole width by height target.
    s.scissor = {0, 0, LONG(width), LONG(height)};
    for (auto& l : s.lights) {
        l = D3DLIGHT9();
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.f, 1.f, 1.f, 0.f};
        l.Direction = {0.f, 0.f, 1.f};
    }
}

}  // namespace d3d9gl
