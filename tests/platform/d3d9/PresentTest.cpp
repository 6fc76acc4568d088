// Presenting with the copy swap effect: the back buffer keeps its image and the front buffer holds the
// presented one, whatever the next frame writes first; dynamic and static buffers locked with DISCARD; the
// test clock, which steps once per pass of presents; presents paced to the monitors' refresh.
#include <time.h>

#include <cstring>
#include <functional>
#include <string>

#include <mmsystem.h>

#include "DeviceFixture.h"
#include "internal/test_clock.h"
#include "kernel/KernelTestHooks.h"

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

namespace {

// One frame that exercises every place where rows are counted: clears of rectangles, a viewport that is not at
// the origin, culling of both windings, a scissor rectangle, pre-transformed and transformed vertices, depth.
void DrawRowTestFrame(IDirect3DDevice9* d, bool depth) {
    const UINT size = 32;  // the fixture's window
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, depth ? D3DZB_TRUE : D3DZB_FALSE);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), 0xff202020, 1.f, 0);
    D3DRECT r = {2, 3, 10, 7};
    d->Clear(1, &r, D3DCLEAR_TARGET, 0xffff0000, 1.f, 0);
    // Transformed triangles in a viewport of 20 x 16 at (4, 6): an orthographic view of [-1, 1] squared.
    D3DVIEWPORT9 vp = {4, 6, 20, 16, 0.f, 1.f};
    d->SetViewport(&vp);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.f;
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, &identity);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    struct Xyzc {
        float x, y, z;
        D3DCOLOR c;
    };
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Clockwise on screen, kept by CCW culling: the upper half's top left triangle.
    const Xyzc a[3] = {{-1, 1, 0.5f, 0xff00ff00}, {1, 1, 0.5f, 0xff00ff00}, {-1, 0, 0.5f, 0xff00ff00}};
    // Counter-clockwise on screen, culled by it: the lower half's top right triangle.
    const Xyzc b[3] = {{-1, 0, 0.5f, 0xffffffff}, {1, -1, 0.5f, 0xffffffff}, {1, 0, 0.5f, 0xffffffff}};
    // Counter-clockwise too, kept by CW culling: the lower half's bottom left triangle.
    const Xyzc c[3] = {{-1, 0, 0.5f, 0xffff00ff}, {-1, -1, 0.5f, 0xffff00ff}, {1, -1, 0.5f, 0xffff00ff}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, a, sizeof(Xyzc));
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, b, sizeof(Xyzc));
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, c, sizeof(Xyzc));
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, a, sizeof(Xyzc));  // culled now: changes nothing
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    vp = {0, 0, size, size, 0.f, 1.f};
    d->SetViewport(&vp);
    // A pre-transformed band through the scissor rectangle: only rows 24 to 27 and columns 1 to 29 are drawn.
    d->SetFVF(kRhwFvf);
    RECT scissor = {1, 24, 30, 28};
    d->SetScissorRect(&scissor);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    const RhwVertex band[4] = {{-0.5f, 21.5f, 0.3f, 1, 0xff0000ff, 0, 0},
                               {31.5f, 21.5f, 0.3f, 1, 0xff0000ff, 0, 0},
                               {-0.5f, 30.5f, 0.3f, 1, 0xff0000ff, 0, 0},
                               {31.5f, 30.5f, 0.3f, 1, 0xff0000ff, 0, 0}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, band, sizeof(RhwVertex));
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // Behind the band where depth is tested: a yellow quad over rows 20 to 31 shows only around the band.
    const RhwVertex behind[4] = {{11.5f, 19.5f, 0.6f, 1, 0xffffff00, 0, 0},
                                 {19.5f, 19.5f, 0.6f, 1, 0xffffff00, 0, 0},
                                 {11.5f, 31.5f, 0.6f, 1, 0xffffff00, 0, 0},
                                 {19.5f, 31.5f, 0.6f, 1, 0xffffff00, 0, 0}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, behind, sizeof(RhwVertex));
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

