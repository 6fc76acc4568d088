// The adapter survey, the monitor list and the mode a full-screen device opens with, on machines the
// Direct3D layer is told to report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShellProbe.h"
#include "d3d9/D3D9TestHooks.h"
#include "internal/module_table.h"
#include "internal/window_seam.h"
#include "kernel/KernelTestHooks.h"
#include "saver/MonitorApi.h"

namespace {

// Describes pretend machines to the Direct3D layer and lays out pretend monitors, then checks what
// the shell records about them. A fixture test sets the monitor layout, describes the adapters,
// lists the monitors, creates Direct3D and runs the survey; tests about devices go on to choose a
// mode, open windows and open screens. The machine, the creation failures and the layout live
// outside the shell object, so they outlast a test unless TearDown resets them. The last two tests
// swap the table of monitor functions instead, and load USER32's again afterwards.
D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format) {
    D3DDISPLAYMODE mode = {};
    mode.Width = width;
    mode.Height = height;
    mode.RefreshRate = 60;
    mode.Format = format;
    return mode;
}

// The rectangle holds left, top, right and bottom on the whole desktop, so it has to agree with
// the layout given to UseMonitors: "384x480+640+0" belongs to {640, 0, 1024, 480}, as 640 + 384 =
// 1024. Depth formats, caps and description keep the spec's defaults, and a test that needs others
// changes them before the machine is described.
d3d9test::AdapterSpec Adapter(RECT rect, std::vector<D3DDISPLAYMODE> modes) {
    d3d9test::AdapterSpec spec;
    spec.rect = rect;
    spec.modes = std::move(modes);
    return spec;
}

// The part of a mode that the tests compare. Refresh rate, depth format and vertex processing stay
// out, so two modes that differ in those alone count as equal here.
struct ModeKey {
    DWORD width;
    DWORD height;
    D3DFORMAT format;
    bool operator==(const ModeKey& o) const { return width == o.width && height == o.height && format == o.format; }
};

// Lets gtest print a mode legibly when a comparison fails. The format comes out as its enum
// number, so 640 x 480 in D3DFMT_R5G6B5 reads "640x480/23".
std::ostream& operator<<(std::ostream& out, const ModeKey& m) {
    return out << m.width << "x" << m.height << "/" << m.format;
}

// Copies the first modeCount entries in their stored order, so comparing the result with a list
// checks the survey's sorting as well as its filtering.
std::vector<ModeKey> ModesOf(const DeviceTypeRecord& type) {
    std::vector<ModeKey> modes;
    for (unsigned i = 0; i < type.modeCount; ++i) {
        modes.push_back({type.modes[i].width, type.modes[i].height, type.modes[i].format});
    }
    return modes;
}

// A machine whose monitors are split from the test's X screen, and a shell that surveyed it.
class Survey : public testing::Test {
protected:
    // Takes monitors as WIDTHxHEIGHT+X+Y, separated by commas; null removes the setting. The
    // reload has to follow the change of the environment, or the new layout would not be taken up.
    void UseMonitors(const char* layout) {
        if (layout) {
            setenv("ORVANEL_MONITORS", layout, 1);
        } else {
            unsetenv("ORVANEL_MONITORS");
        }
        plat::ReloadMonitorLayout();
    }
    // Lists the monitors before the survey, because the survey ties adapters and monitors together
    // by index. The ASSERT lines leave just this helper when they fail; the calling test itself
    // runs on.
    void SurveyMachine(const std::vector<d3d9test::AdapterSpec>& machine) {
        d3d9test::DescribeMachine(machine);
        shell.EnumerateMonitors();
        shell.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(shell.direct3d, nullptr);
        ASSERT_EQ(shell.SurveyAdapters(), S_OK);
    }
    // Releases devices before the windows they present to. gtest destroys the fixture after this,
    // so clearing the pointers and the count means the shell's destructor finds no screen or
    // window that is already gone. It covers the fixture's own shell; tests with a local probe
    // clean up after that themselves.
    void TearDown() override {
        for (unsigned s = 0; s < shell.screenCount; ++s) {
            if (shell.screens[s].device) shell.screens[s].device->Release();
            shell.screens[s].device = nullptr;
        }
        shell.screenCount = 0;
        for (unsigned m = 0; m < shell.monitorCount; ++m) {
            if (shell.monitors[m].window) DestroyWindow(shell.monitors[m].window);
            shell.monitors[m].window = nullptr;
        }
        // These settings belong to the process and not to the shell, so a failure or machine left
        // here would shape the next test.
        d3d9test::ClearCreateFailures();
        d3d9test::DescribeMachine({});
        UseMonitors(nullptr);
        DrainThreadQueue();
    }

    ShellProbe shell;
};

