// Monitors from a layout that splits the X screen, their refresh rates, the functions the program finds in
// "USER32", system metrics and parameters.
#include "UserTestSupport.h"
#include "internal/window_seam.h"
#include "user/UserState.h"

#include <cstdlib>
#include <cstring>

namespace {

// The layout is taken from an environment variable that the whole process shares, so each test
// sets its own and TearDown removes it again for the tests that follow.
class Layout : public ::testing::Test {
protected:
    void Use(const char* layout) {
        if (layout) {
            setenv("ORVANEL_MONITORS", layout, 1);
        } else {
            unsetenv("ORVANEL_MONITORS");
        }
        // Changing the variable does nothing by itself here; the layout has to be read again. A
        // null `layout` removes the variable, while an empty string sets it to an empty value,
        // which is one of the malformed cases.
        plat::ReloadMonitorLayout();
    }
    void TearDown() override { Use(nullptr); }

    static BOOL CALLBACK Collect(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
        // The rectangle is copied because the pointer is only good during the callback. Returning
        // TRUE asks for the next monitor; FALSE would stop the enumeration.
        reinterpret_cast<std::vector<std::pair<HMONITOR, RECT>>*>(data)->emplace_back(monitor, *rect);
        return TRUE;
    }
    std::vector<std::pair<HMONITOR, RECT>> All(HDC dc = nullptr, const RECT* clip = nullptr) {
        std::vector<std::pair<HMONITOR, RECT>> list;
        EXPECT_TRUE(EnumDisplayMonitors(dc, clip, Collect, reinterpret_cast<LPARAM>(&list)));
        return list;
    }
};

TEST_F(Layout, TwoMonitorsOfDifferentSizesInOrder) {
    Use("640x480+0+0,384x288+640+0");
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    // The second monitor starts at 640 and is 384 wide, so the desktop ends at 1024. Its height is
    // that of the taller monitor, 480 and not 288.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 480);
    auto list = All();
    ASSERT_EQ(list.size(), 2u);
    const RECT expected[2] = {{0, 0, 640, 480}, {640, 0, 1024, 288}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(EqualRect(&list[i].second, &expected[i]));
        MONITORINFOEXA info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetMonitorInfoA(list[i].first, &info));
        EXPECT_TRUE(EqualRect(&info.rcMonitor, &expected[i]));
        EXPECT_EQ(info.dwFlags, i == 0 ? static_cast<DWORD>(MONITORINFOF_PRIMARY) : 0u);
        // Device names count from 1 while the list counts from 0, so the primary monitor is
        // DISPLAY1.
        EXPECT_EQ(std::string(info.szDevice), "\\\\.\\DISPLAY" + std::to_string(i + 1));
    }
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(EqualRect(&work, &expected[0]));
}

TEST_F(Layout, MonitorFromPointAndRect) {
    Use("640x480+0+0,384x288+640+0");
    auto list = All();
    ASSERT_EQ(list.size(), 2u);
    HMONITOR first = list[0].first, second = list[1].first;
    // The second monitor ends at y = 288, so (700, 400) lies below it and on no monitor. For the
    // nearest one, (700, 300) is about 12 below the second but 60 right of the first. At (700,
    // 470) the second is about 182 away and the first still 60. Right edges are exclusive: (640,
    // 0) already belongs to the second.
    const struct {
        POINT p;
        DWORD flags;
        HMONITOR want;
    } points[] = {{{10, 10}, MONITOR_DEFAULTTONULL, first},    {{700, 100}, MONITOR_DEFAULTTONULL, second},
                  {{700, 400}, MONITOR_DEFAULTTONULL, nullptr}, {{700, 400}, MONITOR_DEFAULTTOPRIMARY, first},
                  {{700, 300}, MONITOR_DEFAULTTONEAREST, second}, {{700, 470}, MONITOR_DEFAULTTONEAREST, first}, {{-50, 20}, MONITOR_DEFAULTTONEAREST, first},
                  {{640, 0}, MONITOR_DEFAULTTONULL, second}};
    for (const auto& c : points) {
        EXPECT_EQ(MonitorFromPoint(c.p, c.flags), c.want) << c.p.x << "," << c.p.y << " flags " << c.flags;
    }
    // The larger overlap decides. From x = 600 to 900, 40 columns lie on the first monitor and 260
    // on the second, although the rectangle starts on the first.
    RECT mostlySecond{600, 0, 900, 100};
    EXPECT_EQ(MonitorFromRect(&mostlySecond, MONITOR_DEFAULTTONULL), second);
    RECT outside{2000, 2000, 2100, 2100};
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY), first);

    HWND w = CreateWindowExA(0, usertest::RecordingClass(), "", WS_POPUP, 700, 10, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), second);
    DestroyWindow(w);
}

