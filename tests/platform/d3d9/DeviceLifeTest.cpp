// Adapters, modes and caps of a described machine; device creation, loss, Reset and state blocks.
#include "DeviceFixture.h"

#include "d3d9/D3D9Internal.h"

namespace {

// Checks a Direct3D 9 layer from the outside: format helpers and adapter queries first, then a
// live device through creation, loss, Reset, state blocks and full screen. The DeviceLife tests
// share the fixture's device, which starts inside a scene, so a test that must be outside one
// calls EndScene first and BeginScene again before it returns. Machine descriptions, forced
// failures and the environment variable persist beyond the call that sets them, so a test that
// sets one also undoes it. The full-screen test uses no fixture and builds its own windows and
// device.
TEST(FvfLayout, StridesOfTheFormatsInUse) {
    struct {
        DWORD fvf;
        // Bytes per vertex, the sum of the parts in the flags. A position takes 12, or 16 with
        // RHW, a normal 12, a colour 4 and a texture coordinate set 8 unless a size flag says
        // otherwise. The last case gives set 1 three floats: 12 + 4 + 4 + 8 + 12 = 40.
        UINT stride;
    } cases[] = {{D3DFVF_XYZ | D3DFVF_TEX1, 20},
                 {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
                 {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
                 {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
                 {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
                 {D3DFVF_XYZ, 12},
                 {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), 40}};
    for (const auto& c : cases) {
        d3d9gl::FvfLayout l = d3d9gl::DecodeFvf(c.fvf);
        EXPECT_TRUE(l.valid);
        EXPECT_EQ(l.stride, c.stride) << std::hex << c.fvf;
    }
    EXPECT_FALSE(d3d9gl::DecodeFvf(D3DFVF_DIFFUSE).valid);  // no position
}

// Writes a colour in each format and reads it back, so the expected value shows both the bits lost
// in storing and the way the remaining ones are widened to eight again.
TEST(PixelFormats, SixteenBitRoundTrips) {
    struct {
        D3DFORMAT format;
        // Green 0x80 becomes 32 of 63 in R5G6B5 and widens to 130, which is 0x82. Formats without
        // alpha read back as opaque. One-bit alpha turns 0x7f into 0, while 0x88ff0011 survives
        // four bits per channel because both digits of every channel are equal.
        D3DCOLOR in, out;
    } cases[] = {{D3DFMT_R5G6B5, 0xffff8000, 0xffff8200},   {D3DFMT_X1R5G5B5, 0x00ff0000, 0xffff0000},
                 {D3DFMT_A1R5G5B5, 0x7f00ff00, 0x0000ff00}, {D3DFMT_A4R4G4B4, 0x88ff0011, 0x88ff0011},
                 {D3DFMT_X8R8G8B8, 0x00123456, 0xff123456}, {D3DFMT_A8R8G8B8, 0x12345678, 0x12345678}};
    for (const auto& c : cases) {
        // Four bytes hold the widest format of the table; the 16-bit ones need two of them.
        BYTE px[4] = {};
        d3d9gl::WritePixel(c.format, px, c.in);
        EXPECT_EQ(d3d9gl::ReadPixel(c.format, px), c.out) << c.format;
    }
}

// Describes two unlike adapters and checks that every query answers for the adapter it is asked
// about.
TEST(Adapters, DescribedMachine) {
    d3d9test::AdapterSpec first;
    // Left, top, right, bottom in desktop coordinates. The second monitor starts where this one
    // ends, so its width is 1824 - 1024 = 800.
    first.rect = {0, 0, 1024, 768};
    first.description = "First";
    d3d9test::AdapterSpec second;
    second.rect = {1024, 0, 1824, 600};
    second.description = "Second";
    // With HAL off and REF on, the same question about adapter 1 gets a different answer for each
    // device type in the checks below.
    second.hal = false;
    second.ref = true;
    second.depthFormats = {D3DFMT_D16};
    // An explicit list takes the place of the standard sizes that the first adapter gets, hence
    // one R5G6B5 mode here against three there.
    second.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}};
    d3d9test::DescribeMachine({first, second});
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(Direct3DCreate9(31), nullptr);  // another SDK version is refused
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);

    // The standard sizes up to the monitor's, in both formats.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 3u);  // 640x480, 800x600, 1024x768
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 3u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X1R5G5B5), 0u);
    D3DDISPLAYMODE m;
    // Mode indices start at zero: with three modes, 2 is the largest size and 3 is already out of
    // range.
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &m), D3D_OK);
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 3, &m), D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &m), D3D_OK);
    EXPECT_EQ(m.Width, 800u);
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 1u);

    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3DERR_NOTAVAILABLE);
    // The last argument asks for a windowed device. The 16-bit pair accepted for full screen two
    // checks above is refused in a window.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    // The back buffer may add an alpha channel to the display format, so the two formats need not
    // be identical.
    EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
    // An adapter index past the end is an invalid call, unlike a device type or format that an
    // existing adapter lacks, which is merely not available.
    EXPECT_EQ(d3d->CheckDeviceType(2, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_INVALIDCALL);

    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3D_OK);
    // Adapter 1 lists D16 as its one depth format, so D24S8 is refused here although adapter 0
    // accepts it.
    EXPECT_EQ(d3d->CheckDeviceFormat(1, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(1, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4), D3D_OK);

    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_WFOG);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);

    D3DADAPTER_IDENTIFIER9 a, b, a2;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &a), D3D_OK);
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &b), D3D_OK);
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &a2), D3D_OK);
    EXPECT_STREQ(a.Description, "First");
    // The identifier has to be the same on repeated queries of one adapter and differ between
    // adapters, so that it can be used to recognise an adapter.
    EXPECT_TRUE(a.DeviceIdentifier == a2.DeviceIdentifier);
    EXPECT_FALSE(a.DeviceIdentifier == b.DeviceIdentifier);
    d3d->Release();
    // Drops the two-adapter description, which would otherwise still be in force for the tests
    // that follow.
    d3d9test::DescribeMachine({});
}

