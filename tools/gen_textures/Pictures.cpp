// The nine pictures the plates show in turn: each a different kind of image, opaque and colourful, since the
// plates add them over the dark scene.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gen_textures/Textures.h"

namespace gen {

namespace {

// Falls from 1 at d = 0 to about 0.37 at |d| = width and 0.02 at twice that; the sign of d does
// not matter and width must not be 0.
float Gauss(float d, float width) { return std::exp(-(d * d) / (width * width)); }

// A colour from the cosine palette a + b cos(2 pi (c t + d)).
Rgba Cosine(float t, Rgba a, Rgba b, Rgba c, Rgba d) {
    // Each channel swings between a - b and a + b, and repeats whenever c * t grows by 1.
    auto channel = [t](float av, float bv, float cv, float dv) {
        return av + bv * std::cos(2.0f * kPi * (cv * t + dv));
    };
    return Rgb(channel(a.r, b.r, c.r, d.r), channel(a.g, b.g, c.g, d.g), channel(a.b, b.b, c.b, d.b));
}

// Stars: scattered points with a soft core; a few bright ones carry a cross of rays.
struct Star {
    // Position and size are fractions of the picture, so the star field scales with the canvas.
    float x, y, size, brightness;
    Rgba tint;
};
std::vector<Star> MakeStars(int count, int seed) {
    std::vector<Star> stars;
    for (int i = 0; i < count; ++i) {
        // Each property takes its own second argument to Hash, so a star's size is not tied to its
        // position. With evenly spread hashes about 3 stars in 100 are big.
        const float big = Hash(i, 3, seed);
        stars.push_back(Star{Hash(i, 0, seed), Hash(i, 1, seed), big > 0.97f ? 0.006f : 0.0022f,
                             0.35f + 0.65f * Hash(i, 2, seed), Hsv(0.55f + 0.5f * Hash(i, 4, seed), 0.25f, 1.0f)});
    }
    return stars;
}
void DrawStars(Canvas& c, const std::vector<Star>& stars) {
    const int w = c.Width(), h = c.Height();
    for (const Star& s : stars) {
        const int cx = static_cast<int>(s.x * w), cy = static_cast<int>(s.y * h);
        // The window is in pixels while the size is a fraction of the picture. At 512 pixels a
        // small star's width is about 1.1 pixels, so 3 are enough; big ones need more room for
        // their rays.
        const int reach = s.size > 0.005f ? 14 : 3;
        for (int y = cy - reach; y <= cy + reach; ++y) {
            for (int x = cx - reach; x <= cx + reach; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const float dx = (x + 0.5f) / w - s.x, dy = (y + 0.5f) / h - s.y;
                float k = Gauss(std::hypot(dx, dy), s.size);
                if (s.size > 0.005f) {
                    // A narrow falloff in one direction times a long one in the other makes a ray;
                    // the two products cross.
                    k += 0.5f * (Gauss(dx, 0.0012f) * Gauss(dy, 0.02f) + Gauss(dy, 0.0012f) * Gauss(dx, 0.02f));
                }
                k *= s.brightness;
                Rgba& p = c.At(x, y);
                // Light is added to what is already there, so the stars must be drawn after the
                // background.
                p = Rgb(p.r + s.tint.r * k, p.g + s.tint.g * k, p.b + s.tint.b * k, 1.0f);
            }
        }
    }
}

}  // namespace

Canvas PaintPlasmaPicture(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const float x = u * 6.0f, y = v * 6.0f;
        const float cx = u - 0.3f, cy = v - 0.7f;
        // Two plane waves and two sets of rings, around (0.3, 0.7) and (0.8, 0.2); the last is
        // skewed by x.
        const float value = std::sin(x * 1.3f) + std::sin((y * 1.1f + x * 0.4f)) +
                            std::sin(std::sqrt(cx * cx + cy * cy) * 18.0f) +
                            std::sin(std::hypot(u - 0.8f, v - 0.2f) * 14.0f + x * 0.5f);
        // Four sines sum to between -4 and 4, so t covers -1 to 1, two turns of the palette. The
        // phases a third apart spread the channels into a rainbow.
        const float t = value * 0.25f;
        return Cosine(t, Rgb(0.5f, 0.5f, 0.5f), Rgb(0.5f, 0.5f, 0.5f), Rgb(1.0f, 1.0f, 1.0f), Rgb(0.0f, 0.33f, 0.67f));
    });
    return c;
}