TEST_F(Layout, PrimaryMonitorIsTheDesktopOrigin) {
    // X positions: the primary at (100, 50), the second to its upper left.
    Use("400x300+100+50,100x50-0-0");
    auto list = All();
    ASSERT_EQ(list.size(), 2u);
    // Desktop coordinates are X positions minus the primary's (100, 50). The second monitor lies
    // at X position (0, 0), which becomes (-100, -50). Its "-0-0" is read as plain coordinates and
    // not as a distance from the right and bottom edges, as X geometry strings would have it.
    const RECT primary{0, 0, 400, 300}, other{-100, -50, 0, 0};
    EXPECT_TRUE(EqualRect(&list[0].second, &primary));
    EXPECT_TRUE(EqualRect(&list[1].second, &other));
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -100);
    // A window at the desktop origin sits at the primary monitor's X position.
    HWND w = CreateWindowExA(0, usertest::RecordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    int x = 0, y = 0;
    // SDL reports the raw X position, so this shows the primary's offset being added back when a
    // window is placed.
    SDL_GetWindowPosition(plat::SdlWindowOf(w), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    DestroyWindow(w);
}

TEST_F(Layout, MalformedLayoutsFallBackToTheXScreen) {
    // One bad part rejects the whole string: in "640x480+0+0," the first monitor is well formed,
    // yet the layout is not used. Zero sizes, missing numbers, a doubled sign and blanks inside a
    // number count as malformed too.
    for (const char* bad : {"", "640x480", "640x480+0", "0x480+0+0", "640x480+0+0,", "axb+0+0", "640x480+0+0;1x1+0+0", "640x480+0+", "640x480++0+0", "640x480+0+ 5"}) {
        Use(bad);
        EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1) << bad;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << bad;  // the Xvfb screen of the tests
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768) << bad;
    }
}

TEST_F(Layout, DisplayDevicesAndSettingsFollowTheMonitors) {
    Use("640x480+0+0,384x288+640+0");
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 1, &device, 0));
    EXPECT_STREQ(device.DeviceName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, static_cast<DWORD>(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP));
    EXPECT_EQ(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE, 0u);
    // Devices are numbered from 0, so with two monitors index 2 is past the end. The FALSE is how
    // a caller's loop learns to stop.
    EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 2, &device, 0));

    DISPLAY_DEVICEA monitor{};
    monitor.cb = sizeof(monitor);
    // With a device name given, the index counts the monitors attached to that device, and there
    // is just one. An unknown device name fails even for index 0.
    EXPECT_TRUE(EnumDisplayDevicesA("\\\\.\\DISPLAY1", 0, &monitor, 0));
    EXPECT_FALSE(EnumDisplayDevicesA("\\\\.\\DISPLAY1", 1, &monitor, 0));
    EXPECT_FALSE(EnumDisplayDevicesA("\\\\.\\DISPLAY9", 0, &monitor, 0));

    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 384u);
    EXPECT_EQ(mode.dmPelsHeight, 288u);
    EXPECT_EQ(mode.dmBitsPerPel, 32u);
    EXPECT_EQ(mode.dmPosition.x, 640);
    EXPECT_EQ(mode.dmDisplayFrequency, 60u) << "Xvfb's modes have no timings: the rate of an unknown display";
    mode.dmSize = 8;  // too small to hold the answer
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));

    MONITORINFO small{};
    small.cbSize = 12;
    EXPECT_FALSE(GetMonitorInfoA(All()[0].first, &small));
    MONITORINFO plain{};
    plain.cbSize = sizeof(plain);
    // The size is valid this time, so the refusal can only be due to the handle, which belongs to
    // no monitor.
    EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(0x12340042), &plain));
}

