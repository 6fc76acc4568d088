#include "effects/engine/EffectColors.h"

namespace {

float ShiftChannel(float c, float shift) {
    c += shift;
    return c > 1.0f ? 1.0f : (c < 0.0f ? 0.0f : c);
}

// Clamped without branches (every glyph and sprite of a frame packs its colour): NaN and anything up to 0
// give 0, which no conversion may see as NaN; 1 and above give 255.
DWORD PackChannel(float c) {
    c = c > 0.0f ? c : 0.0f;
    c = c < 1.0f ? c : 1.0f;
    return static_cast<DWORD>(static_cast<int>(c * 255.0f + 0.5f));
}

}  // namespace

D3DXCOLOR* ShiftBrightness(D3DXCOLOR* out, const D3DXCOLOR& in, float brightness) {
    const float shift = (brightness - 0.5f) * 2.0f;
    *out = D3DXCOLOR(ShiftChannel(in.r, shift), ShiftChannel(in.g, shift), ShiftChannel(in.b, shift),
                     ShiftChannel(in.a, shift));
    return out;
}

D3DXCOLOR* AdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR& in, float saturation) {
    return D3DXColorAdjustSaturation(out, &in, saturation);
}

D3DXCOLOR EffectColour(float hue, float brightness, float saturation) {
    D3DXCOLOR ramp, shifted, out;
    HueRamp(&ramp, hue);
    ShiftBrightness(&shifted, ramp, brightness);
    AdjustSaturation(&out, shifted, saturation);
    return out;
}

D3DCOLOR PackColour(const D3DXCOLOR& c) {
    return PackChannel(c.a) << 24 | PackChannel(c.r) << 16 | PackChannel(c.g) << 8 | PackChannel(c.b);
}
