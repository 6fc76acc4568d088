// Sprites, glows and tiling textures. Sprite coordinates: (x, y) in [-1, 1] from the centre, r the radius;
// every sprite reaches alpha 0 at r = 1 so the quad's edges never show.
#include <algorithm>
#include <cmath>

#include "gen_textures/Textures.h"

namespace gen {

namespace {

struct Polar {
    float x, y, r, angle;
};
// y grows downwards with v, the angle runs from -pi to pi, and r reaches 1.41 in the corners.
Polar At(float u, float v) {
    const float x = u * 2.0f - 1.0f, y = v * 2.0f - 1.0f;
    return Polar{x, y, std::sqrt(x * x + y * y), std::atan2(y, x)};
}
// 1 inside, falling to 0 between `start` and the quad's inscribed circle.
float EdgeFade(float r, float start = 0.8f) { return 1.0f - Smoothstep(start, 1.0f, r); }
float Gauss(float d, float width) { return std::exp(-(d * d) / (width * width)); }

// One colour throughout, with the shape carried by alpha alone. `alpha` is a plain function
// pointer, so only lambdas without captures can be passed.
Canvas Sprite(int w, int h, Rgba colour, float (*alpha)(const Polar&)) {
    Canvas c(w, h);
    c.Paint([&](float u, float v) {
        Rgba p = colour;
        p.a = Clamp01(alpha(At(u, v)));
        return p;
    });
    return c;
}

}  // namespace

Canvas PaintSoftSprite(int w, int h) {
    return Sprite(w, h, Rgb(1.0f, 1.0f, 1.0f), [](const Polar& p) {
        // A wide body and a tight core whose weights add up to 1 at the centre.
        return (0.75f * std::exp(-p.r * p.r * 5.0f) + 0.25f * std::exp(-p.r * p.r * 40.0f)) * EdgeFade(p.r, 0.6f);
    });
}

Canvas PaintSparkle(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        const float ax = std::fabs(p.x), ay = std::fabs(p.y);
        // Each term is a thin line along one axis that tapers to nothing at the quad's edge.
        const float cross = std::exp(-ay * 45.0f) * std::pow(1.0f - std::min(ax, 1.0f), 2.0f) +
                            std::exp(-ax * 45.0f) * std::pow(1.0f - std::min(ay, 1.0f), 2.0f);
        // Distances to the two diagonals; 0.7071 is 1 / sqrt(2).
        const float d1 = std::fabs(p.x - p.y) * 0.7071f, d2 = std::fabs(p.x + p.y) * 0.7071f;
        // The diagonal rays end at r = 1 / 1.4, about 0.71. Without the max, squaring the negative
        // remainder would light them up again further out.
        const float diagonal =
            0.45f * (std::exp(-d1 * 70.0f) + std::exp(-d2 * 70.0f)) * std::pow(std::max(0.0f, 1.0f - p.r * 1.4f), 2.0f);
        const float core = std::exp(-p.r * p.r * 30.0f);
        const float a = Clamp01(cross + diagonal + core) * EdgeFade(p.r, 0.85f);
        Rgba colour = Mix(Rgb(0.75f, 0.85f, 1.0f), Rgb(1.0f, 1.0f, 1.0f), core);
        colour.a = a;
        return colour;
    });
    return c;
}

Canvas PaintHalo(int w, int h) {
    return Sprite(w, h, Rgb(1.0f, 1.0f, 1.0f), [](const Polar& p) {
        // A sharp ring at r = 0.68, a wider glow around the same radius and a faint filling in the
        // middle.
        return (Gauss(p.r - 0.68f, 0.09f) + 0.25f * Gauss(p.r - 0.68f, 0.25f) + 0.12f * std::exp(-p.r * p.r * 4.0f)) *
               EdgeFade(p.r, 0.85f);
    });
}

Canvas PaintBubble(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        const float inside = 1.0f - Smoothstep(0.86f, 0.9f, p.r);
        const float rim = std::pow(Smoothstep(0.45f, 0.88f, p.r), 3.0f);
        // The highlight sits up and to the left of the centre.
        const float shine = Gauss(std::hypot(p.x + 0.34f, p.y + 0.36f), 0.14f);
        // Thin-film colours that turn with the angle and deepen towards the rim.
        Rgba film = Hsv(p.angle / (2.0f * kPi) + p.r * 0.6f, 0.45f * rim, 1.0f);
        film = Mix(film, Rgb(1, 1, 1), shine);
        // Nearly clear at 0.08 in the middle and densest near the rim, then cut to 0 by r = 0.9.
        film.a = Clamp01((0.08f + 0.75f * rim + shine) * inside);
        return film;
    });
    return c;
}

