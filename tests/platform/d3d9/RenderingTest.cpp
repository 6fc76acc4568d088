// Pixels drawn through IDirect3DDevice9 against what Direct3D 9's rules give.
#include "DeviceFixture.h"

#include <cmath>

namespace {

// Each test sets device states, draws a few shapes onto a small square target, reads the pixels
// back and compares them with colours worked out from Direct3D 9's rules. Device state persists
// from one call to the next, so a loop over cases sets again whatever differs between its rows. A
// full read back is indexed as y * kSize + x. Tests that bind their own texture, buffer or render
// target unbind it or put the old one back before releasing it.
class Rendering : public DeviceFixture {};

// Checks the whole target rather than a sample, so a quad that misses an edge pixel and one that
// spills over by a pixel both fail.
TEST_F(Rendering, PreTransformedQuadCoversExactPixels) {
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    ASSERT_EQ(Quad(4, 6, 10, 9, 0xffff0000), D3D_OK);
    auto px = Read();
    for (int y = 0; y < int(kSize); ++y)
        for (int x = 0; x < int(kSize); ++x) {
            // Left and top edges are inside, right and bottom edges are not: columns 4 to 9 and
            // rows 6 to 8, 18 pixels in all.
            bool inside = x >= 4 && x < 10 && y >= 6 && y < 9;
            EXPECT_EQ(px[y * kSize + x], inside ? 0xffff0000u : 0xff000000u) << x << "," << y;
        }
}

// One row of the blend table. The expected colour is source × src factor + dest × dst factor,
// worked out per channel, where dest is the colour the target was cleared to.
struct BlendCase {
    const char* name;
    DWORD src, dst;
    D3DCOLOR source, dest, expected;
};

TEST_F(Rendering, BlendFactorPairs) {
    // In the first row red is 255 × 0.502 = 0x80 and blue is 255 × 0.498 = 0x7f. In
    // srccolor/invsrccolor blue is 0x40 from the source plus 0x7f from the destination, 0xbf
    // against the 0xc0 listed, so the rows need a comparison with some tolerance.
    const BlendCase cases[] = {
        // 0x80 alpha = 0.502
        {"srcalpha/invsrcalpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80ff0000, 0xff0000ff, 0xff80007f},
        {"srcalpha/one", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x80ff0000, 0xff0000ff, 0xff8000ff},
        // The back buffer has no alpha, so destination alpha reads as 1.
        {"srcalpha/destalpha", D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA, 0x80ff0000, 0xff0000ff, 0xff8000ff},
        {"invsrcalpha/invsrccolor", D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCCOLOR, 0x40ffffff, 0xff808080, 0xffbfbfbf},
        {"srccolor/invsrccolor", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, 0xff808080, 0xff0000ff, 0xff4040c0},
        {"zero/one", D3DBLEND_ZERO, D3DBLEND_ONE, 0xffffffff, 0xff123456, 0xff123456},
    };
    PlainStates();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (const auto& c : cases) {
        // The clear colour serves as the blend's destination, so it has to be laid down again for
        // each row; otherwise the previous row's result would be blended into.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, c.dest, 1.f, 0);
        device->SetRenderState(D3DRS_SRCBLEND, c.src);
        device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        ASSERT_EQ(Quad(0, 0, kSize, kSize, c.source), D3D_OK);
        D3DCOLOR got = Pixel(5, 5);
        EXPECT_TRUE(Near(got, c.expected, 2, false)) << c.name << ": " << std::hex << got;
    }
}

// Alpha 8 and alpha 7 are the nearest values on either side of the boundary. A strict greater-than
// would lose the left half, and a reference off by one would change one of the two results.
TEST_F(Rendering, AlphaTestAtTheReference) {
    PlainStates();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 8);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    Quad(0, 0, 16, kSize, 0x08ffffff);      // alpha 8: passes
    Quad(16, 0, kSize, kSize, 0x07ffffff);  // alpha 7: rejected
    EXPECT_EQ(Pixel(4, 4), 0xffffffffu);
    EXPECT_EQ(Pixel(20, 4), 0xff000000u);
}

// Draws one triangle of each winding under each cull mode and checks which of the two shows up.
TEST_F(Rendering, CullingFollowsDirect3DWinding) {
    PlainStates();
    // Clockwise on screen (y down) and counter-clockwise, each covering pixel (8, 8) and (24, 8).
    RhwVertex cw[3] = {
        {2, 2, 0.5f, 1, 0xffffffff, 0, 0}, {14, 2, 0.5f, 1, 0xffffffff, 0, 0}, {2, 14, 0.5f, 1, 0xffffffff, 0, 0}};
    // The same shape as cw moved 16 pixels right with its last two corners swapped, which reverses
    // the winding.
    RhwVertex ccw[3] = {
        {18, 2, 0.5f, 1, 0xffffffff, 0, 0}, {18, 14, 0.5f, 1, 0xffffffff, 0, 0}, {30, 2, 0.5f, 1, 0xffffffff, 0, 0}};
    struct {
        // The state names the winding that is dropped, not the one that is kept: D3DCULL_CCW
        // leaves the clockwise triangle.
        DWORD cull;
        bool cwDrawn, ccwDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const auto& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(RhwVertex));
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(RhwVertex));
        auto px = Read();
        // Column 5 lies well inside the left triangle, whose slanted edge runs along x + y = 16,
        // and column 21 is the same spot in the right one. Both are probed in each pass, so
        // culling too much fails as well as culling too little.
        EXPECT_EQ(px[5 * kSize + 5] == 0xffffffffu, c.cwDrawn) << "cull " << c.cull;
        EXPECT_EQ(px[5 * kSize + 21] == 0xffffffffu, c.ccwDrawn) << "cull " << c.cull;
    }
}

