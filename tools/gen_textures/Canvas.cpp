/*
 * Does the colour arithmetic, shaping curves and lattice noise for painting on float canvases.
 * Channels may leave [0, 1] while colours are added up; ToArgb clamps them when it packs the
 * texels. Fbm sums octaves of ValueNoise, which blends four Hash values, and none of them keeps
 * state, so equal arguments give equal results.
 */
#include "gen_textures/Canvas.h"

#include <cmath>

namespace gen {

Rgba operator+(Rgba x, Rgba y) { return Rgba{x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
Rgba operator*(Rgba x, float k) { return Rgba{x.r * k, x.g * k, x.b * k, x.a * k}; }
Rgba Mix(Rgba x, Rgba y, float t) { return x * (1.0f - t) + y * t; }

// Each colour is weighted by its share of the final alpha, and dividing by that alpha returns to
// straight colour. Two fully transparent inputs leave early, before a division by zero.
Rgba Over(Rgba dst, Rgba src) {
    const float a = src.a + dst.a * (1.0f - src.a);
    if (a <= 0.0f) return Rgba{};
    const float keep = dst.a * (1.0f - src.a);
    return Rgba{(src.r * src.a + dst.r * keep) / a, (src.g * src.a + dst.g * keep) / a,
                (src.b * src.a + dst.b * keep) / a, a};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

namespace {
uint32_t Byte(float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

std::vector<uint32_t> Canvas::ToArgb() const {
    std::vector<uint32_t> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        out[i] = Byte(p.a) << 24 | Byte(p.r) << 16 | Byte(p.g) << 8 | Byte(p.b);
    }
    return out;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float Smoothstep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float Fract(float v) { return v - std::floor(v); }

Rgba Hsv(float h, float s, float v, float a) {
    h = Fract(h) * 6.0f;
    // The remainder matters when Fract rounds a tiny negative hue up to exactly 1: h is then 6,
    // which must count as sector 0.
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: return Rgba{v, t, p, a};
    case 1: return Rgba{q, v, p, a};
    case 2: return Rgba{p, v, t, a};
    case 3: return Rgba{p, q, v, a};
    case 4: return Rgba{t, p, v, a};
    default: return Rgba{v, p, q, a};
    }
}

float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 static_cast<uint32_t>(seed) * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and never
    // rounds up to 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, int seed, int period) {
    const float fx = std::floor(x), fy = std::floor(y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = x0 + 1, y1 = y0 + 1;
    if (period > 0) {
        // C++ remainders keep the sign, so a second step is needed: with period 4, -1 gives -1,
        // then 3.
        auto wrap = [period](int v) { return ((v % period) + period) % period; };
        x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
    }
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
    ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
    const float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed);
    const float c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
    return (a + (b - a) * tx) * (1.0f - ty) + (c + (d - c) * tx) * ty;
}

float Fbm(float x, float y, int octaves, int seed, int period) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x, y, seed + o * 101, period) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        // The coordinates have just doubled, so the period must too: 4 cells in the first octave
        // become 8 in the next, over the same stretch of image.
        if (period > 0) period *= 2;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores the full range. At
    // least one octave is needed, or this is 0 / 0.
    return sum / total;
}

}  // namespace gen
