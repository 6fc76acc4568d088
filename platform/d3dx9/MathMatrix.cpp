// D3DX matrix functions. Points are row vectors (v × M, translation in row 3) and the projections are
// left-handed with depth 0 at the near plane and 1 at the far plane, as Direct3D expects.
#include <d3dx9math.h>

namespace {

// The 3 × 3 minor of m without row r and column c, in double precision.
double Minor(const D3DMATRIX& m, int r, int c) {
    double a[3][3];
    // ri and cj count the kept rows and columns and skip the removed one, so with r = 1, source
    // rows 0, 2, 3 land in a[0], a[1], a[2].
    for (int i = 0, ri = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, cj = 0; j < 4; ++j) {
            if (j == c) continue;
            a[ri][cj++] = m.m[i][j];
        }
        ++ri;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Cofactor expansion along row 0, with signs + - + -. The sum stays in double until the callers
// narrow it.
double Determinant(const D3DMATRIX& m) {
    double det = 0.0;
    for (int c = 0; c < 4; ++c) det += ((c & 1) ? -1.0 : 1.0) * m.m[0][c] * Minor(m, 0, c);
    return det;
}

// Despite the name, the axes fill the columns, so v × M takes the dot product of v with each axis.
// Row 3 moves the eye to the origin: with unaligned axes left at x, y, z and eye (0, 0, -5), it is
// (0, 0, 5, 1).
D3DXMATRIX Rows(const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z, const D3DXVECTOR3& eye) {
    return D3DXMATRIX(x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -D3DXVec3Dot(&x, &eye),
                      -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1.0f);
}

}  // namespace

FLOAT WINAPI D3DXMatrixDeterminant(CONST D3DXMATRIX* m) { return (FLOAT)Determinant(*m); }

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* out, CONST D3DXMATRIX* m) {
    // Built in a local so that out may be the same matrix as m.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[r][c] = m->m[c][r];
    *out = t;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, CONST D3DXMATRIX* a, CONST D3DXMATRIX* b) {
    // The local lets out alias a or b; D3DXMatrixRotationYawPitchRoll relies on this.
    D3DXMATRIX p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                        a->m[r][3] * b->m[3][c];
    *out = p;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, CONST D3DXMATRIX* a, CONST D3DXMATRIX* b) {
    D3DXMATRIX p;
    D3DXMatrixMultiply(&p, a, b);
    return D3DXMatrixTranspose(out, &p);
}

D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, CONST D3DXMATRIX* m) {
    double det = Determinant(*m);
    if (determinant) *determinant = (FLOAT)det;
    // The second test catches a determinant that is nonzero in double but rounds to zero as a
    // float, such as 1e-48 from a uniform scale of 1e-16. On failure out is left untouched, though
    // the determinant has already been stored.
    if (det == 0.0 || (FLOAT)det == 0.0f) return nullptr;
    // The inverse is the transposed cofactor matrix over the determinant.
    D3DXMATRIX inv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) inv.m[c][r] = (FLOAT)((((r + c) & 1) ? -1.0 : 1.0) * Minor(*m, r, c) / det);
    *out = inv;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    D3DXMatrixIdentity(out);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) picks out row 1 and becomes (0, 0,
// 1).
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
    FLOAT c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
    FLOAT c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    // The sines sit opposite to those of the X and Z rotations because a positive angle turns +z
    // towards +x.
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    FLOAT c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* out, CONST D3DXVECTOR3* axis, FLOAT angle) {
    D3DXVECTOR3 n;
    // The formula below holds for a unit axis, so the caller's axis is normalized into a copy.
    D3DXVec3Normalize(&n, axis);
    FLOAT c = cosf(angle), s = sinf(angle), t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0.0f,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0.0f,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* out, CONST D3DXQUATERNION* q) {
    // q must already be a unit quaternion, as nothing here normalizes it. A quarter turn about z,
    // (0, 0, 0.7071, 0.7071), gives _11 = 0 and _12 = 1, matching D3DXMatrixRotationZ.
    FLOAT x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                      2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                      2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    D3DXMATRIX rz, rx, ry;
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixRotationX(&rx, pitch);
    D3DXMatrixRotationY(&ry, yaw);
    // With row vectors the leftmost factor acts first: roll, then pitch, then yaw.
    D3DXMatrixMultiply(out, &rz, &rx);
    return D3DXMatrixMultiply(out, out, &ry);
}

D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* out, CONST D3DXVECTOR3* eye, CONST D3DXVECTOR3* at,
                                      CONST D3DXVECTOR3* up) {
    // The eye and target must differ and up must not be parallel to the view direction, or the
    // cross product gives no x axis. y needs no normalizing, being the cross product of two
    // perpendicular unit vectors.
    D3DXVECTOR3 z = *at - *eye, x, y;
    D3DXVec3Normalize(&z, &z);
    D3DXVec3Cross(&x, up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVec3Cross(&y, &z, &x);
    *out = Rows(x, y, z, *eye);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* out, CONST D3DXVECTOR3* eye, CONST D3DXVECTOR3* at,
                                      CONST D3DXVECTOR3* up) {
    // z points from the target back to the eye, so what lies in front of the viewer has negative
    // view z.
    D3DXVECTOR3 z = *eye - *at, x, y;
    D3DXVec3Normalize(&z, &z);
    D3DXVec3Cross(&x, up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVec3Cross(&y, &z, &x);
    *out = Rows(x, y, z, *eye);
    return out;
}

// w and h are the view's size at the near plane. The 1 in _34 copies view z into w for the
// perspective divide. With zn = 1 and zf = 5 the depth terms are 1.25 and -1.25: z = 1 gives 0,
// and z = 5 gives 5 / 5 = 1.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
    *out = D3DXMATRIX(2.0f * zn / w, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f * zn / h, 0.0f, 0.0f, 0.0f, 0.0f, zf / (zf - zn),
                      1.0f, 0.0f, 0.0f, zn * zf / (zn - zf), 0.0f);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
    // fovy is the full vertical angle in radians, hence the half. At 90 degrees yScale is 1, and
    // an aspect of 2 makes xScale 0.5.
    FLOAT yScale = 1.0f / tanf(fovy * 0.5f);
    FLOAT xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, zf / (zf - zn), 1.0f, 0.0f,
                      0.0f, -zn * zf / (zf - zn), 0.0f);
    return out;
}

// The off-centre shift sits in row 2, where it is multiplied by z and so survives the divide by z.
// With l = 0, r = 4 and zn = 1, x = 0 and x = 4 on the near plane map to -1 and 1.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                                    FLOAT zf) {
    *out = D3DXMATRIX(2.0f * zn / (r - l), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f * zn / (t - b), 0.0f, 0.0f,
                      (l + r) / (l - r), (t + b) / (b - t), zf / (zf - zn), 1.0f, 0.0f, 0.0f, zn * zf / (zn - zf),
                      0.0f);
    return out;
}

// w stays 1, so depth is linear: with zn = 1 and zf = 5, z = 3 gives 0.75 - 0.25 = 0.5.
D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
    *out = D3DXMATRIX(2.0f / w, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / h, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,
                      0.0f, 0.0f, zn / (zn - zf), 1.0f);
    return out;
}

// Without a divide by z the shift belongs in row 3. Passing b = 600 and t = 0 flips y, so y = 0
// maps to 1 and y = 600 to -1.
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf) {
    *out = D3DXMATRIX(2.0f / (r - l), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (t - b), 0.0f, 0.0f, 0.0f, 0.0f,
                      1.0f / (zf - zn), 0.0f, (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1.0f);
    return out;
}
