// d3dx9math.h of the Linux layer: the D3DX vector, matrix, quaternion, plane and colour types with their
// operators, and the math functions the program calls. Row vectors and left-handed projections, as D3DX
// documents them; every function writes its out argument and returns it. The functions that D3DX itself
// defines inline are inline here too; the others live in platform/d3dx9/Math*.cpp.
#pragma once
#include <math.h>
#include "windef.h"
#include "d3d9types.h"

// Supplies small value types for geometry and colour, each a run of floats that converts to a
// float pointer, together with the free functions that work on them. Component-wise work is done
// in place in the header, while products, transforms, normalising and the matrix builders are only
// declared here and linked from elsewhere. Matrix and quaternion multiplication operators are
// declared inside their types but defined at the end, because they forward to functions declared
// further down. Nothing here keeps state or checks pointers, so callers pass valid addresses.
#define D3DX_PI ((FLOAT)3.141592654f)
#define D3DX_1BYPI ((FLOAT)0.318309886f)
// The factor is grouped first, so 90 becomes 90 × (pi / 180), about 1.5708. The argument is
// parenthesised, so an expression such as a + b converts as a whole.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

struct D3DXVECTOR2 {
    FLOAT x, y;

    // Defaulted, so a plain local declaration leaves x and y indeterminate, while D3DXVECTOR2()
    // with parentheses or braces gives zeros. The other types here follow the same rule.
    D3DXVECTOR2() = default;
    // Reads two consecutive floats; the caller guarantees that both exist.
    D3DXVECTOR2(CONST FLOAT* f) : x(f[0]), y(f[1]) {}
    D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}

    // Relies on y following x directly in memory. Through this conversion a vector can be handed
    // to code that takes a float array, and v[1] reads y.
    operator FLOAT*() { return &x; }
    operator CONST FLOAT*() const { return &x; }

    D3DXVECTOR2& operator+=(CONST D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
    D3DXVECTOR2& operator-=(CONST D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
    D3DXVECTOR2& operator*=(FLOAT f) { x *= f; y *= f; return *this; }
    // Divides once and multiplies by the reciprocal, so the last bit can differ from a true
    // division. A zero divisor is not caught: with IEEE floats inv becomes infinite, and a zero
    // component then turns into NaN.
    D3DXVECTOR2& operator/=(FLOAT f) { FLOAT inv = 1.0f / f; x *= inv; y *= inv; return *this; }

    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }

    D3DXVECTOR2 operator+(CONST D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
    D3DXVECTOR2 operator-(CONST D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
    D3DXVECTOR2 operator*(FLOAT f) const { return D3DXVECTOR2(x * f, y * f); }
    D3DXVECTOR2 operator/(FLOAT f) const { FLOAT inv = 1.0f / f; return D3DXVECTOR2(x * inv, y * inv); }
    friend D3DXVECTOR2 operator*(FLOAT f, CONST D3DXVECTOR2& v) { return D3DXVECTOR2(f * v.x, f * v.y); }

    // Exact comparison without tolerance: values that differ only by rounding are unequal, 0.0
    // equals -0.0, and a NaN component makes a vector unequal even to itself.
    BOOL operator==(CONST D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    BOOL operator!=(CONST D3DXVECTOR2& v) const { return x != v.x || y != v.y; }
};
typedef D3DXVECTOR2* LPD3DXVECTOR2;

// Adds behaviour but no fields to D3DVECTOR, so the layout stays three floats and a pointer to
// this type can be passed where the plain struct is expected.
struct D3DXVECTOR3 : public D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(CONST FLOAT* f) : D3DVECTOR{f[0], f[1], f[2]} {}
    // Not explicit, so a plain D3DVECTOR converts silently wherever a D3DXVECTOR3 is taken by
    // value or const reference.
    D3DXVECTOR3(CONST D3DVECTOR& v) : D3DVECTOR(v) {}
    D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : D3DVECTOR{fx, fy, fz} {}

    operator FLOAT*() { return &x; }
    operator CONST FLOAT*() const { return &x; }

    D3DXVECTOR3& operator+=(CONST D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    D3DXVECTOR3& operator-=(CONST D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    D3DXVECTOR3& operator*=(FLOAT f) { x *= f; y *= f; z *= f; return *this; }
    D3DXVECTOR3& operator/=(FLOAT f) { FLOAT inv = 1.0f / f; x *= inv; y *= inv; z *= inv; return *this; }

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }

    D3DXVECTOR3 operator+(CONST D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
    D3DXVECTOR3 operator-(CONST D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
    D3DXVECTOR3 operator*(FLOAT f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
    // Same reciprocal method as operator/=, including its behaviour for a zero divisor.
    D3DXVECTOR3 operator/(FLOAT f) const {
        FLOAT inv = 1.0f / f;
        return D3DXVECTOR3(x * inv, y * inv, z * inv);
    }
    friend D3DXVECTOR3 operator*(FLOAT f, CONST D3DXVECTOR3& v) { return D3DXVECTOR3(f * v.x, f * v.y, f * v.z); }

    BOOL operator==(CONST D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    BOOL operator!=(CONST D3DXVECTOR3& v) const { return x != v.x || y != v.y || z != v.z; }
};
typedef D3DXVECTOR3* LPD3DXVECTOR3;

struct D3DXVECTOR4 {
    FLOAT x, y, z, w;

    D3DXVECTOR4() = default;
    D3DXVECTOR4(CONST FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    // Extends a 3D vector with a chosen w. Under a row-vector transform, w = 1 lets the matrix's
    // fourth row move the value as a point, and w = 0 leaves that translation out, as for a
    // direction.
    D3DXVECTOR4(CONST D3DVECTOR& xyz, FLOAT fw) : x(xyz.x), y(xyz.y), z(xyz.z), w(fw) {}
    D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

    operator FLOAT*() { return &x; }
    operator CONST FLOAT*() const { return &x; }

    D3DXVECTOR4& operator+=(CONST D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    D3DXVECTOR4& operator-=(CONST D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    // Scales w as well, so a homogeneous point still names the same position after division by w,
    // provided f is not zero.
    D3DXVECTOR4& operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXVECTOR4& operator/=(FLOAT f) {
        FLOAT inv = 1.0f / f;
        x *= inv; y *= inv; z *= inv; w *= inv;
        return *this;
    }

    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }

    D3DXVECTOR4 operator+(CONST D3DXVECTOR4& v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
    D3DXVECTOR4 operator-(CONST D3DXVECTOR4& v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
    D3DXVECTOR4 operator*(FLOAT f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
    D3DXVECTOR4 operator/(FLOAT f) const {
        FLOAT inv = 1.0f / f;
        return D3DXVECTOR4(x * inv, y * inv, z * inv, w * inv);
    }
    friend D3DXVECTOR4 operator*(FLOAT f, CONST D3DXVECTOR4& v) {
        return D3DXVECTOR4(f * v.x, f * v.y, f * v.z, f * v.w);
    }

    BOOL operator==(CONST D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    BOOL operator!=(CONST D3DXVECTOR4& v) const { return x != v.x || y != v.y || z != v.z || w != v.w; }
};
typedef D3DXVECTOR4* LPD3DXVECTOR4;

// Inherits the union of D3DMATRIX, so _11 to _44 and m[row][col] are two views of the same 16
// floats. The names count from 1 and the array from 0: _41 is m[3][0], the start of the row that
// holds the translation for row vectors.
struct D3DXMATRIX : public D3DMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(CONST FLOAT* f) {
        // Unpacks the flat array row by row: i / 4 is the row and i % 4 the column, so f[6] lands
        // in m[1][2], which is _23.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
    }
    D3DXMATRIX(CONST D3DMATRIX& mat) : D3DMATRIX(mat) {}
    // Arguments come in row order, so a translation goes in the 13th to 15th places (f41, f42,
    // f43).
    D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
               FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
        _11 = f11; _12 = f12; _13 = f13; _14 = f14;
        _21 = f21; _22 = f22; _23 = f23; _24 = f24;
        _31 = f31; _32 = f32; _33 = f33; _34 = f34;
        _41 = f41; _42 = f42; _43 = f43; _44 = f44;
    }

    // Indices are zero-based and not range checked; both must stay within 0..3. The non-const form
    // returns a reference, so mat(3, 0) = x sets _41.
    FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
    FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }

    // Exposes the matrix as 16 floats in row order, where element (row, col) sits at index row * 4
    // + col.
    operator FLOAT*() { return &_11; }
    operator CONST FLOAT*() const { return &_11; }

    // Multiplies on the right: the result applies the old value of this matrix first and mat
    // second.
    D3DXMATRIX& operator*=(CONST D3DXMATRIX& mat);
    D3DXMATRIX& operator+=(CONST D3DXMATRIX& mat) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] += mat.m[i / 4][i % 4];
        return *this;
    }
    D3DXMATRIX& operator-=(CONST D3DXMATRIX& mat) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] -= mat.m[i / 4][i % 4];
        return *this;
    }
    D3DXMATRIX& operator*=(FLOAT f) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] *= f;
        return *this;
    }
    D3DXMATRIX& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXMATRIX operator+() const { return *this; }
    // Works on a copy, so the source stays as it is; the binary operators below use the same
    // copy-then-assign pattern to share the loops above.
    D3DXMATRIX operator-() const { return D3DXMATRIX(*this) *= -1.0f; }

    // Order matters, as matrix products do not commute in general. In world * view * projection a
    // row vector meets world first.
    D3DXMATRIX operator*(CONST D3DXMATRIX& mat) const;
    D3DXMATRIX operator+(CONST D3DXMATRIX& mat) const { return D3DXMATRIX(*this) += mat; }
    D3DXMATRIX operator-(CONST D3DXMATRIX& mat) const { return D3DXMATRIX(*this) -= mat; }
    D3DXMATRIX operator*(FLOAT f) const { return D3DXMATRIX(*this) *= f; }
    D3DXMATRIX operator/(FLOAT f) const { return D3DXMATRIX(*this) /= f; }
    friend D3DXMATRIX operator*(FLOAT f, CONST D3DXMATRIX& mat) { return D3DXMATRIX(mat) *= f; }

    // Compares values rather than bytes, so 0.0 matches -0.0, and stops at the first difference.
    // Matrices computed by different routes may differ by rounding and then compare unequal.
    BOOL operator==(CONST D3DXMATRIX& mat) const {
        for (int i = 0; i < 16; ++i)
            if (m[i / 4][i % 4] != mat.m[i / 4][i % 4]) return FALSE;
        return TRUE;
    }
    BOOL operator!=(CONST D3DXMATRIX& mat) const { return !(*this == mat); }
};
typedef D3DXMATRIX* LPD3DXMATRIX;
// The SDK's 16-byte aligned variant; alignment is a matter of speed only, so the layer uses the plain type.
typedef D3DXMATRIX D3DXMATRIXA16;
// Names the same pointer type as LPD3DXMATRIX, so the two mix without casts, and code must not
// assume 16-byte alignment behind it.
typedef D3DXMATRIX* LPD3DXMATRIXA16;

// The vector part is x, y, z and the scalar part w comes last, so the identity rotation is (0, 0,
// 0, 1). The layout matches D3DXVECTOR4, but no conversion constructor links the two, which keeps
// them from being mixed by accident.
struct D3DXQUATERNION {
    FLOAT x, y, z, w;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(CONST FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

    operator FLOAT*() { return &x; }
    operator CONST FLOAT*() const { return &x; }

    D3DXQUATERNION& operator+=(CONST D3DXQUATERNION& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    D3DXQUATERNION& operator-=(CONST D3DXQUATERNION& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    // Composes rotations: the one already held applies first, then q. The FLOAT overload below
    // only scales the components.
    D3DXQUATERNION& operator*=(CONST D3DXQUATERNION& q);
    D3DXQUATERNION& operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXQUATERNION& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXQUATERNION operator+() const { return *this; }
    // Negates all four components, which still describes the same rotation. To reverse a rotation,
    // use the conjugate or the inverse.
    D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }

    D3DXQUATERNION operator+(CONST D3DXQUATERNION& q) const {
        return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w);
    }
    D3DXQUATERNION operator-(CONST D3DXQUATERNION& q) const {
        return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w);
    }
    D3DXQUATERNION operator*(CONST D3DXQUATERNION& q) const;
    D3DXQUATERNION operator*(FLOAT f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
    D3DXQUATERNION operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXQUATERNION operator*(FLOAT f, CONST D3DXQUATERNION& q) {
        return D3DXQUATERNION(f * q.x, f * q.y, f * q.z, f * q.w);
    }

    // Compares components, not rotations: q and -q turn an object identically yet are unequal
    // here.
    BOOL operator==(CONST D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    BOOL operator!=(CONST D3DXQUATERNION& q) const { return x != q.x || y != q.y || z != q.z || w != q.w; }
};
typedef D3DXQUATERNION* LPD3DXQUATERNION;

// A plane a·x + b·y + c·z + d = 0.
struct D3DXPLANE {
    // The normal is (a, b, c) and d is the offset. Plugging a point into the equation gives its
    // signed distance only when the normal has length 1; otherwise the result is scaled by that
    // length.
    FLOAT a, b, c, d;

    D3DXPLANE() = default;
    D3DXPLANE(CONST FLOAT* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
    D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}

    operator FLOAT*() { return &a; }
    operator CONST FLOAT*() const { return &a; }

    // Scales d along with the normal, so for a nonzero f the same points stay on the plane. A
    // negative f swaps its positive and negative sides.
    D3DXPLANE& operator*=(FLOAT f) { a *= f; b *= f; c *= f; d *= f; return *this; }
    D3DXPLANE& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXPLANE operator+() const { return *this; }
    D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }

    D3DXPLANE operator*(FLOAT f) const { return D3DXPLANE(a * f, b * f, c * f, d * f); }
    D3DXPLANE operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXPLANE operator*(FLOAT f, CONST D3DXPLANE& p) { return D3DXPLANE(f * p.a, f * p.b, f * p.c, f * p.d); }

    BOOL operator==(CONST D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    BOOL operator!=(CONST D3DXPLANE& p) const { return a != p.a || b != p.b || c != p.c || d != p.d; }
};
typedef D3DXPLANE* LPD3DXPLANE;

// A colour of four floats; 1.0 is full intensity, values outside 0..1 are kept until packed.
struct D3DXCOLOR {
    // The order r, g, b, a must stay equal to that of D3DCOLORVALUE, because the conversions below
    // reinterpret this memory directly. It differs from the packed DWORD, which has alpha in the
    // top byte and blue in the lowest.
    FLOAT r, g, b, a;

    D3DXCOLOR() = default;
    // Takes the packed A8R8G8B8 form. The unsigned char cast keeps only the lowest byte after each
    // shift, so 0x80FF4000 gives r about 1, g = 64/255 (about 0.251), b = 0 and a = 128/255 (about
    // 0.502).
    D3DXCOLOR(DWORD argb) {
        CONST FLOAT f = 1.0f / 255.0f;
        r = f * (FLOAT)(unsigned char)(argb >> 16);
        g = f * (FLOAT)(unsigned char)(argb >> 8);
        b = f * (FLOAT)(unsigned char)(argb >> 0);
        a = f * (FLOAT)(unsigned char)(argb >> 24);
    }
    // Expects the floats in r, g, b, a order, unlike the DWORD constructor, whose alpha is in the
    // top byte.
    D3DXCOLOR(CONST FLOAT* f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}
    D3DXCOLOR(CONST D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}

    // Packs to A8R8G8B8: each channel clamped to 0..1 and rounded to the nearest step.
    operator DWORD() const {
        // The limits are tested before the cast, so large or negative values never reach the
        // conversion to an unsigned integer. Adding 0.5 turns truncation into rounding: 0.5 gives
        // 127.5 + 0.5 = 128, or 0x80.
        DWORD dr = r >= 1.0f ? 0xff : r <= 0.0f ? 0x00 : (DWORD)(r * 255.0f + 0.5f);
        DWORD dg = g >= 1.0f ? 0xff : g <= 0.0f ? 0x00 : (DWORD)(g * 255.0f + 0.5f);
        DWORD db = b >= 1.0f ? 0xff : b <= 0.0f ? 0x00 : (DWORD)(b * 255.0f + 0.5f);
        DWORD da = a >= 1.0f ? 0xff : a <= 0.0f ? 0x00 : (DWORD)(a * 255.0f + 0.5f);
        // Each channel is at most 0xff here, so the shifted bytes cannot overlap. For r = 1, g =
        // 0.5, b = 0, a = 1 the result is 0xFFFF8000.
        return (da << 24) | (dr << 16) | (dg << 8) | db;
    }

    operator FLOAT*() { return &r; }
    operator CONST FLOAT*() const { return &r; }
    // This and the next three conversions return a view of the same floats, not a copy: writes
    // through the non-const forms change this colour, and the view is valid only as long as the
    // colour lives.
    operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
    operator CONST D3DCOLORVALUE*() const { return reinterpret_cast<CONST D3DCOLORVALUE*>(&r); }
    operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
    operator CONST D3DCOLORVALUE&() const { return *reinterpret_cast<CONST D3DCOLORVALUE*>(&r); }

    // Sums are not clamped and alpha is added too: 0.8 + 0.5 stays 1.3 and is cut to full
    // intensity only when packed to a DWORD.
    D3DXCOLOR& operator+=(CONST D3DXCOLOR& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    D3DXCOLOR& operator-=(CONST D3DXCOLOR& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    D3DXCOLOR& operator*=(FLOAT f) { r *= f; g *= f; b *= f; a *= f; return *this; }
    D3DXCOLOR& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXCOLOR operator+() const { return *this; }
    // Flips the sign of all channels including alpha. The photographic negative, 1 - c with alpha
    // kept, is D3DXColorNegative.
    D3DXCOLOR operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }

    D3DXCOLOR operator+(CONST D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
    D3DXCOLOR operator-(CONST D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
    D3DXCOLOR operator*(FLOAT f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
    D3DXCOLOR operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXCOLOR operator*(FLOAT f, CONST D3DXCOLOR& c) { return D3DXCOLOR(f * c.r, f * c.g, f * c.b, f * c.a); }

    BOOL operator==(CONST D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    BOOL operator!=(CONST D3DXCOLOR& c) const { return r != c.r || g != c.g || b != c.b || a != c.a; }
};
typedef D3DXCOLOR* LPD3DXCOLOR;

// ---- 2D vectors ----

inline FLOAT D3DXVec2Length(CONST D3DXVECTOR2* v) { return sqrtf(v->x * v->x + v->y * v->y); }
// Saves the square root when lengths are only compared; the limit must then be squared as well.
// For (3, 4) this gives 25, where the length is 5.
inline FLOAT D3DXVec2LengthSq(CONST D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
inline FLOAT D3DXVec2Dot(CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// The z component of the 3D cross product of a and b.
inline FLOAT D3DXVec2CCW(CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }
// Each component of out depends only on the same component of the inputs, so out may be a or b.
// The same holds for the other component-wise helpers in this header.
inline D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b) {
    out->x = a->x + b->x; out->y = a->y + b->y;
    return out;
}
inline D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b) {
    out->x = a->x - b->x; out->y = a->y - b->y;
    return out;
}
// Picks per component, so the result need not equal either input: (1, 5) and (3, 2) give (1, 2).
inline D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b) {
    out->x = a->x < b->x ? a->x : b->x; out->y = a->y < b->y ? a->y : b->y;
    return out;
}
inline D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b) {
    out->x = a->x > b->x ? a->x : b->x; out->y = a->y > b->y ? a->y : b->y;
    return out;
}
inline D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, CONST D3DXVECTOR2* v, FLOAT s) {
    out->x = v->x * s; out->y = v->y * s;
    return out;
}
// s is not clamped: 0 gives a, 1 gives b up to rounding, and values outside 0..1 extrapolate along
// the line. From 2 to 10 with s = 0.25 the result is 2 + 0.25 * 8 = 4.
inline D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, CONST D3DXVECTOR2* a, CONST D3DXVECTOR2* b, FLOAT s) {
    out->x = a->x + s * (b->x - a->x); out->y = a->y + s * (b->y - a->y);
    return out;
}
D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2* out, CONST D3DXVECTOR2* v);
D3DXVECTOR2* WINAPI D3DXVec2Hermite(D3DXVECTOR2* out, CONST D3DXVECTOR2* v1, CONST D3DXVECTOR2* t1,
                                    CONST D3DXVECTOR2* v2, CONST D3DXVECTOR2* t2, FLOAT s);
// The curve segment runs from v1 to v2; v0 and v3 are the neighbouring points that shape its slope
// at the two ends.
D3DXVECTOR2* WINAPI D3DXVec2CatmullRom(D3DXVECTOR2* out, CONST D3DXVECTOR2* v0, CONST D3DXVECTOR2* v1,
                                       CONST D3DXVECTOR2* v2, CONST D3DXVECTOR2* v3, FLOAT s);
// Treats v as (x, y, 0, 1) and keeps all four results, so the caller still has w. The
// TransformCoord form divides by it, and the TransformNormal form leaves the translation out.
D3DXVECTOR4* WINAPI D3DXVec2Transform(D3DXVECTOR4* out, CONST D3DXVECTOR2* v, CONST D3DXMATRIX* m);
D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* out, CONST D3DXVECTOR2* v, CONST D3DXMATRIX* m);
D3DXVECTOR2* WINAPI D3DXVec2TransformNormal(D3DXVECTOR2* out, CONST D3DXVECTOR2* v, CONST D3DXMATRIX* m);

// ---- 3D vectors ----

inline FLOAT D3DXVec3Length(CONST D3DXVECTOR3* v) { return sqrtf(v->x * v->x + v->y * v->y + v->z * v->z); }
inline FLOAT D3DXVec3LengthSq(CONST D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
// Positive when the vectors point less than 90 degrees apart, zero when perpendicular and negative
// beyond that. For unit vectors it is the cosine of the angle.
inline FLOAT D3DXVec3Dot(CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
inline D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
    // The result is built in a temporary because each component needs the other two of both
    // inputs; writing straight to out would spoil the later terms when out is a or b. (1, 0, 0) ×
    // (0, 1, 0) gives (0, 0, 1), and swapping the inputs flips the sign.
    D3DXVECTOR3 v(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    *out = v;
    return out;
}
inline D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
    out->x = a->x + b->x; out->y = a->y + b->y; out->z = a->z + b->z;
    return out;
}
inline D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
    out->x = a->x - b->x; out->y = a->y - b->y; out->z = a->z - b->z;
    return out;
}
// Together with D3DXVec3Maximize this grows a bounding box: fold each point into a running low and
// high corner, with out being the corner itself.
inline D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
    out->x = a->x < b->x ? a->x : b->x;
    out->y = a->y < b->y ? a->y : b->y;
    out->z = a->z < b->z ? a->z : b->z;
    return out;
}
inline D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
    out->x = a->x > b->x ? a->x : b->x;
    out->y = a->y > b->y ? a->y : b->y;
    out->z = a->z > b->z ? a->z : b->z;
    return out;
}
inline D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, CONST D3DXVECTOR3* v, FLOAT s) {
    out->x = v->x * s; out->y = v->y * s; out->z = v->z * s;
    return out;
}
// Interpolates along the straight line, so a blend of two unit vectors is generally shorter than 1
// and needs normalising before use as a direction.
inline D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b, FLOAT s) {
    out->x = a->x + s * (b->x - a->x);
    out->y = a->y + s * (b->y - a->y);
    out->z = a->z + s * (b->z - a->z);
    return out;
}
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, CONST D3DXVECTOR3* v);
D3DXVECTOR3* WINAPI D3DXVec3Hermite(D3DXVECTOR3* out, CONST D3DXVECTOR3* v1, CONST D3DXVECTOR3* t1,
                                    CONST D3DXVECTOR3* v2, CONST D3DXVECTOR3* t2, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3CatmullRom(D3DXVECTOR3* out, CONST D3DXVECTOR3* v0, CONST D3DXVECTOR3* v1,
                                       CONST D3DXVECTOR3* v2, CONST D3DXVECTOR3* v3, FLOAT s);
// Computes v1 + f (v2 - v1) + g (v3 - v1). The point lies in the triangle when f and g are not
// negative and f + g is at most 1.
D3DXVECTOR3* WINAPI D3DXVec3BaryCentric(D3DXVECTOR3* out, CONST D3DXVECTOR3* v1, CONST D3DXVECTOR3* v2,
                                        CONST D3DXVECTOR3* v3, FLOAT f, FLOAT g);
// (x, y, z, 1) × m.
D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* out, CONST D3DXVECTOR3* v, CONST D3DXMATRIX* m);
// (x, y, z, 1) × m, divided by the resulting w.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, CONST D3DXVECTOR3* v, CONST D3DXMATRIX* m);
// (x, y, z, 0) × m: the translation row is left out.
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* out, CONST D3DXVECTOR3* v, CONST D3DXMATRIX* m);

