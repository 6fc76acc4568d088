// The free math helpers and MathHelper::MatrixToEuler against hand-computed values.
#include "base/MathHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Runs the free math functions and MathHelper's conversion from a matrix to angles on small
// inputs, and compares the results with hand-worked numbers or with D3DX where it offers the same
// operation. Values that are only copied, zeroed or clamped must match exactly, while results of
// roots, exponentials and trigonometry get a tolerance. Matrices follow D3DX: a vector is a row
// multiplied from the left, the axes fill the first three rows and the position the fourth.
// Several functions return their out pointer, which lets a call sit inside the check.
constexpr float kTol = 1e-5f;

void ExpectVec3Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(InitMaterial, ZeroesEverythingButDiffuseAndAmbient) {
    D3DMATERIAL9 m;
    // Fills the material with a nonzero pattern, so a field that InitMaterial skips cannot pass
    // for zero.
    std::memset(&m, 0xAB, sizeof(m));
    InitMaterial(m, 0.1f, 0.2f, 0.3f, 0.4f);
    for (const D3DCOLORVALUE& c : {m.Diffuse, m.Ambient}) {
        EXPECT_EQ(c.r, 0.1f);
        EXPECT_EQ(c.g, 0.2f);
        EXPECT_EQ(c.b, 0.3f);
        EXPECT_EQ(c.a, 0.4f);
    }
    const D3DCOLORVALUE zero = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&m.Specular, &zero, sizeof(zero)), 0);
    EXPECT_EQ(std::memcmp(&m.Emissive, &zero, sizeof(zero)), 0);
    EXPECT_EQ(m.Power, 0.0f);
}

TEST(CopyStringN, CopiesAtMostSizeAndAlwaysTerminates) {
    struct Case {
        const char* source;
        int size;
        const char* expected;
    };
    // The size includes the terminator: hello needs 6, and a size of 3 leaves room for two letters
    // and the zero.
    const Case cases[] = {{"hello", 10, "hello"}, {"hello", 6, "hello"}, {"hello", 3, "he"}, {"hello", 1, ""},
                          {"", 4, ""}};
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(CopyStringN(buffer, c.source, c.size), S_OK);
        EXPECT_STREQ(buffer, c.expected) << c.source << " into " << c.size;
        // The largest size is 10 and the buffer has 16 bytes, so this index exists and still holds
        // the fill.
        EXPECT_EQ(buffer[c.size], '#') << "nothing is written past size";
    }
}