// One setting of texture stage 0 with the colour it must produce. Colour and alpha have separate
// operations and arguments, so a row can use different rules for each.
struct StageCase {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    D3DCOLOR expected;  // texel 0x80ff8040, diffuse 0x40204080, blended over black with SRCALPHA/ONE off
};

// Runs each row through stage 0 with a fixed texel and a fixed vertex colour, then compares all
// four channels of the result.
TEST_F(Rendering, TextureStageOperations) {
    const D3DCOLOR texel = 0x80ff8040, diffuse = 0x40204080;
    // Modulate multiplies channels as fractions of 255: alpha 0x80 × 0x40 gives 128 × 64 / 255 =
    // 32 = 0x20. Add saturates, so red 0xff + 0x20 stays 0xff. Complement takes 255 minus the
    // texel, turning 0x80 into 0x7f. Modulate2x doubles the product, so red 0xff × 0x20 becomes
    // 0x40.
    const StageCase cases[] = {
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0x20202020},
        {"selectarg1 texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x80ff8040},
        {"selectarg2 diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x40204080},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xc0ffc0c0},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
         D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x7f007fbf},
        // The effects' default: alpha = texture alpha × diffuse alpha, replicate changes nothing for alpha.
        {"alpha replicate", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, D3DTOP_MODULATE,
         D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, 0x20404040},
        {"modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE,
         0x40404040},
        {"disable", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0x40204080},
        // The vertices carry no specular colour: the argument reads 0xFFFFFFFF.
        {"specular default", D3DTOP_SELECTARG1, D3DTA_SPECULAR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_SPECULAR,
         D3DTA_DIFFUSE, 0xffffffff},
    };
    PlainStates();
    // With a single texel the texture coordinates cannot affect the result, so a mismatch comes
    // from the stage operation.
    IDirect3DTexture9* tex = MakeTexture(1, 1, {texel});
    device->SetTexture(0, tex);
    // The result is written as it stands (alpha too): render into an A8R8G8B8 target.
    IDirect3DTexture9* rtTex = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rtTex,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* rt = nullptr;
    rtTex->GetSurfaceLevel(0, &rt);
    IDirect3DSurface9* back = nullptr;
    // GetRenderTarget adds a reference. It is held while the test draws elsewhere and given up
    // after the target has been put back.
    device->GetRenderTarget(0, &back);
    device->SetRenderTarget(0, rt);
    for (const auto& c : cases) {
        // Clears to zero in all four channels. No row expects zero, so a draw that writes nothing
        // cannot pass.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
        // All six states are written for each row because stage states persist; one left out would
        // carry over from the row before.
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        Quad(0, 0, kSize, kSize, diffuse);
        D3DCOLOR got = Read(rt)[5 * kSize + 5];
        EXPECT_TRUE(Near(got, c.expected, 2)) << c.name << ": " << std::hex << got;
    }
    // The back buffer goes back in place before rt is released, so the device is no longer using
    // the texture's surface when the test lets go of it.
    device->SetRenderTarget(0, back);
    back->Release();
    rt->Release();
    rtTex->Release();
    device->SetTexture(0, nullptr);
    tex->Release();
}