// Ten modes go in and seven come out. 320x240 and 800x360 are too small, the second 640x480 in 32
// bits is a duplicate, and 640x400 is still large enough. Within one size the 16-bit format comes
// first, because D3DFMT_R5G6B5 (23) has a higher number than D3DFMT_X8R8G8B8 (22).
TEST_F(Survey, ModesAreFilteredDeduplicatedAndSorted) {
    UseMonitors("1024x768+0+0");
    // Set before the survey, since the depth format is picked for each mode while the survey runs.
    shell.useDepthBuffer = 1;
    SurveyMachine({Adapter({0, 0, 1024, 768},
                           {Mode(320, 240, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8),
                            Mode(640, 400, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8),
                            Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8),
                            Mode(800, 360, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_R5G6B5),
                            Mode(1024, 768, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_R5G6B5)})});
    ASSERT_EQ(shell.adapterCount, 1u);
    const AdapterRecord& adapter = *shell.adapters[0];
    // The link is kept on both sides: the adapter knows its monitor and the monitor knows its
    // adapter.
    EXPECT_EQ(adapter.monitorIndex, 0);
    EXPECT_EQ(shell.monitors[0].adapterIndex, 0);
    EXPECT_TRUE(adapter.hardwareAvailable);
    EXPECT_TRUE(adapter.hardwareUsable);
    EXPECT_FALSE(adapter.softwareUsable);
    ASSERT_EQ(adapter.deviceTypeCount, 1u);
    const DeviceTypeRecord& hal = adapter.deviceTypes[0];
    EXPECT_EQ(hal.type, D3DDEVTYPE_HAL);
    EXPECT_STREQ(hal.name, "HAL");
    EXPECT_TRUE(hal.windowedCapable);
    const std::vector<ModeKey> expected = {
        {640, 400, D3DFMT_X8R8G8B8}, {640, 480, D3DFMT_R5G6B5},  {640, 480, D3DFMT_X8R8G8B8},
        {800, 600, D3DFMT_R5G6B5},   {800, 600, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_R5G6B5},
        {1024, 768, D3DFMT_X8R8G8B8}};
    EXPECT_EQ(ModesOf(hal), expected);
    // 640 x 480 by default, in its 16-bit format.
    EXPECT_EQ(hal.currentMode, 1u);
    EXPECT_EQ(hal.modes[0].depthFormat, D3DFMT_D16);
}

TEST_F(Survey, DefaultModeWithout640x480IsTheFirst) {
    UseMonitors("1024x768+0+0");
    // The larger mode is offered first on purpose. After sorting, index 0 is 800x600, so the
    // default is the first of the sorted list and not the first the machine reported.
    SurveyMachine({Adapter({0, 0, 1024, 768}, {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8)})});
    EXPECT_EQ(shell.adapters[0]->deviceTypes[0].currentMode, 0u);
}

// The order of the offered formats does not decide; the shell goes through an order of its own and
// takes the first format that is offered and has enough depth and stencil bits.
TEST_F(Survey, DepthFormatIsTheFirstTheMinimumBitsAllow) {
    struct DepthCase {
        std::vector<D3DFORMAT> offered;
        int minDepth;
        int minStencil;
        D3DFORMAT chosen;  // D3DFMT_UNKNOWN: none fits, the adapter has no usable mode
    };
    // D16 wins at 16 bits although D32 is offered first, and without D16 the choice is D24S8,
    // again ahead of D32. Asking for 24 bits rules D16 out. One stencil bit rules out D32 and
    // D24X8, which have none, so a machine with D32 alone is left without a format.
    const DepthCase cases[] = {
        {{D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16}, 16, 0, D3DFMT_D16},
        {{D3DFMT_D32, D3DFMT_D24S8}, 16, 0, D3DFMT_D24S8},
        {{D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16}, 24, 0, D3DFMT_D24S8},
        {{D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8}, 16, 1, D3DFMT_D24S8},
        {{D3DFMT_D32}, 16, 1, D3DFMT_UNKNOWN},
    };
    UseMonitors("1024x768+0+0");
    for (const DepthCase& c : cases) {
        // Each case surveys with a new probe, so no adapter record of the previous case can be
        // mistaken for a result.
        ShellProbe probe;
        probe.useDepthBuffer = 1;
        probe.minDepthBits = c.minDepth;
        probe.minStencilBits = c.minStencil;
        d3d9test::AdapterSpec spec = Adapter({0, 0, 1024, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)});
        spec.depthFormats = c.offered;
        d3d9test::DescribeMachine({spec});
        probe.EnumerateMonitors();
        probe.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(probe.SurveyAdapters(), S_OK);
        const AdapterRecord& adapter = *probe.adapters[0];
        // With no depth format the mode is dropped, and with no mode the device type is dropped
        // too. The adapter still counts as having hardware, which is why available and usable are
        // separate flags.
        if (c.chosen == D3DFMT_UNKNOWN) {
            EXPECT_EQ(adapter.deviceTypeCount, 0u);
            EXPECT_FALSE(adapter.hardwareUsable);
            EXPECT_TRUE(adapter.hardwareAvailable);
        } else {
            ASSERT_EQ(adapter.deviceTypeCount, 1u);
            EXPECT_EQ(adapter.deviceTypes[0].modes[0].depthFormat, c.chosen) << c.minDepth << "/" << c.minStencil;
        }
    }
}