class DeviceLife : public DeviceFixture {};

TEST_F(DeviceLife, DefaultStatesAfterCreation) {
    struct {
        D3DRENDERSTATETYPE state;
        // States that hold a float are passed as its bits: 0x3f800000 is 1.0f. ZENABLE starts as
        // true only on a device created with an automatic depth buffer.
        DWORD value;
    } cases[] = {{D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_LIGHTING, TRUE},           {D3DRS_CULLMODE, D3DCULL_CCW},
                 {D3DRS_SRCBLEND, D3DBLEND_ONE},   {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                 {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORVERTEX, TRUE},        {D3DRS_COLORWRITEENABLE, 0xf},
                 {D3DRS_FOGDENSITY, 0x3f800000},   {D3DRS_TEXTUREFACTOR, 0xffffffff}};
    for (const auto& c : cases) {
        // No expected value in the table is zero, so a call that leaves the variable untouched
        // fails the comparison.
        DWORD v = 0;
        device->GetRenderState(c.state, &v);
        EXPECT_EQ(v, c.value) << c.state;
    }
    DWORD v = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_POINT));
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, kSize);
    IDirect3DSurface9* bb = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DSURFACE_DESC d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.Width, kSize);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    // GetBackBuffer adds a reference that the caller must give back.
    bb->Release();
    D3DDEVICE_CREATION_PARAMETERS cp;
    device->GetCreationParameters(&cp);
    EXPECT_EQ(cp.hFocusWindow, window);
    EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_HAL);
}

// Removes the obstacles to a reset one at a time: first the default-pool buffer blocks it, then
// the state block alone, and after that it succeeds.
TEST_F(DeviceLife, ResetRefusedWhileDefaultPoolResourcesOrStateBlocksLive) {
    device->EndScene();
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    IDirect3DVertexBuffer9* managed = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    device->SetStreamSource(0, vb, 0, 24);
    // Reset may write the values it settled on back into the structure, so each attempt starts
    // from a fresh copy of the fixture's parameters.
    D3DPRESENT_PARAMETERS p = pp;
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // A refused reset leaves the device unusable until a later one succeeds, even though it was
    // never lost.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    vb->Release();  // still bound to stream 0: the binding does not count
    IDirect3DStateBlock9* block = nullptr;
    device->BeginStateBlock();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->EndStateBlock(&block);
    p = pp;
    // The vertex buffer no longer has an application reference, so the state block is what makes
    // this attempt fail.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    block->Release();
    // Moves lighting away from its default of TRUE; otherwise the check after the reset would pass
    // without anything having been restored.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    p = pp;
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    DWORD v = 0;
    device->GetRenderState(D3DRS_LIGHTING, &v);
    EXPECT_EQ(v, DWORD(TRUE));  // defaults again
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT off, stride;
    // The reset also cleared the stream binding, which was the last use of the released buffer, so
    // vb must not be touched from here on.
    device->GetStreamSource(0, &stream, &off, &stride);
    EXPECT_EQ(stream, nullptr);
    // A reset to another size gives a back buffer and a viewport of that size.
    p = pp;
    p.BackBufferWidth = 16;
    p.BackBufferHeight = 8;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    IDirect3DSurface9* bb = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DSURFACE_DESC d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.Width, 16u);
    EXPECT_EQ(d.Height, 8u);
    bb->Release();
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 16u);
    EXPECT_EQ(vp.Height, 8u);
    managed->Release();  // managed resources survive a reset
    device->BeginScene();
}