Canvas PaintCorona(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        // Turns the angle into 0 to 1 around the circle.
        const float turn = p.angle / (2.0f * kPi) + 0.5f;
        // Rays of uneven length and brightness: noise around the circle (it wraps, so no seam at the back).
        const float fine = ValueNoise(turn * 64.0f, 0.5f, 7, 64);
        const float coarse = ValueNoise(turn * 12.0f, 0.5f, 11, 12);
        const float length = 0.35f + 0.6f * coarse;
        // The power keeps only the strong rays, and the coarse noise sets how far they reach: at
        // 0.5 the falloff length is 0.25 * 0.65 + 0.05, about 0.21.
        const float rays = std::pow(fine, 2.5f) * std::exp(-p.r / (0.25f * length + 0.05f)) * 1.6f;
        const float glow = std::exp(-p.r * 5.5f) + 0.5f * std::exp(-p.r * p.r * 60.0f);
        const float a = Clamp01(glow + rays) * EdgeFade(p.r, 0.7f);
        Rgba colour = Mix(Rgb(1.0f, 1.0f, 0.96f), Rgb(1.0f, 0.82f, 0.55f), Clamp01(p.r * 1.6f));
        colour.a = a;
        return colour;
    });
    return c;
}

Canvas PaintConeWeave(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // Everything here repeats across the tile: the cones wrap it many times around their rim.
        const float warp = Fbm(u * 4.0f, v * 4.0f, 3, 21, 4) - 0.5f;
        // Four grid cells across the tile, bent by a warp that itself repeats with period 4.
        const float gu = Fract(u * 4.0f + warp * 0.3f), gv = Fract(v * 4.0f - warp * 0.3f);
        // The smaller of g and 1 - g is the distance to the nearest grid line on either side, so a
        // line is drawn whole across a cell border.
        const float lines = Gauss(std::min(gu, 1.0f - gu), 0.05f) + Gauss(std::min(gv, 1.0f - gv), 0.05f);
        const float mist = Fbm(u * 8.0f, v * 8.0f, 4, 23, 8);
        const float knots = Gauss(std::hypot(std::min(gu, 1.0f - gu), std::min(gv, 1.0f - gv)), 0.1f);
        const float a = Clamp01(0.55f * lines + 0.6f * Smoothstep(0.45f, 0.9f, mist) + 0.8f * knots);
        Rgba colour = Mix(Rgb(0.35f, 0.45f, 1.0f), Rgb(0.55f, 1.0f, 0.95f), Clamp01(lines * 0.6f + knots));
        colour.a = a;
        return colour;
    });
    return c;
}

Canvas PaintArcStrip(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float, float v) {
        // Constant along u: the arcs and lines map the whole strip length to one u.
        const float d = std::fabs(v * 2.0f - 1.0f);
        const float core = Gauss(d, 0.12f), glow = Gauss(d, 0.45f) * 0.55f;
        Rgba colour = Mix(Rgb(0.6f, 0.75f, 1.0f), Rgb(1, 1, 1), core);
        // Reaches 0 at both long edges of the strip.
        colour.a = Clamp01(core + glow) * (1.0f - Smoothstep(0.85f, 1.0f, d));
        return colour;
    });
    return c;
}

Canvas PaintSmokePuff(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        const float n = Fbm(u * 5.0f, v * 5.0f, 5, 31);
        // Noise eats into a radial falloff. With n = 0.5 the sum is 0.95 at the centre, fully
        // dense, but 0.35 at r = 0.8, so the outline there depends on the noise.
        const float body = Smoothstep(0.2f, 0.85f, n * 0.7f + (1.0f - p.r) * 0.75f - 0.15f);
        Rgba colour = Mix(Rgb(0.72f, 0.74f, 0.78f), Rgb(1, 1, 1), n);
        colour.a = body * 0.85f * EdgeFade(p.r, 0.55f);
        return colour;
    });
    return c;
}

