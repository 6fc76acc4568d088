// MotionPath: moves an entity along a smooth curve through control points by fraction of arc length, and
// turns and scales it on the way. Each point carries a position, a forward and an up direction and a scale;
// between points all four follow Catmull-Rom splines, and the placement's rows are rebuilt as a basis.
//
// With points P0..Pn-1, segment i runs from Pi+1 to Pi+2 with Pi and Pi+3 as outer controls; the first and
// last points only shape the curve, and a path of fewer than four points has no segment.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "base/CursorList.h"

class Entity;

class MotionPathHeader {
public:
    MotionPathHeader();
    virtual ~MotionPathHeader() = default;

    // Row 3 is added to every evaluated position and is the entity's range point for its controllers; the
    // other rows are not used.
    D3DXMATRIX transform;
    uint32_t tag = 0;          // stored, not read
    float totalLength = 0.0f;  // local units, the sum of the segment lengths
};

class MotionPathPoint {
public:
    virtual ~MotionPathPoint() = default;

    int32_t cell = 0;  // stored with the point, not read when evaluating
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // local units, relative to the header's translation
    D3DXVECTOR3 forward = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    float length = 0.0f;  // arc length of the segment that starts at this point
};

// One chord of a sampled spline.
class PathSample {
public:
    virtual ~PathSample() = default;

    float unused = 0.0f;
    D3DXVECTOR3 start = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 end = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

class MotionPath {
public:
    static constexpr int kChordsPerSegment = 100;

    MotionPath(const D3DXMATRIX& transform, uint32_t tag);
    virtual ~MotionPath();
    MotionPath(const MotionPath&) = delete;
    MotionPath& operator=(const MotionPath&) = delete;

    // Appends a control point, which the path owns from then on.
    void AddPoint(MotionPathPoint* point);
    // Measures every segment with 100 chords into the points' lengths and the header's total length, and
    // refills the sample list with the chords.
    void BuildArcLengthTable();
    // Places, turns and scales the entity at fraction (of the total length, clamped to 0..1) along the path.
    // A path without segments leaves the entity as it is.
    void EvaluateAt(Entity* entity, float fraction) const;

    // The translation of the header's transform.
    D3DXVECTOR3 Translation() const;

    MotionPathHeader* header;  // owned
    PtrList points;            // MotionPathPoint, in path order, owned
    PtrList samples;           // PathSample, owned
};