// Walks the states in order: lost, then ready to be reset, then working. Ending the loss is not
// enough to leave the middle state; only a successful Reset does that.
TEST_F(DeviceLife, LostDeviceThenNotResetThenRestored) {
    device->EndScene();
    d3d9test::SetDeviceLost(device, true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = pp;
    // While the device is still lost, Reset reports the loss and changes nothing about it.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    d3d9test::SetDeviceLost(device, false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present keeps answering DEVICELOST in the middle state; TestCooperativeLevel is the call
    // that tells the two states apart.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    p = pp;
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
}

TEST_F(DeviceLife, CreationFailureHooks) {
    IDirect3DDevice9* second = nullptr;
    d3d9test::FailAllDevices(D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateWindowed(&second), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(second, nullptr);
    d3d9test::ClearCreateFailures();
    // This failure is tied to one size and format, the ones CreateWindowed asks for by default,
    // and returns its own error code in place of the general one.
    d3d9test::FailMode(kSize, kSize, D3DFMT_X8R8G8B8, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(CreateWindowed(&second), D3DERR_OUTOFVIDEOMEMORY);
    d3d9test::ClearCreateFailures();
    ASSERT_EQ(CreateWindowed(&second), D3D_OK);
    // A count of zero shows that neither the device nor the failed attempts before it left a
    // reference behind.
    EXPECT_EQ(second->Release(), 0u);
}

// A texture or buffer belongs to the device that made it: another device refuses to bind it, also while
// recording a state block, and keeps what it had bound; its own objects it binds and draws.
TEST_F(DeviceLife, ObjectsOfAnotherDeviceAreRefused) {
    IDirect3DDevice9* second = nullptr;
    ASSERT_EQ(CreateWindowed(&second), D3D_OK);
    IDirect3DTexture9* foreignTexture = MakeTexture(1, 1, {0xffff0000});
    IDirect3DVertexBuffer9* foreignVertices = nullptr;
    IDirect3DIndexBuffer9* foreignIndices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(RhwVertex), 0, kRhwFvf, D3DPOOL_MANAGED, &foreignVertices,
                                         nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &foreignIndices, nullptr), D3D_OK);
    // The fixture's helpers work on the member named device, so after the swap they act on the new
    // device. The objects made above belong to the fixture's device and are now the foreign ones;
    // second holds that device until the swap back.
    std::swap(device, second);
    IDirect3DTexture9* ownTexture = MakeTexture(1, 1, {0xff00ff00});
    IDirect3DVertexBuffer9* ownVertices = nullptr;
    IDirect3DIndexBuffer9* ownIndices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(RhwVertex), 0, kRhwFvf, D3DPOOL_MANAGED, &ownVertices, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ownIndices, nullptr), D3D_OK);

    ASSERT_EQ(device->SetTexture(0, ownTexture), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, ownVertices, 0, sizeof(RhwVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(ownIndices), D3D_OK);
    // The first pass sets the device directly, the second goes through a recording. The bindings
    // made above must survive both.
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording a state block" : "setting the device");
        if (recording) {
            ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
        }
        EXPECT_EQ(device->SetTexture(0, foreignTexture), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->SetStreamSource(0, foreignVertices, 0, sizeof(RhwVertex)), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->SetIndices(foreignIndices), D3DERR_INVALIDCALL);
        if (recording) {
            IDirect3DStateBlock9* block = nullptr;
            ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
            // The refused calls must not have been recorded, so applying this block must leave the
            // device's own objects bound.
            ASSERT_EQ(block->Apply(), D3D_OK);
            block->Release();
        }
        IDirect3DBaseTexture9* texture = nullptr;
        IDirect3DVertexBuffer9* vertices = nullptr;
        IDirect3DIndexBuffer9* indices = nullptr;
        UINT offset = 0, stride = 0;
        ASSERT_EQ(device->GetTexture(0, &texture), D3D_OK);
        ASSERT_EQ(device->GetStreamSource(0, &vertices, &offset, &stride), D3D_OK);
        ASSERT_EQ(device->GetIndices(&indices), D3D_OK);
        EXPECT_EQ(texture, static_cast<IDirect3DBaseTexture9*>(ownTexture));
        EXPECT_EQ(vertices, ownVertices);
        EXPECT_EQ(indices, ownIndices);
        // The three getters each added a reference; keeping one would stop the device's count from
        // reaching zero at the end.
        texture->Release();
        vertices->Release();
        indices->Release();
    }

    // The second device draws with its own texture.
    PlainStates();
    device->SetTexture(0, ownTexture);
    // The stage takes its colour from the texture alone. The quad is white and the texture green,
    // so a green pixel shows that the texture was really sampled.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    EXPECT_EQ(Quad(0, 0, float(kSize), float(kSize), 0xffffffff), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(4, 4), 0xff00ff00u);

    // Unbind and release the device's own objects before the device, so that its final Release can
    // return zero.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    ownTexture->Release();
    ownVertices->Release();
    ownIndices->Release();
    // Gives the fixture its own device back for teardown; second is again the device created in
    // this test.
    std::swap(device, second);
    EXPECT_EQ(second->Release(), 0u);
    foreignTexture->Release();
    foreignVertices->Release();
    foreignIndices->Release();
}