Canvas PaintLensGhost(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        auto hexagon = [&](float scale) {
            const float ax = std::fabs(p.x) / scale, ay = std::fabs(p.y) / scale;
            // Equal values of this form a regular hexagon with flat top and bottom; a larger scale
            // gives a larger hexagon.
            return std::max(ay, ax * 0.866f + ay * 0.5f);
        };
        // A slightly larger red than blue ghost: the fringe a lens adds.
        auto channel = [&](float scale) {
            const float d = hexagon(scale);
            // A dim filled body up to about 0.69 with a bright rim on its edge.
            return 0.3f * (1.0f - Smoothstep(0.66f, 0.72f, d)) + 0.5f * Gauss(d - 0.69f, 0.03f);
        };
        const float r = channel(1.04f), g = channel(1.0f), b = channel(0.96f);
        const float a = Clamp01(std::max({r, g, b})) * EdgeFade(p.r, 0.85f);
        // Dividing by the strongest channel leaves only the hue in the colour, as alpha already
        // carries the strength. The 0.001 avoids dividing by 0 outside the ghost.
        const float m = std::max({r, g, b, 0.001f});
        return Rgb(r / m, g / m, b / m, a);
    });
    return c;
}

Canvas PaintLensStreak(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        const float ax = std::fabs(p.x), ay = std::fabs(p.y);
        const float streak = std::exp(-ay * 70.0f) * std::pow(std::max(0.0f, 1.0f - ax), 1.5f);
        const float spike = 0.45f * std::exp(-ax * 110.0f) * std::pow(std::max(0.0f, 1.0f - ay), 3.0f);
        const float core = std::exp(-p.r * p.r * 25.0f);
        const float ring = 0.22f * Gauss(p.r - 0.55f, 0.035f);
        // Fades by the larger coordinate and not by r, so alpha reaches 0 along the quad's square
        // border.
        const float a = Clamp01(streak + spike + core + ring) * EdgeFade(std::max(ax, ay), 0.9f);
        Rgba colour = Mix(Rgb(0.55f, 0.7f, 1.0f), Rgb(1, 1, 1), Clamp01(core * 1.5f));
        colour.a = a;
        return colour;
    });
    return c;
}

Canvas PaintFlame(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const float height = 1.0f - v;  // 0 at the bottom, 1 at the tip
        const float x = u * 2.0f - 1.0f;
        // Grows with height, so the flame's foot stays in place while the tip moves.
        const float sway = (Fbm(u * 3.0f, v * 4.0f, 4, 41) - 0.5f) * 0.5f * height;
        // Zero width at the foot and the tip, widest at a height of about 0.28, where the inner
        // power gives 0.5. The 0.001 keeps the division below defined.
        const float width = 0.62f * std::pow(std::sin(kPi * std::pow(Clamp01(height), 0.55f)), 0.8f) + 0.001f;
        // 1 on the flame's axis, 0 at its outline and negative outside.
        const float inside = 1.0f - std::fabs(x + sway) / width;
        const float heat = Clamp01(inside) * (1.0f - Smoothstep(0.55f, 1.0f, height));
        Rgba colour = heat > 0.6f ? Mix(Rgb(1.0f, 0.85f, 0.3f), Rgb(1.0f, 1.0f, 0.85f), (heat - 0.6f) / 0.4f)
                                  : Mix(Rgb(0.9f, 0.2f, 0.05f), Rgb(1.0f, 0.85f, 0.3f), heat / 0.6f);
        colour.a = Smoothstep(0.0f, 0.45f, inside) * (1.0f - Smoothstep(0.6f, 0.98f, height)) *
                   Smoothstep(0.0f, 0.08f, height);
        return colour;
    });
    return c;
}

Canvas PaintCrystal(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const Polar p = At(u, v);
        // Fold every point onto one arm (six-fold, mirrored).
        const float sector = kPi / 3.0f;
        // The added full turn keeps fmod's argument positive. An angle of 70 degrees becomes 460
        // mod 60 - 30 = 10, its offset from the arm at 60.
        float a = std::fmod(p.angle + kPi * 2.0f + sector / 2.0f, sector) - sector / 2.0f;
        const float along = p.r * std::cos(a), across = std::fabs(p.r * std::sin(a));
        // Past 0.82 the distance is measured to the arm's end point, which rounds the tip.
        float ink = along < 0.82f ? Gauss(across, 0.028f) : Gauss(std::hypot(across, along - 0.82f), 0.028f);
        for (float start : {0.3f, 0.5f, 0.66f}) {
            const float dx = along - start, length = 0.32f * (1.0f - start) + 0.04f;
            // The branches leave the arm at 60 degrees, and those further out are shorter: 0.26
            // long at 0.3, 0.15 at 0.66.
            const float t = 0.5f * dx + 0.866f * across;                // along the branch
            const float off = std::fabs(-0.866f * dx + 0.5f * across);  // across it
            if (t > 0.0f && t < length) ink = std::max(ink, Gauss(off, 0.022f));
        }
        const float plate = 0.7f * (1.0f - Smoothstep(0.16f, 0.19f, std::max(across / 0.866f, along)));
        const float glow = 0.3f * std::exp(-p.r * p.r * 8.0f);
        Rgba colour = Mix(Rgb(0.7f, 0.85f, 1.0f), Rgb(1, 1, 1), ink);
        colour.a = Clamp01(ink + plate + glow) * EdgeFade(p.r, 0.9f);
        return colour;
    });
    return c;
}