// A shell whose application takes only some vertex processing.
class PickyProbe : public ShellProbe {
public:
    // One shared bit is enough for a refusal. Refusing D3DCREATE_PUREDEVICE still lets plain
    // hardware processing through, while refusing D3DCREATE_HARDWARE_VERTEXPROCESSING turns down
    // the pure variant as well, because that carries both bits.
    HRESULT AcceptDeviceCaps(const D3DCAPS9*, DWORD behavior, D3DFORMAT) override {
        return (behavior & refused) ? E_FAIL : S_OK;
    }
    DWORD refused = 0;
};

// The survey tries pure hardware, hardware, mixed and then software processing, as far as the caps
// allow, and keeps the first one AcceptDeviceCaps agrees to. In the fourth row the card can
// transform but hardware processing is refused, so mixed is kept; in the last row the card cannot
// transform, which leaves software.
TEST_F(Survey, BehaviourIsTheMostCapableTheApplicationAccepts) {
    struct BehaviourCase {
        DWORD devCaps;
        DWORD refused;
        DWORD behavior;
        const char* text;
    };
    const DWORD tnl = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    const DWORD pure = D3DDEVCAPS_PUREDEVICE;
    const BehaviourCase cases[] = {
        {tnl | pure, 0, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "HAL (pure hw vp): Test adapter"},
        {tnl, 0, D3DCREATE_HARDWARE_VERTEXPROCESSING, "HAL (hw vp): Test adapter"},
        {tnl | pure, D3DCREATE_PUREDEVICE, D3DCREATE_HARDWARE_VERTEXPROCESSING, "HAL (hw vp): Test adapter"},
        {tnl, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING, "HAL (mixed vp): Test adapter"},
        {0, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "HAL (sw vp): Test adapter"},
    };
    UseMonitors("1024x768+0+0");
    for (const BehaviourCase& c : cases) {
        PickyProbe probe;
        probe.refused = c.refused;
        d3d9test::AdapterSpec spec = Adapter({0, 0, 1024, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)});
        // The flag goes with the caps below it: the survey is to see this spec's DevCaps, so that
        // each row decides which kinds of vertex processing come into question.
        spec.overrideCaps = true;
        spec.caps.DevCaps = c.devCaps;
        d3d9test::DescribeMachine({spec});
        probe.EnumerateMonitors();
        probe.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(probe.SurveyAdapters(), S_OK);
        ASSERT_EQ(probe.adapters[0]->deviceTypeCount, 1u);
        EXPECT_EQ(probe.adapters[0]->deviceTypes[0].modes[0].behavior, c.behavior) << c.text;
        // The screen record is filled in by hand, because the text is made from the device type,
        // the behaviour and the adapter's description and needs no open device.
        probe.screens[0].deviceType = D3DDEVTYPE_HAL;
        probe.screens[0].behavior = c.behavior;
        probe.screenCount = 1;
        probe.DescribeDevices();
        EXPECT_STREQ(probe.screens[0].deviceText, c.text);
        // No device stands behind this record, so the count goes back to zero before the probe is
        // destroyed.
        probe.screenCount = 0;
    }
}

// A type other than HAL gets "simulated" before its vertex processing and no adapter name after
// it. The fixture's shell has surveyed nothing here, so these texts are made without any adapter
// record.
TEST_F(Survey, DeviceTextsOfOtherDeviceTypesSaySimulated) {
    shell.screenCount = 3;
    shell.screens[0].deviceType = D3DDEVTYPE_REF;
    shell.screens[0].behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    shell.screens[1].deviceType = D3DDEVTYPE_SW;
    shell.screens[1].behavior = D3DCREATE_MIXED_VERTEXPROCESSING;
    shell.screens[2].deviceType = D3DDEVTYPE_REF;
    shell.screens[2].behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    shell.DescribeDevices();
    EXPECT_STREQ(shell.screens[0].deviceText, "REF (simulated pure hw vp)");
    EXPECT_STREQ(shell.screens[1].deviceText, "SW (simulated mixed vp)");
    EXPECT_STREQ(shell.screens[2].deviceText, "REF (simulated hw vp)");
    shell.screenCount = 0;
}

// D32 has no stencil bits, so asking for one leaves the only adapter without a usable mode. Start
// lists the monitors and runs the survey itself, which is why this test calls neither.
TEST_F(Survey, NoUsableAdapterIsRecordedByStart) {
    UseMonitors("1024x768+0+0");
    d3d9test::AdapterSpec spec = Adapter({0, 0, 1024, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)});
    spec.depthFormats = {D3DFMT_D32};
    d3d9test::DescribeMachine({spec});
    // Has to come before Start, which takes the mode from the command line; "/c" selects the
    // settings.
    plat::test::SetCommandLine({"orvanel", "/c"});
    shell.useDepthBuffer = 1;
    shell.minStencilBits = 1;
    shell.Start(GetModuleHandleA(nullptr));
    EXPECT_EQ(shell.mode, ModeSettings);
    // The failure is read from the shell's error fields, where it stays pending for whoever
    // reports it later; the result of Start is not looked at.
    EXPECT_EQ(shell.errorPending, 1);
    EXPECT_EQ(shell.errorCode, (HRESULT)0x82000003L);
}

