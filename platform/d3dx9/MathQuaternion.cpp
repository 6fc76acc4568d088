// D3DX quaternion functions. A unit quaternion (x, y, z, w) is the rotation by 2·acos(w) about (x, y, z),
// turning the same way as the D3DX rotation matrices; D3DXQuaternionMultiply(a, b) is a followed by b.
#include <d3dx9math.h>

namespace {

// The Hamilton product p·q.
D3DXQUATERNION Hamilton(const D3DXQUATERNION& p, const D3DXQUATERNION& q) {
    return D3DXQUATERNION(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

}  // namespace

D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* out, CONST D3DXQUATERNION* a,
                                              CONST D3DXQUATERNION* b) {
    *out = Hamilton(*b, *a);
    return out;
}

D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* out, CONST D3DXQUATERNION* q) {
    FLOAT length = D3DXQuaternionLength(q);
    if (length == 0.0f) {
        out->x = out->y = out->z = out->w = 0.0f;
        return out;
    }
    *out = *q / length;
    return out;
}

D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION* out, CONST D3DXQUATERNION* q) {
    FLOAT lengthSq = D3DXQuaternionLengthSq(q);
    if (lengthSq == 0.0f) {
        out->x = out->y = out->z = out->w = 0.0f;
        return out;
    }
    D3DXQUATERNION c;
    D3DXQuaternionConjugate(&c, q);
    *out = c / lengthSq;
    return out;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, CONST D3DXMATRIX* m) {
    // Taken from the largest of w, x, y, z so the square root never works on a small number.
    FLOAT trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        FLOAT s = sqrtf(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        FLOAT s = sqrtf(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        FLOAT s = sqrtf(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        FLOAT s = sqrtf(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* out, CONST D3DXVECTOR3* axis, FLOAT angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    FLOAT s = sinf(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, cosf(angle * 0.5f));
    return out;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch,
                                                          FLOAT roll) {
    // Roll about z, then pitch about x, then yaw about y, as D3DXMatrixRotationYawPitchRoll.
    D3DXQUATERNION qRoll(0.0f, 0.0f, sinf(roll * 0.5f), cosf(roll * 0.5f));
    D3DXQUATERNION qPitch(sinf(pitch * 0.5f), 0.0f, 0.0f, cosf(pitch * 0.5f));
    D3DXQUATERNION qYaw(0.0f, sinf(yaw * 0.5f), 0.0f, cosf(yaw * 0.5f));
    *out = Hamilton(qYaw, Hamilton(qPitch, qRoll));
    return out;
}

void WINAPI D3DXQuaternionToAxisAngle(CONST D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle) {
    if (axis) *axis = D3DXVECTOR3(q->x, q->y, q->z);
    if (angle) {
        FLOAT w = q->w > 1.0f ? 1.0f : q->w < -1.0f ? -1.0f : q->w;
        *angle = 2.0f * acosf(w);
    }
}

D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* out, CONST D3DXQUATERNION* a, CONST D3DXQUATERNION* b,
                                           FLOAT t) {
    FLOAT dot = D3DXQuaternionDot(a, b);
    // q and −q are the same rotation: turning towards the nearer one keeps to the shorter arc.
    FLOAT sign = 1.0f;
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    FLOAT wa = 1.0f - t, wb = t;
    if (dot < 0.9999f) {
        FLOAT theta = acosf(dot);
        FLOAT inv = 1.0f / sinf(theta);
        wa = sinf((1.0f - t) * theta) * inv;
        wb = sinf(t * theta) * inv;
    }
    wb *= sign;
    *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w);
    return out;
}