Canvas PaintSunsetPicture(int w, int h) {
    Canvas c(w, h);
    // v grows downwards. The sun spans v = 0.33 to 0.67, so its lower edge just dips under the
    // horizon.
    const float horizon = 0.66f, sunX = 0.5f, sunY = 0.5f, sunR = 0.17f;
    auto sky = [&](float u, float v) {
        const float t = Clamp01(v / horizon);
        // Both halves use the same colour at t = 0.5, so the gradient has no step there.
        Rgba colour = t < 0.5f ? Mix(Rgb(0.12f, 0.05f, 0.3f), Rgb(0.65f, 0.15f, 0.45f), t / 0.5f)
                               : Mix(Rgb(0.65f, 0.15f, 0.45f), Rgb(1.0f, 0.6f, 0.25f), (t - 0.5f) / 0.5f);
        const float d = std::hypot(u - sunX, v - sunY);
        colour = colour + Rgb(1.0f, 0.55f, 0.25f) * (0.45f * std::exp(-d * 6.0f));
        // The sun, cut by widening bands towards the horizon.
        const float bands = v > sunY ? Fract((v - sunY) * 28.0f) : 1.0f;
        // The share of each stripe left as sky: at v = 0.6 it is 0.3. Above the centre it is
        // negative, so the upper half of the disc stays whole.
        const float gap = (v - sunY) * 3.0f;
        if (d < sunR && bands > gap) {
            colour = Mix(Rgb(1.0f, 0.95f, 0.4f), Rgb(1.0f, 0.35f, 0.45f), Clamp01((v - (sunY - sunR)) / (2.0f * sunR)));
        }
        return colour;
    };
    c.Paint([&](float u, float v) {
        // Three ridges of mountains, the nearer ones darker and higher.
        const float ridges[3][3] = {{0.5f, 0.08f, 3.0f}, {0.56f, 0.08f, 5.0f}, {0.62f, 0.06f, 8.0f}};
        const Rgba hill[3] = {Rgb(0.45f, 0.18f, 0.42f), Rgb(0.28f, 0.1f, 0.32f), Rgb(0.14f, 0.05f, 0.2f)};
        if (v < horizon) {
            Rgba colour = sky(u, v);
            // Goes from the farthest ridge to the nearest, so a nearer one overwrites those behind
            // it.
            for (int k = 0; k < 3; ++k) {
                // The row holds base line, height and noise frequency. Noise of 0.5 puts the first
                // ridge at 0.5 - 0.08 * 0.5 * 1.6 = 0.436.
                const float top = ridges[k][0] - ridges[k][1] * Fbm(u * ridges[k][2], k * 7.0f, 4, 71 + k) * 1.6f;
                // Haze: the farthest ridge takes 30% of the sky colour, the middle one 15% and the
                // nearest none.
                if (v > top) colour = Mix(hill[k], sky(u, v), 0.15f * (2 - k));
            }
            return colour;
        }
        // The sea mirrors the sky with a ripple, darker with depth, glittering under the sun.
        const float depth = (v - horizon) / (1.0f - horizon);
        const float ripple = (ValueNoise(u * 60.0f, v * 300.0f * (0.3f + depth), 81) - 0.5f) * 0.04f * (0.3f + depth);
        // Reflects v about the horizon: 0.70 in the sea shows the sky at 1.32 - 0.70 - 0.02 =
        // 0.60.
        const float mirrored = std::max(0.0f, 2.0f * horizon - v - 0.02f);
        Rgba colour = Mix(sky(u + ripple, mirrored), Rgb(0.05f, 0.02f, 0.12f), 0.35f + 0.45f * depth);
        // Only noise peaks above 0.75 light up, within a column under the sun that widens from
        // 0.09 at the horizon to 0.19 at the bottom.
        const float glitter =
            Smoothstep(0.75f, 0.95f, ValueNoise(u * 90.0f, v * 400.0f, 83)) * Gauss(u - sunX, 0.09f + 0.1f * depth);
        return colour + Rgb(1.0f, 0.8f, 0.5f) * (glitter * 0.8f);
    });
    // Sets alpha to 1 whatever the colour arithmetic left in it, as the pictures are opaque.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) c.At(x, y).a = 1.0f;
    }
    return c;
}