// Screens follow adapters and not monitors. The second monitor has no adapter at its place, so its
// index stays -1; it still gets a window that covers it, but no device, and the render rectangle
// spans the first monitor alone.
TEST_F(Survey, TwoMonitorsOnOneAdapterGiveOneScreenDevice) {
    UseMonitors("640x768+0+0,384x480+640+0");
    SurveyMachine({Adapter({0, 0, 640, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(640, 768, D3DFMT_X8R8G8B8)})});
    ASSERT_EQ(shell.monitorCount, 2u);
    EXPECT_EQ(shell.monitors[0].adapterIndex, 0);
    EXPECT_EQ(shell.monitors[1].adapterIndex, -1);
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    ASSERT_NE(shell.monitors[1].window, nullptr);
    shell.OpenScreens();
    EXPECT_EQ(shell.errorPending, 0);
    ASSERT_EQ(shell.screenCount, 1u);
    EXPECT_EQ(shell.screens[0].monitorIndex, 0);
    EXPECT_EQ(shell.created, 1);
    EXPECT_EQ(shell.restored, 1);
    const RECT expected = {0, 0, 640, 768};
    EXPECT_TRUE(EqualRect(&shell.renderRect, &expected));
}

// A device that AcceptCreatedDevice turns down is treated like one that could not be created: the
// shell steps to the next mode and asks again, until a device is accepted or no mode is left.
TEST_F(Survey, RefusedDeviceStepsDownLikeAFailedCreation) {
    struct RefusalCase {
        const char* name;
        bool acceptsAny;
        int refused;
        unsigned screens;
        ModeKey opened;
        int offered;  // devices the application was asked to accept
    };
    // Opening starts at 1024x768 in 32 bits, the desktop size. The first refusal leads to the same
    // size in 16 bits, the second to 640x480 in 32 bits. Nothing lies below that, so refusing
    // everything ends after three devices with no screen and an error.
    const RefusalCase cases[] = {
        {"first refused", true, 1, 1, {1024, 768, D3DFMT_R5G6B5}, 2},
        {"two refused", true, 2, 1, {640, 480, D3DFMT_X8R8G8B8}, 3},
        {"all refused", false, 0, 0, {0, 0, D3DFMT_UNKNOWN}, 3},
    };
    UseMonitors("1024x768+0+0");
    for (const RefusalCase& c : cases) {
        ShellProbe probe;
        probe.acceptsDevices = c.acceptsAny;
        probe.devicesToReject = c.refused;
        d3d9test::DescribeMachine({Adapter({0, 0, 1024, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8),
                                                               Mode(1024, 768, D3DFMT_R5G6B5),
                                                               Mode(1024, 768, D3DFMT_X8R8G8B8)})});
        probe.EnumerateMonitors();
        probe.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(probe.SurveyAdapters(), S_OK);
        probe.mode = ModeFullScreen;
        ASSERT_EQ(probe.OpenWindows(), S_OK);
        probe.OpenScreens();
        EXPECT_EQ(probe.acceptCalls, c.offered) << c.name;
        ASSERT_EQ(probe.screenCount, c.screens) << c.name;
        if (c.screens > 0) {
            const D3DPRESENT_PARAMETERS& p = probe.screens[0].presentParameters;
            EXPECT_EQ((ModeKey{p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat}), c.opened) << c.name;
            EXPECT_EQ(probe.errorPending, 0) << c.name;
        } else {
            EXPECT_EQ(probe.errorCode, (HRESULT)0x8200000eL) << c.name;
        }
        // The probe is local to the loop and TearDown does not know it, so its device and window
        // are given up here, the device first.
        probe.ReleaseScreens();
        DestroyWindow(probe.monitors[0].window);
        DrainThreadQueue();
    }
}

// With oneScreenOnly set, the first adapter opens and the other is marked to stay black, although
// it could have opened too. That is a choice and not a failure, so no error is recorded.
TEST_F(Survey, OneScreenOnlyLeavesEveryOtherAdapterBlack) {
    UseMonitors("640x768+0+0,384x480+640+0");
    SurveyMachine({Adapter({0, 0, 640, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)}),
                   Adapter({640, 0, 1024, 480}, {Mode(640, 480, D3DFMT_X8R8G8B8)})});
    shell.oneScreenOnly = 1;
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    EXPECT_EQ(shell.errorPending, 0);
    ASSERT_EQ(shell.screenCount, 1u);
    EXPECT_EQ(shell.screens[0].adapterIndex, 0u);
    EXPECT_EQ(shell.adapters[0]->leaveBlack, 0);
    EXPECT_EQ(shell.adapters[1]->leaveBlack, 1);
    // The rectangle comes from the monitor and not from the display mode: the adapter's only mode
    // is 640x480, yet the height expected here is 768.
    const RECT expected = {0, 0, 640, 768};
    EXPECT_TRUE(EqualRect(&shell.renderRect, &expected));
}

