// The D3DX math of the layer against the documented D3DX conventions: row vectors, left-handed rotations
// and projections, quaternions that turn as the matrices do.
#include <d3dx9math.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// An absolute tolerance, suited to results of about magnitude 1. Tests that need more slack pass
// their own.
constexpr float kTol = 1e-5f;

void ExpectVec3Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tol = kTol) {
    // EXPECT rather than ASSERT, so one run reports every element that is off.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), tol) << "element " << r << c;
}

// The D3DX call divides by the resulting w, which is what lets the projection tests compare clip
// positions directly.
D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    // The D3DX functions return their output pointer. The matrix is copied out here before the
    // local goes away.
    return *D3DXMatrixIdentity(&m);
}

}  // namespace

TEST(D3dxMatrix, ProductAppliesTheLeftMatrixFirst) {
    D3DXMATRIX t, r;
    D3DXMatrixTranslation(&t, 0, 0, 5);
    D3DXMatrixRotationY(&r, D3DX_PI / 2);
    // (1, 0, 0) moved to (1, 0, 5), then turned a quarter about y: z goes to x, x to −z.
    ExpectVec3Near(TransformCoord(D3DXVECTOR3(1, 0, 0), t * r), D3DXVECTOR3(5, 0, -1));
    // In the other order (1, 0, 0) first turns to (0, 0, -1), and the move by 5 then gives z = 4.
    ExpectVec3Near(TransformCoord(D3DXVECTOR3(1, 0, 0), r * t), D3DXVECTOR3(0, 0, 4));

    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMATRIX b(2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
    // Hand-computed: column 0 = 2·a_r0 + a_r3, column 1 = a_r2 + a_r3, column 2 = a_r1 + a_r3, column 3 = a_r3.
    D3DXMATRIX expected(6, 7, 6, 4, 18, 15, 14, 8, 30, 23, 22, 12, 42, 31, 30, 16);
    // Row 0 comes out as 2 + 4, 3 + 4, 2 + 4 and 4. Since the output is also the first operand,
    // storing elements while the row is still being read would spoil the later ones.
    EXPECT_TRUE(*D3DXMatrixMultiply(&a, &a, &b) == expected) << "the product may overwrite its first operand";
}

TEST(D3dxMatrix, RotationsAreLeftHanded) {
    // Pairs a rotation function with a unit axis and the axis that a positive quarter turn must
    // carry it to. A right-handed rotation would give the opposite sign.
    struct Case {
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, FLOAT);
        D3DXVECTOR3 from, to;
    };
    const Case cases[] = {
        {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        c.rotate(&m, D3DX_PI / 2);
        ExpectVec3Near(TransformCoord(c.from, m), c.to);
    }
    D3DXMATRIX byAxis, byX;
    // The length of 2 is deliberate: the axis has to be normalised for the result to equal a plain
    // rotation about x.
    D3DXVECTOR3 axis(2, 0, 0);
    D3DXMatrixRotationAxis(&byAxis, &axis, 0.7f);
    ExpectMatrixNear(byAxis, *D3DXMatrixRotationX(&byX, 0.7f));
}

TEST(D3dxMatrix, TransformsTreatTheTranslationRowAsDocumented) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    m._14 = 0;
    m._44 = 2;  // w of every transformed point becomes 2
    D3DXVECTOR3 v(4, 5, 6), normal;
    // The sum (4 + 1, 5 + 2, 6 + 3) is divided by w = 2.
    ExpectVec3Near(TransformCoord(v, m), D3DXVECTOR3(2.5f, 3.5f, 4.5f));
    // A normal ignores the translation row, so the vector comes back unchanged.
    ExpectVec3Near(*D3DXVec3TransformNormal(&normal, &v, &m), v);
    D3DXVECTOR4 full;
    D3DXVec3Transform(&full, &v, &m);
    // This transform keeps w and does not divide, so the raw sums remain.
    EXPECT_TRUE(full == D3DXVECTOR4(5, 7, 9, 2));
}

TEST(D3dxMatrix, InverseUndoesTheMatrixAndReportsTheDeterminant) {
    D3DXMATRIX s, r, t, m, inv;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -0.4f, 1.1f);
    D3DXMatrixTranslation(&t, 10, -20, 30);
    // Scaling contributes 2 * 3 * 4 = 24 to the determinant, while the rotation and the
    // translation contribute 1 each.
    m = s * r * t;
    FLOAT det = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
    EXPECT_NEAR(det, 24.0f, 1e-4f);
    // Both orders are checked, so the result has to be an inverse from the left and from the
    // right.
    ExpectMatrixNear(m * inv, Identity());
    ExpectMatrixNear(inv * m, Identity());
}

