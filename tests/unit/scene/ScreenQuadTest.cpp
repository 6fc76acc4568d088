// The screen quad: four 24-byte vertices in corner order, faded by the alpha, drawn as one strip.
#include <gtest/gtest.h>

#include <cstring>

#include "scene/ScreenQuad.h"
#include "support/RecordingDevice.h"

namespace {

using orv::test::RecordingDevice;

std::vector<ScreenQuad::Vertex> DrawnVertices(const orv::test::RecordedCall& draw) {
    // The byte size over the vertex size gives the count, 96 / 24 = 4 for a quad. Copying the
    // bytes yields typed vertices without reading the raw buffer through a cast pointer.
    std::vector<ScreenQuad::Vertex> out(draw.vertices.size() / sizeof(ScreenQuad::Vertex));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(ScreenQuad::Vertex));
    return out;
}

TEST(ScreenQuad, DrawsTheCornersAsOneTexturedStrip) {
    RecordingDevice device;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    ScreenQuad quad;
    quad.SetDevice(&device);
    const D3DXVECTOR3 corners[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    const int alpha = 0;
    // Drops whatever the setup recorded, so that calls[0] to calls[2] below are Draw's own.
    device.ClearCalls();
    ASSERT_EQ(quad.Draw(corners[0], corners[1], corners[2], corners[3], texture, &alpha), S_OK);

    ASSERT_EQ(device.calls.size(), 3u);
    EXPECT_TRUE(device.calls[0].Is("SetTexture"));
    EXPECT_EQ(device.calls[0].object, texture);
    EXPECT_TRUE(device.calls[1].Is("SetFVF"));
    EXPECT_EQ(device.calls[1].value, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    const auto& draw = device.calls[2];
    ASSERT_TRUE(draw.Is("DrawPrimitiveUP"));
    EXPECT_EQ(draw.type, DWORD(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(draw.value, 2u);
    // The stride: 12 bytes of position, 4 of diffuse and 8 of texture coordinates, in line with
    // the vertex format checked above.
    EXPECT_EQ(draw.index, 24u);

    // Both values are exact in a float, so the loop can compare with EXPECT_EQ. v changes before
    // u, which makes corners 0, 1, 2 and 1, 2, 3 the two triangles of the strip.
    const float lo = 1.0f / 1024.0f, hi = 1.0f - 1.0f / 1024.0f;
    const float uv[4][2] = {{lo, lo}, {lo, hi}, {hi, lo}, {hi, hi}};
    const auto vertices = DrawnVertices(draw);
    ASSERT_EQ(vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertices[i].x, corners[i].x) << i;
        EXPECT_EQ(vertices[i].y, corners[i].y) << i;
        EXPECT_EQ(vertices[i].z, corners[i].z) << i;
        // Alpha 0: a fully transparent white quad.
        EXPECT_EQ(vertices[i].diffuse, 0x00FFFFFFu) << i;
        EXPECT_EQ(vertices[i].u, uv[i][0]) << i;
        EXPECT_EQ(vertices[i].v, uv[i][1]) << i;
    }
    texture->Release();
}

TEST(ScreenQuad, AlphaGoesIntoTheTopByteOfEveryDiffuse) {
    struct Case {
        const int* alpha;
        D3DCOLOR diffuse;
    };
    const int a250 = 250, a255 = 255, aOver = 400, aUnder = -3;
    // Alphas out of range are clamped, not masked: 400 is 0x190 and would leave 0x90 in the top
    // byte, but gives 0xFF, and -3 gives 0. A null alpha means opaque.
    const Case cases[] = {{&a250, 0xFAFFFFFF}, {&a255, 0xFFFFFFFF}, {&aOver, 0xFFFFFFFF},
                          {&aUnder, 0x00FFFFFF}, {nullptr, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        RecordingDevice device;
        ScreenQuad quad;
        quad.SetDevice(&device);
        const D3DXVECTOR3 p(0, 0, 0);
        quad.Draw(p, p, p, p, nullptr, c.alpha);
        const auto draws = device.CallsOf("DrawPrimitiveUP");
        ASSERT_EQ(draws.size(), 1u);
        for (const auto& v : DrawnVertices(draws[0])) EXPECT_EQ(v.diffuse, c.diffuse);
    }
}

TEST(ScreenQuad, DrawsOnTheCurrentDeviceAndReportsTheDraw) {
    RecordingDevice first, second;
    IDirect3DDevice9* current = &second;
    // A quad built on a pointer to the device pointer draws on the device found there; the later
    // SetDevice(&first) does not override it.
    ScreenQuad quad(&current);
    quad.SetDevice(&first);
    const D3DXVECTOR3 p(0, 0, 0);
    // The refused call is still recorded, so one recorded draw together with the returned error
    // shows that Draw tried once and passed the device's result on.
    second.FailNext("DrawPrimitiveUP", D3DERR_INVALIDCALL);
    EXPECT_EQ(quad.Draw(p, p, p, p, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_TRUE(first.CallsOf("DrawPrimitiveUP").empty());
    EXPECT_EQ(second.CallsOf("DrawPrimitiveUP").size(), 1u);
}

}  // namespace
