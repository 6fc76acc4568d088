/*
 * Checks a motion path from its control points to the placement and scale it writes into an
 * entity. Four neighbouring points shape one curve segment, which runs between the middle two, so
 * n points give n - 3 segments. The arc length table has to be built after the points are added,
 * because a fraction passed to the evaluation is a share of the measured total length. Lengths and
 * samples are in the path's own space, while entity positions also carry the path's translation.
 */
#include "scene/MotionPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ListItems.h"
#include "scene/Entity.h"

namespace {

// One control point as the tests write it. The defaults give an upright, unscaled point facing +z,
// so a test about positions need only give a position.
struct PointSpec {
    D3DXVECTOR3 position;
    D3DXVECTOR3 forward = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
};

// Not zero, so that a path that ignored its transform would miss the expected entity positions.
const D3DXVECTOR3 kTranslation(100.0f, -50.0f, 25.0f);

// Builds a path ready for evaluation, with its points in the order of the specs. Fewer than four
// points are allowed and give a path without segments.
std::unique_ptr<MotionPath> MakePath(const std::vector<PointSpec>& specs) {
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, kTranslation.x, kTranslation.y, kTranslation.z);
    auto path = std::make_unique<MotionPath>(transform, 7u);
    for (const PointSpec& spec : specs) {
        auto* point = new MotionPathPoint;
        point->position = spec.position;
        point->forward = spec.forward;
        point->up = spec.up;
        point->scale = spec.scale;
        path->AddPoint(point);
    }
    // Comes after the last point, since the table covers only the points already in the list.
    path->BuildArcLengthTable();
    return path;
}

// A bent path of six points (three segments) that turns and grows along the way.
std::vector<PointSpec> BentPath() {
    return {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}},          {{0, 0, 100}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}},
        {{80, 20, 180}, {1, 0, 1}, {0, 1, 0.2f}, {2, 2, 2}},   {{200, 0, 200}, {1, 0, 0}, {0, 1, 0}, {3, 1, 2}},
        {{300, -40, 120}, {1, 0, -1}, {0.3f, 1, 0}, {1, 1, 1}}, {{350, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 1, 1}},
    };
}

// The points in list order, so index i matches entry i of the specs the path was made from.
std::vector<MotionPathPoint*> Points(const MotionPath& path) { return ListItems<MotionPathPoint>(path.points); }

// Rows 0 to 2 of a placement are the right, up and forward axes, and row 3 is the position.
D3DXVECTOR3 Row(const D3DXMATRIX& m, int row) { return D3DXVECTOR3(m.m[row][0], m.m[row][1], m.m[row][2]); }

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

// Arc length of segment i by many fine chords in double precision.
double FineLength(const std::vector<PointSpec>& specs, int i) {
    // Catmull-Rom weights for the four points from i on. At s = 0 they are (0, 1, 0, 0) and at s =
    // 1 (0, 0, 1, 0), so the segment runs from point i + 1 to point i + 2. Halfway they are
    // (-0.0625, 0.5625, 0.5625, -0.0625), which sum to 1.
    auto at = [&](double s) {
        const double s2 = s * s, s3 = s2 * s;
        const double w[4] = {0.5 * (-s3 + 2 * s2 - s), 0.5 * (3 * s3 - 5 * s2 + 2), 0.5 * (-3 * s3 + 4 * s2 + s),
                             0.5 * (s3 - s2)};
        double p[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const D3DXVECTOR3& q = specs[i + k].position;
            p[0] += w[k] * q.x;
            p[1] += w[k] * q.y;
            p[2] += w[k] * q.z;
        }
        return std::vector<double>{p[0], p[1], p[2]};
    };
    double length = 0.0;
    std::vector<double> a = at(0.0);
    for (int k = 1; k <= 20000; ++k) {
        std::vector<double> b = at(k / 20000.0);
        length += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                            (b[2] - a[2]) * (b[2] - a[2]));
        a = b;
    }
    return length;
}

class MotionPathTest : public ::testing::Test {
protected:
    Entity entity{EntityKind::Mesh, nullptr};
};

