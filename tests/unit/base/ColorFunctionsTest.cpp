// HSL conversion and the hue ramp at their documented points.
#include "base/ColorFunctions.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion between RGB and HSL in both directions, the channel formula behind it and
// a hue ramp, each against a table of worked values. In the HSL vector, x is the hue as a fraction
// of a turn, y the saturation and z the lightness, while HslChannel takes its hue in degrees. Both
// conversions raise small results to 0.001, so the tables expect 0.001 where plain arithmetic
// gives zero. Alpha stays outside that floor and comes back as exactly 0.
constexpr float kTol = 1e-5f;

TEST(RgbToHsl, ConvertsAndClampsToTheFloorOfOneThousandth) {
    struct Case {
        const char* name;
        D3DCOLORVALUE rgb;
        D3DXVECTOR3 hsl;
    };
    // Dark cyan has maximum 0.25 and minimum 0, so lightness is 0.125 and saturation 0.25 / 0.25 =
    // 1. Light red has lightness 0.75, above one half, so its saturation is 0.5 / (2 - 1.5) = 1.
    const Case cases[] = {
        {"red: 360 degrees is not reduced", {1, 0, 0, 0}, {1, 1, 0.5f}},
        {"green", {0, 1, 0, 0}, {120.0f / 360, 1, 0.5f}},
        {"blue", {0, 0, 1, 0}, {240.0f / 360, 1, 0.5f}},
        {"yellow: the green test wins over red", {1, 1, 0, 0}, {60.0f / 360, 1, 0.5f}},
        {"light red: the upper lightness formula", {1, 0.5f, 0.5f, 0}, {1, 1, 0.75f}},
        {"dark cyan", {0, 0.25f, 0.25f, 0}, {180.0f / 360, 1, 0.125f}},
        {"grey: hue and saturation at the floor", {0.5f, 0.5f, 0.5f, 0}, {0.001f, 0.001f, 0.5f}},
        {"black", {0, 0, 0, 0}, {0.001f, 0.001f, 0.001f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXVECTOR3 out;
        RgbToHsl(&out, c.rgb);
        EXPECT_NEAR(out.x, c.hsl.x, kTol);
        EXPECT_NEAR(out.y, c.hsl.y, kTol);
        EXPECT_NEAR(out.z, c.hsl.z, kTol);
    }
}

TEST(HslChannel, WrapsTheHueOnceAndFollowsItsFourSegments) {
    const float m1 = 0.2f, m2 = 0.8f;
    struct Case {
        float hue, expected;
    };
    // The rise from m1 to m2 takes 60 degrees, so hue 30 gives 0.2 + 0.6 * 30 / 60 = 0.5. The fall
    // runs from 180 to 240, with 210 half way down.
    const Case cases[] = {{30, 0.5f}, {0, m1}, {120, m2}, {210, 0.5f}, {300, m1},
                          {390, 0.5f} /* 30 */, {-150, 0.5f} /* 210 */};
    for (const Case& c : cases) EXPECT_NEAR(HslChannel(m1, m2, c.hue), c.expected, kTol) << c.hue;
}

TEST(HslToRgb, ConvertsClampsAndLeavesAlphaZero) {
    struct Case {
        const char* name;
        D3DXVECTOR3 hsl;
        D3DCOLORVALUE rgba;
    };
    const Case cases[] = {
        {"red", {1, 1, 0.5f}, {1, 0.001f, 0.001f, 0}},
        {"green", {1.0f / 3, 1, 0.5f}, {0.001f, 1, 0.001f, 0}},
        {"light red", {0, 1, 0.75f}, {1, 0.5f, 0.5f, 0}},
        {"no saturation is grey", {0.7f, 0, 0.3f}, {0.3f, 0.3f, 0.3f, 0}},
        {"black clamps up", {0.5f, 0, 0}, {0.001f, 0.001f, 0.001f, 0}},
        {"too light clamps down", {0.5f, 0, 1.5f}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 9 so that a channel HslToRgb leaves unwritten, alpha included, shows up.
        D3DCOLORVALUE out = {9, 9, 9, 9};
        HslToRgb(&out, c.hsl);
        EXPECT_NEAR(out.r, c.rgba.r, kTol);
        EXPECT_NEAR(out.g, c.rgba.g, kTol);
        EXPECT_NEAR(out.b, c.rgba.b, kTol);
        EXPECT_EQ(out.a, 0.0f);
    }
}

TEST(HslToRgb, RoundTripsASaturatedColour) {
    // Blue starts at the floor of 0.001, since a true zero could not come back as zero.
    const D3DCOLORVALUE orange = {1, 0.5f, 0.001f, 0};
    D3DXVECTOR3 hsl;
    D3DCOLORVALUE back;
    HslToRgb(&back, *RgbToHsl(&hsl, orange));
    EXPECT_NEAR(back.r, orange.r, 1e-3f);
    EXPECT_NEAR(back.g, orange.g, 1e-3f);
    EXPECT_NEAR(back.b, orange.b, 1e-3f);
}

TEST(HueRamp, RunsBlueGreenYellowRedAndBackToBlue) {
    struct Case {
        float hue;
        D3DXCOLOR expected;
        float tol;
    };
    // Each quarter is one straight blend: at 0.125 blue and green are both 0.5. At -0.25 green is
    // 4 * -0.25 = -1 and blue 1 + 1 = 2, so the ramp does not clamp.
    const Case cases[] = {
        {0, {0, 0, 1, 1}, 0},        {0.125f, {0, 0.5f, 0.5f, 1}, kTol}, {0.25f, {0, 1, 0, 1}, 0},
        {0.5f, {1, 1, 0, 1}, 0},     {0.75f, {1, 0, 0, 1}, 0},           {1, {0, 0, 1, 1}, kTol},
        {-0.25f, {0, -1, 2, 1}, kTol} /* the first segment extended */,
    };
    for (const Case& c : cases) {
        D3DXCOLOR out;
        HueRamp(&out, c.hue);
        EXPECT_NEAR(out.r, c.expected.r, c.tol) << c.hue;
        EXPECT_NEAR(out.g, c.expected.g, c.tol) << c.hue;
        EXPECT_NEAR(out.b, c.expected.b, c.tol) << c.hue;
        EXPECT_EQ(out.a, 1.0f) << c.hue;
    }
}

}  // namespace