Canvas PaintHexTile(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // 7 columns and 8 rows of pointy-top cells fit the square tile within 1%, so it repeats.
        const float sq3 = 1.7320508f;
        // In these units a cell is sqrt(3) wide and the rows are 1.5 apart, so 12 units hold 8
        // rows.
        const float px = u * 7.0f * sq3, py = v * 12.0f;
        auto cellOffset = [&](float ox, float oy, float& qx, float& qy) {
            // The 100 added periods keep fmod's argument positive, and subtracting half a period
            // measures from the cell's centre.
            qx = std::fmod(px - ox + 100.0f * sq3, sq3) - sq3 / 2.0f;
            qy = std::fmod(py - oy + 300.0f, 3.0f) - 1.5f;
        };
        float ax, ay, bx, by;
        cellOffset(0.0f, 0.0f, ax, ay);
        cellOffset(sq3 / 2.0f, 1.5f, bx, by);
        // The centres form two interleaved rectangular grids; the nearer centre owns the point.
        const bool first = ax * ax + ay * ay < bx * bx + by * by;
        const float qx = first ? ax : bx, qy = first ? ay : by;
        // 0 on the cell's border and 0.866 at its centre.
        const float edge = 0.866f - std::max(std::fabs(qx), 0.5f * std::fabs(qx) + 0.866f * std::fabs(qy));
        // Columns count in half cells, so 14 of them cross the tile. Wrapping both indices gives a
        // cell cut by the tile's border the same shade on either side.
        const int column = static_cast<int>(std::floor((px - qx) / (sq3 / 2.0f) + 0.5f));
        const int row = static_cast<int>(std::floor((py - qy) / 1.5f + 0.5f));
        const float shade = Hash(((column % 14) + 14) % 14, ((row % 8) + 8) % 8, 51);
        const float line = Gauss(edge, 0.06f);
        Rgba colour = Mix(Hsv(0.52f + 0.1f * shade, 0.7f, 1.0f), Rgb(0.85f, 1.0f, 1.0f), line);
        colour.a = Clamp01(line + 0.1f + 0.3f * shade * Smoothstep(0.0f, 0.5f, edge));
        return colour;
    });
    return c;
}

Canvas PaintChecker(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // The sign flips every eighth of the tile, giving 8 x 8 squares. Each sine runs four whole
        // periods, so the tile repeats.
        const float s = std::sin(u * 8.0f * kPi) * std::sin(v * 8.0f * kPi);
        return Mix(Rgb(0.2f, 0.22f, 0.3f), Rgb(0.85f, 0.88f, 0.95f), Smoothstep(-0.15f, 0.15f, s));
    });
    return c;
}

Canvas PaintDotGrid(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const float gx = Fract(u * 8.0f) - 0.5f, gy = Fract(v * 8.0f) - 0.5f;
        Rgba colour = Rgb(1, 1, 1);
        // Down to about 0.0004 at the middle of a cell's side, so neighbouring dots do not visibly
        // touch.
        colour.a = Gauss(std::hypot(gx, gy), 0.18f);
        return colour;
    });
    return c;
}

Canvas PaintGradientTile(int w, int h) {
    Canvas c(w, h);
    // The hue makes one full turn along u and the sine one full period along v, so opposite edges
    // match.
    c.Paint([](float u, float v) { return Hsv(u + 0.25f * std::sin(v * 2.0f * kPi), 0.6f, 0.9f); });
    return c;
}

Canvas PaintCloudTile(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // Frequency and period are both 4, which makes the noise meet itself at the tile's edges.
        const float n = Fbm(u * 4.0f, v * 4.0f, 4, 61, 4);
        return Mix(Rgb(0.3f, 0.5f, 0.85f), Rgb(1, 1, 1), Smoothstep(0.35f, 0.75f, n));
    });
    return c;
}

}  // namespace gen