class WindowTarget : public Present {
protected:
    // Replaces the fixture's device by one that presents by discarding, as full screen does.
    void UseDiscardingDevice(D3DFORMAT depth) {
        device->EndScene();
        ASSERT_EQ(device->Release(), 0u);
        device = nullptr;
        ASSERT_EQ(CreateWindowed(&device, depth, D3DSWAPEFFECT_DISCARD), D3D_OK);
        discarding = pp;
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    D3DPRESENT_PARAMETERS discarding = {};
};

// The same frame through a discarding device (drawn straight into the window) and the fixture's copying one.
TEST_F(WindowTarget, DiscardingDeviceShowsTheSameFrameAsACopyingOne) {
    struct Case {
        const char* name;
        D3DFORMAT depth;
        bool readBackBufferFirst;  // reading the back buffer moves it out of the window before the present
    };
    const Case cases[] = {
        {"no depth buffer", D3DFMT_UNKNOWN, false},
        {"16-bit depth", D3DFMT_D16, false},
        {"24-bit depth with stencil", D3DFMT_D24S8, false},
        {"back buffer read before the present", D3DFMT_D16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference: the copying device's back buffer and front image.
        device->EndScene();
        ASSERT_EQ(device->Release(), 0u);
        device = nullptr;
        ASSERT_EQ(CreateWindowed(&device, c.depth), D3D_OK);
        device->BeginScene();
        DrawRowTestFrame(device, c.depth != D3DFMT_UNKNOWN);
        const std::vector<D3DCOLOR> reference = Read();
        PresentFrame();
        ASSERT_EQ(Front(), reference);
        // Spot checks of the reference against the rules, so both cannot be wrong alike.
        auto at = [&](UINT x, UINT y) { return reference[y * kSize + x]; };
        EXPECT_EQ(at(3, 4), 0xffff0000u);    // the cleared rectangle
        EXPECT_EQ(at(10, 4), 0xff202020u);   // beside it
        EXPECT_EQ(at(6, 8), 0xff00ff00u);    // the clockwise triangle, near the viewport's top left
        EXPECT_EQ(at(22, 16), 0xff202020u);  // the counter-clockwise one, culled
        EXPECT_EQ(at(6, 20), 0xffff00ffu);   // the counter-clockwise one drawn with CW culling
        EXPECT_EQ(at(5, 25), 0xff0000ffu);   // the band inside the scissor rectangle
        EXPECT_EQ(at(5, 23), 0xff202020u);   // above it
        EXPECT_EQ(at(30, 25), 0xff202020u);  // right of it
        EXPECT_EQ(at(15, 22), 0xffffff00u);  // the quad behind the band, above the band
        EXPECT_EQ(at(15, 25), c.depth != D3DFMT_UNKNOWN ? 0xff0000ffu : 0xffffff00u);

        UseDiscardingDevice(c.depth);
        DrawRowTestFrame(device, c.depth != D3DFMT_UNKNOWN);
        if (c.readBackBufferFirst) {
            EXPECT_EQ(Read(), reference);
            // Drawing goes on into the same image.
            D3DRECT r = {28, 0, 32, 2};
            device->Clear(1, &r, D3DCLEAR_TARGET, 0xffffffff, 1.f, 0);
        }
        PresentFrame();
        std::vector<D3DCOLOR> expected = reference;
        if (c.readBackBufferFirst)
            for (UINT y = 0; y < 2; ++y)
                for (UINT x = 28; x < 32; ++x) expected[y * kSize + x] = 0xffffffffu;
        const std::vector<D3DCOLOR> front = Front();
        if (front != expected) {
            std::string rows;
            for (UINT y = 0; y < kSize; ++y, rows += '\n')
                for (UINT x = 0; x < kSize; ++x) {
                    const D3DCOLOR f = front[y * kSize + x], e = expected[y * kSize + x];
                    rows += f == e ? '.' : (f == 0xff202020u ? 'o' : '#');
                }
            ADD_FAILURE() << "front differs where marked (o: background shows):\n" << rows;
        }
        // A second frame presents as well, and the front buffer follows it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff405060, 1.f, 0);
        PresentFrame();
        EXPECT_EQ(Front()[5 * kSize + 5], 0xff405060u);
        // After a reset the device draws and presents as before.
        device->EndScene();
        D3DPRESENT_PARAMETERS again = discarding;
        ASSERT_EQ(device->Reset(&again), D3D_OK);
        device->BeginScene();
        DrawRowTestFrame(device, c.depth != D3DFMT_UNKNOWN);
        PresentFrame();
        EXPECT_EQ(Front(), reference);
        device->EndScene();
        ASSERT_EQ(device->Release(), 0u);
        device = nullptr;
        ASSERT_EQ(CreateWindowed(&device), D3D_OK);
        device->BeginScene();
    }
}

// A reset to a size the window cannot hold takes the back buffer out of the window: the drawing then lands in
// its texture the right way up again.
TEST_F(WindowTarget, AResetOutOfTheWindowDrawsTheRightWayUp) {
    UseDiscardingDevice(D3DFMT_D16);
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff202020, 1.f, 0);
    ASSERT_EQ(Quad(0, 0, kSize, kSize / 2, 0xffff0000), D3D_OK);
    PresentFrame();
    device->EndScene();
    D3DPRESENT_PARAMETERS smaller = discarding;
    constexpr UINT kSmall = kSize / 2;
    smaller.BackBufferWidth = smaller.BackBufferHeight = kSmall;
    ASSERT_EQ(device->Reset(&smaller), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff202020, 1.f, 0);
    ASSERT_EQ(Quad(0, 0, kSmall, kSmall / 4, 0xffff0000), D3D_OK);
    const std::vector<D3DCOLOR> image = Read();
    ASSERT_EQ(image.size(), size_t(kSmall) * kSmall);
    EXPECT_EQ(image[1 * kSmall + 3], 0xffff0000u) << "the quad is not at the top";
    EXPECT_EQ(image[(kSmall - 2) * kSmall + 3], 0xff202020u) << "the quad is at the bottom";
}

}  // namespace