// ---- 4D vectors ----

inline FLOAT D3DXVec4Length(CONST D3DXVECTOR4* v) {
    return sqrtf(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
}
inline FLOAT D3DXVec4LengthSq(CONST D3DXVECTOR4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
// Includes the w product, so two points with w = 1 get an extra 1 compared with the 3D dot
// product.
inline FLOAT D3DXVec4Dot(CONST D3DXVECTOR4* a, CONST D3DXVECTOR4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
inline D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, CONST D3DXVECTOR4* a, CONST D3DXVECTOR4* b) {
    out->x = a->x + b->x; out->y = a->y + b->y; out->z = a->z + b->z; out->w = a->w + b->w;
    return out;
}
inline D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, CONST D3DXVECTOR4* a, CONST D3DXVECTOR4* b) {
    out->x = a->x - b->x; out->y = a->y - b->y; out->z = a->z - b->z; out->w = a->w - b->w;
    return out;
}
inline D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, CONST D3DXVECTOR4* v, FLOAT s) {
    out->x = v->x * s; out->y = v->y * s; out->z = v->z * s; out->w = v->w * s;
    return out;
}
// Blends w like the other components; with differing w values the point after division by w does
// not move evenly with s.
inline D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, CONST D3DXVECTOR4* a, CONST D3DXVECTOR4* b, FLOAT s) {
    out->x = a->x + s * (b->x - a->x);
    out->y = a->y + s * (b->y - a->y);
    out->z = a->z + s * (b->z - a->z);
    out->w = a->w + s * (b->w - a->w);
    return out;
}
D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4* out, CONST D3DXVECTOR4* v);
// Uses the vector's own w, where D3DXVec3Transform supplies 1, and does not divide the result by
// it.
D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* out, CONST D3DXVECTOR4* v, CONST D3DXMATRIX* m);