TEST_F(Survey, DisabledHardwareWithoutSoftwareLeavesTheMonitorBlack) {
    UseMonitors("640x768+0+0,384x480+640+0");
    SurveyMachine({Adapter({0, 0, 640, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)}),
                   Adapter({640, 0, 1024, 480}, {Mode(640, 480, D3DFMT_X8R8G8B8)})});
    // Set after the survey, because the survey is what creates the adapter records. The adapter
    // has no usable software device to fall back on, so its monitor stays black while the first
    // screen opens normally.
    shell.adapters[1]->disableHardware = 1;
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    EXPECT_EQ(shell.adapters[1]->leaveBlack, 1);
    ASSERT_EQ(shell.screenCount, 1u);
    EXPECT_EQ(shell.screens[0].adapterIndex, 0u);
    EXPECT_EQ(shell.errorPending, 0);
}

// The order of choice is the stored mode, then the desktop size with 32 bits preferred, then the
// survey's default mode.
TEST_F(Survey, FullScreenModeChoice) {
    struct ChoiceCase {
        const char* name;
        DWORD storedWidth, storedHeight, storedFormat;
        std::vector<D3DDISPLAYMODE> modes;
        ModeKey opened;
    };
    // Zeros mean that nothing is stored. A stored 1280x1024 the machine no longer offers is passed
    // over for the desktop's 1024x768. When the desktop size is missing too, the 640x480 default
    // opens, even though 800x600 would be larger.
    const ChoiceCase cases[] = {
        {"desktop size, 32-bit preferred", 0, 0, 0,
         {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_R5G6B5), Mode(1024, 768, D3DFMT_X8R8G8B8)},
         {1024, 768, D3DFMT_X8R8G8B8}},
        {"desktop size in 16 bits only", 0, 0, 0,
         {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_R5G6B5)},
         {1024, 768, D3DFMT_R5G6B5}},
        {"stored mode", 800, 600, D3DFMT_R5G6B5,
         {Mode(800, 600, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8)},
         {800, 600, D3DFMT_R5G6B5}},
        {"stored mode gone", 1280, 1024, D3DFMT_X8R8G8B8,
         {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8)},
         {1024, 768, D3DFMT_X8R8G8B8}},
        {"desktop size missing", 0, 0, 0,
         {Mode(640, 480, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8)},
         {640, 480, D3DFMT_R5G6B5}},
    };
    UseMonitors("1024x768+0+0");
    for (const ChoiceCase& c : cases) {
        ShellProbe probe;
        d3d9test::DescribeMachine({Adapter({0, 0, 1024, 768}, c.modes)});
        probe.EnumerateMonitors();
        probe.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(probe.SurveyAdapters(), S_OK);
        // Written straight into the record once the survey has made it, so the case does not
        // depend on what the registry holds.
        probe.adapters[0]->storedWidth = c.storedWidth;
        probe.adapters[0]->storedHeight = c.storedHeight;
        probe.adapters[0]->storedFormat = c.storedFormat;
        probe.mode = ModeFullScreen;
        ASSERT_EQ(probe.OpenWindows(), S_OK);
        probe.OpenScreens();
        ASSERT_EQ(probe.screenCount, 1u) << c.name;
        const D3DPRESENT_PARAMETERS& p = probe.screens[0].presentParameters;
        EXPECT_EQ((ModeKey{p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat}), c.opened) << c.name;
        // A full-screen device belongs to the window on its own monitor and presents at most once
        // per vertical retrace.
        EXPECT_FALSE(p.Windowed);
        EXPECT_EQ(p.PresentationInterval, (UINT)D3DPRESENT_INTERVAL_ONE);
        EXPECT_EQ(p.hDeviceWindow, probe.monitors[0].window);
        probe.ReleaseScreens();
        DestroyWindow(probe.monitors[0].window);
        DrainThreadQueue();
    }
}

// Gives 0xFFFFFFFF for a value that is missing, too long or of another type. The type is checked
// because four bytes of REG_BINARY would also be read without an error. A stored 0xFFFFFFFF looks
// the same as a failure, which does not matter for the small numbers expected here.
DWORD ReadDword(HKEY key, const char* name) {
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return 0xFFFFFFFF;
    }
    return value;
}

