// A text drawn with TextureFont on a real device of the layer is legible: its ink on the back buffer is the
// ink GDI paints for the same characters at the same places, and it lies within the box MeasureText gives.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/TextureFont.h"
#include "support/WindowDevice.h"

using orv::test::WindowDevice;

namespace {

constexpr UINT kWidth = 320, kHeight = 96;
constexpr int kX = 10, kY = 10;
const char kText[] = "Orvanel [QEL] - Help: F1, qj";

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive ink pixels
    void Add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// GDI's ink for the text, each character painted where DrawString puts its glyph, as the font does it.
std::vector<bool> GdiInk(const TextureFont& font) {
    std::vector<bool> ink(size_t(kWidth) * kHeight, false);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(kWidth);
    info.bmiHeader.biHeight = -LONG(kHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    DWORD* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HFONT gdiFont = CreateFontA(-MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                VARIABLE_PITCH, "Arial");
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, gdiFont);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, 0);
    SetTextAlign(dc, TA_TOP);
    float x = kX;
    for (const char* p = kText; *p; ++p) {
        ExtTextOutA(dc, int(x), kY, ETO_OPAQUE, nullptr, p, 1, nullptr);
        const float* g = font.glyphs[*p - 32];
        x += (g[2] - g[0]) * float(font.textureWidth);
    }
    GdiFlush();
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = ((bits[i] >> 4) & 0x0F) != 0;  // the font's coverage rule
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(gdiFont);
    return ink;
}

TEST(TextureFontOnScreen, DrawnTextIsLegibleAndMeasuresAsMeasureTextSays) {
    WindowDevice screen;
    ASSERT_EQ(screen.Create(kWidth, kHeight), D3D_OK);
    IDirect3DDevice9* device = screen.device;
    TextureFont font("Arial", 10);
    ASSERT_EQ(font.BuildGlyphTexture(device), D3D_OK);
    ASSERT_EQ(font.CreateDeviceResources(), D3D_OK);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(font.DrawString(kX, kY, 0xFFFFFFFF, kText), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    std::vector<DWORD> pixels;
    ASSERT_EQ(screen.ReadBackBuffer(&pixels), D3D_OK);

    Box drawn;
    std::vector<bool> ink(pixels.size(), false);
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            const DWORD p = pixels[size_t(y) * kWidth + x];
            if (((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128) {
                ink[size_t(y) * kWidth + x] = true;
                drawn.Add(int(x), int(y));
            }
        }

    SIZE measured{};
    ASSERT_EQ(font.MeasureText(kText, &measured), D3D_OK);
    ASSERT_GE(drawn.right, 0) << "nothing was drawn";
    // The ink lies in the measured box and spans most of it.
    EXPECT_GE(drawn.left, kX);
    EXPECT_GE(drawn.top, kY);
    EXPECT_LT(drawn.right, kX + measured.cx);
    EXPECT_LT(drawn.bottom, kY + measured.cy);
    EXPECT_GE(drawn.right - drawn.left + 1, measured.cx * 9 / 10);
    EXPECT_GE(drawn.bottom - drawn.top + 1, measured.cy * 6 / 10);

    // Legible: pixel for pixel the ink GDI paints for the same characters.
    const std::vector<bool> reference = GdiInk(font);
    size_t both = 0, either = 0;
    for (size_t i = 0; i < ink.size(); ++i) {
        both += ink[i] && reference[i];
        either += ink[i] || reference[i];
    }
    ASSERT_GT(either, 0u);
    EXPECT_GE(double(both) / double(either), 0.9) << both << " of " << either << " ink pixels agree";

    font.Release();
}

}  // namespace