// ---- matrices ----

inline D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}
inline BOOL D3DXMatrixIsIdentity(CONST D3DXMATRIX* m) {
    // Exact test: a matrix multiplied by its computed inverse can miss this by a rounding error
    // and return FALSE. A -0.0 off the diagonal still passes.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m->m[r][c] != (r == c ? 1.0f : 0.0f)) return FALSE;
    return TRUE;
}
FLOAT WINAPI D3DXMatrixDeterminant(CONST D3DXMATRIX* m);
D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* out, CONST D3DXMATRIX* m);
// out = a × b: with row vectors, a applies first. out may be a or b.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, CONST D3DXMATRIX* a, CONST D3DXMATRIX* b);
// Gives the transpose of a × b in one call, handy for shader constants that expect columns where
// this header stores rows.
D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, CONST D3DXMATRIX* a, CONST D3DXMATRIX* b);
// Null, with out untouched, when m is singular; the determinant is stored first when asked for.
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, CONST D3DXMATRIX* m);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z);
// Angles here and in the other rotation builders are in radians; convert degrees with
// D3DXToRadian.
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* out, CONST D3DXVECTOR3* axis, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* out, CONST D3DXQUATERNION* q);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll);
// The left-handed view looks along +z and the right-handed one below along -z, so this is the one
// that pairs with the LH projections. The up vector must not be parallel to the line from eye to
// at, or no sideways axis can be derived.
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* out, CONST D3DXVECTOR3* eye, CONST D3DXVECTOR3* at,
                                      CONST D3DXVECTOR3* up);