// With no texture on stage 0 the texture argument reads as opaque white, so modulating leaves the
// diffuse colour unchanged. Sampling black instead would turn the first two rows black.
TEST_F(Rendering, MissingTextureSamplesOpaqueWhite) {
    struct Case {
        const char* name;
        DWORD op, arg1, arg2;
        D3DCOLOR expected;
    };
    // The texture is tried as both first and second argument, and then selected alone so that the
    // white itself reaches the target.
    const Case cases[] = {
        {"modulate texture by diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff336699},
        {"modulate diffuse by texture", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0xff336699},
        {"select the texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffffffff},
    };
    PlainStates();
    device->SetTexture(0, nullptr);
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
        Quad(0, 0, kSize, kSize, 0xff336699);
        EXPECT_EQ(Pixel(3, 3), c.expected) << c.name;
    }
}

// Lights a triangle with no light enabled by the test, which leaves the material's ambient and
// emissive terms to make the colour.
TEST_F(Rendering, AmbientOnlyLightingWithAMaterial) {
    // Positions alone, with no normal or colour. The triangle reaches from -1 to 3 on both axes,
    // so its long edge passes through (1, 1) and it covers the whole clip square, provided the
    // transforms in force leave positions unchanged.
    struct V {
        float x, y, z;
    } tri[3] = {{-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}};
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00808080);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D3DMATERIAL9 m = {};
    // The diffuse term needs a light to contribute. If it leaked in, 0.1 would add about 26 to a
    // channel, far beyond the tolerance of the check.
    m.Diffuse = {0.1f, 0.1f, 0.1f, 1.f};
    // The three ambient values differ so that each channel tests something else: red takes the
    // full global ambient 0x80, green half of it, 0x40, and blue none, leaving its 0x40 to the
    // emissive 0.25.
    m.Ambient = {1.f, 0.5f, 0.f, 1.f};
    m.Emissive = {0.f, 0.f, 0.25f, 0.f};
    device->SetMaterial(&m);
    device->SetFVF(D3DFVF_XYZ);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)), D3D_OK);
    // ambient × global ambient + emissive = (0.502, 0.251, 0.25)
    EXPECT_TRUE(Near(Pixel(16, 16), 0xff804040, 2, false)) << std::hex << Pixel(16, 16);
}

// Draws a distant triangle with zero density and then with a dense fog, once with vertex fog and
// once with table fog. The EXP2 factor is exp(-(distance × density)²), which is 1 at density zero,
// so the triangle keeps its own colour.
TEST_F(Rendering, FogWithDensityZeroLeavesColours) {
    struct V {
        float x, y, z;
        D3DCOLOR c;
    } tri[3] = {{-1, -1, 0.5f, 0xff20c040}, {-1, 3, 0.5f, 0xff20c040}, {3, -1, 0.5f, 0xff20c040}};
    // The depth and w outputs both equal view z, so device depth after the divide is 1 everywhere.
    // Fog taken from that depth would have a factor of exp(-1) = 0.37 at density 1 and leave a
    // visible mix, whereas the real distance gives practically pure fog colour.
    D3DMATRIX proj = {};
    proj._11 = proj._22 = 1.f;
    proj._33 = 1.f;
    proj._34 = 1.f;  // perspective: w = z
    D3DMATRIX view = {};
    view._11 = view._22 = view._33 = view._44 = 1.f;
    // The triangle's z of 0.5 becomes a view distance of 10.5. Dividing by that w shrinks it to a
    // few pixels around the centre, which is why pixel (16, 16) is the one probed.
    view._43 = 10.f;  // ten units away
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xffff0000);
    float density = 0.f, strong = 1.f;
    DWORD d;
    std::memcpy(&d, &density, 4);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    for (DWORD tableMode : {DWORD(D3DFOG_NONE), DWORD(D3DFOG_EXP2)}) {
        // One of the two fog modes is EXP2 and the other NONE in each pass, so the passes exercise
        // vertex fog and table fog separately.
        device->SetRenderState(D3DRS_FOGTABLEMODE, tableMode);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, tableMode == D3DFOG_NONE ? D3DFOG_EXP2 : D3DFOG_NONE);
        // Render states are DWORDs, so the float's bits are copied rather than its value
        // converted. The copy is repeated here because the previous pass left the dense value in
        // d.
        std::memcpy(&d, &density, 4);
        device->SetRenderState(D3DRS_FOGDENSITY, d);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V));
        EXPECT_TRUE(Near(Pixel(16, 16), 0xff20c040, 1, false)) << tableMode << " " << std::hex << Pixel(16, 16);
        // A dense fog turns the far triangle into the fog colour: the fog really is applied.
        std::memcpy(&d, &strong, 4);
        device->SetRenderState(D3DRS_FOGDENSITY, d);
        // Drawn over the first triangle without a clear. With depth testing off it simply replaces
        // those pixels.
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V));
        EXPECT_TRUE(Near(Pixel(16, 16), 0xffff0000, 2, false)) << tableMode << " " << std::hex << Pixel(16, 16);
    }
}

