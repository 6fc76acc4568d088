// Presenting with the copy swap effect: the back buffer keeps its image and the front buffer holds the
// presented one, whatever the next frame writes first; dynamic and static buffers locked with DISCARD.
#include <cstring>
#include <functional>

#include "DeviceFixture.h"

namespace {

class Present : public DeviceFixture {
protected:
    // The front buffer's image under the window, as A8R8G8B8 rows of kSize pixels.
    std::vector<D3DCOLOR> Front() {
        D3DDISPLAYMODE mode;
        device->GetDisplayMode(0, &mode);
        IDirect3DSurface9* shot = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                      &shot, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        std::vector<D3DCOLOR> out(size_t(kSize) * kSize);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(shot->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < kSize; ++y)
            std::memcpy(&out[y * kSize], static_cast<BYTE*>(lr.pBits) + (origin.y + LONG(y)) * lr.Pitch + origin.x * 4,
                        kSize * 4);
        shot->UnlockRect();
        shot->Release();
        return out;
    }

    // Left half red, right half blue.
    void DrawFirstImage() {
        PlainStates();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.f, 0);
        D3DRECT right = {LONG(kSize / 2), 0, LONG(kSize), LONG(kSize)};
        device->Clear(1, &right, D3DCLEAR_TARGET, 0xff0000ff, 1.f, 0);
    }

    static D3DCOLOR FirstImageAt(UINT x) { return x < kSize / 2 ? 0xffff0000u : 0xff0000ffu; }

    void PresentFrame() {
        device->EndScene();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        device->BeginScene();
    }
};


TEST_F(Present, CopySwapEffectKeepsBothImagesWhateverIsWrittenNext) {
    struct Case {
        const char* name;
        std::function<void()> write;
        bool wholeTarget;  // the write covers the whole back buffer
    };
    const Case cases[] = {
        {"whole clear", [this] { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.f, 0); }, true},
        {"clear of a rectangle",
         [this] {
             D3DRECT r = {0, 0, 8, 8};
             device->Clear(1, &r, D3DCLEAR_TARGET, 0xff00ff00, 1.f, 0);
         },
         false},
        {"clear inside a smaller viewport",
         [this] {
             D3DVIEWPORT9 vp = {0, 0, 8, 8, 0.f, 1.f};
             device->SetViewport(&vp);
             device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.f, 0);
             vp = {0, 0, kSize, kSize, 0.f, 1.f};
             device->SetViewport(&vp);
         },
         false},
        {"a drawn quad", [this] { Quad(0, 0, 8, 8, 0xff00ff00); }, false},
        {"a colour fill",
         [this] {
             IDirect3DSurface9* back = nullptr;
             device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
             RECT r = {0, 0, 8, 8};
             device->ColorFill(back, &r, 0xff00ff00);
             back->Release();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawFirstImage();
        PresentFrame();
        c.write();
        const std::vector<D3DCOLOR> front = Front(), back = Read();
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) {
                ASSERT_EQ(front[y * kSize + x], FirstImageAt(x)) << "front " << x << "," << y;
                const bool written = c.wholeTarget || (x < 8 && y < 8);
                ASSERT_EQ(back[y * kSize + x], written ? 0xff00ff00u : FirstImageAt(x)) << "back " << x << "," << y;
            }
        // The next present shows what the back buffer holds now.
        PresentFrame();
        EXPECT_EQ(Front(), back);
    }
}

TEST_F(Present, ReadingTheFrontTwiceAfterACopyPresentGivesTheSameImage) {
    DrawFirstImage();
    PresentFrame();
    const std::vector<D3DCOLOR> first = Front();
    EXPECT_EQ(first[3], 0xffff0000u);
    EXPECT_EQ(first[kSize - 3], 0xff0000ffu);
    EXPECT_EQ(Front(), first);
    EXPECT_EQ(Read(), first);  // nothing was written since: the back buffer still holds it
}

// Four vertices of a quad covering columns [x0, x0 + 8) of rows [0, 8).
void FillQuad(void* at, float x0, D3DCOLOR c) {
    const float x1 = x0 + 8;
    RhwVertex q[4] = {{x0 - 0.5f, -0.5f, 0.5f, 1, c, 0, 0},
                      {x1 - 0.5f, -0.5f, 0.5f, 1, c, 0, 0},
                      {x0 - 0.5f, 7.5f, 0.5f, 1, c, 0, 0},
                      {x1 - 0.5f, 7.5f, 0.5f, 1, c, 0, 0}};
    std::memcpy(at, q, sizeof q);
}

TEST_F(Present, DiscardLocksOfDynamicAndStaticBuffers) {
    struct Case {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
    };
    const Case cases[] = {
        {"dynamic, default pool", D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT},
        {"dynamic, system memory", D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM},
        {"static, managed", 0, D3DPOOL_MANAGED},
    };
    const UINT quad = 4 * sizeof(RhwVertex);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainStates();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(3 * quad, c.usage, kRhwFvf, c.pool, &vb, nullptr), D3D_OK);
        device->SetStreamSource(0, vb, 0, sizeof(RhwVertex));
        // Three quads, each drawn once so the GL store holds them; then a discard rewrites the first.
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        FillQuad(p, 0, 0xffff0000);
        FillQuad(static_cast<BYTE*>(p) + quad, 8, 0xff00ff00);
        FillQuad(static_cast<BYTE*>(p) + 2 * quad, 16, 0xff0000ff);
        vb->Unlock();
        for (UINT i = 0; i < 3; ++i) ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2), D3D_OK);
        ASSERT_EQ(vb->Lock(0, quad, &p, D3DLOCK_DISCARD), D3D_OK);
        FillQuad(p, 24, 0xffffffff);
        vb->Unlock();
        // A no-overwrite lock after the discard adds its range to what is sent.
        ASSERT_EQ(vb->Lock(2 * quad, quad, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
        FillQuad(p, 16, 0xffffff00);
        vb->Unlock();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 8, 2), D3D_OK);
        auto px = Read();
        EXPECT_EQ(px[2 * kSize + 27], 0xffffffffu);  // the discarded range's new quad
        EXPECT_EQ(px[2 * kSize + 19], 0xffffff00u);  // the no-overwrite range
        EXPECT_EQ(px[2 * kSize + 3], 0xff000000u);   // the first quad was replaced
        if (!(c.usage & D3DUSAGE_DYNAMIC)) {
            // Without dynamic usage a discard keeps the rest of the buffer, which still draws.
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
            EXPECT_EQ(Read()[2 * kSize + 11], 0xff00ff00u);
        }
        device->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }
}

}  // namespace