TEST(D3dxMatrix, InverseOfASingularMatrixIsNull) {
    // One matrix flattens y to 0. The other has a second row that is twice the first, so it is
    // singular without having a zero row.
    D3DXMATRIX flat, twinRows(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMatrixScaling(&flat, 1, 0, 1);
    for (const D3DXMATRIX& singular : {flat, twinRows}) {
        // Both outputs start with known values: the determinant must be overwritten with 0, while
        // the matrix must still be the identity afterwards.
        D3DXMATRIX out = Identity();
        FLOAT det = 99;
        EXPECT_EQ(D3DXMatrixInverse(&out, &det, &singular), nullptr);
        EXPECT_EQ(det, 0.0f);
        EXPECT_TRUE(D3DXMatrixIsIdentity(&out)) << "a failed inverse leaves its output alone";
        // The determinant pointer is optional, on the failing path too.
        EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &singular), nullptr);
    }
}

TEST(D3dxMatrix, TransposeSwapsRowsAndColumns) {
    // Sixteen different values, so any misplaced element shows.
    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), t;
    D3DXMatrixTranspose(&t, &a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), a(c, r));
}

TEST(D3dxProjection, NearPlaneMapsToDepthZeroAndFarPlaneToOne) {
    const float zn = 3, zf = 5000, fov = D3DX_PI / 3, aspect = 4.0f / 3.0f;
    D3DXMATRIX fovLH, persLH, orthoLH, offCenter;
    D3DXMatrixPerspectiveFovLH(&fovLH, fov, aspect, zn, zf);
    // Width and height are measured at the near plane, which is why the corner (4, -3) at zn maps
    // to (1, -1).
    D3DXMatrixPerspectiveLH(&persLH, 8, 6, zn, zf);
    D3DXMatrixOrthoLH(&orthoLH, 8, 6, zn, zf);
    // The bounds run left, right, bottom, top: x from -2 to 6 and y from -1 to 5 must map to -1 to
    // 1.
    D3DXMatrixOrthoOffCenterLH(&offCenter, -2, 6, -1, 5, zn, zf);
    // The field of view is vertical, so its half angle gives the height directly, and the aspect
    // ratio then scales it to the half width.
    const float halfHeightAtFar = tanf(fov / 2) * zf;
    struct Case {
        const char* name;
        // A reference, so the matrices above must outlive the table.
        const D3DXMATRIX& m;
        D3DXVECTOR3 point, clip;
    };
    const Case cases[] = {
        {"fov near centre", fovLH, {0, 0, zn}, {0, 0, 0}},
        {"fov far top right", fovLH, {halfHeightAtFar * aspect, halfHeightAtFar, zf}, {1, 1, 1}},
        {"perspective near corner", persLH, {4, -3, zn}, {1, -1, 0}},
        {"perspective far", persLH, {0, 0, zf}, {0, 0, 1}},
        {"ortho near corner", orthoLH, {-4, 3, zn}, {-1, 1, 0}},
        {"ortho far corner", orthoLH, {4, 3, zf}, {1, 1, 1}},
        {"off-centre near", offCenter, {-2, -1, zn}, {-1, -1, 0}},
        {"off-centre far", offCenter, {6, 5, zf}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is wider than the default because points as far out as 5000 go through a
        // division by w.
        ExpectVec3Near(TransformCoord(c.point, c.m), c.clip, 1e-4f);
    }
}

TEST(D3dxProjection, LookAtPutsTheEyeAtTheOriginLookingDownPositiveZ) {
    D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectVec3Near(TransformCoord(eye, view), D3DXVECTOR3(0, 0, 0));
    ExpectVec3Near(TransformCoord(at, view), D3DXVECTOR3(0, 0, 10));
    // Looking along +z with y up, x and y pass through unmirrored and only the distance of 10 is
    // added to z.
    ExpectVec3Near(TransformCoord(D3DXVECTOR3(1, 2, 0), view), D3DXVECTOR3(1, 2, 10));
}

TEST(D3dxSpline, CatmullRomPassesThroughTheInnerPoints) {
    D3DXVECTOR3 p[4] = {{0, 0, 0}, {1, 10, -1}, {3, 20, -2}, {7, 0, 5}};
    // Weights at s = 0.5: −1/16, 9/16, 9/16, −1/16.
    struct Case {
        float s;
        D3DXVECTOR3 expected;
    };
    // At the ends the curve meets the inner points. Halfway, x = (9 * 1 + 9 * 3 - 7) / 16 =
    // 1.8125, the outer points entering with negative weight.
    const Case cases[] = {{0, p[1]}, {1, p[2]}, {0.5f, {1.8125f, 16.875f, -2.0f}}};
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        ExpectVec3Near(*D3DXVec3CatmullRom(&out, &p[0], &p[1], &p[2], &p[3], c.s), c.expected);
    }
}

