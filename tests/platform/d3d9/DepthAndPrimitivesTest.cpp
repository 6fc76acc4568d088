// The depth test as the scene drawing uses it (ZENABLE, ZWRITEENABLE, ZFUNC against a cleared z-buffer),
// and indexed strips and fans as entity geometry draws them.
#include <cstring>

#include "DeviceFixture.h"

namespace {

class DepthAndPrimitives : public DeviceFixture {
protected:
    // A quad over pixels [x0, x1) x [y0, y1) at depth z.
    HRESULT QuadAt(float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
        RhwVertex q[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1.f, c, 0, 0},
                          {x1 - 0.5f, y0 - 0.5f, z, 1.f, c, 0, 0},
                          {x0 - 0.5f, y1 - 0.5f, z, 1.f, c, 0, 0},
                          {x1 - 0.5f, y1 - 0.5f, z, 1.f, c, 0, 0}};
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(RhwVertex));
    }
};

TEST_F(DepthAndPrimitives, DepthTestAgainstAClearedZBuffer) {
    constexpr D3DCOLOR kFirst = 0xffff0000, kSecond = 0xff00ff00, kBack = 0xff000000;
    struct Case {
        const char* name;
        DWORD zEnable, zWriteFirst, zFunc;
        float clearZ, firstZ, secondZ;
        D3DCOLOR overlap;  // where the second quad covers the first
        D3DCOLOR secondOnly;  // where only the second quad lies
    };
    const Case cases[] = {
        {"nearer first hides a farther second", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 1.f, 0.2f, 0.6f, kFirst, kSecond},
        {"farther first is covered by a nearer second", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 1.f, 0.6f, 0.2f, kSecond,
         kSecond},
        {"equal depth passes LESSEQUAL", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 1.f, 0.4f, 0.4f, kSecond, kSecond},
        {"equal depth fails LESS", D3DZB_TRUE, TRUE, D3DCMP_LESS, 1.f, 0.4f, 0.4f, kFirst, kSecond},
        {"without z writes the first leaves no depth", D3DZB_TRUE, FALSE, D3DCMP_LESSEQUAL, 1.f, 0.2f, 0.6f, kSecond,
         kSecond},
        {"a clear to depth 0.5 hides what lies behind it", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 0.5f, 0.2f, 0.6f,
         kFirst, kBack},
        {"ZENABLE false draws in order", D3DZB_FALSE, TRUE, D3DCMP_LESSEQUAL, 1.f, 0.2f, 0.6f, kSecond, kSecond},
        {"GREATER keeps the farther", D3DZB_TRUE, TRUE, D3DCMP_GREATER, 0.f, 0.6f, 0.2f, kFirst, kSecond},
    };
    PlainStates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBack, c.clearZ, 0);
        device->SetRenderState(D3DRS_ZENABLE, c.zEnable);
        device->SetRenderState(D3DRS_ZFUNC, c.zFunc);
        device->SetRenderState(D3DRS_ZWRITEENABLE, c.zWriteFirst);
        ASSERT_EQ(QuadAt(0, 0, 16, 16, c.firstZ, kFirst), D3D_OK);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        ASSERT_EQ(QuadAt(8, 8, 24, 24, c.secondZ, kSecond), D3D_OK);
        auto px = Read();
        const bool firstShows = c.clearZ >= c.firstZ || c.zEnable == D3DZB_FALSE || c.zFunc == D3DCMP_GREATER;
        EXPECT_EQ(px[4 * kSize + 4], firstShows ? kFirst : kBack) << std::hex << px[4 * kSize + 4];
        EXPECT_EQ(px[12 * kSize + 12], c.overlap) << std::hex << px[12 * kSize + 12];
        EXPECT_EQ(px[20 * kSize + 20], c.secondOnly) << std::hex << px[20 * kSize + 20];
        EXPECT_EQ(px[28 * kSize + 28], kBack);
    }
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

TEST_F(DepthAndPrimitives, IndexedStripsAndFansOverManagedBuffers) {
    // Five vertices: the centre of a square and its four corners, in fan order around the centre.
    PlainStates();
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(RhwVertex), D3DUSAGE_WRITEONLY, kRhwFvf, D3DPOOL_MANAGED, &vb,
                                         nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(8 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
              D3D_OK);
    const D3DCOLOR c = 0xff3060c0;
    RhwVertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_NOSYSLOCK), D3D_OK);
    v[0] = {11.5f, 11.5f, 0.5f, 1, c, 0, 0};   // centre of [4, 20)
    v[1] = {3.5f, 3.5f, 0.5f, 1, c, 0, 0};     // top left
    v[2] = {19.5f, 3.5f, 0.5f, 1, c, 0, 0};    // top right
    v[3] = {19.5f, 19.5f, 0.5f, 1, c, 0, 0};   // bottom right
    v[4] = {3.5f, 19.5f, 0.5f, 1, c, 0, 0};    // bottom left
    v[5] = {-10.f, -10.f, 0.5f, 1, c, 0, 0};  // never named
    vb->Unlock();
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        WORD indices[8];
        UINT primitives;
        bool bottomRightCovered;  // the right triangle's lower half (toward the bottom right corner) is drawn
    };
    const Case cases[] = {
        {"whole fan", D3DPT_TRIANGLEFAN, {0, 1, 2, 3, 4, 1, 0, 0}, 4, true},
        {"half fan", D3DPT_TRIANGLEFAN, {0, 3, 4, 1, 0, 0, 0, 0}, 2, false},
        {"strip of the square", D3DPT_TRIANGLESTRIP, {1, 2, 4, 3, 0, 0, 0, 0}, 2, true},
        {"one triangle of a strip", D3DPT_TRIANGLESTRIP, {1, 2, 4, 3, 0, 0, 0, 0}, 1, false},
    };
    device->SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    device->SetIndices(ib);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WORD* idx = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
        std::memcpy(idx, k.indices, sizeof k.indices);
        ib->Unlock();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
        ASSERT_EQ(device->DrawIndexedPrimitive(k.type, 0, 0, 5, 0, k.primitives), D3D_OK);
        auto px = Read();
        EXPECT_EQ(px[7 * kSize + 5], c);  // left of the centre near the top left corner: in every case
        EXPECT_EQ(px[16 * kSize + 18], k.bottomRightCovered ? c : 0xff000000u);  // right of the centre, low
        EXPECT_EQ(px[2 * kSize + 2], 0xff000000u);   // outside the square
        EXPECT_EQ(px[21 * kSize + 12], 0xff000000u);
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

}  // namespace