Canvas PaintRingsPicture(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        const float d1 = std::hypot(u - 0.32f, v - 0.38f), d2 = std::hypot(u - 0.7f, v - 0.64f);
        // Two wave sources interfere. Rings of one source lie 2 pi / 70, about 0.09, apart, and
        // the sum of -2 to 2 becomes a brightness of 0 to 1 below.
        const float wave = std::sin(d1 * 70.0f) + std::sin(d2 * 70.0f);
        const float bright = 0.5f + 0.25f * wave;
        Rgba colour = Hsv(0.62f + 0.35f * (d1 - d2) + 0.08f * wave, 0.85f, 0.25f + 0.75f * bright);
        const float glow = std::exp(-std::min(d1, d2) * 12.0f);
        return Mix(colour, Rgb(1.0f, 1.0f, 1.0f), 0.5f * glow);
    });
    return c;
}

Canvas PaintNebulaPicture(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // Two noise fields shift the coordinates of the third, which pulls its blobs into
        // filaments. The offsets and separate seeds keep the two shifts from being alike.
        const float qx = Fbm(u * 3.0f, v * 3.0f, 5, 91), qy = Fbm(u * 3.0f + 5.2f, v * 3.0f + 1.3f, 5, 92);
        const float n = Fbm(u * 3.0f + 4.0f * qx, v * 3.0f + 4.0f * qy, 6, 93);
        const float dust = Smoothstep(0.35f, 0.8f, n);
        Rgba colour = Mix(Rgb(0.02f, 0.01f, 0.08f), Rgb(0.55f, 0.1f, 0.55f), dust);
        colour = Mix(colour, Rgb(0.1f, 0.75f, 0.8f), Smoothstep(0.5f, 0.9f, qx) * dust);
        colour = Mix(colour, Rgb(1.0f, 0.6f, 0.3f), Smoothstep(0.6f, 0.85f, n) * Smoothstep(0.5f, 0.8f, qy));
        const float core = std::exp(-std::hypot(u - 0.55f, v - 0.45f) * 5.0f);
        // Multiplying by the dust keeps the dark gaps dark even near the core.
        return colour + Rgb(1.0f, 0.9f, 0.95f) * (core * dust * 0.5f);
    });
    DrawStars(c, MakeStars(420, 95));
    return c;
}

Canvas PaintTilingPicture(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // Quarter-circle tiles turned at random: the arcs join into one woven maze.
        const int n = 8;
        const int cx = static_cast<int>(u * n), cy = static_cast<int>(v * n);
        float x = u * n - cx, y = v * n - cy;
        // Mirroring x swaps the pair of corners the arcs turn around. The arcs meet the tile's
        // sides at their midpoints in both cases, so neighbours join whichever way each one falls.
        if (Hash(cx, cy, 101) < 0.5f) x = 1.0f - x;
        // Distance to the nearer of two quarter circles of radius 0.5 around opposite corners.
        const float d = std::min(std::fabs(std::hypot(x, y) - 0.5f), std::fabs(std::hypot(1.0f - x, 1.0f - y) - 0.5f));
        const float band = 1.0f - Smoothstep(0.11f, 0.14f, d);
        const float edge = Gauss(d - 0.125f, 0.018f);
        const float hue = 0.08f * (cx + cy) / n + 0.9f;
        Rgba ground = ((cx + cy) % 2 == 0) ? Hsv(hue + 0.5f, 0.55f, 0.35f) : Hsv(hue + 0.45f, 0.6f, 0.28f);
        // Brightest on the ribbon's centre line and down to 0.7 at d = 0.14, where the band has
        // faded out.
        Rgba ribbon = Hsv(hue + 0.12f * u, 0.85f, 0.7f + 0.3f * (1.0f - d / 0.14f));
        Rgba colour = Mix(ground, ribbon, band);
        return Mix(colour, Rgb(1.0f, 0.95f, 0.8f), edge * 0.8f);
    });
    return c;
}

