// The effect colour pipeline: brightness shift, saturation, and packing into ARGB.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/engine/EffectColors.h"

namespace {

// Exercises three free functions, each driven directly with literal inputs and no fixture. The
// cases build on one another: shifting alone, then EffectColour's combined result, then the
// float-to-byte step that PackColour applies to each channel. Packed values are compared exactly,
// while unpacked floats get a tolerance of 1e-6.
TEST(EffectColors, BrightnessShiftsEveryChannelAndClamps) {
    const D3DXCOLOR in(0.2f, 0.4f, 0.6f, 0.8f);
    const struct {
        float brightness;
        D3DXCOLOR out;
    } cases[] = {
        {0.5f, in},
        {1.0f, D3DXCOLOR(1, 1, 1, 1)},
        {0.0f, D3DXCOLOR(0, 0, 0, 0)},
        {0.6f, D3DXCOLOR(0.4f, 0.6f, 0.8f, 1.0f)},
    };
    // The expected shift is 2 * brightness - 1, alpha included: 0.5 adds nothing, and 0.6 adds
    // 0.2, so 0.4 becomes 0.6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness);
        D3DXCOLOR out;
        ShiftBrightness(&out, in, c.brightness);
        EXPECT_NEAR(out.r, c.out.r, 1e-6f);
        EXPECT_NEAR(out.g, c.out.g, 1e-6f);
        EXPECT_NEAR(out.b, c.out.b, 1e-6f);
        EXPECT_NEAR(out.a, c.out.a, 1e-6f);
    }
}

TEST(EffectColors, ThePipelineRampsShiftsAndSaturates) {
    // Green at hue 0.25; a full brightness makes it white, and saturation 0 of pure green is its grey.
    const D3DXCOLOR green = EffectColour(0.25f, 0.5f, 1.0f);
    EXPECT_EQ(PackColour(green), 0xFF00FF00u);
    EXPECT_EQ(PackColour(EffectColour(0.25f, 1.0f, 1.0f)), 0xFFFFFFFFu);
    D3DXCOLOR grey;
    AdjustSaturation(&grey, D3DXCOLOR(0, 1, 0, 1), 0.0f);
    EXPECT_EQ(PackColour(EffectColour(0.25f, 0.5f, 0.0f)), PackColour(grey));
    EXPECT_NEAR(grey.r, grey.g, 1e-6f);
}

TEST(EffectColors, PackingRoundsEachChannelAndClampsTheEnds) {
    const struct {
        float c;
        DWORD packed;
    } cases[] = {{1.0f, 255}, {2.0f, 255}, {0.0f, 0}, {-1.0f, 0}, {0.5f, 128}, {0.998f, 254}, {1.0f / 255.0f, 1},
                 {std::nanf(""), 0}, {INFINITY, 255}, {-INFINITY, 0}};
    // Rounding is to nearest: 0.5 * 255 = 127.5 gives 128, and 0.998 * 255 = 254.49 gives 254. NaN
    // must pack as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(PackColour(D3DXCOLOR(c.c, 0, 0, 0)), c.packed << 16);
        EXPECT_EQ(PackColour(D3DXCOLOR(0, c.c, 0, 0)), c.packed << 8);
        EXPECT_EQ(PackColour(D3DXCOLOR(0, 0, c.c, 0)), c.packed);
        EXPECT_EQ(PackColour(D3DXCOLOR(0, 0, 0, c.c)), c.packed << 24);
    }
}

}  // namespace
