// The error state's boxes: where each window's box starts, how it bounces off its bounds, and that a window
// paints its own monitor's box.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ShellProbe.h"
#include "internal/window_seam.h"

namespace {

// A test picks its monitor layout first, then calls Open, then AnimateErrorBoxes. The order
// matters because Open enumerates the monitors and creates one window for each, and the boxes are
// laid out from those windows.
class ErrorBox : public testing::Test {
protected:
    void UseMonitors(const char* layout) {
        if (layout) {
            setenv("ORVANEL_MONITORS", layout, 1);
        } else {
            unsetenv("ORVANEL_MONITORS");
        }
        // Changing the environment variable is not enough by itself; the layout has to be loaded
        // again before the next EnumerateMonitors.
        plat::ReloadMonitorLayout();
    }
    // Opens the windows of `mode` (the preview inside a host window) and records a failure.
    void Open(int mode) {
        shell.mode = mode;
        shell.EnumerateMonitors();
        if (mode == ModePreview) {
            WNDCLASSA hostClass = {};
            hostClass.lpfnWndProc = DefWindowProcA;
            hostClass.hInstance = GetModuleHandleA(nullptr);
            hostClass.lpszClassName = "ErrorBoxTestHost";
            RegisterClassA(&hostClass);
            host = CreateWindowExA(0, "ErrorBoxTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(host, nullptr);
            // The host has to exist and be set as parentWindow before OpenWindows, since the
            // preview opens inside it.
            shell.parentWindow = host;
        }
        ASSERT_EQ(shell.OpenWindows(), S_OK);
        // The boxes belong to the error state, so an error is recorded before any test animates or
        // paints them.
        shell.RecordError(ErrorCreateDeviceFailed);
    }
    void TearDown() override {
        // The monitor windows go before the host, because destroying a parent window also destroys
        // its children and would leave stale handles in the records.
        for (unsigned m = 0; m < shell.monitorCount; ++m) {
            if (shell.monitors[m].window) DestroyWindow(shell.monitors[m].window);
            shell.monitors[m].window = nullptr;
        }
        if (host) DestroyWindow(host);
        UseMonitors(nullptr);
        // Messages left behind by the destroyed windows would otherwise reach the next test on
        // this thread.
        DrainThreadQueue();
    }

    ShellProbe shell;
    HWND host = nullptr;
};

// Position and size are in pixels of the window's client area, velocities in pixels per second.
struct BoxState {
    float x, y, width, height, vx, vy;
};

BoxState BoxOf(const MonitorRecord& record) {
    return {record.boxX, record.boxY, record.boxWidth, record.boxHeight, record.boxVelocityX, record.boxVelocityY};
}

// The comparison allows for float rounding, since a speed such as 38.4 has no exact binary form.
// The label tells apart several checks within one test.
void ExpectBox(const MonitorRecord& record, const BoxState& expected, const char* what) {
    const BoxState box = BoxOf(record);
    EXPECT_FLOAT_EQ(box.x, expected.x) << what;
    EXPECT_FLOAT_EQ(box.y, expected.y) << what;
    EXPECT_FLOAT_EQ(box.width, expected.width) << what;
    EXPECT_FLOAT_EQ(box.height, expected.height) << what;
    EXPECT_FLOAT_EQ(box.vx, expected.vx) << what;
    EXPECT_FLOAT_EQ(box.vy, expected.vy) << what;
}

TEST_F(ErrorBox, TestWindowBoxStartsCentredAndTakesTheErrorText) {
    Open(ModeTest);
    // The first call only places the box: x is (600 - 300) / 2 = 150 and y is (400 - 150) / 2 =
    // 125. Movement starts with later calls.
    shell.AnimateErrorBoxes();
    // 300 x 150 in the middle of the 600 x 400 client area, a tenth of its width and a twentieth of its
    // height per second.
    ExpectBox(shell.monitors[0], {150, 125, 300, 150, 60, 20}, "test window");
    EXPECT_STREQ(shell.errorText, "Could not create the Direct3D device.");
}

TEST_F(ErrorBox, BoxTurnsAtTheEdgeItWouldCross) {
    struct BounceCase {
        const char* name;
        BoxState start;
        float vxAfter, vyAfter;
    };
    // Each edge case starts with the box touching the edge it is heading for. For the right edge,
    // 300 + 300 is already the full width of 600, so any step at +60 would cross it and the
    // velocity must become -60. The other axis keeps its sign.
    const BounceCase cases[] = {
        {"right edge", {300, 100, 300, 150, 60, 20}, -60, 20},
        {"left edge", {0, 100, 300, 150, -60, 20}, 60, 20},
        {"bottom edge", {100, 250, 300, 150, 60, 20}, 60, -20},
        {"top edge", {100, 0, 300, 150, 60, -20}, 60, 20},
        {"inside", {100, 100, 300, 150, 60, 20}, 60, 20},
    };
    Open(ModeTest);
    // This call gives the box its size and first position. It has to come before the loop, which
    // overwrites only position and velocity and leaves the width and height in each case unused.
    shell.AnimateErrorBoxes();
    for (const BounceCase& c : cases) {
        MonitorRecord& record = shell.monitors[0];
        record.boxX = c.start.x;
        record.boxY = c.start.y;
        record.boxVelocityX = c.start.vx;
        record.boxVelocityY = c.start.vy;
        // The step depends on elapsed time, so some must pass for the box to move. After 20 ms it
        // has gone about 1.2 pixels across and 0.4 down.
        Sleep(20);
        shell.AnimateErrorBoxes();
        EXPECT_FLOAT_EQ(record.boxVelocityX, c.vxAfter) << c.name;
        EXPECT_FLOAT_EQ(record.boxVelocityY, c.vyAfter) << c.name;
        // The box moved the way it now goes, and stays within its bounds.
        EXPECT_EQ(record.boxX > c.start.x, c.vxAfter > 0) << c.name;
        EXPECT_EQ(record.boxY > c.start.y, c.vyAfter > 0) << c.name;
        EXPECT_GE(record.boxX, 0.0f) << c.name;
        EXPECT_LE(record.boxX + record.boxWidth, 600.0f) << c.name;
        EXPECT_GE(record.boxY, 0.0f) << c.name;
        EXPECT_LE(record.boxY + record.boxHeight, 400.0f) << c.name;
    }
}

TEST_F(ErrorBox, PreviewBoxFillsTheWindowAndStandsStill) {
    Open(ModePreview);
    const RECT client = shell.renderRect;
    // With an empty client area the box would have no size, and the comparison below would prove
    // nothing.
    ASSERT_GT(client.right - client.left, 0);
    shell.AnimateErrorBoxes();
    const BoxState filled = {static_cast<float>(client.left), static_cast<float>(client.top),
                             static_cast<float>(client.right - client.left),
                             static_cast<float>(client.bottom - client.top), 0, 0};
    ExpectBox(shell.monitors[0], filled, "first call");
    // Time passes before the second call, so a box with any velocity would have moved by then.
    Sleep(20);
    shell.AnimateErrorBoxes();
    ExpectBox(shell.monitors[0], filled, "later call");
}

TEST_F(ErrorBox, EveryMonitorHasABoxInItsOwnBounds) {
    // Each entry is width x height + left + top, which puts the second monitor directly to the
    // right of the first.
    UseMonitors("640x768+0+0,384x480+640+0");
    Open(ModeFullScreen);
    ASSERT_EQ(shell.monitorCount, 2u);
    shell.AnimateErrorBoxes();
    ExpectBox(shell.monitors[0], {170, 309, 300, 150, 64, 38.4f}, "first monitor");
    // The box is in its own window's coordinates, not the desktop's: x is (384 - 300) / 2 = 42,
    // without the monitor's offset of 640, and y is (480 - 150) / 2 = 165. The speeds are 384 / 10
    // = 38.4 and 480 / 20 = 24.
    ExpectBox(shell.monitors[1], {42, 165, 300, 150, 38.4f, 24}, "second monitor");
}

// Paints `window`'s error box into a memory surface the size of the first monitor that starts out grey.
class PaintedSurface {
public:
    PaintedSurface(int width, int height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, with its first row at the top.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The previous bitmap is kept because the destructor must select it back before deleting
        // this one; a bitmap should not be deleted while it is selected into a device context.
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH grey = CreateSolidBrush(RGB(0x40, 0x40, 0x40));
        RECT all = {0, 0, width, height};
        FillRect(dc_, &all, grey);
        DeleteObject(grey);
    }
    ~PaintedSurface() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // The mask leaves only the colour bytes. A point outside the surface gives CLR_INVALID, which
    // would then read as white, so callers must keep to points inside.
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(ErrorBox, WindowPaintsTheBoxOfItsOwnMonitor) {
    UseMonitors("640x768+0+0,384x480+640+0");
    Open(ModeFullScreen);
    ASSERT_EQ(shell.monitorCount, 2u);
    shell.AnimateErrorBoxes();
    // The surface is larger than the second monitor's 384 x 480, so anything painted past those
    // bounds shows up against the grey.
    PaintedSurface surface(640, 768);
    ASSERT_NE(surface.dc(), nullptr);
    shell.PaintMessage(shell.monitors[1].window, surface.dc());

    const COLORREF boxColour = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    const COLORREF grey = RGB(0x40, 0x40, 0x40);
    struct PixelCase {
        const char* where;
        int x, y;
        COLORREF colour;
    };
    // The second box covers x 42 to 342 and y 165 to 315, so (50, 170) is inside it and (42, 200)
    // is on its left frame. The first box covers x 170 to 470 and y 309 to 459 and would include
    // (450, 400), so grey there shows that the wrong box was not painted.
    const PixelCase cases[] = {
        {"inside the second monitor's box", 50, 170, boxColour},
        {"its frame", 42, 200, RGB(0, 0, 0)},
        {"around the box on the second monitor", 20, 20, RGB(0, 0, 0)},
        {"the first monitor's box, beyond the second monitor's bounds", 450, 400, grey},
        {"below the second monitor's bounds", 100, 600, grey},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(surface.At(c.x, c.y), c.colour) << c.where;
    }
}

}  // namespace
