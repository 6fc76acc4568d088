// The effect colour pipeline: a hue through the hue ramp (base/ColorFunctions.h), shifted in brightness and
// adjusted in saturation, then packed into a 32-bit ARGB word. Colours are four floats r, g, b, a.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include "base/ColorFunctions.h"

// Each of r, g, b and a := in + (brightness - 0.5) x 2, clamped to [0, 1].
D3DXCOLOR* ShiftBrightness(D3DXCOLOR* out, const D3DXCOLOR& in, float brightness);
// D3DXColorAdjustSaturation of the colour.
D3DXCOLOR* AdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR& in, float saturation);
// AdjustSaturation(ShiftBrightness(HueRamp(hue), brightness), saturation); each effect sets alpha after.
D3DXCOLOR EffectColour(float hue, float brightness, float saturation);
// a << 24 | r << 16 | g << 8 | b, each channel 255 from 1 up, 0 from 0 down, else the whole part of
// c x 255 + 0.5 (NaN packs as 0).
D3DCOLOR PackColour(const D3DXCOLOR& colour);