D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* out, CONST D3DXVECTOR3* eye, CONST D3DXVECTOR3* at,
                                      CONST D3DXVECTOR3* up);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
// Takes the vertical field of view in radians and the aspect as width over height, whereas
// D3DXMatrixPerspectiveLH takes the size of the view at the near plane.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                                    FLOAT zf);
// Orthographic projection leaves w at 1, so size on screen does not shrink with distance as it
// does in the perspective forms.
D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf);

// ---- quaternions ----

inline FLOAT D3DXQuaternionLength(CONST D3DXQUATERNION* q) {
    return sqrtf(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
}
inline FLOAT D3DXQuaternionLengthSq(CONST D3DXQUATERNION* q) {
    return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
}
inline FLOAT D3DXQuaternionDot(CONST D3DXQUATERNION* a, CONST D3DXQUATERNION* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
// Writes the rotation that changes nothing: zero vector part, scalar part 1.
inline D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    out->x = out->y = out->z = 0.0f;
    out->w = 1.0f;
    return out;
}
// Tests for exactly (0, 0, 0, 1). The quaternion (0, 0, 0, -1) also means no rotation but returns
// FALSE.
inline BOOL D3DXQuaternionIsIdentity(CONST D3DXQUATERNION* q) {
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}
// Reverses the rotation of a unit quaternion by flipping its vector part. For other lengths it is
// not the inverse; D3DXQuaternionInverse also accounts for the length.
inline D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, CONST D3DXQUATERNION* q) {
    out->x = -q->x; out->y = -q->y; out->z = -q->z; out->w = q->w;
    return out;
}
// The rotation a followed by the rotation b (the Hamilton product b·a).
D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* out, CONST D3DXQUATERNION* a,
                                              CONST D3DXQUATERNION* b);
