// Icon 108 and the settings dialog's bitmaps: the icon holds 32 x 32 and 16 x 16 images with transparent
// corners; the logo (109) has the size of its control; the background (151) covers dialog 106 in pixels of
// the dialog font and carries its labels beside the controls, never under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kernel/ResourceTable.h"
#include "tools/gen_textures/GeneratedFiles.h"

namespace {

using orv::test::Le16;
using orv::test::Le32;
using orv::test::ResourceBytes;

// Dialog base units of "MS Shell Dlg" 8 points at 96 dpi.
int PixelsX(int dlu) { return dlu * 6 / 4; }
int PixelsY(int dlu) { return dlu * 13 / 8; }

// A bitmap resource as Windows stores it: BITMAPINFOHEADER, then 24-bit rows bottom-up, 4-byte aligned.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    int Level(int x, int y) const {
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        const size_t at = 40 + (height - 1 - y) * stride + x * 3;
        return (bytes[at] + bytes[at + 1] + bytes[at + 2]) / 3;
    }
};

Bitmap LoadBitmapResource(int id) {
    Bitmap b;
    b.bytes = ResourceBytes(id, RT_BITMAP);
    if (b.bytes.size() < 40) return b;
    EXPECT_EQ(Le32(b.bytes, 0), 40u);
    EXPECT_EQ(Le16(b.bytes, 14), 24);
    EXPECT_EQ(Le32(b.bytes, 16), 0u);  // uncompressed
    b.width = static_cast<int>(Le32(b.bytes, 4));
    b.height = static_cast<int>(Le32(b.bytes, 8));
    const size_t stride = (static_cast<size_t>(b.width) * 3 + 3) & ~size_t{3};
    EXPECT_EQ(b.bytes.size(), 40 + stride * b.height);
    return b;
}

const plat::DialogTemplate* SettingsDialog() { return plat::FindDialogTemplate(nullptr, MAKEINTRESOURCEA(106)); }

const plat::DialogControl* FindControl(const plat::DialogTemplate* d, int id) {
    for (uint32_t i = 0; i < d->controlCount; ++i) {
        if (d->controls[i].id == id) return &d->controls[i];
    }
    return nullptr;
}

TEST(DialogArt, IconHoldsThirtyTwoAndSixteenPixelImagesWithTransparentCorners) {
    const std::vector<uint8_t> ico = ResourceBytes(108, RT_GROUP_ICON);
    ASSERT_EQ(ico, orv::test::ReadGenerated("orvanel.ico"));
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(Le16(ico, 0), 0);
    EXPECT_EQ(Le16(ico, 2), 1);
    std::set<int> sizes;
    for (int i = 0; i < Le16(ico, 4); ++i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        const int size = ico[entry] == 0 ? 256 : ico[entry];
        const uint32_t length = Le32(ico, entry + 8), offset = Le32(ico, entry + 12);
        ASSERT_LE(static_cast<size_t>(offset) + length, ico.size());
        EXPECT_EQ(Le32(ico, offset + 4), static_cast<uint32_t>(size));
        EXPECT_EQ(Le32(ico, offset + 8), static_cast<uint32_t>(size * 2));  // colour and mask halves
        EXPECT_EQ(Le16(ico, offset + 14), 32);
        EXPECT_EQ(length, 40u + size * size * 4u + ((size + 31) / 32) * 4u * size);
        // Rows are bottom-up; the first texel is the bottom-left corner, the centre one is the middle.
        const size_t texels = offset + 40;
        EXPECT_EQ(ico[texels + 3], 0) << size;
        EXPECT_EQ(ico[texels + (static_cast<size_t>(size / 2) * size + size / 2) * 4 + 3], 255) << size;
        sizes.insert(size);
    }
    EXPECT_TRUE(sizes.count(32));
    EXPECT_TRUE(sizes.count(16));
}

TEST(DialogArt, LogoHasTheSizeOfItsControl) {
    const plat::DialogTemplate* dialog = SettingsDialog();
    ASSERT_NE(dialog, nullptr);
    const plat::DialogControl* logo = FindControl(dialog, 1007);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->textId, 109);
    const Bitmap b = LoadBitmapResource(109);
    EXPECT_EQ(b.width, PixelsX(logo->cx));
    EXPECT_EQ(b.height, PixelsY(logo->cy));
}

class SettingsBackground : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = SettingsDialog();
        ASSERT_NE(dialog_, nullptr);
        back_ = LoadBitmapResource(151);
        ASSERT_GT(back_.width, 0);
    }
    // Texels of label ink (dark on the pale ground) within the pixel box.
    int InkIn(int x0, int y0, int x1, int y1) const {
        int ink = 0;
        for (int y = std::max(0, y0); y < std::min(y1, back_.height); ++y) {
            for (int x = std::max(0, x0); x < std::min(x1, back_.width); ++x) ink += back_.Level(x, y) < 110;
        }
        return ink;
    }
    const plat::DialogTemplate* dialog_ = nullptr;
    Bitmap back_;
};

TEST_F(SettingsBackground, CoversTheDialogInPixelsOfItsFont) {
    EXPECT_EQ(back_.width, PixelsX(dialog_->cx));
    EXPECT_EQ(back_.height, PixelsY(dialog_->cy));
}

TEST_F(SettingsBackground, LabelsStandBesideTheirControls) {
    struct Case {
        int id;
        bool above;  // above the control, else to its left
    };
    for (const Case c : {Case{1002, true}, Case{1008, true}, Case{1010, false}}) {
        const plat::DialogControl* control = FindControl(dialog_, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        const int x = PixelsX(control->x), y = PixelsY(control->y);
        const int w = PixelsX(control->cx), h = PixelsY(control->cy);
        const int ink = c.above ? InkIn(x, y - 16, x + w, y) : InkIn(0, y, x, y + h);
        EXPECT_GT(ink, 20) << "no label by control " << c.id;
    }
}

TEST_F(SettingsBackground, NoLabelLiesUnderAControl) {
    for (uint32_t i = 0; i < dialog_->controlCount; ++i) {
        const plat::DialogControl& c = dialog_->controls[i];
        if (c.textId == 151 || c.id == 1007) continue;  // the background itself and the logo
        const int x = PixelsX(c.x), y = PixelsY(c.y);
        EXPECT_EQ(InkIn(x, y, x + PixelsX(c.cx), y + PixelsY(c.cy)), 0) << "ink under control " << c.id;
    }
}

}  // namespace
