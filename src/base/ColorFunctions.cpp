/*
 * Converts colours between RGB and HSL and blends the ramp colours, without any shared state.
 * RgbToHsl yields the hue as a fraction, which HslToRgb scales to degrees and hands to HslChannel
 * once per channel, 120 degrees apart.
 */
#include "base/ColorFunctions.h"

namespace {

float ClampColour(float c) {
    if (c > 1.0f) c = 1.0f;
    if (c < 0.001f) c = 0.001f;
    return c;
}

}  // namespace

// Grey skips the division by d and keeps h and s at 0 until the clamp lifts them to 0.001. For (1,
// 0.5, 0), l is 0.5, s is 1 and degrees is 390, wrapped to 30, so h is about 0.083.
D3DXVECTOR3* RgbToHsl(D3DXVECTOR3* out, const D3DCOLORVALUE& rgb) {
    const float r = rgb.r, g = rgb.g, b = rgb.b;
    float max = r > g ? r : g;
    if (b > max) max = b;
    float min = r < g ? r : g;
    if (b < min) min = b;
    const float l = (max + min) / 2.0f;
    float h = 0.0f, s = 0.0f;
    if (max != min) {
        const float d = max - min;
        s = l <= 0.5f ? d / (max + min) : d / (2.0f - (max + min));
        const float rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
        float degrees = 0.0f;
        // Later tests win when two channels share the maximum.
        if (r == max) degrees = (bc + 6.0f - gc) * 60.0f;
        if (g == max) degrees = (rc + 2.0f - bc) * 60.0f;
        if (b == max) degrees = (gc + 4.0f - rc) * 60.0f;
        if (degrees > 360.0f) degrees -= 360.0f;
        h = degrees * 0.0027777778f;
    }
    *out = D3DXVECTOR3(ClampColour(h), ClampColour(s), ClampColour(l));
    return out;
}

// Rises from m1 to m2 over 0–60 degrees, holds until 180, and falls back by 240. It wraps only
// once, enough for the −120 to 480 that HslToRgb passes for h in [0, 1].
float HslChannel(float m1, float m2, float hue) {
    if (hue > 360.0f) hue -= 360.0f;
    else if (hue < 0.0f) hue += 360.0f;
    if (hue < 60.0f) return m1 + (m2 - m1) * hue * 0.016666668f;
    if (hue < 180.0f) return m2;
    if (hue < 240.0f) return m1 + (m2 - m1) * (240.0f - hue) * 0.016666668f;
    return m1;
}

D3DCOLORVALUE* HslToRgb(D3DCOLORVALUE* out, const D3DXVECTOR3& hsl) {
    const float h = hsl.x, s = hsl.y, l = hsl.z;
    float r = l, g = l, b = l;
    if (s != 0.0f) {
        const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float m1 = 2.0f * l - m2;
        const float degrees = h * 360.0f;
        r = HslChannel(m1, m2, degrees + 120.0f);
        g = HslChannel(m1, m2, degrees);
        b = HslChannel(m1, m2, degrees - 120.0f);
    }
    out->r = ClampColour(r);
    out->g = ClampColour(g);
    out->b = ClampColour(b);
    out->a = 0.0f;
    return out;
}

D3DXCOLOR* HueRamp(D3DXCOLOR* out, float hue) {
    const D3DXCOLOR red(1, 0, 0, 1), yellow(1, 1, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    // Each quarter is stretched to 0..1 by the factor 4: hue 0.625 lies halfway from yellow to
    // red, giving (1, 0.5, 0).
    if (hue <= 0.25f) *out = blue + (green - blue) * (4.0f * hue);
    else if (hue <= 0.5f) *out = green + (yellow - green) * (4.0f * (hue - 0.25f));
    else if (hue <= 0.75f) *out = yellow + (red - yellow) * (4.0f * (hue - 0.5f));
    else *out = red + (blue - red) * (4.0f * (hue - 0.75f));
    return out;
}
