// D3DX vector functions: normalisation, splines and transforms of 2-, 3- and 4-component row vectors.
// Normalising a zero vector gives the zero vector rather than NaNs.
#include <d3dx9math.h>

namespace {

// Weights of the cubic Hermite basis at s for v1, t1, v2, t2.
struct HermiteWeights {
    // h1 and h3 weight the two end points and sum to 1; h2 and h4 weight the tangents.
    FLOAT h1, h2, h3, h4;
};

// At s = 0 the weights are 1, 0, 0, 0 and at s = 1 they are 0, 0, 1, 0, so the curve meets both
// end points exactly. At s = 0.5 they are 0.5, 0.125, 0.5, -0.125.
HermiteWeights Hermite(FLOAT s) {
    FLOAT s2 = s * s;
    FLOAT s3 = s2 * s;
    return {2.0f * s3 - 3.0f * s2 + 1.0f, s3 - 2.0f * s2 + s, -2.0f * s3 + 3.0f * s2, s3 - s2};
}

// Weights of the Catmull-Rom spline at s for v0..v3; the curve runs from v1 (s = 0) to v2 (s = 1).
struct CatmullRomWeights {
    // The four weights sum to 1 for every s, so moving all the control points moves the curve by
    // the same amount.
    FLOAT w0, w1, w2, w3;
};

// At s = 0.5 the weights are -0.0625, 0.5625, 0.5625, -0.0625: the outer points pull slightly
// backwards, which lets the curve overshoot its control points.
CatmullRomWeights CatmullRom(FLOAT s) {
    FLOAT s2 = s * s;
    FLOAT s3 = s2 * s;
    return {0.5f * (-s3 + 2.0f * s2 - s), 0.5f * (3.0f * s3 - 5.0f * s2 + 2.0f),
            0.5f * (-3.0f * s3 + 4.0f * s2 + s), 0.5f * (s3 - s2)};
}

}  // namespace

D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2* out, CONST D3DXVECTOR2* v) {
    FLOAT length = D3DXVec2Length(v);
    // Only an exact zero length is caught here; it would otherwise divide by zero.
    if (length == 0.0f) {
        out->x = out->y = 0.0f;
        return out;
    }
    *out = *v / length;
    return out;
}

D3DXVECTOR2* WINAPI D3DXVec2Hermite(D3DXVECTOR2* out, CONST D3DXVECTOR2* v1, CONST D3DXVECTOR2* t1,
                                    CONST D3DXVECTOR2* v2, CONST D3DXVECTOR2* t2, FLOAT s) {
    HermiteWeights h = Hermite(s);
    *out = *v1 * h.h1 + *t1 * h.h2 + *v2 * h.h3 + *t2 * h.h4;
    return out;
}

D3DXVECTOR2* WINAPI D3DXVec2CatmullRom(D3DXVECTOR2* out, CONST D3DXVECTOR2* v0, CONST D3DXVECTOR2* v1,
                                       CONST D3DXVECTOR2* v2, CONST D3DXVECTOR2* v3, FLOAT s) {
    CatmullRomWeights w = CatmullRom(s);
    *out = *v0 * w.w0 + *v1 * w.w1 + *v2 * w.w2 + *v3 * w.w3;
    return out;
}

// Treats v as (x, y, 0, 1): the third matrix row drops out and the fourth, the translation, is
// added whole.
D3DXVECTOR4* WINAPI D3DXVec2Transform(D3DXVECTOR4* out, CONST D3DXVECTOR2* v, CONST D3DXMATRIX* m) {
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + m->_41, v->x * m->_12 + v->y * m->_22 + m->_42,
                  v->x * m->_13 + v->y * m->_23 + m->_43, v->x * m->_14 + v->y * m->_24 + m->_44);
    *out = r;
    return out;
}

D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* out, CONST D3DXVECTOR2* v, CONST D3DXMATRIX* m) {
    D3DXVECTOR4 r;
    D3DXVec2Transform(&r, v, m);
    *out = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return out;
}