TEST(RefreshRate, IsTheModesPixelClockOverTheFramesPixels) {
    struct Case {
        const char* mode;
        unsigned long dotClock;
        unsigned hTotal, vTotal;
        bool interlaced, doubleScan;
        DWORD hz;
    };
    // The rate is the clock divided by hTotal times vTotal, rounded: 148500000 / (2200 * 1125) =
    // 60, and 148351648 gives 59.94, also 60. Interlaced modes count fields, so 30 frames become
    // 60. Double scan draws each line twice, so 12588000 / (400 * 225) = 139.9 is halved to 70. A
    // mode without totals must give 0 instead of dividing by zero.
    const Case cases[] = {
        {"1920x1080 at 60 Hz", 148500000, 2200, 1125, false, false, 60},
        {"1920x1080 at 59.94 Hz", 148351648, 2200, 1125, false, false, 60},
        {"1024x768 at 75 Hz", 78750000, 1312, 800, false, false, 75},
        {"2560x1440 at 144 Hz", 586586000, 2720, 1497, false, false, 144},
        {"1920x1080 interlaced: 60 fields a second", 74250000, 2200, 1125, true, false, 60},
        {"320x200 double-scanned at 70 Hz", 12588000, 400, 225, false, true, 70},
        {"Xvfb's mode without timings", 0, 0, 0, false, false, 0},
        {"a clock without totals", 148500000, 0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::user::ModeRefreshHz(c.dotClock, c.hTotal, c.vTotal, c.interlaced, c.doubleScan), c.hz)
            << c.mode;
    }
}

TEST(User32Module, MultiMonitorFunctionsAreFoundByName) {
    HMODULE user32 = LoadLibraryA("USER32");
    ASSERT_NE(user32, nullptr);
    const struct {
        const char* name;
        void* function;
    } exports[] = {{"GetSystemMetrics", reinterpret_cast<void*>(&GetSystemMetrics)},
                   {"MonitorFromWindow", reinterpret_cast<void*>(&MonitorFromWindow)},
                   {"MonitorFromRect", reinterpret_cast<void*>(&MonitorFromRect)},
                   {"MonitorFromPoint", reinterpret_cast<void*>(&MonitorFromPoint)},
                   {"EnumDisplayMonitors", reinterpret_cast<void*>(&EnumDisplayMonitors)},
                   {"GetMonitorInfoA", reinterpret_cast<void*>(&GetMonitorInfoA)},
                   {"EnumDisplayDevicesA", reinterpret_cast<void*>(&EnumDisplayDevicesA)}};
    for (const auto& e : exports) {
        // The address found by name must equal the one this program is linked to, so both ways of
        // calling reach the same function.
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user32, e.name)), e.function) << e.name;
    }
    FreeLibrary(user32);
}

TEST(SystemParameters, ScreenSaverRunningFlagIsRemembered) {
    // 5 is neither TRUE nor FALSE, so reading FALSE afterwards proves that the call wrote the old
    // state.
    BOOL previous = 5;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
    EXPECT_EQ(previous, FALSE);
    BOOL now = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &now, 0));
    EXPECT_EQ(now, TRUE);
    // The old state may be left out by passing null. This call also puts the flag back, since it
    // is remembered from one call to the next.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &now, 0));
    EXPECT_EQ(now, FALSE);
    // A query has nowhere to put its answer without a buffer, so null is refused here, unlike in
    // the set call above.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
}

}  // namespace