// The second adapter first tries 1024x768 in 32 bits, which is told to fail, and then opens at the
// same size in 16 bits. Having had to step down, it stores the mode that worked, both in its
// record and in the registry.
TEST_F(Survey, FailedCreationStepsDownAndStoresTheModeThatWorked) {
    UseMonitors("640x768+0+0,1024x768+640+0");
    // Makes sure the shell has to create the subkey itself. The result is ignored because the key
    // may well not exist yet.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QEL\\ORVANEL\\Screen 2");
    d3d9test::AdapterSpec first = Adapter({0, 0, 640, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)});
    d3d9test::AdapterSpec second =
        Adapter({640, 0, 1664, 768}, {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_R5G6B5),
                                     Mode(1024, 768, D3DFMT_X8R8G8B8)});
    second.description = "Second adapter";
    SurveyMachine({first, second});
    ASSERT_EQ(shell.monitorCount, 2u);
    ASSERT_EQ(shell.monitors[1].adapterIndex, 1);
    // Start would normally come before this point, but the test skips it and so sets the base path
    // by hand. The shell adds "Screen 2" for the adapter with index 1, as the names count from
    // one.
    lstrcpyA(shell.registryKeyPath, "Software\\QEL\\ORVANEL");
    d3d9test::FailMode(1024, 768, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE);
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    ASSERT_EQ(shell.screenCount, 2u);
    const D3DPRESENT_PARAMETERS& p = shell.screens[1].presentParameters;
    EXPECT_EQ((ModeKey{p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat}),
              (ModeKey{1024, 768, D3DFMT_R5G6B5}));
    EXPECT_EQ(shell.adapters[1]->storedWidth, 1024u);
    EXPECT_EQ(shell.adapters[1]->storedFormat, (DWORD)D3DFMT_R5G6B5);
    // The first monitor opened at once and stores nothing.
    EXPECT_EQ(shell.adapters[0]->storedWidth, 0u);

    // The subkey did not exist before; it holds the mode and the adapter it belongs to.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QEL\\ORVANEL\\Screen 2", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(key, "Width"), 1024u);
    EXPECT_EQ(ReadDword(key, "Height"), 768u);
    EXPECT_EQ(ReadDword(key, "Format"), (DWORD)D3DFMT_R5G6B5);
    GUID id = {};
    DWORD size = sizeof(id), type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Adapter ID", nullptr, &type, reinterpret_cast<BYTE*>(&id), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(size, 16u);
    // The stored GUID tells which adapter the mode was meant for, so it has to match the
    // identifier byte for byte.
    EXPECT_EQ(0, memcmp(&id, &shell.adapters[1]->identifier.DeviceIdentifier, sizeof(GUID)));
    RegCloseKey(key);
    // The first adapter opened without stepping down, so it must have no subkey. The call is
    // expected to fail and then opens nothing, so there is no second key to close.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QEL\\ORVANEL\\Screen 1", 0, KEY_READ, &key),
              ERROR_SUCCESS);
}

// Both modes fail in turn, the screen is taken off the list, and the error is the same as when the
// application refuses every device. The created hook is not reached, since no device ever existed.
TEST_F(Survey, ScreenThatFitsNoModeIsDroppedAndRecorded) {
    UseMonitors("1024x768+0+0");
    SurveyMachine({Adapter({0, 0, 1024, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8)})});
    d3d9test::FailAllDevices(D3DERR_NOTAVAILABLE);
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    EXPECT_EQ(shell.screenCount, 0u);
    EXPECT_EQ(shell.errorPending, 1);
    EXPECT_EQ(shell.errorCode, (HRESULT)0x8200000eL);
    EXPECT_EQ(shell.created, 0);
    // Passing S_OK lifts the failure again.
    d3d9test::FailAllDevices(S_OK);
}

// In a window the back buffer follows the client area, 600 x 400, and not the adapter's 640x480
// mode. The second half has a preview fail to open its device, which is recorded under a different
// code than a full-screen failure.
TEST_F(Survey, WindowedDeviceForTheTestWindowAndThePreviewWithoutOne) {
    UseMonitors("1024x768+0+0");
    SurveyMachine({Adapter({0, 0, 1024, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)})});
    shell.mode = ModeTest;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    ASSERT_EQ(shell.screenCount, 1u);
    EXPECT_EQ(shell.windowed, 1);
    EXPECT_EQ(shell.renderRect.right - shell.renderRect.left, 600);
    EXPECT_EQ(shell.renderRect.bottom - shell.renderRect.top, 400);
    EXPECT_TRUE(shell.screens[0].presentParameters.Windowed);
    EXPECT_EQ(shell.screens[0].presentParameters.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(shell.backBufferDesc.Width, 600u);
    EXPECT_EQ(shell.backBufferDesc.Height, 400u);
    shell.ReleaseScreens();
    // Releasing the screens also gives up the Direct3D object, so the preview below creates one of
    // its own.
    EXPECT_EQ(shell.direct3d, nullptr);

    ShellProbe preview;
    d3d9test::FailAllDevices(D3DERR_NOTAVAILABLE);
    preview.EnumerateMonitors();
    preview.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(preview.SurveyAdapters(), S_OK);
    preview.mode = ModePreview;
    // The preview borrows the test window that is already open instead of opening windows of its
    // own.
    preview.mainWindow = shell.mainWindow;
    preview.OpenScreens();
    EXPECT_EQ(preview.screenCount, 0u);
    EXPECT_EQ(preview.errorCode, (HRESULT)0x8200000fL);
    d3d9test::FailAllDevices(S_OK);
}

