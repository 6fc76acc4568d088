// Small free functions for vectors, matrices, quaternions, smoothing, blending, strings and materials,
// and MathHelper, whose one operation turns a rotation matrix into Euler angles. Matrices are row-major
// with the translation in row 3, and points are row vectors (v × M).
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

// Zeroes all of the material, then sets diffuse and ambient to (r, g, b, a).
void InitMaterial(D3DMATERIAL9& material, float r, float g, float b, float a);

// Copies at most size characters and always ends the buffer at buffer[size − 1]. E_INVALIDARG for a
// null buffer or source or a size below 1, else S_OK.
HRESULT CopyStringN(char* buffer, const char* source, int size);

// v × the upper 3 × 3 of m: the translation is left out.
D3DXVECTOR3* MultiplyVectorByMatrix3(D3DXVECTOR3* out, D3DXMATRIX m, D3DXVECTOR3 v);

// Clamps value in place, testing the upper bound first; returns the clamped value.
float Clamp(float& value, float upper, float lower);

// Row 0..3 of m without its w column; row 3 is the translation.
inline D3DXVECTOR3 MatrixRow(const D3DXMATRIX& m, int row) { return D3DXVECTOR3(m.m[row][0], m.m[row][1], m.m[row][2]); }

// Sets the translation, row 3 of m.
inline void SetTranslation(D3DXMATRIX& m, const D3DXVECTOR3& p) {
    m._41 = p.x;
    m._42 = p.y;
    m._43 = p.z;
}

// The inverse of m, or the identity for a singular matrix.
D3DXMATRIX InverseOrIdentity(const D3DXMATRIX& m);

// The matrix with rows (a, 0), (b, 0), (c, 0), (p, 1).
D3DXMATRIX* MatrixFromBasis(D3DXMATRIX* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                            const D3DXVECTOR3& p);

// a up to centre − width/2, b from centre + width/2, a half cosine between; a width of 0 is a step at the
// centre.
float CosineBlend(float a, float b, float centre, float width, float x);

// The Hamilton product q ⊗ (v, 0).
D3DXQUATERNION* QuaternionMulPureRight(D3DXQUATERNION* out, D3DXQUATERNION q, D3DXVECTOR3 v);

// The Hamilton product a ⊗ b (note: D3DXQuaternionMultiply(a, b) is b ⊗ a).
D3DXQUATERNION* QuaternionMultiply(D3DXQUATERNION* out, D3DXQUATERNION a, D3DXQUATERNION b);

// v turned by the unit quaternion q: the vector part of q ⊗ (v, 0) ⊗ q*.
D3DXVECTOR3* RotateVectorByQuaternion(D3DXVECTOR3* out, D3DXQUATERNION q, D3DXVECTOR3 v);

// Normalises the x, y, z of rows 0, 1 and 2; the w column and row 3 are left alone.
void NormalizeMatrixRows(D3DXMATRIX& matrix);

// target + (current − target) × exp(−2 dt / tau).
float ApproachExponential(float current, float target, float tau, float dt);

// a + (b − a) × rate × dt, with dt counted as at most 0.1.
float ApproachLinearClamped(float a, float b, float rate, float dt);

void Vec3Zero(D3DXVECTOR3& v);

// 1 when any component differs, else 0.
int Vec3Differ(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

class MathHelper {
public:
    MathHelper() {}
    ~MathHelper() {}

    // Euler angles (x, y, z) in radians of a rotation matrix: y = asin(_31), then x and z from the rest.
    D3DXVECTOR3* MatrixToEuler(D3DXVECTOR3* out, const D3DXMATRIX& m);
};