TEST_F(DeviceLife, StateBlocksRecordApplyAndCapture) {
    device->EndScene();
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    DWORD v = 0;
    device->GetRenderState(D3DRS_DESTBLEND, &v);
    EXPECT_EQ(v, DWORD(D3DBLEND_ZERO));  // recording does not change the device
    ASSERT_EQ(block->Apply(), D3D_OK);
    device->GetRenderState(D3DRS_DESTBLEND, &v);
    EXPECT_EQ(v, DWORD(D3DBLEND_INVSRCALPHA));
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_MIRROR));
    // Capture takes the device's values of the recorded states only.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    ASSERT_EQ(block->Capture(), D3D_OK);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    block->Apply();
    device->GetRenderState(D3DRS_DESTBLEND, &v);
    EXPECT_EQ(v, DWORD(D3DBLEND_ONE));
    device->GetRenderState(D3DRS_SRCBLEND, &v);
    EXPECT_EQ(v, DWORD(D3DBLEND_ONE));
    // Starts out non-null so that the check below can tell whether the failed call cleared it. The
    // block itself is still held through its own pointer.
    IDirect3DStateBlock9* none = block;
    EXPECT_EQ(device->EndStateBlock(&none), D3DERR_INVALIDCALL);  // not recording
    EXPECT_EQ(none, nullptr);
    // A texture held by a state block outlives the application's reference.
    IDirect3DTexture9* tex = MakeTexture(1, 1, {0xff0000ff});
    IDirect3DStateBlock9* texBlock = nullptr;
    device->BeginStateBlock();
    device->SetTexture(0, tex);
    device->EndStateBlock(&texBlock);
    // From here the recorded block keeps the texture alive, and after Apply the binding does too.
    tex->Release();
    texBlock->Apply();
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(tex));
    bound->Release();
    device->SetTexture(0, nullptr);
    texBlock->Release();
    block->Release();
    device->BeginScene();
}

TEST_F(DeviceLife, DrawsOutsideASceneAreRefused) {
    device->EndScene();
    // Sets ordinary drawing states, so that being outside a scene is the reason left for refusing
    // the quad.
    PlainStates();
    EXPECT_EQ(Quad(0, 0, 4, 4, 0xffffffff), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    device->BeginScene();
    // A nested BeginScene is refused but leaves the open scene as it was, which is how the fixture
    // expects to find it.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
}

// The two targets differ only in the lockable flag, so that flag decides whether LockRect works.
TEST_F(DeviceLife, LockableRenderTargetReadsAndWritesItsImage) {
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &rt, nullptr), D3D_OK);
    IDirect3DSurface9* fixed = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &fixed, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(fixed->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->ColorFill(rt, nullptr, 0x80402010), D3D_OK);
    ASSERT_EQ(rt->LockRect(&lr, nullptr, 0), D3D_OK);
    DWORD px;
    std::memcpy(&px, lr.pBits, 4);
    EXPECT_EQ(px, 0x80402010u);
    px = 0xff00ff00;
    // Rows are Pitch bytes apart, which may be more than 8 * 4. One pitch further is column 0 of
    // row 1, or index 1 * 8 + 0 = 8 in the image read back below.
    std::memcpy(static_cast<BYTE*>(lr.pBits) + lr.Pitch, &px, 4);  // pixel (0, 1)
    rt->UnlockRect();
    auto image = Read(rt);
    EXPECT_EQ(image[8], 0xff00ff00u);
    EXPECT_EQ(image[0], 0x80402010u);
    fixed->Release();
    rt->Release();
}

