// TextureFont against the recording device: glyph texture sizes and contents, its device resources, the
// quads and batches DrawString emits, and MeasureText agreeing with them at every texture scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/TextureFont.h"
#include "support/RecordingDevice.h"

using orv::test::RecordedCall;
using orv::test::RecordedStateBlock;
using orv::test::RecordingDevice;

namespace {

// Strings the vertices of the recorded draws together in call order. Each drawn character gives
// six of them, so quad k starts at index 6 * k even when the text was split over several draws.
std::vector<TextureFont::Vertex> DrawnVertices(const RecordingDevice& device) {
    std::vector<TextureFont::Vertex> out;
    for (const RecordedCall& c : device.CallsOf("DrawPrimitive")) {
        // The recording holds plain bytes, so the count is the byte size divided by the vertex
        // size, and the bytes are copied instead of being read through a cast pointer.
        const size_t n = c.vertices.size() / sizeof(TextureFont::Vertex);
        const size_t first = out.size();
        out.resize(first + n);
        std::memcpy(out.data() + first, c.vertices.data(), n * sizeof(TextureFont::Vertex));
    }
    return out;
}

// It starts inside out, so the first vertex sets all four sides. With no vertices it stays that
// way, left at 1e9 and right at -1e9.
struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

Box Bounds(const std::vector<TextureFont::Vertex>& vertices) {
    Box b;
    for (const auto& v : vertices) {
        b.left = std::min(b.left, v.x);
        b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x);
        b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}

// A font already set up on its own recording device. The constructor cannot use the ASSERT macros,
// so it keeps both results for the test to check. The device is declared before the font and is
// therefore destroyed after it.
class FontOnDevice {
public:
    explicit FontOnDevice(unsigned points, DWORD maxTexture = 4096) : font("Arial", points) {
        // The maximum has to be in the caps before the texture is built, because the texture size
        // is chosen from it.
        device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = maxTexture;
        built = font.BuildGlyphTexture(&device);
        restored = font.CreateDeviceResources();
    }
    RecordingDevice device;
    TextureFont font;
    HRESULT built, restored;
};

// The scale is the size obtained over the size wanted. 48 points want 1024 texels, so a device
// limited to 512 gives 512 / 1024 = 0.5; 10 points want 256, and a limit of 128 gives 0.5 as well.
TEST(TextureFont, TextureSizeFollowsThePointSizeAndTheDeviceMaximum) {
    struct {
        unsigned points;
        DWORD maxTexture;
        unsigned size;
        float scale;
    } cases[] = {{10, 4096, 256, 1.0f}, {30, 4096, 512, 1.0f}, {48, 4096, 1024, 1.0f}, {48, 512, 512, 0.5f},
                 {10, 128, 128, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        SCOPED_TRACE(c.maxTexture);
        FontOnDevice f(c.points, c.maxTexture);
        ASSERT_EQ(f.built, D3D_OK);
        EXPECT_EQ(f.font.textureWidth, c.size);
        EXPECT_EQ(f.font.textureHeight, c.size);
        EXPECT_FLOAT_EQ(f.font.textureScale, c.scale);
        const auto creates = f.device.CallsOf("CreateTexture");
        ASSERT_EQ(creates.size(), 1u);
        EXPECT_EQ(creates[0].index, c.size);          // width
        EXPECT_EQ(creates[0].start, c.size);          // height
        EXPECT_EQ(creates[0].value, 1u);              // one level
        EXPECT_EQ(creates[0].type, DWORD(D3DFMT_A4R4G4B4));
    }
}

TEST(TextureFont, GlyphTextureHoldsWhiteTexelsWithCoverageAlpha) {
    FontOnDevice f(10);
    ASSERT_EQ(f.built, D3D_OK);
    D3DSURFACE_DESC desc{};
    f.font.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    D3DLOCKED_RECT rect{};
    ASSERT_EQ(f.font.texture->LockRect(0, &rect, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes, not texels, so the row offset is added to a BYTE pointer before the cast
    // to 16-bit texels.
    auto texel = [&](unsigned x, unsigned y) {
        return reinterpret_cast<const WORD*>(static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch)[x];
    };
    for (unsigned y = 0; y < desc.Height; ++y)
        for (unsigned x = 0; x < desc.Width; ++x) {
            const WORD t = texel(x, y);
            // In A4R4G4B4 the top four bits are alpha and the low twelve are colour. A texel is
            // either all zero or full white at some alpha: 0x8FFF passes, 0x8888 does not.
            ASSERT_TRUE(t == 0 || (t & 0x0FFF) == 0x0FFF) << x << "," << y;
        }
    // Inside the rectangle of 'W' some texels are covered; the space has none.
    auto covered = [&](char c) {
        // The table begins at the space, character 32, so 'W' (87) is entry 55. An entry holds
        // left, top, right and bottom as texture coordinates.
        const float* g = f.font.glyphs[c - 32];
        int count = 0;
        // At 10 points the texture is 256 texels wide and high, which turns the coordinates into
        // texels. The right and bottom edges are exclusive.
        for (unsigned y = unsigned(g[1] * 256); y < unsigned(g[3] * 256); ++y)
            for (unsigned x = unsigned(g[0] * 256); x < unsigned(g[2] * 256); ++x) count += texel(x, y) != 0;
        return count;
    };
    EXPECT_GT(covered('W'), 10);
    EXPECT_EQ(covered(' '), 0);
    f.font.texture->UnlockRect(0);

    // Glyph rectangles: inside the texture, one row's height each, character 127 empty.
    for (int c = 32; c < 127; ++c) {
        const float* g = f.font.glyphs[c - 32];
        EXPECT_GE(g[0], 0.0f);
        EXPECT_LE(g[2], 1.0f);
        EXPECT_LT(g[1], g[3]) << c;
        EXPECT_LE(g[3], 1.0f);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.font.glyphs[127 - 32][i], 0.0f);
}

// A full batch is 50 characters of six vertices, 300 in all, and at 28 bytes a vertex that makes
// the 8400 bytes expected here.
TEST(TextureFont, DeviceResourcesAreABufferOf300VerticesAndTwoEqualStateBlocks) {
    FontOnDevice f(10);
    ASSERT_EQ(f.restored, D3D_OK);
    D3DVERTEXBUFFER_DESC vb{};
    ASSERT_EQ(f.font.vertexBuffer->GetDesc(&vb), D3D_OK);
    EXPECT_EQ(vb.Size, 8400u);
    // The discard locks in DrawString need a dynamic buffer. Default pool resources must be
    // released before a device reset, while the managed glyph texture survives one; hence the
    // separate pair of calls for these resources.
    EXPECT_EQ(vb.Usage, DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    EXPECT_EQ(vb.Pool, D3DPOOL_DEFAULT);

    // Capture refreshes only the states a block already contains. The saved block must therefore
    // list every state the draw block changes, or that state would stay changed after drawing.
    for (IDirect3DStateBlock9* block : {f.font.savedState, f.font.drawState}) {
        const auto* b = static_cast<const RecordedStateBlock*>(block);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
        EXPECT_EQ(b->RenderState(D3DRS_SRCBLEND), D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(b->RenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCCOLOR);
        EXPECT_EQ(b->RenderState(D3DRS_ALPHATESTENABLE), TRUE);
        EXPECT_EQ(b->RenderState(D3DRS_ALPHAREF), 0);
        EXPECT_EQ(b->RenderState(D3DRS_ZENABLE), FALSE);
        EXPECT_EQ(b->RenderState(D3DRS_COLORWRITEENABLE), 0x0F);
        EXPECT_EQ(b->RenderState(D3DRS_FOGENABLE), FALSE);
        EXPECT_EQ(b->RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
        EXPECT_EQ(b->TextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
        EXPECT_EQ(b->TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
        EXPECT_EQ(b->SamplerState(0, D3DSAMP_MIPFILTER), D3DTEXF_NONE);
        // The block refers to the glyph texture itself, so BuildGlyphTexture has to come before
        // CreateDeviceResources.
        const auto textures = std::count_if(b->calls.begin(), b->calls.end(), [&](const RecordedCall& c) {
            return c.Is("SetTexture") && c.index == 0 && c.object == f.font.texture;
        });
        EXPECT_EQ(textures, 1);
    }
    // Capture overwrites the values in the saved block; if both were one block, the draw states
    // would be lost at the first DrawString.
    EXPECT_NE(f.font.savedState, f.font.drawState);
}

TEST(TextureFont, DrawStringSetsItsStatesAndPutsTheOldOnesBack) {
    FontOnDevice f(10);
    // A source blend that the font itself does not use, so that finding it again at the end proves
    // the restore.
    f.device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    // Drops the calls made while setting up, so that index 0 below is the first call of
    // DrawString.
    f.device.ClearCalls();
    ASSERT_EQ(f.font.DrawString(10, 10, 0xFF32B4C8, "Hi"), D3D_OK);
    std::vector<std::string> methods;
    for (const auto& c : f.device.calls) methods.push_back(c.method);
    // Capture has to precede the first Apply, or the font's own states would be saved as the old
    // ones. The last Apply puts the captured values back.
    EXPECT_EQ(methods, (std::vector<std::string>{"StateBlock::Capture", "StateBlock::Apply", "SetFVF",
                                                 "SetStreamSource", "SetRenderState", "SetRenderState",
                                                 "VertexBuffer::Lock", "VertexBuffer::Unlock", "DrawPrimitive",
                                                 "StateBlock::Apply"}));
    EXPECT_EQ(f.device.calls[0].object, f.font.savedState);
    EXPECT_EQ(f.device.calls[1].object, f.font.drawState);
    EXPECT_EQ(f.device.calls[2].value, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    // The stride: 16 bytes of position with rhw, 4 of colour and 8 of texture coordinates.
    EXPECT_EQ(f.device.calls[3].value, 28u);
    // The blend factors are set after the draw block is applied and so replace its own, whose
    // source factor is INVSRCALPHA. Set earlier, they would be overwritten by the block.
    EXPECT_EQ(f.device.calls[4].value, DWORD(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(f.device.calls[5].value, DWORD(D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(f.device.calls[6].value, DWORD(D3DLOCK_DISCARD));
    EXPECT_EQ(f.device.calls[8].value, 4u);  // two characters, two triangles each
    EXPECT_EQ(f.device.calls[9].object, f.font.savedState);
    EXPECT_EQ(f.device.CurrentRenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
}

// The cases sit on both sides of a full batch: 150 characters make exactly three draws with no
// empty fourth, and 151 add one draw of two triangles.
TEST(TextureFont, DrawsInBatchesOfFiftyCharacters) {
    struct {
        size_t characters;
        std::vector<DWORD> batches;  // triangles per draw
    } cases[] = {{1, {2}}, {50, {100}}, {60, {100, 20}}, {150, {100, 100, 100}}, {151, {100, 100, 100, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        FontOnDevice f(10);
        std::string text;
        for (size_t i = 0; i < c.characters; ++i) text += char('A' + i % 26);
        ASSERT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, text.c_str()), D3D_OK);
        std::vector<DWORD> batches;
        for (const auto& draw : f.device.CallsOf("DrawPrimitive")) {
            EXPECT_EQ(draw.type, DWORD(D3DPT_TRIANGLELIST));
            // Each batch is written from the start of the buffer again, which the discard lock
            // allows while earlier draws may still be pending.
            EXPECT_EQ(draw.start, 0u);
            batches.push_back(draw.value);
        }
        EXPECT_EQ(batches, c.batches);
        // One discard lock per batch and none left open.
        const auto locks = f.device.CallsOf("VertexBuffer::Lock");
        for (const auto& l : locks) EXPECT_EQ(l.value, DWORD(D3DLOCK_DISCARD));
        EXPECT_EQ(locks.size(), f.device.CallsOf("VertexBuffer::Unlock").size());
        EXPECT_EQ(DrawnVertices(f.device).size(), c.characters * 6);
    }
}

TEST(TextureFont, QuadsSitOnPixelCentresAndNewlinesReturnToTheStart) {
    FontOnDevice f(10);
    ASSERT_EQ(f.font.DrawString(10, 20, 0xFF32B4C8, "AB\nC"), D3D_OK);
    const auto v = DrawnVertices(f.device);
    // Three characters of six vertices each; the newline emits no quad.
    ASSERT_EQ(v.size(), 18u);
    const float* a = f.font.glyphs['A' - 32];
    const float* c = f.font.glyphs['C' - 32];
    const float wA = (a[2] - a[0]) * 256, h = (a[3] - a[1]) * 256;
    // The line height is that of the space's glyph, entry 0 of the table.
    const float lineHeight = (f.font.glyphs[0][3] - f.font.glyphs[0][1]) * 256;
    // 'A': from (9.5, 19.5); 'B' starts where 'A' ends; 'C' one line lower at the starting x.
    EXPECT_FLOAT_EQ(v[1].x, 9.5f);
    // In Direct3D 9 whole screen coordinates fall on pixel centres, so the quad moves up and left
    // by half a pixel, 20 becoming 19.5, to lay texels exactly over pixels. Vertex 1 of a quad is
    // its top left corner, hence 7 for 'B' and 13 for 'C'.
    EXPECT_FLOAT_EQ(v[1].y, 19.5f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f + h);
    EXPECT_FLOAT_EQ(v[2].x, 9.5f + wA);
    EXPECT_FLOAT_EQ(v[7].x, 9.5f + wA);
    EXPECT_FLOAT_EQ(v[13].x, 9.5f);
    EXPECT_FLOAT_EQ(v[13].y, 19.5f + lineHeight);
    EXPECT_FLOAT_EQ(v[13].u, c[0]);
    EXPECT_FLOAT_EQ(v[13].v, c[1]);
    for (const auto& p : v) {
        EXPECT_EQ(p.color, 0xFF32B4C8u);
        EXPECT_FLOAT_EQ(p.z, 0.9f);
        EXPECT_FLOAT_EQ(p.rhw, 1.0f);
    }
}

TEST(TextureFont, ControlCharactersHighCharactersAndDeleteDrawNothing) {
    FontOnDevice plain(10), mixed(10);
    ASSERT_EQ(plain.font.DrawString(5, 5, 0xFFFFFFFF, "ab"), D3D_OK);
    // The literal is split before the 'b' because 'b' is a hex digit and would otherwise join the
    // escape. Where char is signed, 0x80 is -128 and would give table index -160, so such
    // characters must be skipped before the lookup.
    ASSERT_EQ(mixed.font.DrawString(5, 5, 0xFFFFFFFF, "\ta\x7f\x80\x01\xff" "b\r"), D3D_OK);
    const auto p = DrawnVertices(plain.device), m = DrawnVertices(mixed.device);
    // Equal counts and positions show that a skipped character costs neither a quad nor any width.
    ASSERT_EQ(m.size(), p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_FLOAT_EQ(m[i].x, p[i].x);
        EXPECT_FLOAT_EQ(m[i].y, p[i].y);
    }
    SIZE a{}, b{};
    plain.font.MeasureText("ab", &a);
    plain.font.MeasureText("\ta\x7f\x80\x01\xff" "b\r", &b);
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.cy, b.cy);
}

TEST(TextureFont, MeasureTextAgreesWithDrawStringAtEveryScale) {
    // Each point size runs once with room to spare and once on a device too small for it. The
    // limits give scales of 0.5 for 10 and 30 points and 0.25 for 48, where 1024 texels are wanted
    // and 256 allowed.
    struct {
        unsigned points;
        DWORD maxTexture;
    } scales[] = {{10, 4096}, {10, 128}, {30, 4096}, {30, 256}, {48, 4096}, {48, 256}};
    // The third text has its widest line in the middle, so a width taken from the first or last
    // line alone would not match.
    const char* texts[] = {"Orvanel", "Exit: space bar\nHelp: F1", "W\nWWWWWWWWWW\nW", "a b  c"};
    for (const auto& s : scales) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::to_string(s.points) + " pt, max " + std::to_string(s.maxTexture) + ": " + text);
            FontOnDevice f(s.points, s.maxTexture);
            ASSERT_EQ(f.font.DrawString(10, 10, 0xFFFFFFFF, text), D3D_OK);
            const Box drawn = Bounds(DrawnVertices(f.device));
            SIZE measured{};
            ASSERT_EQ(f.font.MeasureText(text, &measured), D3D_OK);
            // Measuring truncates to whole pixels.
            EXPECT_NEAR(drawn.left, 9.5f, 1e-4);
            EXPECT_NEAR(drawn.top, 9.5f, 1e-4);
            // The measured size may fall short of the drawn one by less than a pixel: a width of
            // 73.6 measures as 73. The height check below also allows for float rounding.
            EXPECT_GE(drawn.right - drawn.left, float(measured.cx));
            EXPECT_LT(drawn.right - drawn.left, float(measured.cx) + 1.0f);
            EXPECT_GE(drawn.bottom - drawn.top, float(measured.cy) - 1e-3f);
            EXPECT_LT(drawn.bottom - drawn.top, float(measured.cy) + 1.0f);
        }
    }
}

TEST(TextureFont, MeasuresWithoutADeviceAndRefusesBadArguments) {
    TextureFont font("Arial", 10);
    SIZE size{7, 7};
    EXPECT_EQ(font.MeasureText(nullptr, &size), E_FAIL);
    EXPECT_EQ(font.MeasureText("x", nullptr), E_FAIL);
    // This font was never built on a device, so drawing fails.
    EXPECT_EQ(font.DrawString(0, 0, 0, "x"), E_FAIL);

    FontOnDevice f(10);
    EXPECT_EQ(f.font.DrawString(0, 0, 0, nullptr), E_FAIL);
    SIZE empty{};
    EXPECT_EQ(f.font.MeasureText("", &empty), D3D_OK);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GT(empty.cy, 0);  // one line
    // Between the lost and the restored hooks the font has a device but nothing to draw with.
    f.font.ReleaseDeviceResources();
    EXPECT_EQ(f.font.DrawString(0, 0, 0, "x"), E_FAIL);
    // The glyph texture is kept through ReleaseDeviceResources, so drawing works again without
    // another BuildGlyphTexture.
    EXPECT_EQ(f.font.CreateDeviceResources(), D3D_OK);
    EXPECT_EQ(f.font.DrawString(0, 0, 0, "x"), D3D_OK);
}

TEST(TextureFont, FailuresAreReturnedAndReleaseLeavesNothingBehind) {
    {
        RecordingDevice device;
        TextureFont font("Arial", 10);
        device.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(font.BuildGlyphTexture(&device), D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(font.texture, nullptr);
    }
    {
        FontOnDevice f(10);
        // The fixture has already created the buffer and blocks; they go first, so that the next
        // call creates them afresh and meets the failure.
        f.font.ReleaseDeviceResources();
        f.device.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(f.font.CreateDeviceResources(), D3DERR_OUTOFVIDEOMEMORY);
        // Release must also cope with a half-finished set of resources: here the texture exists
        // but the vertex buffer does not.
        f.font.Release();
        EXPECT_EQ(f.font.device, nullptr);
        EXPECT_EQ(f.device.LiveObjects(), 0);
    }
    {
        // The font object outlives its device: built again for the next one.
        RecordingDevice device;
        FontOnDevice f(10);
        // Lets go of the fixture's device before the same font is built on the other one.
        f.font.Release();
        ASSERT_EQ(f.font.BuildGlyphTexture(&device), D3D_OK);
        ASSERT_EQ(f.font.CreateDeviceResources(), D3D_OK);
        EXPECT_EQ(f.font.DrawString(1, 1, 0xFFFFFFFF, "again"), D3D_OK);
        EXPECT_EQ(device.CallsOf("DrawPrimitive").size(), 1u);
        f.font.Release();
        // The saved states put the texture back to none, but the vertex buffer stays the stream source, and
        // the device keeps it until it is unbound.
        EXPECT_EQ(device.CurrentTexture(0), nullptr);
        EXPECT_EQ(device.LiveObjects(), 1);
        // Unbinding drops the device's reference to the buffer, the last one left, and the count
        // goes from 1 to 0.
        device.SetStreamSource(0, nullptr, 0, 0);
        EXPECT_EQ(device.LiveObjects(), 0);
    }
}

}  // namespace