Canvas PaintFractalPicture(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        // A Mandelbrot window 0.0042 wide. The orbit is kept in double because rounding errors
        // grow over hundreds of iterations.
        const double x0 = -0.743643887 + (u - 0.5) * 0.0042, y0 = 0.131825904 + (v - 0.5) * 0.0042;
        double x = 0.0, y = 0.0;
        int i = 0;
        const int limit = 700;
        // Stops at radius 16, not the 2 that proves escape, because the smooth count below is more
        // accurate far out.
        while (i < limit && x * x + y * y < 256.0) {
            // y needs the old x, so the new one waits in t.
            const double t = x * x - y * y + x0;
            y = 2.0 * x * y + y0;
            x = t;
            ++i;
        }
        if (i == limit) return Rgb(0.02f, 0.0f, 0.05f);
        // Removes the steps between whole counts. Reaching |z| = 16 at step i gives i - 2, and |z|
        // = 256 one step later gives i + 1 - 3, the same value.
        const float smooth = static_cast<float>(i) - std::log2(std::log2(static_cast<float>(x * x + y * y)) * 0.5f);
        return Cosine(std::sqrt(smooth) * 0.32f, Rgb(0.5f, 0.5f, 0.5f), Rgb(0.5f, 0.5f, 0.5f), Rgb(1.0f, 0.7f, 0.4f),
                      Rgb(0.0f, 0.15f, 0.2f));
    });
    return c;
}

Canvas PaintAuroraPicture(int w, int h) {
    Canvas c(w, h);
    c.Paint([](float u, float v) {
        Rgba colour = Mix(Rgb(0.01f, 0.02f, 0.08f), Rgb(0.02f, 0.12f, 0.2f), v);
        // Curtains: a wavering lower edge with rays rising from it, green below and violet above.
        for (int k = 0; k < 2; ++k) {
            const float edge = 0.42f + 0.12f * k + 0.07f * std::sin(u * (5.0f + 2.0f * k) + k) +
                               0.08f * (Fbm(u * 3.0f, k * 3.0f, 3, 111 + k) - 0.5f);
            // Varies along u but not along v, which makes the rays vertical.
            const float rays = 0.4f + 0.6f * Fbm(u * 50.0f, k * 2.0f, 3, 113 + k);
            const float above = edge - v;
            // Fades slowly upwards and sharply downwards: for the first curtain, 0.05 above the
            // edge leaves 0.82 of the light, 0.05 below it only 0.05.
            const float light = above > 0.0f ? std::exp(-above * (4.0f + 2.0f * k)) : std::exp(above * 60.0f);
            const Rgba tint = Mix(Rgb(0.2f, 1.0f, 0.45f), Rgb(0.7f, 0.25f, 0.9f), Clamp01(above * 3.0f));
            colour = colour + tint * (light * rays * (0.9f - 0.3f * k));
        }
        // Hills with a fringe of pines in front.
        const float hill = 0.8f - 0.06f * Fbm(u * 4.0f, 3.0f, 4, 117);
        const float column = Fract(u * 48.0f) - 0.5f;
        const float treeHeight = 0.025f + 0.04f * Hash(static_cast<int>(u * 48.0f), 0, 119);
        // One triangular tree per column, 48 across: full height in the middle, down to the hill
        // line at both sides.
        const float tree = hill - treeHeight * (1.0f - 2.0f * std::fabs(column));
        if (v > std::min(hill, tree)) return Mix(Rgb(0.01f, 0.02f, 0.03f), colour, 0.08f);
        return colour;
    });
    DrawStars(c, MakeStars(260, 121));
    return c;
}