// Samples a red and green texture past its right edge and checks, texel by texel, how each address
// mode continues it.
TEST_F(Rendering, WrapAndMirrorAddressing) {
    PlainStates();
    IDirect3DTexture9* tex = MakeTexture(2, 1, {0xffff0000, 0xff00ff00});
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Point filtering gives each pixel exactly one texel. Linear filtering would mix red and green
    // and the exact comparison would fail.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    struct {
        DWORD mode;
        // The third and fourth pixels tell the modes apart. At u = 1.25 wrap goes back to 0.25,
        // red; mirror reflects to 0.75, green; clamp stays on the last texel, green. At u = 1.75
        // mirror reflects to 0.25, red, while clamp is still green.
        D3DCOLOR texels[4];
    } cases[] = {{D3DTADDRESS_WRAP, {0xffff0000, 0xff00ff00, 0xffff0000, 0xff00ff00}},
                 {D3DTADDRESS_MIRROR, {0xffff0000, 0xff00ff00, 0xff00ff00, 0xffff0000}},
                 {D3DTADDRESS_CLAMP, {0xffff0000, 0xff00ff00, 0xff00ff00, 0xff00ff00}}};
    for (const auto& c : cases) {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.mode);
        // u runs 0..2 over 4 pixels: texel centres at 0.25, 0.75, 1.25, 1.75.
        Quad(0, 0, 4, 1, 0xffffffff, 0.f, 0.f, 2.f, 1.f);
        auto px = Read();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(px[size_t(i)], c.texels[i]) << "mode " << c.mode << " pixel " << i;
    }
    device->SetTexture(0, nullptr);
    tex->Release();
}