TEST(D3dxSpline, HermiteBlendsPointsAndTangents) {
    // Basis at s = 0.5: 1/2, 1/8, 1/2, −1/8.
    D3DXVECTOR2 v1(0, 0), t1(1, 0), v2(1, 1), t2(0, 2), out;
    struct Case {
        float s;
        D3DXVECTOR2 expected;
    };
    // Halfway, x = 1/8 * 1 + 1/2 * 1 = 0.625 and y = 1/2 * 1 - 1/8 * 2 = 0.25.
    const Case cases[] = {{0, v1}, {1, v2}, {0.5f, {0.625f, 0.25f}}};
    for (const Case& c : cases) {
        D3DXVec2Hermite(&out, &v1, &t1, &v2, &t2, c.s);
        EXPECT_NEAR(out.x, c.expected.x, kTol);
        EXPECT_NEAR(out.y, c.expected.y, kTol);
        // The 3D version must agree in x and y. Its z stays at 3 because the weights of the two
        // points sum to 1 and the z tangents are 0.
        D3DXVECTOR3 a(v1.x, v1.y, 3), ta(t1.x, t1.y, 0), b(v2.x, v2.y, 3), tb(t2.x, t2.y, 0), out3;
        ExpectVec3Near(*D3DXVec3Hermite(&out3, &a, &ta, &b, &tb, c.s), D3DXVECTOR3(c.expected.x, c.expected.y, 3));
    }
}

TEST(D3dxQuaternion, TurnsAsTheMatricesDo) {
    // Not a unit vector, so the quaternion and the matrix function must both normalise it to
    // agree.
    D3DXVECTOR3 axis(1, -2, 0.5f);
    D3DXQUATERNION qa, qb, product;
    D3DXMATRIX fromQuaternion, fromAxis, ma, mb;
    D3DXQuaternionRotationAxis(&qa, &axis, 1.2f);
    D3DXMatrixRotationQuaternion(&fromQuaternion, &qa);
    ExpectMatrixNear(fromQuaternion, *D3DXMatrixRotationAxis(&fromAxis, &axis, 1.2f));

    // Multiply(a, b) is the rotation a followed by b, as the matrix product Ma × Mb.
    D3DXQuaternionRotationYawPitchRoll(&qb, 0.4f, 0.9f, -0.3f);
    D3DXQuaternionMultiply(&product, &qa, &qb);
    D3DXMatrixRotationQuaternion(&ma, &qa);
    D3DXMatrixRotationQuaternion(&mb, &qb);
    D3DXMATRIX mp;
    ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&mp, &product), ma * mb);
}

TEST(D3dxQuaternion, YawPitchRollTurnsRollThenPitchThenYaw) {
    const float yaw = 0.7f, pitch = -0.5f, roll = 1.3f;
    D3DXMATRIX rz, rx, ry, m, fromQuaternion;
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixRotationX(&rx, pitch);
    D3DXMatrixRotationY(&ry, yaw);
    // With row vectors the leftmost factor acts first, so roll precedes pitch and yaw, the reverse
    // of the parameter order. The matrix and the quaternion are both held to this one product.
    const D3DXMATRIX expected = rz * rx * ry;
    ExpectMatrixNear(*D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll), expected);
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&fromQuaternion, &q), expected);
}

TEST(D3dxQuaternion, MatrixRoundTripsThroughAQuaternion) {
    // Half turns take the branches where the trace is not positive.
    struct Case {
        const char* name;
        float yaw, pitch, roll;
    };
    // A half turn has a rotation trace of 1 + 2 * cos(180°) = -1. Each axis has its own case
    // because a different diagonal element is then the largest.
    const Case cases[] = {{"small", 0.1f, 0.2f, 0.3f},      {"half turn about x", 0, D3DX_PI, 0},
                          {"half turn about y", D3DX_PI, 0, 0}, {"half turn about z", 0, 0, D3DX_PI},
                          {"mixed large", 2.5f, -2.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m, back;
        D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, kTol);
        // Compared as matrices, because q and -q stand for the same rotation and either sign is a
        // correct answer.
        ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&back, &q), m);
    }
}