TEST_F(MotionPathTest, ArcLengthTableMeasuresEachSegmentWithAHundredChords) {
    const std::vector<PointSpec> specs = BentPath();
    auto path = MakePath(specs);
    const std::vector<MotionPathPoint*> points = Points(*path);
    float total = 0.0f;
    // Segment i stores its length on the point it starts from, i + 1. Points 0 and 4 start no
    // segment and keep a length of 0.
    for (int i = 0; i < 3; ++i) {
        const double fine = FineLength(specs, i);
        // A hundred chords fall just short of the curve.
        EXPECT_LT(points[i + 1]->length, fine) << i;
        EXPECT_GT(points[i + 1]->length, fine * 0.999) << i;
        total += points[i + 1]->length;
    }
    EXPECT_EQ(points[0]->length, 0.0f);
    EXPECT_EQ(points[4]->length, 0.0f);
    EXPECT_FLOAT_EQ(path->header->totalLength, total);

    // The chords run end to end along each segment.
    ASSERT_EQ(path->samples.count, 300);
    const CursorListNode* node = path->samples.head;
    const PathSample* previous = nullptr;
    for (int k = 0; k < 300; ++k, node = node->next) {
        const auto* sample = static_cast<const PathSample*>(node->item);
        // Every hundredth sample opens a new segment: sample 200 starts at point 3. Sample 0 takes
        // this branch as well, so previous is set before it is first read.
        if (k % 100 == 0) {
            EXPECT_LT(Distance(sample->start, specs[k / 100 + 1].position), 1e-3f) << k;
        } else {
            EXPECT_LT(Distance(sample->start, previous->end), 1e-3f) << k;
        }
        previous = sample;
    }

    // Measuring again refills the same samples.
    const void* first = path->samples.head->item;
    path->BuildArcLengthTable();
    EXPECT_EQ(path->samples.count, 300);
    // The same first item and an unchanged count show that the samples were reused, not appended
    // to or replaced.
    EXPECT_EQ(path->samples.head->item, first);
}

TEST_F(MotionPathTest, EndsAndClampedFractionsLandOnTheInnerEndPoints) {
    const std::vector<PointSpec> specs = BentPath();
    auto path = MakePath(specs);
    struct Case {
        float fraction;
        int point;
        D3DXVECTOR3 scale;
    } cases[] = {
        {0.0f, 1, {1, 1, 1}}, {-0.5f, 1, {1, 1, 1}}, {1.0f, 4, {1, 1, 1}}, {7.0f, 4, {1, 1, 1}},
    };
    // Fractions below 0 act as 0 and those above 1 as 1. The entity then stands on point 1 or
    // point 4; points 0 and 5 only bend the curve and are never reached.
    for (const Case& c : cases) {
        path->EvaluateAt(&entity, c.fraction);
        EXPECT_LT(Distance(entity.Position(), specs[c.point].position + kTranslation), 1e-3f) << c.fraction;
        EXPECT_LT(Distance(entity.scale, c.scale), 1e-5f) << c.fraction;
    }
}

// At the join of two segments position, axes and scale do not jump.
TEST_F(MotionPathTest, ContinuousAtTheJoins) {
    const std::vector<PointSpec> specs = BentPath();
    auto path = MakePath(specs);
    const std::vector<MotionPathPoint*> points = Points(*path);
    const float total = path->header->totalLength;
    float join = 0.0f;
    for (int i = 1; i <= 2; ++i) {
        // Summing the lengths of points 1 to i gives the distance to the join at point i + 1, so i
        // = 1 lands on (80, 20, 180).
        join += points[i]->length;
        path->EvaluateAt(&entity, join / total);
        // Copied, because the next evaluation overwrites the entity's placement.
        const D3DXMATRIX at = entity.placement;
        const D3DXVECTOR3 scaleAt = entity.scale;
        EXPECT_LT(Distance(entity.Position(), specs[i + 1].position + kTranslation), 1e-2f) << i;

        // Stepping back 0.01 units along the curve may move the position by about that much, hence
        // the limit of 0.02. A jump between the segments would exceed it.
        path->EvaluateAt(&entity, (join - 0.01f) / total);
        EXPECT_LT(Distance(entity.Position(), Row(at, 3)), 0.02f) << i;
        for (int row = 0; row < 3; ++row) EXPECT_LT(Distance(Row(entity.placement, row), Row(at, row)), 1e-3f) << i;
        EXPECT_LT(Distance(entity.scale, scaleAt), 1e-3f) << i;
    }
}

