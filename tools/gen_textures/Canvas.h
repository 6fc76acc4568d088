// Float RGBA canvases and the small kit of procedural tools the resource images are painted with: smooth
// steps, colour mixing, HSV, and value noise that can wrap (for textures that tile). Every random number
// comes from a fixed hash, so an image is the same bytes on every build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba Rgb(float r, float g, float b, float a = 1.0f) { return Rgba{r, g, b, a}; }
Rgba operator+(Rgba x, Rgba y);
Rgba operator*(Rgba x, float k);
Rgba Mix(Rgba x, Rgba y, float t);
// Source over destination (straight alpha).
Rgba Over(Rgba dst, Rgba src);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {});
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Calls paint(u, v) for every texel centre, u and v in [0, 1), and stores what it returns.
    template <typename F>
    void Paint(F paint) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                At(x, y) = paint((x + 0.5f) / width_, (y + 0.5f) / height_);
            }
        }
    }
    // Texels as 0xAARRGGBB, rows top-down, each channel rounded to the nearest of 0..255.
    std::vector<uint32_t> ToArgb() const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

float Clamp01(float v);
float Smoothstep(float edge0, float edge1, float v);
float Fract(float v);
// Hue, saturation, value in [0, 1]; hue wraps.
Rgba Hsv(float h, float s, float v, float a = 1.0f);
// A fixed integer hash mapped to [0, 1).
float Hash(int x, int y, int seed);
// Value noise in [0, 1] on a lattice of unit cells; with period > 0 it repeats every `period` cells.
float ValueNoise(float x, float y, int seed, int period = 0);
// Octaves of value noise, each twice the frequency and half the weight of the one before, in [0, 1].
// With period > 0 (cells of the first octave) the sum repeats across [0, period) too.
float Fbm(float x, float y, int octaves, int seed, int period = 0);

constexpr float kPi = 3.14159265358979f;

}  // namespace gen