// Each pass draws unit 0, comes to the lost unit 1 and stops there, so two passes give frames 0
// and 0. The lost hook waits until the device can be reset.
TEST_F(Survey, LostDeviceOfTheLayerEndsThePassUntilItCanBeReset) {
    UseMonitors("640x768+0+0,384x480+640+0");
    SurveyMachine({Adapter({0, 0, 640, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)}),
                   Adapter({640, 0, 1024, 480}, {Mode(640, 480, D3DFMT_X8R8G8B8)})});
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    ASSERT_EQ(shell.screenCount, 2u);
    d3d9test::SetDeviceLost(shell.screens[1].device, true);
    shell.DrawAllScreens();
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0}));
    shell.DrawAllScreens();
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0, 0}));
    EXPECT_EQ(shell.lost, 0);

    shell.framesOfUnit.clear();
    // From here the device can be reset. The next pass calls the lost hook once, resets the device
    // and restores its objects, which makes three restores after the two from opening, and draws
    // unit 1 in that same pass.
    d3d9test::SetDeviceLost(shell.screens[1].device, false);
    shell.DrawAllScreens();
    EXPECT_EQ(shell.lost, 1);
    EXPECT_EQ(shell.restored, 3);
    EXPECT_EQ(shell.errorPending, 0);
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(shell.screens[1].device->TestCooperativeLevel(), D3D_OK);
}

// Takes the place of the system's password check and answers as if the user had failed it.
BOOL WINAPI RefusePassword(HWND) {
    return FALSE;
}
BOOL WINAPI AcceptPassword(HWND) {
    return TRUE;
}

// On Windows 9x, stopping goes through the password check. After a refusal the shell withdraws the
// quit request and has all its devices rebuilt; after an accepted password it quits and releases
// everything without drawing another frame.
TEST_F(Survey, RefusedPasswordRecreatesTheDevicesAndAcceptedOneQuitsWithoutAFrame) {
    UseMonitors("640x768+0+0,384x480+640+0");
    SurveyMachine({Adapter({0, 0, 640, 768}, {Mode(640, 480, D3DFMT_X8R8G8B8)}),
                   Adapter({640, 0, 1024, 480}, {Mode(640, 480, D3DFMT_X8R8G8B8)})});
    shell.mode = ModeFullScreen;
    ASSERT_EQ(shell.OpenWindows(), S_OK);
    shell.OpenScreens();
    ASSERT_EQ(shell.screenCount, 2u);
    ASSERT_EQ(shell.created, 2);
    shell.isWindows9x = 1;
    shell.verifyPassword = RefusePassword;
    // Set beforehand so that the test can see the refusal clear it.
    shell.quitRequested = 1;
    shell.RequestStop();
    EXPECT_EQ(shell.quits, 0);
    EXPECT_EQ(shell.quitRequested, 0);
    // Both devices are lost and destroyed, then created and restored again, which doubles the
    // counts of created and restored from two to four.
    EXPECT_EQ(shell.lost, 2);
    EXPECT_EQ(shell.destroyed, 2);
    EXPECT_EQ(shell.created, 4);
    EXPECT_EQ(shell.restored, 4);
    ASSERT_EQ(shell.screenCount, 2u);
    for (unsigned s = 0; s < 2; ++s) {
        EXPECT_NE(shell.screens[s].device, nullptr) << s;
        EXPECT_EQ(shell.screens[s].objectsCreated, 1) << s;
        EXPECT_EQ(shell.screens[s].objectsRestored, 1) << s;
    }
    EXPECT_EQ(shell.errorPending, 0);
    shell.DrawAllScreens();
    EXPECT_EQ(shell.framesOfUnit.size(), 2u);

    shell.verifyPassword = AcceptPassword;
    shell.framesOfUnit.clear();
    shell.RequestStop();
    EXPECT_EQ(shell.quits, 1);
    EXPECT_EQ(shell.screenCount, 0u);
    EXPECT_TRUE(shell.framesOfUnit.empty());
    // The two devices destroyed at the refusal plus the two rebuilt ones.
    EXPECT_EQ(shell.destroyed, 4);
    EXPECT_EQ(shell.direct3d, nullptr);
}

// A USER32 whose display devices come from a table: the system's other functions, its own device list.
struct FakeDisplay {
    // Reported as the DeviceString of the display; the flags become its StateFlags.
    const char* description;
    DWORD flags;
};
// Twelve entries, of which the mirror is skipped. Eleven would qualify, but the list holds nine,
// so "Device 10" and "Device 11" fall off the end.
const FakeDisplay fakeDisplays[] = {
    {"Primary", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE},
    {"Mirror", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_MIRRORING_DRIVER},
    {"Detached", 0},
    {"Device 3", 0}, {"Device 4", 0}, {"Device 5", 0}, {"Device 6", 0}, {"Device 7", 0},
    {"Device 8", 0}, {"Device 9", 0}, {"Device 10", 0}, {"Device 11", 0},
};

// Follows the two uses of EnumDisplayDevices: without a device name it walks the displays by
// index, and with one it gives the monitors of that display, here exactly one. FALSE tells the
// caller that the walk is over.
BOOL WINAPI FakeEnumDisplayDevices(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD) {
    if (device != nullptr) {
        // The monitor of a display device.
        if (index != 0) return FALSE;
        std::snprintf(info->DeviceString, sizeof(info->DeviceString), "Monitor on %s", device);
        return TRUE;
    }
    if (index >= sizeof(fakeDisplays) / sizeof(fakeDisplays[0])) return FALSE;
    // The name carries the index in the table, so a test can tell which entry a record came from
    // even after others were skipped.
    std::snprintf(info->DeviceName, sizeof(info->DeviceName), "FAKE%u", static_cast<unsigned>(index));
    std::snprintf(info->DeviceString, sizeof(info->DeviceString), "%s", fakeDisplays[index].description);
    info->StateFlags = fakeDisplays[index].flags;
    return TRUE;
}

