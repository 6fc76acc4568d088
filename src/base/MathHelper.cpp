// The free math helpers and MathHelper::MatrixToEuler.
#include "base/MathHelper.h"

#include <cmath>
#include <cstring>

// Clearing first leaves specular, emissive and power at zero, so the material adds no highlight or
// glow whatever the struct held before.
void InitMaterial(D3DMATERIAL9& material, float r, float g, float b, float a) {
    std::memset(&material, 0, sizeof(material));
    material.Diffuse.r = material.Ambient.r = r;
    material.Diffuse.g = material.Ambient.g = g;
    material.Diffuse.b = material.Ambient.b = b;
    material.Diffuse.a = material.Ambient.a = a;
}

// A source that does not fit is cut and still gives S_OK. With size 4 and "abcdef" the loop writes
// a, b, c, d and the final store turns the d into the terminator, leaving "abc".
HRESULT CopyStringN(char* buffer, const char* source, int size) {
    if (!buffer || !source || size < 1) return E_INVALIDARG;
    for (int i = 0; i < size; ++i) {
        buffer[i] = source[i];
        if (source[i] == '\0') break;
    }
    // Written even after a short source, so the buffer must really have size bytes.
    buffer[size - 1] = '\0';
    return S_OK;
}

D3DXVECTOR3* MultiplyVectorByMatrix3(D3DXVECTOR3* out, D3DXMATRIX m, D3DXVECTOR3 v) {
    out->x = v.x * m._11 + v.y * m._21 + v.z * m._31;
    out->y = v.x * m._12 + v.y * m._22 + v.z * m._32;
    out->z = v.x * m._13 + v.y * m._23 + v.z * m._33;
    return out;
}

// The lower bound is tested last and so wins if the bounds cross: 5 with upper 1 and lower 3
// becomes 1, then 3. A NaN fails both tests and comes back unchanged.
float Clamp(float& value, float upper, float lower) {
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    return value;
}

D3DXMATRIX InverseOrIdentity(const D3DXMATRIX& m) {
    D3DXMATRIX inverse;
    // D3DXMatrixInverse returns null when there is no inverse.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m)) D3DXMatrixIdentity(&inverse);
    return inverse;
}

D3DXMATRIX* MatrixFromBasis(D3DXMATRIX* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                            const D3DXVECTOR3& p) {
    *out = D3DXMATRIX(a.x, a.y, a.z, 0.0f, b.x, b.y, b.z, 0.0f, c.x, c.y, c.z, 0.0f, p.x, p.y, p.z, 1.0f);
    return out;
}

float CosineBlend(float a, float b, float centre, float width, float x) {
    const float start = centre - width / 2.0f;
    // At the start the blend is exactly a; this also makes a width of 0 a step instead of 0 / 0.
    if (x <= start) return a;
    if (x > centre + width / 2.0f) return b;
    // The cosine falls from 1 to −1 across the width, so the weight of a falls from 1 to 0. With a
    // 2, b 6, centre 10, width 4 and x 10, start is 8, the cosine is about 0, and the result is 6
    // + 1 × (−4) × 0.5 = 4.
    return b + (cosf((x - start) / width * 3.141592f) + 1.0f) * (a - b) * 0.5f;
}

D3DXQUATERNION* QuaternionMulPureRight(D3DXQUATERNION* out, D3DXQUATERNION q, D3DXVECTOR3 v) {
    *out = D3DXQUATERNION(q.w * v.x + (q.y * v.z - q.z * v.y), q.w * v.y + (q.z * v.x - q.x * v.z),
                          q.w * v.z + (q.x * v.y - q.y * v.x), -(q.x * v.x + q.y * v.y + q.z * v.z));
    return out;
}

D3DXQUATERNION* QuaternionMultiply(D3DXQUATERNION* out, D3DXQUATERNION a, D3DXQUATERNION b) {
    *out = D3DXQUATERNION(a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
                          a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                          a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x),
                          a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
    return out;
}

D3DXVECTOR3* RotateVectorByQuaternion(D3DXVECTOR3* out, D3DXQUATERNION q, D3DXVECTOR3 v) {
    D3DXQUATERNION t, r;
    QuaternionMulPureRight(&t, q, v);
    // The conjugate is the inverse only for a unit q; any other length scales the result by its
    // square. A quarter turn about z, (0, 0, 0.707, 0.707), takes (1, 0, 0) to (0, 1, 0).
    QuaternionMultiply(&r, t, D3DXQUATERNION(-q.x, -q.y, -q.z, q.w));
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}

void NormalizeMatrixRows(D3DXMATRIX& matrix) {
    for (int row = 0; row < 3; ++row) {
        D3DXVECTOR3 axis(matrix.m[row][0], matrix.m[row][1], matrix.m[row][2]);
        D3DXVec3Normalize(&axis, &axis);
        matrix.m[row][0] = axis.x;
        matrix.m[row][1] = axis.y;
        matrix.m[row][2] = axis.z;
    }
}

float ApproachExponential(float current, float target, float tau, float dt) {
    // Two steps of dt/2 land where one step of dt does, so the frame rate does not change the
    // path. With tau 1 and dt 0.5, about 37% of the gap remains.
    return target + (current - target) * expf(-2.0f * dt / tau);
}

float ApproachLinearClamped(float a, float b, float rate, float dt) {
    // The cap bounds the step after a long frame: at rate 5, a dt of 0.25 counts as 0.1 and covers
    // half the gap.
    return a + (b - a) * rate * (dt < 0.1f ? dt : 0.1f);
}

void Vec3Zero(D3DXVECTOR3& v) { v.x = v.y = v.z = 0.0f; }

int Vec3Differ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return (a.x != b.x || a.y != b.y || a.z != b.z) ? 1 : 0;
}

D3DXVECTOR3* MathHelper::MatrixToEuler(D3DXVECTOR3* out, const D3DXMATRIX& m) {
    // Rounding can put _31 of a rotation just outside [−1, 1], where asin has no value.
    double s = m._31;
    if (s > 1.0) s = 1.0;
    if (s < -1.0) s = -1.0;
    const double y = std::asin(s);
    double c = std::cos(y);
    // asin keeps y within ±π/2, so c is never meaningfully negative; the floor avoids dividing by
    // zero when y is at either end. A positive divisor leaves the atan2 angles as they are.
    if (std::fabs(c) < 1e-8) c = 1e-8;
    const double x = std::atan2(-m._32 / c, m._33 / c);
    const double z = std::atan2(-m._21 / c, m._11 / c);
    *out = D3DXVECTOR3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return out;
}