// Fills a buffer in two halves with a draw after each, and reads pixels back after both. The
// second lock therefore happens while the first draw may still be waiting to use its vertices.
TEST_F(Rendering, DynamicBufferDiscardThenNoOverwrite) {
    PlainStates();
    IDirect3DVertexBuffer9* vb = nullptr;
    const UINT batch = 4;
    ASSERT_EQ(device->CreateVertexBuffer(batch * 2 * sizeof(RhwVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kRhwFvf,
                                         D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    device->SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    // Writes a strip 8 pixels wide and high starting at column x0. Pre-transformed coordinates put
    // pixel centres on whole numbers, so the half-pixel shift makes -0.5 to 7.5 cover columns 0 to
    // 7.
    auto fill = [](RhwVertex* v, float x0, D3DCOLOR c) {
        float x1 = x0 + 8;
        RhwVertex q[4] = {{x0 - 0.5f, -0.5f, 0.5f, 1, c, 0, 0},
                          {x1 - 0.5f, -0.5f, 0.5f, 1, c, 0, 0},
                          {x0 - 0.5f, 7.5f, 0.5f, 1, c, 0, 0},
                          {x1 - 0.5f, 7.5f, 0.5f, 1, c, 0, 0}};
        std::memcpy(v, q, sizeof q);
    };
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, batch * sizeof(RhwVertex), &p, D3DLOCK_DISCARD), D3D_OK);
    fill(static_cast<RhwVertex*>(p), 0, 0xffff0000);
    vb->Unlock();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Lock offsets are in bytes, so the second batch starts at batch × vertex size. NOOVERWRITE
    // promises that vertices already handed to a draw are left alone, which holds because this
    // range begins where the first batch ends.
    ASSERT_EQ(vb->Lock(batch * sizeof(RhwVertex), batch * sizeof(RhwVertex), &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    fill(static_cast<RhwVertex*>(p), 8, 0xff00ff00);
    vb->Unlock();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, batch, 2), D3D_OK);
    auto px = Read();
    EXPECT_EQ(px[2 * kSize + 3], 0xffff0000u);  // the first batch stays
    EXPECT_EQ(px[2 * kSize + 11], 0xff00ff00u);
    // Drawing past the end of the buffer is refused, not read.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, batch + 1, 2), D3DERR_INVALIDCALL);
    device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// Draws the second of two quads using indices that name the first, then checks that index values
// are tested against the buffer's size.
TEST_F(Rendering, IndexedDrawWithBaseVertex) {
    PlainStates();
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(RhwVertex), 0, kRhwFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    RhwVertex* v = nullptr;
    vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
    // Vertices 0 to 3 are a yellow quad over columns 0 to 15, and 4 to 7 a blue one over columns
    // 16 to 31.
    for (int q = 0; q < 2; ++q) {
        float x0 = q * 16.f - 0.5f, x1 = x0 + 16;
        D3DCOLOR c = q ? 0xff0000ffu : 0xffffff00u;
        v[q * 4 + 0] = {x0, -0.5f, 0.5f, 1, c, 0, 0};
        v[q * 4 + 1] = {x1, -0.5f, 0.5f, 1, c, 0, 0};
        v[q * 4 + 2] = {x0, 15.5f, 0.5f, 1, c, 0, 0};
        v[q * 4 + 3] = {x1, 15.5f, 0.5f, 1, c, 0, 0};
    }
    vb->Unlock();
    WORD* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    // Two triangles sharing the edge between vertices 1 and 2, ordered so that both have the same
    // winding.
    const WORD quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, quad, sizeof quad);
    ib->Unlock();
    // Managed buffers read back what was written.
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), D3DLOCK_READONLY);
    EXPECT_EQ(idx[5], 3);
    ib->Unlock();
    device->SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    device->SetIndices(ib);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    // The base vertex 4 is added to each index, so 0 to 3 fetch vertices 4 to 7. Ignoring it would
    // paint the left half yellow, which the black check at column 4 catches.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    auto px = Read();
    EXPECT_EQ(px[4 * kSize + 4], 0xff000000u);
    EXPECT_EQ(px[4 * kSize + 20], 0xff0000ffu);
    // An index that names a vertex past the buffer is refused rather than read.
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    idx[4] = 9;
    ib->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3DERR_INVALIDCALL);  // 8 vertices
    // The same slot is rewritten with 7, the last valid vertex. The draw has to succeed now, so a
    // refusal or an index range remembered from before this lock would fail the test.
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    idx[4] = 7;
    ib->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3D_OK);

    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

// Draws into a 5-6-5 target and checks the packed bits of one pixel.
TEST_F(Rendering, SixteenBitRenderTarget) {
    PlainStates();
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(
        device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &tex, nullptr),
        D3D_OK);
    IDirect3DSurface9* rt = nullptr;
    tex->GetSurfaceLevel(0, &rt);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    ASSERT_EQ(device->SetRenderTarget(0, rt), D3D_OK);
    // Setting a render target also resets the viewport to cover the whole of it.
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, kSize);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    Quad(0, 0, kSize, kSize, 0xffff8000);
    // The pixel sits in the low 16 bits. Red 0xff fills its five bits as 31. Green 0x80 is 128 /
    // 255 × 63 = 31.6, so rounding and truncation give 32 and 31, and the check allows either.
    WORD got = WORD(Read(rt)[3]);
    EXPECT_EQ(got >> 11, 31);
    EXPECT_NEAR((got >> 5) & 63, 32, 1);
    EXPECT_EQ(got & 31, 0);
    device->SetRenderTarget(0, back);
    back->Release();
    rt->Release();
    tex->Release();
}

