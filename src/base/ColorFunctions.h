// HSL colour conversion and the hue ramp of the effects. Components are floats in [0, 1]; a hue is a
// fraction of the full circle.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

// (h, s, l) of an r, g, b colour (alpha is not read); each result clamped to [0.001, 1], so never 0.
D3DXVECTOR3* RgbToHsl(D3DXVECTOR3* out, const D3DCOLORVALUE& rgb);

// One channel of the HSL conversion for a hue in degrees.
float HslChannel(float m1, float m2, float hue);

// (r, g, b, a) of an (h, s, l) colour; r, g and b clamped to [0.001, 1], a = 0.
D3DCOLORVALUE* HslToRgb(D3DCOLORVALUE* out, const D3DXVECTOR3& hsl);

// The effects' hue ramp: 0 blue, 0.25 green, 0.5 yellow, 0.75 red, 1 blue again; alpha 1. Hues outside
// 0..1 extend the end segments.
D3DXCOLOR* HueRamp(D3DXCOLOR* out, float hue);