// Up is normalised and kept, right is up cross forward, and forward is rebuilt as right cross up.
// In the third case up leans to (0, 0.707, 0.707), so forward tilts to (0, -0.707, 0.707) instead
// of staying on +z.
TEST_F(MotionPathTest, AxesAreRebuiltFromForwardAndUp) {
    struct Case {
        D3DXVECTOR3 forward, up, right, rowUp, rowForward;
    } cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 2}, {0, 3, 3}, {1, 0, 0}, {0, 0.70710677f, 0.70710677f}, {0, -0.70710677f, 0.70710677f}},
        // Forward and up parallel: no right, and so no forward either.
        {{0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<PointSpec> specs;
        // The points stand at z = 0, 10, 20 and 30, so the only segment runs from 10 to 20 and a
        // fraction of 0.3 gives z = 13. The scale goes to the entity's own field and leaves the
        // axis rows at unit length.
        for (int k = 0; k < 4; ++k) specs.push_back({{0, 0, 10.0f * float(k)}, c.forward, c.up, {1, 2, 3}});
        auto path = MakePath(specs);
        path->EvaluateAt(&entity, 0.3f);
        EXPECT_LT(Distance(Row(entity.placement, 0), c.right), 1e-5f);
        EXPECT_LT(Distance(Row(entity.placement, 1), c.rowUp), 1e-5f);
        EXPECT_LT(Distance(Row(entity.placement, 2), c.rowForward), 1e-5f);
        EXPECT_LT(Distance(entity.Position(), D3DXVECTOR3(0, 0, 13) + kTranslation), 1e-3f);
        EXPECT_LT(Distance(entity.scale, D3DXVECTOR3(1, 2, 3)), 1e-5f);
    }
}

// Segments of length 0 are never chosen, so nothing divides by their length: a path standing on one point
// puts the entity there at every fraction.
TEST_F(MotionPathTest, SegmentsOfLengthZeroAreNeverChosen) {
    auto path = MakePath(std::vector<PointSpec>(5, PointSpec{{0, 0, 0}}));
    // Five points do form two segments, so a total of 0 alone must not stop the evaluation, unlike
    // the case of too few points below.
    ASSERT_EQ(path->header->totalLength, 0.0f);
    for (float f : {0.0f, 0.5f, 1.0f}) {
        path->EvaluateAt(&entity, f);
        EXPECT_LT(Distance(entity.Position(), kTranslation), 1e-5f) << f;
    }
}

TEST_F(MotionPathTest, FewerThanFourPointsLeaveTheEntityAsItIs) {
    const std::vector<PointSpec> bent = BentPath();
    for (int count = 0; count < 4; ++count) {
        const std::vector<PointSpec> specs(bent.begin(), bent.begin() + count);
        auto path = MakePath(specs);
        EXPECT_EQ(path->header->totalLength, 0.0f);
        EXPECT_EQ(path->samples.count, 0);
        D3DXMatrixRotationY(&entity.placement, 0.5f);
        // Has to follow the rotation, which writes the whole matrix and would reset the position.
        entity.SetPosition(D3DXVECTOR3(1, 2, 3));
        entity.scale = D3DXVECTOR3(4, 5, 6);
        const D3DXMATRIX before = entity.placement;
        for (float f : {0.0f, 0.5f, 1.0f}) path->EvaluateAt(&entity, f);
        // Compared byte for byte, since the placement must not be written at all, not even with
        // nearly equal values.
        EXPECT_EQ(0, std::memcmp(&entity.placement, &before, sizeof before)) << count;
        EXPECT_EQ(entity.scale, D3DXVECTOR3(4, 5, 6));
    }
}

}  // namespace