TEST(CopyStringN, RefusesNullPointersAndSizesBelowOne) {
    char buffer[4] = "abc";
    EXPECT_EQ(CopyStringN(nullptr, "x", 4), E_INVALIDARG);
    EXPECT_EQ(CopyStringN(buffer, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(CopyStringN(buffer, "x", 0), E_INVALIDARG);
    EXPECT_EQ(CopyStringN(buffer, "x", -5), E_INVALIDARG);
    EXPECT_STREQ(buffer, "abc");
}

TEST(MultiplyVectorByMatrix3, UsesTheUpperThreeByThreeOnly) {
    // The fourth column and fourth row hold large numbers, so using either would throw the small
    // sums far off.
    D3DXMATRIX m(1, 2, 3, 90, 4, 5, 6, 91, 7, 8, 9, 92, 100, 200, 300, 1);
    D3DXVECTOR3 out;
    // (1, 2, 3) × rows: (1 + 8 + 21, 2 + 10 + 24, 3 + 12 + 27).
    ExpectVec3Near(*MultiplyVectorByMatrix3(&out, m, D3DXVECTOR3(1, 2, 3)), D3DXVECTOR3(30, 36, 42));
}

TEST(Clamp, TestsTheUpperBoundFirst) {
    struct Case {
        float value, upper, lower, expected;
    };
    // The upper bound comes before the lower in the arguments. With upper 1 and lower 3, the value
    // 5 is first cut to 1 and then raised to 3.
    const Case cases[] = {{5, 3, 1, 3}, {0, 3, 1, 1}, {2, 3, 1, 2}, {5, 1, 3, 3} /* crossed bounds: lower wins */};
    for (const Case& c : cases) {
        float v = c.value;
        EXPECT_EQ(Clamp(v, c.upper, c.lower), c.expected);
        EXPECT_EQ(v, c.expected) << "clamped in place";
    }
}

TEST(MatrixFromBasis, PutsTheVectorsInTheRows) {
    D3DXMATRIX m;
    MatrixFromBasis(&m, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(7, 8, 9), D3DXVECTOR3(10, 11, 12));
    // The three-component vectors leave the last column open; it is filled with 0, 0, 0, 1 to make
    // an affine matrix.
    EXPECT_TRUE(m == D3DXMATRIX(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1));
}

TEST(CosineBlend, IsExactlyAThenACosineThenExactlyB) {
    const float a = 2, b = 10, centre = 5, width = 4;  // blends over 3..7
    struct Case {
        float x, expected, tol;
    };
    // At the centre the cosine is 0, so the blend gives 10 + (0 + 1) * (2 - 10) / 2 = 6. The lower
    // edge, 3, must already be exactly a, while at 7 rounding is allowed and beyond it the result
    // is exactly b.
    const Case cases[] = {{-100, a, 0}, {3, a, 0}, {5, 6, 1e-4f}, {7, b, 1e-4f}, {7.01f, b, 0}, {100, b, 0},
                          // a quarter in: b + (cos(π/4) + 1)(a − b)/2
                          {4, 10 + (std::cos(3.141592f / 4) + 1) * -4, 1e-4f}};
    for (const Case& c : cases) EXPECT_NEAR(CosineBlend(a, b, centre, width, c.x), c.expected, c.tol) << c.x;
}

TEST(CosineBlend, WidthZeroIsAStepAtTheCentre) {
    // At x = 5 both the offset from the centre and the width are zero, and dividing them would
    // give NaN. The centre itself counts as the a side.
    for (float x : {4.0f, 5.0f, 6.0f}) {
        float v = CosineBlend(1, 7, 5, 0, x);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_EQ(v, x <= 5 ? 1.0f : 7.0f) << x;
    }
}

TEST(Quaternions, MultiplyIsTheHamiltonProduct) {
    const D3DXQUATERNION i(1, 0, 0, 0), j(0, 1, 0, 0);
    D3DXQUATERNION out;
    // Swapping the factors flips the sign of the result, so these two lines pin down the argument
    // order.
    EXPECT_TRUE(*QuaternionMultiply(&out, i, j) == D3DXQUATERNION(0, 0, 1, 0));
    EXPECT_TRUE(*QuaternionMultiply(&out, j, i) == D3DXQUATERNION(0, 0, -1, 0));
    // (1, 2, 3, 4) ⊗ (5, 6, 7, 8), worked by hand.
    EXPECT_TRUE(*QuaternionMultiply(&out, D3DXQUATERNION(1, 2, 3, 4), D3DXQUATERNION(5, 6, 7, 8)) ==
                D3DXQUATERNION(24, 48, 48, -6));

    // The shorter product for a vector has to equal the full product with w = 0 exactly, not just
    // closely.
    const D3DXQUATERNION q(0.5f, -1, 2, 3);
    const D3DXVECTOR3 v(4, 5, -6);
    D3DXQUATERNION pure, full;
    QuaternionMulPureRight(&pure, q, v);
    QuaternionMultiply(&full, q, D3DXQUATERNION(v.x, v.y, v.z, 0));
    EXPECT_TRUE(pure == full);
}

TEST(Quaternions, RotateVectorTurnsAsTheD3dxMatrixDoes) {
    D3DXQUATERNION quarterZ, q;
    D3DXVECTOR3 z(0, 0, 1), axis(1, 2, -2), out;
    D3DXQuaternionRotationAxis(&quarterZ, &z, D3DX_PI / 2);
    ExpectVec3Near(*RotateVectorByQuaternion(&out, quarterZ, D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(0, 1, 0));

    // The axis has length 3 and D3DX normalises it. The matrix made from the same quaternion
    // serves as reference, so a rotation in the opposite sense would fail.
    D3DXQuaternionRotationAxis(&q, &axis, 0.8f);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXVECTOR3 v(3, -1, 2), expected;
    D3DXVec3TransformNormal(&expected, &v, &m);
    ExpectVec3Near(*RotateVectorByQuaternion(&out, q, v), expected);
}

TEST(NormalizeMatrixRows, NormalisesTheAxesAndKeepsTheRest) {
    // The first row has length 5 and becomes 0.6, 0, 0.8. The 7 in the fourth column must stay out
    // of that length and keep its value.
    D3DXMATRIX m(3, 0, 4, 7, 0, 2, 0, 8, 0, 0, 0.5f, 9, 1, 2, 3, 4);
    NormalizeMatrixRows(m);
    D3DXMATRIX expected(0.6f, 0, 0.8f, 7, 0, 1, 0, 8, 0, 0, 1, 9, 1, 2, 3, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), expected(r, c), kTol);
}

TEST(Smoothing, ApproachExponentialAndLinearClamped) {
    EXPECT_NEAR(ApproachExponential(10, 0, 2, 1), 10 * std::exp(-1.0f), kTol);
    EXPECT_NEAR(ApproachExponential(10, 4, 1, 0), 10, kTol);
    // The step is (10 - 0) * 2 * 0.05 = 1. The last argument is capped at 0.1, so 0.5 gives 10 * 2
    // * 0.1 = 2 instead of reaching 10.
    EXPECT_NEAR(ApproachLinearClamped(0, 10, 2, 0.05f), 1.0f, kTol);
    EXPECT_EQ(ApproachLinearClamped(0, 10, 2, 0.5f), ApproachLinearClamped(0, 10, 2, 0.1f));
    EXPECT_NEAR(ApproachLinearClamped(0, 10, 2, 0.5f), 2.0f, kTol);
}

TEST(Vec3Helpers, ZeroAndDiffer) {
    D3DXVECTOR3 v(1, 2, 3);
    Vec3Zero(v);
    EXPECT_TRUE(v == D3DXVECTOR3(0, 0, 0));
    const D3DXVECTOR3 base(1, 2, 3);
    struct Case {
        D3DXVECTOR3 other;
        int expected;
    };
    // A difference of 0.0001 in one component already counts, so nearly equal vectors are reported
    // as different.
    const Case cases[] = {{{1, 2, 3}, 0}, {{1.0001f, 2, 3}, 1}, {{1, 2.5f, 3}, 1}, {{1, 2, -3}, 1}};
    for (const Case& c : cases) EXPECT_EQ(Vec3Differ(base, c.other), c.expected);
}

TEST(MatrixToEuler, RecoversTheAnglesOfZThenYThenX) {
    // Euler (x, y, z) are the angles of Rz(z) × Ry(y) × Rx(x).
    const D3DXVECTOR3 cases[] = {{0.3f, 0.2f, 0.1f}, {-1.0f, 0.7f, 2.5f}, {0, -1.2f, 0}, {0.5f, 0, -0.5f}};
    MathHelper helper;
    for (const D3DXVECTOR3& angles : cases) {
        D3DXMATRIX rx, ry, rz;
        D3DXMatrixRotationX(&rx, angles.x);
        D3DXMatrixRotationY(&ry, angles.y);
        D3DXMatrixRotationZ(&rz, angles.z);
        D3DXVECTOR3 out;
        // With row vectors this product turns about z first, then y, then x. The y angles stay
        // within a quarter turn, since beyond it another set of angles describes the same matrix
        // and would be an equally valid answer.
        ExpectVec3Near(*helper.MatrixToEuler(&out, rz * ry * rx), angles, 1e-4f);
    }
}

TEST(MatrixToEuler, StaysFiniteAtAndJustBeyondAQuarterTurnOfY) {
    MathHelper helper;
    // The sine of y sits in _31. Values just beyond 1 lie outside the domain of the arcsine and
    // would give NaN if passed on unlimited. At a quarter turn x and z cannot be told apart, so
    // they are only required to be finite.
    for (float s : {1.0f, -1.0f, 1.0000001f, -1.0000001f}) {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        m._11 = 0;
        m._31 = s;
        m._33 = 0;
        D3DXVECTOR3 out;
        helper.MatrixToEuler(&out, m);
        EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z)) << s;
        EXPECT_NEAR(out.y, s > 0 ? D3DX_PI / 2 : -D3DX_PI / 2, 1e-6f) << s;
    }
}

}  // namespace