// ---- The test clock ----

namespace {

class TestClock : public DeviceFixture {
protected:
    void TearDown() override {
        plat::test::SetFixedClockStep(nullptr);
        if (second) {
            EXPECT_EQ(second->Release(), 0u);
        }
        if (secondWindow) DestroyWindow(secondWindow);
        DeviceFixture::TearDown();
    }
    // A second screen device in a window of its own.
    void OpenSecond() {
        secondWindow = CreateWindowExA(0, "D3D9LayerTest", "second", WS_POPUP | WS_VISIBLE, 40, 0, int(kSize),
                                       int(kSize), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(secondWindow, nullptr);
        D3DPRESENT_PARAMETERS secondPp = pp;
        secondPp.hDeviceWindow = secondWindow;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, secondWindow,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &secondPp, &second),
                  D3D_OK);
    }
    struct Clocks {
        LONGLONG counter;
        DWORD multimedia, ticks;
    };
    static Clocks Read() {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return {counter.QuadPart, timeGetTime(), GetTickCount()};
    }
    IDirect3DDevice9* second = nullptr;
    HWND secondWindow = nullptr;
};

TEST_F(TestClock, EveryClockStepsOncePerPassOfPresentsAndNeverWithRealTime) {
    OpenSecond();
    plat::test::SetFixedClockStep("20");
    ASSERT_TRUE(plat::FixedClockRunning());
    device->EndScene();
    // Which devices present in each pass: both, then only the second (the first skipped), then both again.
    const std::vector<std::vector<IDirect3DDevice9*>> passes = {
        {device, second}, {device, second}, {second}, {device, second}, {second}};
    Clocks before = Read();
    for (size_t p = 0; p < passes.size(); ++p) {
        SCOPED_TRACE(p);
        Sleep(30);  // real time passes; the test clock does not follow it
        const Clocks during = Read();
        EXPECT_EQ(during.counter, before.counter);
        EXPECT_EQ(during.multimedia, before.multimedia);
        for (IDirect3DDevice9* d : passes[p]) ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const Clocks after = Read();
        EXPECT_EQ(after.counter - before.counter, 20 * 10000);
        EXPECT_EQ(after.multimedia - before.multimedia, 20u);
        EXPECT_EQ(after.ticks - before.ticks, 20u);
        before = after;
    }
    device->BeginScene();
}

TEST_F(TestClock, AStepIsAPositiveNumberOfMillisecondsOrTheClockStaysReal) {
    struct StepCase {
        const char* text;
        LONGLONG ticks;  // per pass; 0: the real clock
    };
    const StepCase cases[] = {{"16.6667", 166667}, {"1", 10000}, {"60000", 600000000}, {"0", 0},
                              {"-5", 0},           {"fast", 0},  {"20ms", 0},          {"60001", 0}, {"", 0}};
    device->EndScene();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.text);
        plat::test::SetFixedClockStep(c.text);
        EXPECT_EQ(plat::FixedClockRunning(), c.ticks != 0);
        const Clocks before = Read();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        if (c.ticks != 0) {
            EXPECT_EQ(Read().counter - before.counter, c.ticks);
        }
    }
    device->BeginScene();
}

}  // namespace

// ---- Pacing to the display ----