// Counts the state changes that reach GL and expects none when states are set to the values they
// already have.
TEST_F(Rendering, RedundantStateCallsSendNothing) {
    PlainStates();
    Quad(0, 0, 4, 4, 0xffffffff);
    // The baseline is taken after a draw, so changes still pending from the setup are not counted
    // against the loop. The values repeated below must match those already in force, or the first
    // round would count as a change.
    unsigned long long before = d3d9test::GlStateChanges(device);
    for (int i = 0; i < 30; ++i) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Quad(0, 0, 4, 4, 0xffffffff);
    }
    EXPECT_EQ(d3d9test::GlStateChanges(device), before);
    // A real change must move the counter, which shows that the equality above did not come from a
    // counter that stands still. The draw gives a device that holds states back until drawing the
    // chance to send them.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Quad(0, 0, 4, 4, 0xffffffff);
    EXPECT_GT(d3d9test::GlStateChanges(device), before);
}

// Presents one colour, clears the next frame to another, and checks that a screen capture still
// shows the presented one.
TEST_F(Rendering, FrontBufferHoldsThePresentedImage) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff2080c0, 1.f, 0);
    // Present belongs outside a scene, so the open scene is closed first and a new one begun
    // afterwards.
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);  // the next frame does not show
    D3DDISPLAYMODE mode;
    device->GetDisplayMode(0, &mode);
    IDirect3DSurface9* shot = nullptr;
    // GetFrontBufferData copies the whole display, so the surface takes its size from the display
    // mode and not from the window.
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &shot, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);
    D3DLOCKED_RECT lr;
    shot->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    POINT origin = {0, 0};
    // The window's client area sits somewhere on the captured screen; its origin in screen
    // coordinates is where pixel (0, 0) of the image is found.
    ClientToScreen(window, &origin);
    auto at = [&](LONG x, LONG y) {
        DWORD d;
        // Rows are Pitch bytes apart, which may be more than width × 4.
        std::memcpy(&d, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        return d;
    };
    EXPECT_EQ(at(origin.x + 3, origin.y + 3), 0xff2080c0u);
    // Probes just right of the image to see that it does not spill over, skipped when that column
    // would be off the screen and so outside the locked surface.
    if (origin.x + LONG(kSize) + 2 < LONG(mode.Width)) {
        EXPECT_EQ(at(origin.x + LONG(kSize) + 2, origin.y + 3), 0xff000000u);
    }
    shot->UnlockRect();
    // A surface of the wrong size is refused.
    IDirect3DSurface9* small = nullptr;
    device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr);
    EXPECT_EQ(device->GetFrontBufferData(0, small), D3DERR_INVALIDCALL);
    small->Release();
    shot->Release();
}

// Gives each mip level its own colour, so the colour drawn tells which level was sampled.
TEST_F(Rendering, MipFilterNoneSamplesTheTopLevel) {
    PlainStates();
    IDirect3DTexture9* tex = nullptr;
    // A level count of 0 asks for the full chain: 4 × 4, 2 × 2 and 1 × 1, three levels.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    ASSERT_EQ(tex->GetLevelCount(), 3u);
    const D3DCOLOR levelColour[3] = {0xffff0000, 0xff00ff00, 0xff0000ff};
    for (UINT level = 0; level < 3; ++level) {
        D3DSURFACE_DESC d;
        tex->GetLevelDesc(level, &d);
        EXPECT_EQ(d.Width, 4u >> level);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(level, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < d.Height; ++y)
            for (UINT x = 0; x < d.Width; ++x)
                std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &levelColour[level], 4);
        tex->UnlockRect(level);
    }
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    struct {
        DWORD mip;
        D3DCOLOR expected;
    } cases[] = {{D3DTEXF_NONE, 0xffff0000}, {D3DTEXF_POINT, 0xff0000ff}};
    for (const auto& c : cases) {
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip);
        // Four texels per pixel on each axis select level log2(4) = 2, blue. With the mip filter
        // at NONE the size is ignored and level 0, red, is used. Green would mean a wrongly
        // computed level.
        Quad(0, 0, 1, 1, 0xffffffff);  // the whole 4 × 4 texture on one pixel: level 2 by size
        EXPECT_EQ(Pixel(0, 0), c.expected) << "mip filter " << c.mip;
    }
    device->SetTexture(0, nullptr);
    tex->Release();
}

