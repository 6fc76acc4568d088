/*
 * Walks the control points in overlapping windows of four and interpolates each channel of a
 * window with the same spline call. BuildArcLengthTable has to run after the points are added and
 * before EvaluateAt: it leaves a length in each segment's start point and their sum in the header.
 * EvaluateAt turns the fraction into a distance, searches those lengths for the segment that holds
 * it, and writes placement and scale into the entity.
 */
#include "scene/MotionPath.h"

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "scene/Entity.h"

namespace {

MotionPathPoint* PointOf(const CursorListNode* node) { return static_cast<MotionPathPoint*>(node->item); }

// Visits the four-point window of every segment in path order, walking the list once; visit returns false to
// stop.
template <class Visit>
void ForEachWindow(const PtrList& points, Visit&& visit) {
    // n points give n - 3 windows. With five points, P0..P3 is visited with taken at 4 and P1..P4
    // with taken at 5, and then the walk ends. The null checks end it earlier if the links or
    // items run out before the count does.
    if (points.count < 4) return;
    MotionPathPoint* window[4];
    const CursorListNode* node = points.head;
    for (int k = 0; k < 4; ++k, node = node->next) {
        if (!node || !node->item) return;
        window[k] = PointOf(node);
    }
    for (int taken = 4;; ++taken) {
        if (!visit(window)) return;
        if (taken >= points.count || !node || !node->item) return;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = window[3];
        window[3] = PointOf(node);
        node = node->next;
    }
}

// The curve runs from window[1] at t = 0 to window[2] at t = 1. The pointer to member picks the
// channel, so position, directions and scale share one parameter.
D3DXVECTOR3 Spline(MotionPathPoint* const window[4], D3DXVECTOR3 MotionPathPoint::*channel, float t) {
    D3DXVECTOR3 out;
    D3DXVec3CatmullRom(&out, &(window[0]->*channel), &(window[1]->*channel), &(window[2]->*channel),
                       &(window[3]->*channel), t);
    return out;
}

}  // namespace

MotionPathHeader::MotionPathHeader() { D3DXMatrixIdentity(&transform); }

MotionPath::MotionPath(const D3DXMATRIX& transform, uint32_t tag) : header(new MotionPathHeader) {
    header->transform = transform;
    header->tag = tag;
}

MotionPath::~MotionPath() {
    DeleteAndNull(header);
    points.DeleteAll();
    samples.DeleteAll();
}

void MotionPath::AddPoint(MotionPathPoint* point) { points.Append(point); }

D3DXVECTOR3 MotionPath::Translation() const {
    return D3DXVECTOR3(header->transform._41, header->transform._42, header->transform._43);
}

void MotionPath::BuildArcLengthTable() {
    float total = 0.0f;
    samples.cursor = samples.previous = samples.head;
    // Chords reuse the samples of an earlier measurement before new ones are appended.
    CursorListNode* sampleNode = samples.head;
    int samplesUsed = 0;
    ForEachWindow(points, [&](MotionPathPoint* const window[4]) {
        float length = 0.0f;
        for (int k = 0; k < kChordsPerSegment; ++k) {
            const float s = 0.01f * static_cast<float>(k);
            const D3DXVECTOR3 a = Spline(window, &MotionPathPoint::position, s);
            const D3DXVECTOR3 b = Spline(window, &MotionPathPoint::position, s + 0.01f);
            const D3DXVECTOR3 chord = b - a;
            length += D3DXVec3Length(&chord);

            PathSample* sample = nullptr;
            // A rebuild with two segments refills the first 200 samples in place; a third segment
            // appends 100 more. The list does not shrink.
            if (samplesUsed < samples.count && sampleNode) {
                sample = static_cast<PathSample*>(sampleNode->item);
                sampleNode = sampleNode->next;
            } else {
                sample = new PathSample;
                samples.Append(sample);
            }
            ++samplesUsed;
            sample->start = a;
            sample->end = b;
        }
        window[1]->length = length;
        total += length;
        return true;
    });
    header->totalLength = total;
}

void MotionPath::EvaluateAt(Entity* entity, float fraction) const {
    if (!entity) return;
    const float f = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    const float d = f * header->totalLength;

    // The segment that holds d; when none does (d at the total length), the last one at its end. A segment
    // of length 0 never holds d, so t never divides by zero.
    MotionPathPoint* chosen[4] = {};
    bool any = false;
    float t = 1.0f;
    float acc = 0.0f;
    ForEachWindow(points, [&](MotionPathPoint* const window[4]) {
        for (int k = 0; k < 4; ++k) chosen[k] = window[k];
        any = true;
        const float length = window[1]->length;
        if (d < acc + length) {
            // With segment lengths 10 and 30 and fraction 0.5, d is 20: the first segment ends at
            // 10, so the second is chosen with t = (20 - 10) / 30, about 0.33. Within a segment t
            // is the spline parameter, so equal steps of distance are exact at segment ends and
            // approximate between them.
            t = (d - acc) / length;
            return false;
        }
        acc += length;
        return true;
    });
    if (!any) return;

    const D3DXVECTOR3 position = Spline(chosen, &MotionPathPoint::position, t) + Translation();
    const D3DXVECTOR3 forward = Spline(chosen, &MotionPathPoint::forward, t);
    const D3DXVECTOR3 up = Spline(chosen, &MotionPathPoint::up, t);
    D3DXVECTOR3 cross;
    D3DXVECTOR3 right;
    D3DXVECTOR3 unitUp;
    D3DXVECTOR3 unitForward;
    // The interpolated directions need not stay perpendicular. Up keeps its direction, right is
    // made perpendicular to both, and forward is derived again from right and up; up (0,1,0) and
    // forward (0,0,1) give right (1,0,0).
    D3DXVec3Cross(&cross, &up, &forward);
    D3DXVec3Normalize(&right, &cross);
    D3DXVec3Normalize(&unitUp, &up);
    D3DXVec3Cross(&cross, &right, &up);
    D3DXVec3Normalize(&unitForward, &cross);
    MatrixFromBasis(&entity->placement, right, unitUp, unitForward, position);
    entity->scale = Spline(chosen, &MotionPathPoint::scale, t);
}