namespace {

// Devices on a test machine of monitors with the given refresh rates; the Xvfb driver cannot wait for a
// display, so the layer paces presents with D3DPRESENT_INTERVAL_ONE itself.
class Pacing : public DeviceFixture {
protected:
    void TearDown() override {
        plat::test::SetFixedClockStep(nullptr);
        for (IDirect3DDevice9* d : opened) EXPECT_EQ(d->Release(), 0u);
        for (HWND w : windows) DestroyWindow(w);
        DeviceFixture::TearDown();
    }
    void Monitors(std::vector<UINT> refreshRates) {
        std::vector<d3d9test::AdapterSpec> machine;
        for (size_t i = 0; i < refreshRates.size(); ++i) {
            d3d9test::AdapterSpec spec;
            spec.rect = {LONG(i) * 1024, 0, LONG(i + 1) * 1024, 768};
            spec.refreshRate = refreshRates[i];
            machine.push_back(spec);
        }
        d3d9test::DescribeMachine(machine);
    }
    // A windowed device on the adapter, in a window of its own.
    IDirect3DDevice9* Open(UINT adapter, UINT interval) {
        HWND w = CreateWindowExA(0, "D3D9LayerTest", "paced", WS_POPUP | WS_VISIBLE, 40 * int(windows.size() + 1), 0,
                                 int(kSize), int(kSize), nullptr, nullptr, nullptr, nullptr);
        windows.push_back(w);
        D3DPRESENT_PARAMETERS p = pp;
        p.hDeviceWindow = w;
        p.PresentationInterval = interval;
        IDirect3DDevice9* d = nullptr;
        EXPECT_EQ(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, w, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &d), D3D_OK);
        if (d) opened.push_back(d);
        return d;
    }
    // Milliseconds that `passes` passes take, each presenting these devices in order, after one pass untimed
    // (which may still wait for the refresh of whatever presented before).
    static double PassesMs(const std::vector<IDirect3DDevice9*>& devices, int passes) {
        for (IDirect3DDevice9* d : devices) EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        timespec start{}, end{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (int p = 0; p < passes; ++p)
            for (IDirect3DDevice9* d : devices) EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        clock_gettime(CLOCK_MONOTONIC, &end);
        return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) * 1e-6;
    }
    std::vector<IDirect3DDevice9*> opened;
    std::vector<HWND> windows;
};

// Passes paced to a refresh of P milliseconds: each begins at least P after the one before, so n passes take
// at least (n - 1) P; a loaded machine may wake late, or draw late, by no more than the bound above allows.
void ExpectRefreshes(double ms, int passes, double refreshMs) {
    EXPECT_GE(ms, (passes - 1) * refreshMs);
    EXPECT_LT(ms, 1.6 * passes * refreshMs);
}

TEST_F(Pacing, IntervalOneShowsOneImagePerRefreshAndTheOtherWaysAreUnpaced) {
    struct Case {
        const char* name;
        UINT interval;
        const char* fixedStep;  // the test clock's step, or null for the real clock
        bool paced;
    };
    const Case cases[] = {
        {"interval one", D3DPRESENT_INTERVAL_ONE, nullptr, true},
        {"interval default (one)", D3DPRESENT_INTERVAL_DEFAULT, nullptr, true},
        {"interval immediate", D3DPRESENT_INTERVAL_IMMEDIATE, nullptr, false},
        {"interval one under the test clock", D3DPRESENT_INTERVAL_ONE, "20", false},
    };
    Monitors({100});
    device->EndScene();
    constexpr int kPasses = 30;
    constexpr double kRefreshMs = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::test::SetFixedClockStep(c.fixedStep);
        IDirect3DDevice9* d = Open(0, c.interval);
        ASSERT_NE(d, nullptr);
        const double ms = PassesMs({d}, kPasses);
        if (c.paced) {
            ExpectRefreshes(ms, kPasses, kRefreshMs);
        } else {
            EXPECT_LT(ms, 0.5 * kPasses * kRefreshMs);
        }
    }
    device->BeginScene();
}

TEST_F(Pacing, APassOverSeveralScreensTakesOneRefreshOfTheSlowestMonitor) {
    Monitors({100, 50, 50});
    device->EndScene();
    IDirect3DDevice9* fast = Open(0, D3DPRESENT_INTERVAL_ONE);
    IDirect3DDevice9* slow = Open(1, D3DPRESENT_INTERVAL_ONE);
    IDirect3DDevice9* slowToo = Open(2, D3DPRESENT_INTERVAL_ONE);
    IDirect3DDevice9* unpaced = Open(0, D3DPRESENT_INTERVAL_IMMEDIATE);
    ASSERT_TRUE(fast && slow && slowToo && unpaced);
    struct Case {
        const char* name;
        std::vector<IDirect3DDevice9*> pass;
        double refreshMs;
    };
    const Case cases[] = {
        {"the 100 Hz screen alone", {fast}, 10.0},
        {"all three screens (not one refresh each)", {fast, slow, slowToo}, 20.0},
        {"the 50 Hz screen alone", {slow}, 20.0},
        {"the 100 Hz screen and an unpaced one", {fast, unpaced}, 10.0},
    };
    constexpr int kPasses = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefreshes(PassesMs(c.pass, kPasses), kPasses, c.refreshMs);
    }
    device->BeginScene();
}

}  // namespace