// Checks how packed 16-bit texels widen to 8 bits per channel, alpha included, which is why it
// draws into a target that stores alpha.
TEST_F(Rendering, SixteenBitTextureFormatsSample) {
    PlainStates();
    // The 4-bit alpha 8 widens to 0x88, and full 5-bit or 6-bit channels widen to 0xff. Formats
    // without alpha read as opaque even where the unused top bit is 0, while A1R5G5B5 with that
    // bit clear gives alpha 0.
    struct {
        D3DFORMAT format;
        WORD texel;
        D3DCOLOR expected;
    } cases[] = {{D3DFMT_A4R4G4B4, 0x8fff, 0x88ffffff},  // the font's white with alpha 8
                 {D3DFMT_R5G6B5, 0xf800, 0xffff0000},
                 {D3DFMT_X1R5G5B5, 0x03e0, 0xff00ff00},
                 {D3DFMT_A1R5G5B5, 0x001f, 0x000000ff}};
    IDirect3DTexture9* rtTex = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rtTex,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* rt = nullptr;
    rtTex->GetSurfaceLevel(0, &rt);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    device->SetRenderTarget(0, rt);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    for (const auto& c : cases) {
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        tex->LockRect(0, &lr, nullptr, 0);
        std::memcpy(lr.pBits, &c.texel, 2);
        tex->UnlockRect(0);
        device->SetTexture(0, tex);
        Quad(0, 0, 4, 4, 0xffffffff);
        EXPECT_EQ(Read(rt)[0], c.expected) << c.format;
        device->SetTexture(0, nullptr);
        tex->Release();
    }
    device->SetRenderTarget(0, back);
    back->Release();
    rt->Release();
    rtTex->Release();
}

// Creates, draws and releases a texture and a vertex buffer three times over, changing the colour
// each time so that stale contents would be visible.
TEST_F(Rendering, ATextureMadeAfterAnotherWentIsTheOneDrawn) {
    PlainStates();
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // GL hands out the names of deleted objects again; the device must not take the new one for the old.
    for (D3DCOLOR colour : {0xffff0000u, 0xff00ff00u, 0xff0000ffu}) {
        IDirect3DTexture9* tex = MakeTexture(1, 1, {colour});
        device->SetTexture(0, tex);
        Quad(0, 0, 4, 4, 0xffffffff);
        EXPECT_EQ(Pixel(1, 1), colour);
        // Unbinding before the release drops the device's hold on the texture, so its GL object
        // can go and its name be free for the next pass.
        device->SetTexture(0, nullptr);
        tex->Release();
        IDirect3DVertexBuffer9* vb = nullptr;
        device->CreateVertexBuffer(4 * sizeof(RhwVertex), 0, kRhwFvf, D3DPOOL_MANAGED, &vb, nullptr);
        RhwVertex* v = nullptr;
        vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
        // Covers columns 4 to 7, next to the textured quad on columns 0 to 3, so the texture and
        // the buffer are judged on separate pixels.
        RhwVertex q[4] = {{3.5f, -0.5f, 0.5f, 1, colour, 0, 0},
                          {7.5f, -0.5f, 0.5f, 1, colour, 0, 0},
                          {3.5f, 3.5f, 0.5f, 1, colour, 0, 0},
                          {7.5f, 3.5f, 0.5f, 1, colour, 0, 0}};
        std::memcpy(v, q, sizeof q);
        vb->Unlock();
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetStreamSource(0, vb, 0, sizeof(RhwVertex));
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        EXPECT_EQ(Pixel(5, 1), colour);
        device->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
        // Back to the texture for the next pass; the buffer's quad needed the vertex colour
        // instead.
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
}

TEST_F(Rendering, MakingAndFillingTexturesLeavesTheBoundOneBound) {
    PlainStates();
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    IDirect3DTexture9* bound = MakeTexture(1, 1, {0xff20a060});
    device->SetTexture(0, bound);
    // This draw puts the bound texture into use before anything else is created, so the later draw
    // tests that it stays in place.
    Quad(0, 0, 4, 4, 0xffffffff);
    // Making and filling other textures and targets must not disturb what stage 0 samples.
    IDirect3DTexture9* other = MakeTexture(2, 2, {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff});
    // PreLoad makes the upload happen now, between the two draws, where it could displace the
    // texture that stage 0 uses.
    other->PreLoad();
    IDirect3DSurface9* rt = nullptr;
    device->CreateRenderTarget(4, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr);
    // Wipes the first quad, so the colour checked below has to come from the second draw. No
    // SetTexture call comes between the two draws.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    Quad(0, 0, 4, 4, 0xffffffff);
    EXPECT_EQ(Pixel(1, 1), 0xff20a060u);
    rt->Release();
    other->Release();
    device->SetTexture(0, nullptr);
    bound->Release();
}

// Draws the three kinds of thin shape at whole-number coordinates, which are pixel centres, so
// each falls on one row, column or pixel.
TEST_F(Rendering, LinesPointsAndWireframe) {
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    RhwVertex line[2] = {{2, 5, 0.5f, 1, 0xffff0000, 0, 0}, {12, 5, 0.5f, 1, 0xffff0000, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(RhwVertex)), D3D_OK);
    RhwVertex points[2] = {{20, 3, 0.5f, 1, 0xff00ff00, 0, 0}, {25, 7, 0.5f, 1, 0xff00ff00, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 2, points, sizeof(RhwVertex)), D3D_OK);
    // A wireframe triangle draws its edges and leaves its inside.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    RhwVertex tri[3] = {
        {4, 14, 0.5f, 1, 0xffffffff, 0, 0}, {28, 14, 0.5f, 1, 0xffffffff, 0, 0}, {4, 30, 0.5f, 1, 0xffffffff, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(RhwVertex)), D3D_OK);
    // Fill mode persists like any other state, so it goes back to solid once the outline is drawn.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    auto px = Read();
    auto at = [&](int x, int y) { return px[size_t(y) * kSize + size_t(x)]; };
    // The check stops short of both ends of the line, leaving out the pixels where the end-point
    // rule decides. Rows 4 and 6 then show that the line is one pixel thick.
    for (int x = 3; x < 11; ++x) EXPECT_EQ(at(x, 5), 0xffff0000u) << x;
    EXPECT_EQ(at(6, 4), 0xff000000u);
    EXPECT_EQ(at(6, 6), 0xff000000u);
    EXPECT_EQ(at(20, 3), 0xff00ff00u);
    EXPECT_EQ(at(25, 7), 0xff00ff00u);
    EXPECT_EQ(at(21, 3), 0xff000000u);
    EXPECT_EQ(at(12, 14), 0xffffffffu);  // top edge
    EXPECT_EQ(at(4, 22), 0xffffffffu);   // left edge
    // At row 19 the slanted edge is near x = 20, so (9, 19) lies between the left and slanted
    // edges and away from both.
    EXPECT_EQ(at(9, 19), 0xff000000u);   // inside
}

