// GDI: DIB sections and memory DCs, fills and frames, clipping, fonts and text (extent against painted ink,
// word-wrapped DrawTextA), and a window DC that really reaches the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "internal/window_seam.h"

// After gtest: Xlib defines None, True and False as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A memory DC with a 32-bit DIB section selected, released in the right order.
struct Canvas {
    // The tests draw through dc with GDI and then read the pixels straight from bits. A test that
    // expects failure should not use this, since nothing here checks what creation returned.
    Canvas(int w, int h, bool topDown = true) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory, a positive one the bottom row.
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The pixel memory belongs to the bitmap, so bits is good only until the bitmap is
        // deleted.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    // The original bitmap goes back first, so that ours is no longer selected when it is deleted;
    // the DC goes last.
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Pixel at (x, y) counted from the top of the image, as stored in memory for a top-down section.
    uint32_t Memory(int x, int row) const { return static_cast<const uint32_t*>(bits)[row * width + x]; }
    // The width doubles as the row stride in Memory: 32-bit pixels always fill whole 4-byte units,
    // so rows have no padding.
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
};

// A negative height asks for the size of the characters rather than of the whole cell. Ten points
// at 96 dots per inch are 10 * 96 / 72, rounded to 13 pixels. The caller deletes the font.
HFONT Arial(int points, int weight = FW_NORMAL) {
    return CreateFontA(-MulDiv(points, 96, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Arial");
}

// The same fill of the top image row is made in both orientations. It must land in memory row 0
// when top-down and in row 3 of 4 when bottom-up, while GetPixel sees it at y = 0 either way.
TEST(DibSection, RowsFollowTheHeaderOrientation) {
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Canvas c(8, 4, topDown);
        ASSERT_NE(c.bitmap, nullptr);
        ASSERT_NE(c.bits, nullptr);
        EXPECT_EQ(c.Memory(0, 0), 0u);  // a new section is cleared
        RECT firstRow{0, 0, 8, 1};
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        ASSERT_EQ(FillRect(c.dc, &firstRow, brush), 1);
        DeleteObject(brush);
        int memoryRow = topDown ? 0 : 3;
        // A COLORREF keeps red in the low byte, so RGB(1, 2, 3) is 0x00030201 there but 0x00010203
        // in the section.
        EXPECT_EQ(c.Memory(5, memoryRow), 0x00010203u);  // blue in the low byte, top byte 0
        // The row at the opposite end must be untouched, which rules out a fill that covered both.
        EXPECT_EQ(c.Memory(5, 3 - memoryRow), 0u);
        EXPECT_EQ(GetPixel(c.dc, 5, 0), RGB(1, 2, 3));
        BITMAP info{};
        ASSERT_EQ(GetObjectA(c.bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
        EXPECT_EQ(info.bmWidth, 8);
        EXPECT_EQ(info.bmBits, c.bits);
    }
}

TEST(DibSection, UnsupportedHeadersAreRefused) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // Each row spoils one property of a valid 16 by 16 header. The huge one would need 2^20 * 2^20
    // * 4 = 2^42 bytes, more than a 32-bit size can express.
    const struct {
        const char* what;
        void (*change)(BITMAPINFOHEADER&);
    } cases[] = {
        {"8 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 1 << 20; }},
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    };
    for (const auto& c : cases) {
        BITMAPINFO bad = info;
        c.change(bad.bmiHeader);
        // Non-null beforehand, to show that a refusal clears the caller's pointer.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
}

TEST(Fills, FillFrameAndExcludedClip) {
    Canvas c(20, 20);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 20, 20};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Right and bottom edges are exclusive, so the frame covers x 2 to 11 and y 3 to 9, one pixel
    // thick.
    RECT box{2, 3, 12, 10};
    ASSERT_EQ(FrameRect(c.dc, &box, white), 1);
    // Corners and edges are lit; (6, 6) is inside the frame, and the last three points lie one
    // pixel outside it.
    const struct {
        int x, y;
        bool lit;
    } frame[] = {{2, 3, true},  {11, 3, true}, {2, 9, true},  {11, 9, true}, {6, 3, true},
                 {6, 9, true},  {6, 6, false}, {12, 3, false}, {2, 10, false}, {1, 3, false}};
    for (const auto& p : frame) {
        EXPECT_EQ(c.Memory(p.x, p.y) == 0xFFFFFFu, p.lit) << p.x << "," << p.y;
    }
    // A system colour index + 1 is a brush too, as FillRect accepts.
    RECT corner{0, 0, 1, 1};
    FillRect(c.dc, &corner, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(c.Memory(0, 0), 0xFFFFFFu);

    // What is left of the clip is a square with a hole, which is not a single rectangle, hence
    // COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(c.dc, 5, 5, 15, 15), COMPLEXREGION);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Asks for the whole canvas; only the clip keeps the middle black. The hole runs from 5 to 14,
    // so (15, 15) is red again.
    FillRect(c.dc, &all, red);
    DeleteObject(red);
    EXPECT_EQ(c.Memory(4, 4), 0xFF0000u);
    EXPECT_EQ(c.Memory(5, 5), 0u);
    EXPECT_EQ(c.Memory(14, 14), 0u);
    EXPECT_EQ(c.Memory(15, 15), 0xFF0000u);
    // A null brush paints nothing, and the expected return is 0, the value for failure.
    EXPECT_EQ(FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
}

// Deleting an object that a DC still holds succeeds at once, and the DC can still be deleted
// afterwards. From then on the handles are dead, so a second delete of either reports failure.
TEST(Objects, DeletingWhileSelectedWaitsForTheDc) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT font = Arial(10);
    ASSERT_NE(font, nullptr);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    // Deleted in the order the texture font uses: section, DC, font. Nothing dangles, nothing leaks.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteObject(bitmap));
    // Deleting a stock object reports success but has no effect, so shared code may delete any
    // brush it is given.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // An unknown DC handle gives null instead of touching memory at that address.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x1234), GetStockObject(BLACK_BRUSH)), nullptr);
}

// Compares what GetTextExtentPoint32A promises with the ink that ExtTextOutA leaves, because code
// that packs glyphs by their extent would cut them off if the two disagreed.
TEST(Text, HelloInArialTenPointsMeasuresWhatItPaints) {
    Canvas c(128, 32);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
    HFONT font = Arial(10);
    ASSERT_NE(font, nullptr);
    HGDIOBJ oldFont = SelectObject(c.dc, font);
    SetMapMode(c.dc, MM_TEXT);
    SetTextColor(c.dc, RGB(255, 255, 255));
    // Black is also the value of a cleared pixel, so the text background stays 0 and every
    // non-zero pixel below is ink.
    SetBkColor(c.dc, RGB(0, 0, 0));
    SetTextAlign(c.dc, TA_TOP | TA_LEFT);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hello", 5, &size));
    // Arial at 13 pixels: "Hello" is about 28 pixels wide and the cell about 15 high.
    EXPECT_GE(size.cx, 24);
    EXPECT_LE(size.cx, 34);
    EXPECT_GE(size.cy, 14);
    EXPECT_LE(size.cy, 17);
    SIZE one{};
    GetTextExtentPoint32A(c.dc, "l", 1, &one);
    SIZE two{};
    GetTextExtentPoint32A(c.dc, "ll", 2, &two);
    EXPECT_EQ(two.cx, 2 * one.cx);  // advances add up without kerning

    ASSERT_TRUE(ExtTextOutA(c.dc, 10, 5, ETO_OPAQUE, nullptr, "Hello", 5, nullptr));
    // Impossible extremes, so that the first inked pixel replaces all four.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    bool grey = true;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            uint32_t p = c.Memory(x, y);
            if (!p) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            uint32_t b = p & 0xFF;
            // Antialiased edges may be any grey, but the three channels must agree; a difference
            // would mean coloured, subpixel smoothing.
            grey = grey && ((p >> 8) & 0xFF) == b && ((p >> 16) & 0xFF) == b && (p >> 24) == 0;
        }
    }
    EXPECT_TRUE(grey);  // white on black: equal grey levels in the colour channels, top byte 0
    // The ink may start up to 2 pixels after the pen position, which is the glyph's own left
    // margin.
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
    // Ink has to stay inside the measured width, yet end within 4 pixels of it, so neither a short
    // nor a generous extent passes.
    EXPECT_LT(right, 10 + size.cx);
    EXPECT_GE(right, 10 + size.cx - 4);
    EXPECT_GE(top, 5);
    EXPECT_LT(bottom, 5 + size.cy);
    // Takes the font out of the DC before it is deleted.
    SelectObject(c.dc, oldFont);
    DeleteObject(font);
}

TEST(Text, BoldIsWiderAndBackgroundModeDecidesTheCell) {
    Canvas c(64, 24);
    RECT all{0, 0, 64, 24};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HFONT regular = Arial(10), bold = Arial(10, FW_BOLD);
    SIZE a{}, b{};
    SelectObject(c.dc, regular);
    GetTextExtentPoint32A(c.dc, "Hello", 5, &a);
    SelectObject(c.dc, bold);
    GetTextExtentPoint32A(c.dc, "Hello", 5, &b);
    EXPECT_GT(b.cx, a.cx);

    for (int mode : {OPAQUE, TRANSPARENT}) {
        // Painted blue again on every pass; otherwise the red cell from the opaque pass would
        // still be there in the transparent one.
        FillRect(c.dc, &all, blue);
        SetBkMode(c.dc, mode);
        SetBkColor(c.dc, RGB(255, 0, 0));
        TextOutA(c.dc, 0, 0, "  ", 2);  // spaces paint only the background cell
        EXPECT_EQ(c.Memory(1, 1), mode == OPAQUE ? 0xFF0000u : 0x0000FFu);
    }
    // No earlier font was kept, so a stock font is selected to free ours before the deletes.
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(regular);
    DeleteObject(bold);
    DeleteObject(blue);
}

TEST(Text, DrawTextCalcRectWrapsAtWords) {
    Canvas c(200, 200);
    HFONT font = Arial(10);
    SelectObject(c.dc, font);
    SIZE space{}, line{};
    // Box widths are derived from this measurement, so the line counts do not depend on exact
    // glyph widths.
    GetTextExtentPoint32A(c.dc, "one two", 7, &line);
    GetTextExtentPoint32A(c.dc, " ", 1, &space);
    // One pixel more than "one two" fits two words per line and gives 2 lines; one pixel less
    // leaves each word alone and gives 4. Empty text still counts as one line.
    const struct {
        const char* text;
        int width;
        UINT format;
        int lines;
    } cases[] = {
        {"one two three four", 1000, DT_WORDBREAK | DT_CENTER, 1},
        {"one two one two", line.cx + 1, DT_WORDBREAK | DT_CENTER, 2},
        {"one two one two", line.cx - 1, DT_WORDBREAK | DT_CENTER, 4},
        {"one two three four", 10, DT_WORDBREAK, 4},  // each word alone, even when wider than the box
        {"first\nsecond", 1000, 0, 2},
        {"first\nsecond", 1000, DT_SINGLELINE, 1},
        {"", 100, DT_WORDBREAK, 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text);
        // Bottom starts at 8, a height of 1, so the call has to replace it; the odd left and top
        // show that the origin is kept.
        RECT r{5, 7, 5 + t.width, 8};
        int height = DrawTextA(c.dc, t.text, -1, &r, t.format | DT_CALCRECT);
        EXPECT_EQ(height, t.lines * line.cy);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.bottom, 7 + height);
        // The 10-pixel box is left out because its words are wider than the box itself.
        if (t.lines > 1 && (t.format & DT_WORDBREAK) && t.width > 20) {
            EXPECT_LE(r.right - r.left, t.width);
        }
    }
    RECT r{0, 0, 1000, 0};
    DrawTextA(c.dc, "one two", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    // The box was 1000 wide and shrinks to the text; with left at 0, right is the width.
    EXPECT_EQ(r.right, line.cx);
    RECT prefixed{0, 0, 1000, 0};
    DrawTextA(c.dc, "&one two", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.right, line.cx);  // the prefix character takes no room
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, DrawTextCentresAndClipsToItsBox) {
    Canvas c(100, 40);
    SetTextColor(c.dc, RGB(255, 255, 255));
    SetBkMode(c.dc, TRANSPARENT);
    HFONT font = Arial(10);
    SelectObject(c.dc, font);
    // Only the upper half of the 40-pixel canvas, so text that left its box would show up at y 20
    // or below.
    RECT box{0, 0, 100, 20};
    DrawTextA(c.dc, "ii", -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    int left = 1000, right = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (c.Memory(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                EXPECT_LT(y, 20);
            }
        }
    }
    // Without ink the start values would average 499.5, so this stops before a meaningless
    // comparison.
    ASSERT_GE(right, 0);
    // The tolerance of 3 pixels leaves room for rounding and for the margins around the glyphs.
    EXPECT_NEAR((left + right) / 2.0, 50.0, 3.0);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Window procedure with a switch: while the window's user data is 0, painting is left to the
// default, which keeps blue away from the first half of the test. Setting it to 1 turns on the
// blue fill.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT && GetWindowLongPtrA(w, GWLP_USERDATA)) {
        // Paints the whole client area; BeginPaint clips it to what was invalidated.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT all;
        GetClientRect(w, &all);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 250));
        FillRect(dc, &all, blue);
        DeleteObject(blue);
        // Ends the paint started by BeginPaint, which has already marked the invalid part as
        // valid; without that, WM_PAINT would keep coming.
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Reads one screen pixel over its own X connection. Failure gives 0xFFFFFFFF, which no real result
// can equal because those are masked to 24 bits.
uint32_t ScreenPixel(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0xFFFFFFFF;
    XSync(d, False);
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    uint32_t p = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF) : 0xFFFFFFFF;
    if (image) XDestroyImage(image);
    XCloseDisplay(d);
    return p;
}