// The variable is consulted at each creation and not remembered from the first: in the same
// process, creation fails while it is set and works once it is removed.
TEST_F(DeviceLife, EnvironmentMakesEveryCreationFail) {
    setenv("ORVANEL_D3D_FAIL", "1", 1);
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(CreateWindowed(&second), D3DERR_NOTAVAILABLE);
    unsetenv("ORVANEL_D3D_FAIL");
    ASSERT_EQ(CreateWindowed(&second), D3D_OK);
    second->Release();
}

TEST_F(DeviceLife, ADeviceOutlivingItsWindowFailsPresentWithoutCrashing) {
    HWND host = CreateWindowExA(0, "D3D9LayerTest", "host", WS_POPUP | WS_VISIBLE, 40, 0, 16, 16, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // CreateWindowed targets the member named window, so it is exchanged for the duration of the
    // call. The second swap must come before DestroyWindow, or the fixture's window would be
    // destroyed.
    std::swap(window, host);
    IDirect3DDevice9* orphan = nullptr;
    ASSERT_EQ(CreateWindowed(&orphan), D3D_OK);
    std::swap(window, host);
    DestroyWindow(host);
    orphan->BeginScene();
    // Clearing needs only the back buffer and still works without a window; Present is the call
    // that needs the window and reports the failure.
    EXPECT_EQ(orphan->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.f, 0), D3D_OK);
    orphan->EndScene();
    EXPECT_EQ(orphan->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    // The first device still draws and presents.
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
    EXPECT_EQ(orphan->Release(), 0u);
}

TEST(FullScreen, CoversTheMonitorAndIsLostInTheBackground) {
    // Starts from an empty description, so the expected sizes are taken from the monitor found at
    // run time and not written down.
    d3d9test::DescribeMachine({});
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "D3D9FullScreenTest";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "D3D9FullScreenTest", "full", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND other = CreateWindowExA(0, "D3D9FullScreenTest", "other", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(window && other);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_GE(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop;
    d3d->GetAdapterDisplayMode(0, &desktop);
    HMONITOR monitor = d3d->GetAdapterMonitor(0);
    ASSERT_NE(monitor, nullptr);
    MONITORINFO info = {};
    // GetMonitorInfo requires the structure's size to be filled in beforehand.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoA(monitor, &info));
    EXPECT_EQ(UINT(info.rcMonitor.right - info.rcMonitor.left), desktop.Width);

    // A mode other than the desktop's: drawn at its own size, reported as the display mode.
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS bad = pp;
    // In full screen the back buffer must match one of the adapter's modes exactly, so a single
    // extra column is enough to be refused.
    bad.BackBufferWidth = 641;  // not a mode of the adapter
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &bad, &device),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    RECT r;
    // The window was created 50 pixels wide at (10, 10); creating the device must have stretched
    // it over the whole monitor, whatever the mode's size.
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, info.rcMonitor.left);
    EXPECT_EQ(r.right - r.left, info.rcMonitor.right - info.rcMonitor.left);
    D3DDISPLAYMODE mode;
    d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 640u);

    // A full-screen device counts as lost while its window is not in the foreground, so the window
    // is brought forward before the device is tested.
    SetForegroundWindow(window);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* shot = nullptr;
    // The surface has to match the current display mode, 640 x 480, and not the size of the
    // desktop.
    device->CreateOffscreenPlainSurface(640, 480, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &shot, nullptr);
    EXPECT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);  // the mode's size
    shot->Release();
    SetForegroundWindow(other);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    SetForegroundWindow(window);
    // Coming back to the foreground does not restore the device by itself; it only makes the Reset
    // below possible.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Releasing the last reference also ends the mode change, which the query that follows
    // confirms.
    EXPECT_EQ(device->Release(), 0u);
    d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, desktop.Width);  // the desktop's mode again
    d3d->Release();
    DestroyWindow(other);
    DestroyWindow(window);
}

}  // namespace