// Sends a quad through the transform path, unlike the pre-transformed vertices used elsewhere, and
// checks where its edges land.
TEST_F(Rendering, TransformedGeometryLandsOnPixelCentres) {
    // An orthographic projection of x, y in [-1, 1] onto the 32-pixel viewport: x = 0 is the left edge of
    // pixel 16 in GL terms but pixel 16's centre in Direct3D's, so a quad from 0 to 0.5 covers pixels 16..23.
    struct V {
        float x, y, z;
        D3DCOLOR c;
    } q[4] = {{0.f, 0.5f, 0.5f, 0xffffffff},
              {0.5f, 0.5f, 0.5f, 0xffffffff},
              {0.f, 0.f, 0.5f, 0xffffffff},
              {0.5f, 0.f, 0.5f, 0xffffffff}};
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V));
    auto px = Read();
    // Edges fall on pixel centres 16 and 24 (columns) and 8 and 16 (rows); away from them the cover is certain.
    EXPECT_EQ(px[10 * kSize + 17], 0xffffffffu);
    // x = 0.5 maps to 16 + 0.5 × 16 = 24, so column 23 is covered and 25 is not. Column 24 itself
    // lies on the edge and is not checked.
    EXPECT_EQ(px[10 * kSize + 23], 0xffffffffu);
    EXPECT_EQ(px[10 * kSize + 25], 0xff000000u);
    EXPECT_EQ(px[10 * kSize + 15], 0xff000000u);
    // The y axis is flipped: y = 0.5 is row 16 - 8 = 8 and y = 0 is row 16. Rows 9 and 15 are
    // therefore covered, and rows 7 and 17 stay black.
    EXPECT_EQ(px[9 * kSize + 20], 0xffffffffu);
    EXPECT_EQ(px[15 * kSize + 20], 0xffffffffu);
    EXPECT_EQ(px[7 * kSize + 20], 0xff000000u);
    EXPECT_EQ(px[17 * kSize + 20], 0xff000000u);
}

}  // namespace
