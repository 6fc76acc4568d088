// D3DX plane and colour functions.
#include <d3dx9math.h>

// The whole plane, d included, is divided by the length of (a, b, c), so it keeps its place: (0,
// 0, 2, -6) becomes (0, 0, 1, -3).
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* out, CONST D3DXPLANE* p) {
    FLOAT length = sqrtf(p->a * p->a + p->b * p->b + p->c * p->c);
    if (length == 0.0f) {
        out->a = out->b = out->c = out->d = 0.0f;
        return out;
    }
    *out = *p / length;
    return out;
}

// d is chosen so that the point satisfies ax + by + cz + d = 0; the normal is used at the length
// given.
D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE* out, CONST D3DXVECTOR3* point, CONST D3DXVECTOR3* normal) {
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}

D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* out, CONST D3DXVECTOR3* v1, CONST D3DXVECTOR3* v2,
                                      CONST D3DXVECTOR3* v3) {
    // Both edges start at v1, so swapping v2 and v3 flips the normal. Collinear points give a zero
    // plane.
    D3DXVECTOR3 e1 = *v2 - *v1, e2 = *v3 - *v1, n;
    D3DXVec3Cross(&n, &e1, &e2);
    D3DXVec3Normalize(&n, &n);
    return D3DXPlaneFromPointNormal(out, v1, &n);
}

// s = 0 gives grey, 1 the same colour; results are not clamped.
D3DXCOLOR* WINAPI D3DXColorAdjustSaturation(D3DXCOLOR* out, CONST D3DXCOLOR* c, FLOAT s) {
    // Grey level by the luminance weights of the ITU-R BT.709 primaries.
    FLOAT grey = c->r * 0.2125f + c->g * 0.7154f + c->b * 0.0721f;
    *out = D3DXCOLOR(grey + s * (c->r - grey), grey + s * (c->g - grey), grey + s * (c->b - grey), c->a);
    return out;
}

D3DXCOLOR* WINAPI D3DXColorAdjustContrast(D3DXCOLOR* out, CONST D3DXCOLOR* c, FLOAT contrast) {
    *out = D3DXCOLOR(0.5f + contrast * (c->r - 0.5f), 0.5f + contrast * (c->g - 0.5f),
                     0.5f + contrast * (c->b - 0.5f), c->a);
    return out;
}