// Treats v as a direction with w = 0, so the translation row is left out and nothing is divided by
// w. The result keeps whatever scale the matrix has.
D3DXVECTOR2* WINAPI D3DXVec2TransformNormal(D3DXVECTOR2* out, CONST D3DXVECTOR2* v, CONST D3DXMATRIX* m) {
    D3DXVECTOR2 r(v->x * m->_11 + v->y * m->_21, v->x * m->_12 + v->y * m->_22);
    *out = r;
    return out;
}

// D3DXPlaneFromPoints passes the same vector as input and output. That works because the length
// and the quotient are both computed before out is written.
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, CONST D3DXVECTOR3* v) {
    FLOAT length = D3DXVec3Length(v);
    if (length == 0.0f) {
        out->x = out->y = out->z = 0.0f;
        return out;
    }
    *out = D3DXVECTOR3(*v) / length;
    return out;
}

D3DXVECTOR3* WINAPI D3DXVec3Hermite(D3DXVECTOR3* out, CONST D3DXVECTOR3* v1, CONST D3DXVECTOR3* t1,
                                    CONST D3DXVECTOR3* v2, CONST D3DXVECTOR3* t2, FLOAT s) {
    HermiteWeights h = Hermite(s);
    *out = *v1 * h.h1 + *t1 * h.h2 + *v2 * h.h3 + *t2 * h.h4;
    return out;
}

D3DXVECTOR3* WINAPI D3DXVec3CatmullRom(D3DXVECTOR3* out, CONST D3DXVECTOR3* v0, CONST D3DXVECTOR3* v1,
                                       CONST D3DXVECTOR3* v2, CONST D3DXVECTOR3* v3, FLOAT s) {
    CatmullRomWeights w = CatmullRom(s);
    *out = *v0 * w.w0 + *v1 * w.w1 + *v2 * w.w2 + *v3 * w.w3;
    return out;
}

// The weights are 1 - f - g for v1, f for v2 and g for v3. The point lies within the triangle when
// f and g are not negative and f + g is at most 1.
D3DXVECTOR3* WINAPI D3DXVec3BaryCentric(D3DXVECTOR3* out, CONST D3DXVECTOR3* v1, CONST D3DXVECTOR3* v2,
                                        CONST D3DXVECTOR3* v3, FLOAT f, FLOAT g) {
    *out = *v1 + (*v2 - *v1) * f + (*v3 - *v1) * g;
    return out;
}

// Treats v as the point (x, y, z, 1), so the fourth row is added unscaled. The fourth component of
// the result is kept for the caller, as D3DXVec3TransformCoord needs it for its division.
D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* out, CONST D3DXVECTOR3* v, CONST D3DXMATRIX* m) {
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41,
                  v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43,
                  v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44);
    *out = r;
    return out;
}

// Projects back to w = 1 by dividing by the transformed w, which must not be zero. With an affine
// matrix w is 1 and the division changes nothing; with a perspective matrix it does the
// foreshortening.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, CONST D3DXVECTOR3* v, CONST D3DXMATRIX* m) {
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

// Uses the upper 3x3 part only. For surface normals under non-uniform scaling the caller has to
// pass the inverse transpose, since the matrix is applied as it stands.
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* out, CONST D3DXVECTOR3* v, CONST D3DXMATRIX* m) {
    D3DXVECTOR3 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
    *out = r;
    return out;
}

D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4* out, CONST D3DXVECTOR4* v) {
    FLOAT length = D3DXVec4Length(v);
    if (length == 0.0f) {
        out->x = out->y = out->z = out->w = 0.0f;
        return out;
    }
    *out = *v / length;
    return out;
}

D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* out, CONST D3DXVECTOR4* v, CONST D3DXMATRIX* m) {
    // Built in a local because out may be the same vector as v; writing x straight to out would
    // spoil the later components.
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + v->w * m->_41,
                  v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + v->w * m->_42,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + v->w * m->_43,
                  v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + v->w * m->_44);
    *out = r;
    return out;
}