D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* out, CONST D3DXQUATERNION* q);
D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION* out, CONST D3DXQUATERNION* q);
// Expects a pure rotation; scale in the matrix should be removed first, or the result does not
// represent its rotation.
D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, CONST D3DXMATRIX* m);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* out, CONST D3DXVECTOR3* axis, FLOAT angle);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch,
                                                          FLOAT roll);
// Has two outputs and returns nothing, so unlike its neighbours it cannot be nested inside another
// call.
void WINAPI D3DXQuaternionToAxisAngle(CONST D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle);
// Spherical interpolation from a (t = 0) to b (t = 1) over the shorter arc.
D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* out, CONST D3DXQUATERNION* a, CONST D3DXQUATERNION* b,
                                           FLOAT t);

// ---- planes ----

inline FLOAT D3DXPlaneDot(CONST D3DXPLANE* p, CONST D3DXVECTOR4* v) {
    // The w of v decides how d counts: with w = 1 the result equals D3DXPlaneDotCoord, and with w
    // = 0 it equals D3DXPlaneDotNormal.
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}
// Tells which side of the plane a point is on: zero lies on it, and the sign gives the side. For
// plane (0, 1, 0, -2) and point (5, 3, 0) the result is 3 - 2 = 1, one unit along the normal.
inline FLOAT D3DXPlaneDotCoord(CONST D3DXPLANE* p, CONST D3DXVECTOR3* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
// Leaves d out because a direction has no position; zero means the direction runs parallel to the
// plane.
inline FLOAT D3DXPlaneDotNormal(CONST D3DXPLANE* p, CONST D3DXVECTOR3* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z;
}
inline D3DXPLANE* D3DXPlaneScale(D3DXPLANE* out, CONST D3DXPLANE* p, FLOAT s) {
    out->a = p->a * s; out->b = p->b * s; out->c = p->c * s; out->d = p->d * s;
    return out;
}
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* out, CONST D3DXPLANE* p);
D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE* out, CONST D3DXVECTOR3* point, CONST D3DXVECTOR3* normal);
// The normal is normalize((v2 − v1) × (v3 − v1)).
D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* out, CONST D3DXVECTOR3* v1, CONST D3DXVECTOR3* v2,
                                      CONST D3DXVECTOR3* v3);