Canvas PaintPlanetPicture(int w, int h) {
    Canvas c(w, h);
    const float px = 0.45f, py = 0.52f, radius = 0.24f;
    const float tilt = -0.35f, flat = 0.28f;
    auto ring = [&](float u, float v, float& alpha) {
        const float dx = u - px, dy = v - py;
        const float rx = dx * std::cos(tilt) - dy * std::sin(tilt), ry = dx * std::sin(tilt) + dy * std::cos(tilt);
        // Dividing by `flat` undoes the squashing of the ellipse, so d is a distance in planet
        // radii within the ring's plane.
        const float d = std::hypot(rx, ry / flat) / radius;
        const float bands = 0.6f + 0.4f * std::sin(d * 40.0f) * std::sin(d * 13.0f);
        // The ring runs from 1.3 to 2.15 radii with a dark gap at 1.72 to 1.78.
        alpha = (d > 1.3f && d < 2.15f && !(d > 1.72f && d < 1.78f)) ? bands * 0.85f : 0.0f;
        return ry;  // above the planet's centre the ring passes behind it
    };
    c.Paint([](float u, float v) {
        const float n = Fbm(u * 6.0f, v * 6.0f, 5, 131);
        return Mix(Rgb(0.0f, 0.01f, 0.04f), Rgb(0.1f, 0.05f, 0.2f), Smoothstep(0.5f, 0.9f, n));
    });
    DrawStars(c, MakeStars(300, 133));
    const Rgba ringColour = Rgb(0.95f, 0.8f, 0.6f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            Rgba p = c.At(x, y);
            float ringAlpha = 0.0f;
            const float ry = ring(u, v, ringAlpha);
            // The far half goes on before the planet, which then covers it; the near half is
            // blended after the planet. Swapping the steps would put the ring on the wrong side.
            if (ry < 0.0f) p = Mix(p, ringColour, ringAlpha);
            const float dx = (u - px) / radius, dy = (v - py) / radius;
            const float rr = dx * dx + dy * dy;
            if (rr < 1.0f) {
                // Completes (dx, dy) to the surface normal of a unit sphere facing the viewer.
                const float z = std::sqrt(1.0f - rr);
                // Dot product with a light direction of nearly unit length, from the upper left
                // and towards the viewer.
                const float light = Clamp01(-0.55f * dx - 0.5f * dy + 0.67f * z);
                // Uses the ring's rotation, so the cloud bands run parallel to it.
                const float latitude = dy * std::cos(tilt) + dx * std::sin(tilt);
                const float swirl = Fbm(latitude * 3.0f, dx * 2.0f, 4, 137);
                const float bandT = latitude * 4.5f + swirl * 1.2f;
                Rgba surface = Cosine(bandT, Rgb(0.65f, 0.5f, 0.4f), Rgb(0.3f, 0.25f, 0.2f), Rgb(1.0f, 1.0f, 1.0f),
                                      Rgb(0.0f, 0.1f, 0.2f));
                surface = surface * (0.12f + 0.95f * light);
                // Blends the last 3% of the radius into what lies behind, so the outline is not
                // jagged.
                const float limb = Smoothstep(0.97f, 1.0f, std::sqrt(rr));
                p = Mix(surface, p, limb);
            }
            if (ry >= 0.0f) p = Mix(p, ringColour * (rr < 1.0f ? 1.0f : 0.9f), ringAlpha);
            const float atmosphere = Gauss(std::sqrt(rr) - 1.0f, 0.04f) * 0.5f;
            p = p + Rgb(0.4f, 0.6f, 1.0f) * atmosphere;
            p.a = 1.0f;
            c.At(x, y) = p;
        }
    }
    return c;
}

Canvas PaintGlassPicture(int w, int h) {
    // Panes around jittered seeds on a 7 x 7 grid, dark leading where two panes meet.
    struct Seed {
        float x, y;
        Rgba colour;
    };
    std::vector<Seed> seeds;
    const int n = 7;
    const float hues[] = {0.0f, 0.08f, 0.14f, 0.33f, 0.5f, 0.6f, 0.72f, 0.85f};
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // The remainder keeps the index inside the table even for a hash of exactly 1.
            const float hue = hues[static_cast<int>(Hash(i, j, 143) * 8.0f) % 8];
            // The jitter keeps each seed between 0.15 and 0.85 of its grid cell, given hashes from
            // 0 to 1.
            seeds.push_back(Seed{(i + 0.15f + 0.7f * Hash(i, j, 141)) / n, (j + 0.15f + 0.7f * Hash(i, j, 142)) / n,
                                 Hsv(hue, 0.8f, 0.75f + 0.25f * Hash(i, j, 144))});
        }
    }
    Canvas c(w, h);
    c.Paint([&](float u, float v) {
        // Larger than any distance inside the unit square, so the first seed replaces it.
        float best = 9.0f, second = 9.0f;
        const Seed* nearest = &seeds[0];
        for (const Seed& s : seeds) {
            const float d = std::hypot(u - s.x, v - s.y);
            if (d < best) {
                // The old best has to move to second place before it is overwritten.
                second = best;
                best = d;
                nearest = &s;
            } else if (d < second) {
                second = d;
            }
        }
        // The two distances are equal on the border between panes, so a small difference marks the
        // leading.
        const float lead = 1.0f - Smoothstep(0.006f, 0.011f, second - best);
        const float grain = 0.85f + 0.3f * Fbm(u * 20.0f, v * 20.0f, 3, 145);
        const float light = 1.0f + 0.5f * std::exp(-std::hypot(u - 0.3f, v - 0.2f) * 2.5f);
        Rgba pane = nearest->colour * (grain * light * (1.0f - 0.6f * best * n));
        pane.a = 1.0f;
        return Mix(pane, Rgb(0.05f, 0.04f, 0.04f), lead);
    });
    return c;
}

}  // namespace gen