// The fake module passes on the system's own functions except for EnumDisplayDevicesA, so the
// shell's listing code runs unchanged over the table above.
TEST(MonitorList, MirrorsAreSkippedAndTheListEndsAfterNine) {
    const plat::ModuleExport exports[] = {
        {"GetSystemMetrics", plat::AsFarProc(GetSystemMetrics)},
        {"MonitorFromWindow", plat::AsFarProc(MonitorFromWindow)},
        {"MonitorFromRect", plat::AsFarProc(MonitorFromRect)},
        {"MonitorFromPoint", plat::AsFarProc(MonitorFromPoint)},
        {"EnumDisplayMonitors", plat::AsFarProc(EnumDisplayMonitors)},
        {"GetMonitorInfoA", plat::AsFarProc(GetMonitorInfoA)},
        {"EnumDisplayDevicesA", plat::AsFarProc(FakeEnumDisplayDevices)},
    };
    plat::RegisterBuiltinModule("FAKEUSER.DLL", exports, sizeof(exports) / sizeof(exports[0]));
    const bool loaded = LoadMonitorApiFrom(GetModuleHandleA("FAKEUSER.DLL"));
    SaverShell shell;
    shell.EnumerateMonitors();
    // USER32's functions come back and the fake module goes before the first ASSERT. A failing
    // ASSERT leaves the test at once and would otherwise hand the fake displays to the tests that
    // follow.
    LoadMonitorApiFrom(GetModuleHandleA("USER32"));
    plat::UnregisterBuiltinModule("FAKEUSER.DLL");
    ASSERT_TRUE(loaded);

    ASSERT_EQ(shell.monitorCount, MaxScreenRecords);
    const char* expected[] = {"Primary", "Detached", "Device 3", "Device 4", "Device 5",
                              "Device 6", "Device 7", "Device 8", "Device 9"};
    for (unsigned m = 0; m < MaxScreenRecords; ++m) {
        EXPECT_STREQ(shell.monitors[m].adapterDescription, expected[m]) << m;
        // No survey has run, so no monitor has an adapter yet.
        EXPECT_EQ(shell.monitors[m].adapterIndex, -1) << m;
    }
    EXPECT_STREQ(shell.monitors[0].monitorDescription, "Monitor on FAKE0");
    // The second record comes from entry 2, because entry 1 is the mirror.
    EXPECT_STREQ(shell.monitors[1].monitorDescription, "Monitor on FAKE2");
    // The primary display sits at the origin with the desktop's size; a display off the desktop has no
    // monitor.
    EXPECT_NE(shell.monitors[0].monitor, nullptr);
    EXPECT_EQ(shell.monitors[0].rect.left, 0);
    EXPECT_EQ(shell.monitors[0].rect.top, 0);
    EXPECT_GT(shell.monitors[0].rect.right, 0);
    EXPECT_EQ(shell.monitors[1].monitor, nullptr);
}

// Loading from no module makes the shell fall back on its own imitation: a single display as large
// as the screen, known by a pseudo handle, with no monitor description.
TEST(MonitorImitation, WithoutTheMultiMonitorFunctionsThereIsOneDisplay) {
    LoadMonitorApiFrom(nullptr);
    SaverShell shell;
    shell.EnumerateMonitors();
    ASSERT_EQ(shell.monitorCount, 1u);
    EXPECT_STREQ(shell.monitors[0].adapterDescription, "DISPLAY");
    EXPECT_STREQ(shell.monitors[0].monitorDescription, "");
    EXPECT_EQ(shell.monitors[0].monitor, PSEUDO_MONITOR_HANDLE);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(EqualRect(&shell.monitors[0].rect, &screen));
    MONITORINFO info = {};
    // GetMonitorInfo expects the caller to fill in the size first, and the imitation is called in
    // the same way.
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetMonitorInfoShim(PSEUDO_MONITOR_HANDLE, &info));
    EXPECT_EQ(info.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
    // Any handle but the pseudo one is unknown to the imitation; 5 is just such a number.
    EXPECT_FALSE(GetMonitorInfoShim(reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(5)), &info));
    // Starts ten pixels beyond the right edge, so it touches no display. The flag then decides the
    // answer: null when the caller asks for null, or the one display when it asks for the nearest.
    const RECT outside = {screen.right + 10, 0, screen.right + 20, 10};
    EXPECT_EQ(MonitorFromRectShim(&outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRectShim(&outside, MONITOR_DEFAULTTONEAREST), PSEUDO_MONITOR_HANDLE);
    // Puts the real functions back for later tests, and the check below confirms that the shell
    // finds them again.
    LoadMonitorApiFrom(GetModuleHandleA("USER32"));
    EXPECT_TRUE(LoadMonitorApi());
}

}  // namespace