// Checks pixels on the X root window rather than asking GDI, so drawing that stays in an
// off-screen copy fails. The first half draws through GetDC, the second through WM_PAINT.
TEST(WindowDc, PaintingReachesTheWindow) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiTestWindow";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(WS_EX_TOPMOST, "GdiTestWindow", "", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    MSG msg;
    // About 200 ms of message handling lets the window appear and get its black background before
    // the test draws; a later erase would wipe out the green.
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), w);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    RECT part{10, 10, 50, 30};
    FillRect(dc, &part, green);
    ReleaseDC(w, dc);
    DeleteObject(green);

    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XSync(d, False);
    // XSync covers only this connection, so the short wait gives the window's own drawing time to
    // reach the screen.
    Sleep(50);
    // Read the screen where the window is: the root shows what the window shows.
    XImage* image = XGetImage(d, DefaultRootWindow(d), 40, 40, 120, 80, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The image starts at the window's corner, so its coordinates are client ones. (20, 20) lies
    // in the filled part and 200 is 0xC8; (70, 50) lies outside it.
    EXPECT_EQ(XGetPixel(image, 20, 20) & 0xFFFFFF, 0x00C800u);
    EXPECT_NE(XGetPixel(image, 70, 50) & 0xFFFFFF, 0x00C800u);
    XDestroyImage(image);
    XCloseDisplay(d);

    // WM_PAINT after InvalidateRect paints only the invalid part, and it shows.
    SetWindowLongPtrA(w, GWLP_USERDATA, 1);
    // Holds the point (70, 50) and leaves out (20, 20), the two that are read back below.
    RECT invalid{60, 40, 100, 70};
    InvalidateRect(w, &invalid, FALSE);
    // Has WM_PAINT handled before it returns, so no message loop is needed here.
    UpdateWindow(w);
    Sleep(50);
    // Screen position is the window's origin of 40 plus the client position, and the blue of 250
    // is 0xFA.
    EXPECT_EQ(ScreenPixel(40 + 70, 40 + 50), 0x0000FAu);
    EXPECT_EQ(ScreenPixel(40 + 20, 40 + 20), 0x00C800u);  // outside the update area: unchanged
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(w);
    UnregisterClassA("GdiTestWindow", nullptr);
}

}  // namespace