// ---- colours ----

inline D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, CONST D3DXCOLOR* c) {
    // Inverts colour but copies alpha, so opacity is kept. Channels above 1 become negative, since
    // nothing is clamped.
    out->r = 1.0f - c->r; out->g = 1.0f - c->g; out->b = 1.0f - c->b; out->a = c->a;
    return out;
}
inline D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, CONST D3DXCOLOR* a, CONST D3DXCOLOR* b) {
    out->r = a->r + b->r; out->g = a->g + b->g; out->b = a->b + b->b; out->a = a->a + b->a;
    return out;
}
inline D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, CONST D3DXCOLOR* a, CONST D3DXCOLOR* b) {
    out->r = a->r - b->r; out->g = a->g - b->g; out->b = a->b - b->b; out->a = a->a - b->a;
    return out;
}
// Scales alpha too, so dimming a colour with s = 0.5 also halves its opacity.
inline D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, CONST D3DXCOLOR* c, FLOAT s) {
    out->r = c->r * s; out->g = c->g * s; out->b = c->b * s; out->a = c->a * s;
    return out;
}
// Multiplies channel by channel, as when tinting: white with alpha 1 leaves the other colour
// unchanged, and 0.5 with 0.5 gives 0.25.
inline D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, CONST D3DXCOLOR* a, CONST D3DXCOLOR* b) {
    out->r = a->r * b->r; out->g = a->g * b->g; out->b = a->b * b->b; out->a = a->a * b->a;
    return out;
}
// Alpha is interpolated along with the colour, and s is not limited to 0..1.
inline D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, CONST D3DXCOLOR* a, CONST D3DXCOLOR* b, FLOAT s) {
    out->r = a->r + s * (b->r - a->r);
    out->g = a->g + s * (b->g - a->g);
    out->b = a->b + s * (b->b - a->b);
    out->a = a->a + s * (b->a - a->a);
    return out;
}
// Moves r, g and b away from (s > 1) or towards (s < 1) the colour's grey level; alpha is kept.
D3DXCOLOR* WINAPI D3DXColorAdjustSaturation(D3DXCOLOR* out, CONST D3DXCOLOR* c, FLOAT s);
D3DXCOLOR* WINAPI D3DXColorAdjustContrast(D3DXCOLOR* out, CONST D3DXCOLOR* c, FLOAT contrast);

// ---- operators that need the functions above ----

inline D3DXMATRIX& D3DXMATRIX::operator*=(CONST D3DXMATRIX& mat) {
    // Passes this matrix as both output and first input, which works because D3DXMatrixMultiply
    // allows out to be one of its inputs.
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}
inline D3DXMATRIX D3DXMATRIX::operator*(CONST D3DXMATRIX& mat) const {
    // Left uninitialised on purpose of the call below, which fills in the whole matrix before it
    // is returned.
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &mat);
    return out;
}
inline D3DXQUATERNION& D3DXQUATERNION::operator*=(CONST D3DXQUATERNION& q) {
    // Output and first input are the same object, so D3DXQuaternionMultiply has to finish reading
    // its inputs before it stores a component; keep that property when changing it.
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}
inline D3DXQUATERNION D3DXQUATERNION::operator*(CONST D3DXQUATERNION& q) const {
    D3DXQUATERNION out;
    // Keeps the operand order, so p * q means p first and then q, the same reading as for matrix
    // products.
    D3DXQuaternionMultiply(&out, this, &q);
    return out;
}