TEST(D3dxQuaternion, SlerpTakesTheShorterArc) {
    D3DXQUATERNION identity, quarter, out;
    D3DXQuaternionIdentity(&identity);
    D3DXVECTOR3 y(0, 1, 0);
    D3DXQuaternionRotationAxis(&quarter, &y, D3DX_PI / 2);
    const D3DXQUATERNION negated = -quarter;  // the same rotation, on the far side of the sphere
    D3DXMATRIX eighth, half, got;
    D3DXMatrixRotationY(&eighth, D3DX_PI / 4);
    D3DXMatrixRotationY(&half, D3DX_PI / 2);
    // Against the negated target the dot product is negative, and without a sign flip the midpoint
    // would be a turn of 135 degrees the other way instead of 45.
    for (const D3DXQUATERNION& target : {quarter, negated}) {
        D3DXQuaternionSlerp(&out, &identity, &target, 0.5f);
        ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&got, &out), eighth);
        D3DXQuaternionSlerp(&out, &identity, &target, 0.0f);
        ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&got, &out), Identity());
        D3DXQuaternionSlerp(&out, &identity, &target, 1.0f);
        ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&got, &out), half);
    }
}

TEST(D3dxVector, NormalisingAZeroVectorGivesZeroNotNaN) {
    D3DXVECTOR3 zero(0, 0, 0), out(1, 1, 1), v(3, 0, 4);
    // The output starts as (1, 1, 1), so leaving it untouched would fail as well.
    EXPECT_TRUE(*D3DXVec3Normalize(&out, &zero) == zero);
    // The length is 5 by the 3-4-5 triangle, giving 3 / 5 and 4 / 5.
    ExpectVec3Near(*D3DXVec3Normalize(&out, &v), D3DXVECTOR3(0.6f, 0, 0.8f));
    D3DXQUATERNION q(0, 0, 0, 0), qn;
    D3DXQuaternionNormalize(&qn, &q);
    EXPECT_FALSE(std::isnan(qn.w));
}

TEST(D3dxColor, PacksAndUnpacksA8R8G8B8) {
    // The bytes are alpha 128, red 255, green 64 and blue 0 from the top down, each divided by
    // 255.
    D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    // Packing must restore the same bytes, so the small error left by the division by 255 must not
    // lower a channel by one step.
    EXPECT_EQ((DWORD)c, 0x80FF4000u);
    // Out-of-range channels clamp; the rest round to the nearest step.
    EXPECT_EQ((DWORD)D3DXCOLOR(1.5f, -0.2f, 0.5f, 1.0f), 0xFFFF0080u);
}

TEST(D3dxColor, SaturationMovesAwayFromTheGreyLevel) {
    const D3DXCOLOR red(1, 0, 0, 0.25f);
    // The luminance weight of red; with green and blue at 0 it is the whole grey level.
    const float grey = 0.2125f;
    struct Case {
        float s;
        D3DXCOLOR expected;
    };
    // Each channel is grey + s * (channel - grey). At s = 2 red becomes 2 - grey and the others
    // -grey, so the result is not clamped to the 0 to 1 range. Alpha is carried over.
    const Case cases[] = {{0, {grey, grey, grey, 0.25f}}, {1, red}, {2, {2 - grey, -grey, -grey, 0.25f}}};
    for (const Case& c : cases) {
        D3DXCOLOR out;
        D3DXColorAdjustSaturation(&out, &red, c.s);
        EXPECT_NEAR(out.r, c.expected.r, kTol);
        EXPECT_NEAR(out.g, c.expected.g, kTol);
        EXPECT_NEAR(out.b, c.expected.b, kTol);
        EXPECT_EQ(out.a, c.expected.a);
    }
    D3DXCOLOR black(0, 0, 0, 0), white(1, 1, 1, 1), mid;
    D3DXColorLerp(&mid, &black, &white, 0.25f);
    // Unlike the saturation change, the blend includes alpha. The value 0.25 is exact in binary,
    // so no tolerance is needed.
    EXPECT_TRUE(mid == D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.25f));
}

TEST(D3dxPlane, FromPointsFollowsTheWindingOfItsEdges) {
    D3DXVECTOR3 a(0, 2, 0), b(0, 2, 1), c(1, 2, 0), above(7, 5, -3);
    D3DXPLANE p;
    D3DXPlaneFromPoints(&p, &a, &b, &c);
    // The normal is (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0), and d = -2 puts the
    // plane at y = 2. Swapping b and c would flip the signs.
    EXPECT_TRUE(p == D3DXPLANE(0, 1, 0, -2));
    // The signed distance is 5 - 2 = 3, positive on the side the normal points to.
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&p, &above), 3.0f);
    // Normalising must divide d by the length of the normal too: -8 / 4 = -2.
    D3DXPLANE scaled(0, 4, 0, -8), unit;
    EXPECT_TRUE(*D3DXPlaneNormalize(&unit, &scaled) == p);
}
