// The fog states set before each scene clear and the end-of-frame step that keeps the clip planes in range.
#include <gtest/gtest.h>

#include <cstring>

#include "scene/FogStates.h"
#include "support/RecordingDevice.h"

namespace {

using orv::test::RecordingDevice;

// Render states travel as DWORDs, and a float state carries its raw bit pattern. Copying the bytes
// recovers the value without a numeric conversion or an aliasing violation.
float AsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Mode 0 is the perspective view, and 1 to 3 all switch fog off. The fog colour is then not sent
// at all, which is why the call log is searched instead of reading the state back.
TEST(FogStates, OnlyThePerspectiveViewIsFogged) {
    struct Case {
        int orthographic;
        DWORD fogEnable;
        bool colourSet;
    };
    const Case cases[] = {{0, TRUE, true}, {1, FALSE, false}, {2, FALSE, false}, {3, FALSE, false}};
    for (const Case& c : cases) {
        RecordingDevice device;
        FogStates fog;
        fog.AttachDevice(&device);
        fog.colour = 0x12345678;
        EXPECT_EQ(fog.Apply(c.orthographic), S_OK);
        EXPECT_EQ(device.CurrentRenderState(D3DRS_FOGENABLE), c.fogEnable) << c.orthographic;
        bool colourSet = false;
        for (const auto& call : device.CallsOf("SetRenderState")) {
            if (call.type == D3DRS_FOGCOLOR) {
                colourSet = true;
                EXPECT_EQ(call.value, 0x12345678u);
            }
        }
        EXPECT_EQ(colourSet, c.colourSet) << c.orthographic;
    }
}

// One of the two fog modes gets D3DFOG_EXP2 and the other is explicitly set to D3DFOG_NONE, so the
// stages never fog together.
TEST(FogStates, VertexOrTableFogTakesTheMode) {
    struct Case {
        int tableFog;
        int rangeFog;
        DWORD vertexMode;
        DWORD tableMode;
    };
    const Case cases[] = {{0, 0, D3DFOG_EXP2, D3DFOG_NONE}, {0, 1, D3DFOG_EXP2, D3DFOG_NONE},
                          {1, 1, D3DFOG_NONE, D3DFOG_EXP2}};
    for (const Case& c : cases) {
        RecordingDevice device;
        FogStates fog;
        fog.AttachDevice(&device);
        fog.tableFog = c.tableFog;
        fog.rangeFog = c.rangeFog;
        fog.Apply(0);
        EXPECT_EQ(device.CurrentRenderState(D3DRS_FOGVERTEXMODE), c.vertexMode) << c.tableFog;
        EXPECT_EQ(device.CurrentRenderState(D3DRS_FOGTABLEMODE), c.tableMode) << c.tableFog;
        // Calls are counted because a range state that was skipped and one that was written as 0
        // must be told apart. The first case expects one write of 0, the table fog case none.
        size_t rangeCalls = 0;
        for (const auto& call : device.CallsOf("SetRenderState")) {
            if (call.type == D3DRS_RANGEFOGENABLE) {
                ++rangeCalls;
                EXPECT_EQ(call.value, DWORD(c.rangeFog));
            }
        }
        // Range fog only concerns vertex fog.
        EXPECT_EQ(rangeCalls, c.tableFog ? 0u : 1u);
    }
}

// The near plane is capped at 7 and the far plane raised to at least 15, so (8, 10) becomes (7,
// 15). Values already on the allowed side, such as 1 and 10000, pass through unchanged.
TEST(FogStates, EndOfFrameKeepsTheClipPlanesInRange) {
    struct Case {
        float nearIn, farIn, nearOut, farOut;
    };
    const Case cases[] = {
        {3.0f, 5000.0f, 3.0f, 5000.0f},  // the shipped planes stay
        {8.0f, 10.0f, 7.0f, 15.0f},      // too far a near plane, too near a far plane
        {7.0f, 15.0f, 7.0f, 15.0f},      // the limits themselves stay
        {1.0f, 10000.0f, 1.0f, 10000.0f},
    };
    for (const Case& c : cases) {
        RecordingDevice device;
        FogStates fog;
        fog.AttachDevice(&device);
        // The step changes the planes through pointers, so it works on copies and the const case
        // table stays intact.
        float nearPlane = c.nearIn, farPlane = c.farIn;
        fog.PerFrame(&nearPlane, &farPlane);
        EXPECT_EQ(nearPlane, c.nearOut) << c.nearIn;
        EXPECT_EQ(farPlane, c.farOut) << c.farIn;
    }
}

TEST(FogStates, FirstClearIsColourZeroThenOpaqueBlack) {
    RecordingDevice device;
    FogStates fog;
    fog.AttachDevice(&device);
    EXPECT_EQ(fog.colour, 0u);
    // Whatever the components held, the step zeroes them and the density.
    fog.red = 300;
    fog.green = 20;
    fog.blue = 7;
    fog.density = 0.5f;
    float nearPlane = 3.0f, farPlane = 5000.0f;
    // The returned colour is also stored in the object, and the next Apply sends it as the fog
    // colour. A frame's end step therefore decides the colour of the following frame.
    EXPECT_EQ(fog.PerFrame(&nearPlane, &farPlane), 0xFF000000u);
    EXPECT_EQ(fog.colour, 0xFF000000u);
    EXPECT_EQ(fog.red + fog.green + fog.blue, 0);
    EXPECT_EQ(AsFloat(device.CurrentRenderState(D3DRS_FOGDENSITY)), 0.0f);
    device.ClearCalls();
    fog.Apply(0);
    EXPECT_EQ(device.CurrentRenderState(D3DRS_FOGCOLOR), 0xFF000000u);
}

TEST(FogStates, AttachingReadsWhetherTheDeviceFogsByW) {
    // The last value adds an unrelated bit, so the capability has to be tested with a mask and not
    // by equality. The caps are filled in before attaching because that is when they are read.
    for (DWORD rasterCaps : {DWORD(0), DWORD(D3DPRASTERCAPS_WFOG), DWORD(D3DPRASTERCAPS_WFOG | 0x1)}) {
        RecordingDevice device;
        device.caps.RasterCaps = rasterCaps;
        FogStates fog;
        fog.AttachDevice(&device);
        EXPECT_EQ(fog.device, &device);
        EXPECT_EQ(fog.wFogSupported, (rasterCaps & D3DPRASTERCAPS_WFOG) ? 1 : 0) << rasterCaps;
    }
}

TEST(FogStates, StatesGoToTheCurrentScreenDevice) {
    RecordingDevice first, second;
    IDirect3DDevice9* current = &first;
    // Given the address of a device pointer, the object follows whatever it points to at each
    // Apply. Attaching the second device does not redirect the states: the first Apply still
    // reaches the first device, and the switch happens when the pointer changes.
    FogStates fog(&current);
    fog.AttachDevice(&first);
    fog.AttachDevice(&second);
    fog.Apply(0);
    current = &second;
    fog.Apply(1);
    EXPECT_EQ(first.CurrentRenderState(D3DRS_FOGENABLE), DWORD(TRUE));
    EXPECT_EQ(second.CurrentRenderState(D3DRS_FOGENABLE), DWORD(FALSE));
}

// With no device attached, Apply still reports success and the end-of-frame step still does its
// arithmetic. It returns opaque black and raises the far plane from 10 to 15.
TEST(FogStates, WithoutADeviceNothingIsSet) {
    FogStates fog;
    EXPECT_EQ(fog.Apply(0), S_OK);
    float nearPlane = 8.0f, farPlane = 10.0f;
    EXPECT_EQ(fog.PerFrame(&nearPlane, &farPlane), 0xFF000000u);
    EXPECT_EQ(farPlane, 15.0f);
}

}  // namespace
