// The route of "cam1". It is a smooth curve through authored waypoints (a centripetal Catmull-Rom spline,
// which neither loops nor overshoots where the waypoints crowd), flown at a cruise near the header's flight
// speed and sampled into keys at the times the cells and the shell ask for. All geometry is worked out in
// cell 6's local units as eye positions, around the shell at that cell's centre; a key stores the negated
// eye relative to the centre of the cell that holds it.
//
// The waypoints, in order:
// - The given first keys fly straight at the shell, so the route keeps that line until it passes the
//   shell's centre, 24 units off it.
// - Inside the shell: six petal loops, each out of a pass point beside the centre (28 units off it, so
//   no pass runs into the beams' emitter) to 300 units (the shell opens within 354.4) and back through the
//   next pass point, bent 50 degrees off its way out towards a side of its own, so the tips point all
//   round and every pass runs through the beams and plates. The last petal turns the route onto its way
//   out, down and away.
// - Under cell 6's floor, in cell 15: a circuit clockwise seen from above, 1,500 to 1,700 units out from
//   the vertical through the shell and at most 750 units below the floor, so the shell's cell stays within
//   3,650 units, in view.
// - Up through cell 6, past the shell's side at 1,250 units, to the +z face high up; through cell 2 onto
//   the edge that cells 6, 2, 3 and 7 share, along that edge in cell 3 (cell 3 is nowhere nearer than
//   3,536 units to cell 6's centre, so the route stays within 260 units of both its faces), back over it
//   into cell 7 and down into cell 6 again.
// - A dip out into cell 2 and back, a loop in cell 6 towards the shell and round onto the line of the
//   given last key, and out into cell 2 along that line, looking away along +z as the last key does.
//
// Times: the speed eases from the given first step up to a cruise, and each stretch's cruise (to the
// shell, in it, after it) is chosen so that the route enters the shell's open distance at 12 s, leaves it
// at 86 s and reaches the last key at 464.626 s; with these waypoints all three come out near 68.9 units a
// second. Each visit to a cell holds its share of the keys that cell must hold, none of them near a face,
// and the steps between keys change smoothly along the route (from 0.16 s to 0.47 s), since a jump in the
// steps would jolt the speed of the flight through them.
//
// Views turn from the direction of flight towards the shell: by a third of the angle between them inside
// it (at most 35 degrees), by four fifths outside (at most 75 degrees, so a circuit round it keeps it in
// sight), less at the pass points, where the shell's direction swings round, and not while flying away
// from it. They take a quarter of the slope of the flight's climbs and dives and stay within 45 degrees of
// level; they are smoothed over about a second, and the up vector is the world's up made square to the
// view, so the horizon never rolls.
#include "scene_block/CameraRoute.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "scene_block/CellCentres.h"

namespace sceneblock {

namespace {

struct P {
    double x = 0, y = 0, z = 0;
};

P operator+(P a, P b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P operator-(P a) { return {-a.x, -a.y, -a.z}; }
P operator*(P a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(P a) { return std::sqrt(Dot(a, a)); }
P Normalise(P a) { return a * (1.0 / Length(a)); }
P Lerp(P a, P b, double t) { return a + (b - a) * t; }

double SmoothStep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

const double kPi = 3.14159265358979323846;

// ---- The given keys (as the floats they are stored as) ----

struct GivenKey {
    float time;
    float position[3];
    int cell;
    float view[3];
};
const GivenKey kKey0 = {0.0f, {54.7065f, -11.8562f, -1154.86f}, 6, {0.0293348f, 0.0f, -0.99957f}};
const GivenKey kKey1 = {0.0f, {54.2205f, -11.8562f, -1138.29f}, 6, {0.0293348f, 0.0f, -0.99957f}};
const GivenKey kKey2 = {0.467766f, {53.7344f, -11.8562f, -1121.73f}, 6, {0.0293348f, 0.0f, -0.99957f}};
const GivenKey kLastKey = {464.626f, {-908.75f, 1224.07f, 1182.26f}, 2, {0.003294f, 0.0f, 0.999995f}};
constexpr int kKeyCount = 1530;

P Vec(const float* f) { return {f[0], f[1], f[2]}; }

// Centre of a cell relative to the centre of cell 6, local units.
P CellOffset(int cell) {
    const CellPoint c = CellCentre(cell);
    const CellPoint six = CellCentre(6);
    return {(c.x - six.x) * kCellUnits, (c.y - six.y) * kCellUnits, (c.z - six.z) * kCellUnits};
}

// The eye of a key, in cell 6's frame.
P EyeOf(const GivenKey& k) { return CellOffset(k.cell) - Vec(k.position); }

// The cell that holds an eye position given in cell 6's frame (the route stays within the cells around 6).
int CellAt(P eye) {
    const CellPoint six = CellCentre(6);
    const double w[3] = {six.x + eye.x / kCellUnits, six.y + eye.y / kCellUnits, six.z + eye.z / kCellUnits};
    double centre[3];
    for (int i = 0; i < 3; ++i) centre[i] = std::clamp(std::floor(w[i]) + 0.5, -1.5, 1.5);
    for (int cell = 0; cell < SceneBlockLimits::kCellCount; ++cell) {
        const CellPoint c = CellCentre(cell);
        if (c.x == centre[0] && c.y == centre[1] && c.z == centre[2]) return cell;
    }
    return 6;
}

// ---- Timing and the shell ----

constexpr double kShellOpenDistance = 354.3958;  // "Radius" 0.3543958 x 1000, the shell at cell 6's centre
constexpr double kEntryTime = 12.0;
constexpr double kExitTime = 86.0;
constexpr double kCruise = 68.913376;  // the header's flight speed, where the stretches start from
constexpr double kLargestStep = 0.514;  // a little under the 0.5155 s the route may not exceed

// The order in which the route visits the cells, and the keys each cell holds over all its visits.
const int kCellRuns[] = {6, 15, 6, 2, 3, 7, 6, 2, 6, 2};
const std::pair<int, int> kKeysPerCell[] = {{6, 768}, {15, 421}, {3, 163}, {2, 112}, {7, 66}};

// Stops the generator, and the build with it, when the waypoints cannot give a route that holds its facts.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "camera route: %s\n", what);
    std::exit(1);
}

// ---- Waypoints ----

std::vector<P> Waypoints() {
    std::vector<P> w;
    const P e1 = EyeOf(kKey1);
    const P e2 = EyeOf(kKey2);
    const P ahead = Normalise(e2 - e1);
    w.push_back(e1);
    w.push_back(e2);

    // On along the given line to its point nearest the shell's centre.
    const double toPass = -Dot(e2, ahead);
    const P pass = e2 + ahead * toPass;
    for (double s = 150; s < toPass - 75; s += 150) w.push_back(e2 + ahead * s);
    w.push_back(pass);

    // The petals: each leaves its pass point along u, bends by kBend towards its side and comes back in
    // along the next u (the mirror image of u about the petal's tip), through the next pass point. Every
    // pass point lies kPassOffset from the centre, square to its u, so no pass runs into the emitter itself.
    const double kBend = 50.0 * kPi / 180;
    const double kReach = 300.0;
    const double kPassOffset = 28.0;
    const int kPetalPoints = 14;
    const P sides[] = {{1, -0.3, 0.3}, {-0.3, 0.5, -1}, {0.3, 0.5, 1}, {-1, -0.3, 0.3}, {-1, -0.3, 0.3}};
    const P leave = Normalise({0.45, -0.80, 0.35});
    auto passPoint = [&](P u) {
        const P up{0, 1, 0};
        const P away = std::fabs(Dot(up, u)) < 0.9 ? up : P{1, 0, 0};
        return Normalise(away - u * Dot(away, u)) * kPassOffset;
    };
    P u = ahead;
    P from = pass;
    const int petals = static_cast<int>(std::size(sides)) + 1;
    for (int j = 0; j < petals; ++j) {
        P tip;
        if (j + 1 < petals) {
            const P g = Normalise(sides[j]);
            const P side = Normalise(g - u * Dot(g, u));
            tip = u * std::cos(kBend) + side * std::sin(kBend);
        } else {
            tip = Normalise(u - leave);  // the last petal comes back along the way out
        }
        const P next = u - tip * (2 * Dot(u, tip));
        const P to = passPoint(next);
        const P v = Normalise(tip - u * Dot(tip, u));
        const double opening = 2 * std::acos(std::clamp(Dot(u, tip), -1.0, 1.0));
        if (opening < kPi / 3 || opening > 3 * kPi / 4) Fail("a petal would fold onto itself or open too wide");
        for (int k = 1; k < kPetalPoints; ++k) {
            const double t = double(k) / kPetalPoints;
            const double a = opening * t;
            w.push_back(Lerp(from, to, t) + (u * std::cos(a) + v * std::sin(a)) * (kReach * std::sin(kPi * t)));
        }
        w.push_back(to);
        u = next;
        from = to;
    }

    // Out of the shell the way the last petal left, and down.
    for (double s : {150.0, 300.0, 450.0, 650.0}) w.push_back(from + leave * s);
    const P rest[] = {
        // Turning under cell 6's floor into the circuit below.
        {600, -1100, 500},
        {1050, -1800, 700},
        {1450, -2450, 500},
        // The circuit in cell 15, clockwise seen from above, from the +x side round to the -x-z side.
        {1540, -2950, -90},
        {1320, -3200, -790},
        {700, -3100, -1410},
        {-90, -3250, -1630},
        {-880, -3100, -1450},
        {-1350, -2800, -950},
        // Up through cell 6 past the shell's -x side, towards the +z face high up.
        {-1300, -2250, -500},
        {-1050, -1400, 150},
        {-900, -500, 700},
        {-1000, 400, 1350},
        {-1150, 1200, 2000},
        // Cell 2, climbing to the edge the four cells share.
        {-1200, 1900, 2750},
        {-1050, 2350, 2800},
        // Cell 3, along the edge.
        {-500, 2650, 2680},
        {0, 2700, 2650},
        {550, 2650, 2680},
        {1050, 2700, 2700},
        // Cell 7, back over the edge and down its far side.
        {1400, 2780, 2350},
        {1550, 2800, 1800},
        {1450, 2650, 1350},
        // Cell 6 again, down and out to the +z face.
        {1300, 2100, 1250},
        {1150, 1450, 1700},
        {1100, 1000, 2250},
        // A short turn in cell 2 and back.
        {1050, 850, 2620},
        {900, 600, 2680},
        {800, 350, 2350},
        // Cell 6: a loop down towards the shell and round, onto the last key's line.
        {650, -200, 1750},
        {300, -800, 1300},
        {250, -1300, 1500},
        {600, -1300, 2000},
        {870, -1230, 2450},
    };
    for (const P& p : rest) w.push_back(p);
    const P last = EyeOf(kLastKey);
    w.push_back(last - Normalise(Vec(kLastKey.view)) * 600);
    w.push_back(last);
    return w;
}

// ---- The curve: a centripetal Catmull-Rom spline, tabulated by arc length ----

P CentripetalCatmullRom(P p0, P p1, P p2, P p3, double u) {
    const double t0 = 0;
    const double t1 = t0 + std::sqrt(Length(p1 - p0));
    const double t2 = t1 + std::sqrt(Length(p2 - p1));
    const double t3 = t2 + std::sqrt(Length(p3 - p2));
    const double t = t1 + (t2 - t1) * u;
    const P a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const P a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const P a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const P b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const P b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

class Curve {
public:
    // The curve from the second waypoint on (the first only gives the start its direction), sampled about
    // every kStep units.
    explicit Curve(const std::vector<P>& w) {
        const size_t n = w.size();
        auto at = [&](long i) {
            if (i < 0) return w[0] * 2 - w[1];
            if (i >= long(n)) return w[n - 1] * 2 - w[n - 2];
            return w[size_t(i)];
        };
        points.push_back(w[1]);
        lengths.push_back(0);
        for (long i = 1; i + 1 < long(n); ++i) {
            const int steps = std::max(4, int(std::ceil(Length(w[size_t(i) + 1] - w[size_t(i)]) / kStep)));
            for (int k = 1; k <= steps; ++k) {
                const P p = CentripetalCatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), double(k) / steps);
                lengths.push_back(lengths.back() + Length(p - points.back()));
                points.push_back(p);
            }
        }
    }

    double TotalLength() const { return lengths.back(); }
    size_t Samples() const { return points.size(); }
    double LengthAt(size_t i) const { return lengths[i]; }
    P PointAtSample(size_t i) const { return points[i]; }

    P PointAt(double s) const {
        const size_t i = Segment(s);
        const double span = lengths[i + 1] - lengths[i];
        return Lerp(points[i], points[i + 1], span > 0 ? (s - lengths[i]) / span : 0);
    }

    // The direction of flight, over a few units either side.
    P DirectionAt(double s) const {
        const double a = std::max(0.0, s - 4);
        const double b = std::min(TotalLength(), s + 4);
        return Normalise(PointAt(b) - PointAt(a));
    }

private:
    static constexpr double kStep = 1.0;

    size_t Segment(double s) const {
        const auto it = std::upper_bound(lengths.begin(), lengths.end(), s);
        const size_t i = it == lengths.begin() ? 0 : size_t(it - lengths.begin()) - 1;
        return std::min(i, lengths.size() - 2);
    }

    std::vector<P> points;
    std::vector<double> lengths;
};

// ---- Speed along the curve ----

// The cruise of the three stretches (to the shell, in it, after it) and where they meet; the speed eases
// from the given first step into the first cruise and from one cruise into the next.
struct SpeedPlan {
    double startSpeed;
    double entry, exit;  // arc lengths where the route enters and leaves the shell's open distance
    double cruise[3] = {kCruise, kCruise, kCruise};

    double At(double s) const {
        double v = cruise[0];
        v += (cruise[1] - v) * SmoothStep(entry - 100, entry + 100, s);
        v += (cruise[2] - v) * SmoothStep(exit - 150, exit + 150, s);
        return startSpeed + (v - startSpeed) * SmoothStep(0, 100, s);
    }
};

// Route time at every curve sample, from the time of key 2 at the start of the curve.
std::vector<double> TimesAlong(const Curve& curve, const SpeedPlan& plan) {
    std::vector<double> t(curve.Samples());
    t[0] = kKey2.time;
    for (size_t i = 1; i < t.size(); ++i) {
        const double s0 = curve.LengthAt(i - 1);
        const double s1 = curve.LengthAt(i);
        t[i] = t[i - 1] + (s1 - s0) / plan.At((s0 + s1) / 2);
    }
    return t;
}

double LengthAtTime(const Curve& curve, const std::vector<double>& times, double time) {
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    size_t i = it == times.begin() ? 0 : size_t(it - times.begin()) - 1;
    i = std::min(i, times.size() - 2);
    const double f = std::clamp((time - times[i]) / (times[i + 1] - times[i]), 0.0, 1.0);
    return curve.LengthAt(i) + (curve.LengthAt(i + 1) - curve.LengthAt(i)) * f;
}

// A monotone piecewise cubic through increasing knots (Fritsch and Carlson's slopes), and its inverse.
class MonotoneCurve {
public:
    MonotoneCurve(std::vector<double> knotX, std::vector<double> knotY) : x(std::move(knotX)), y(std::move(knotY)) {
        const size_t n = x.size();
        std::vector<double> secant(n - 1);
        for (size_t k = 0; k + 1 < n; ++k) secant[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
        slope.resize(n);
        slope[0] = secant[0];
        slope[n - 1] = secant[n - 2];
        for (size_t k = 1; k + 1 < n; ++k) {
            const double h0 = x[k] - x[k - 1];
            const double h1 = x[k + 1] - x[k];
            const double w0 = 2 * h1 + h0;
            const double w1 = h1 + 2 * h0;
            slope[k] = (w0 + w1) / (w0 / secant[k - 1] + w1 / secant[k]);
        }
    }

    double At(double t) const {
        size_t k = 0;
        while (k + 2 < x.size() && t > x[k + 1]) ++k;
        const double h = x[k + 1] - x[k];
        const double u = (t - x[k]) / h;
        const double u2 = u * u;
        const double u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * y[k] + (u3 - 2 * u2 + u) * h * slope[k] + (-2 * u3 + 3 * u2) * y[k + 1] +
               (u3 - u2) * h * slope[k + 1];
    }

    // The t at which the curve reaches the value, by bisection.
    double Inverse(double value) const {
        double lo = x.front();
        double hi = x.back();
        for (int i = 0; i < 64; ++i) {
            const double mid = (lo + hi) / 2;
            (At(mid) < value ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    }

private:
    std::vector<double> x, y, slope;
};

// ---- Views ----

P Cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The direction turned by the angle towards another, in the plane of both.
P TurnTowards(P from, P to, double angle) {
    const P axis = Cross(from, to);
    const double sine = Length(axis);
    if (sine < 1e-9) return from;
    return Normalise(from * std::cos(angle) + Cross(axis * (1 / sine), from) * std::sin(angle));
}

// The direction held within 45 degrees of level, its heading kept (straight up or down heads along +z).
P WithinPitch(P v) {
    const double kMaxPitch = std::sin(45.0 * kPi / 180);
    if (std::fabs(v.y) <= kMaxPitch) return v;
    const double flat = std::sqrt(v.x * v.x + v.z * v.z);
    const P heading = flat > 1e-9 ? P{v.x / flat, 0, v.z / flat} : P{0, 0, 1};
    return heading * std::sqrt(1 - kMaxPitch * kMaxPitch) + P{0, std::copysign(kMaxPitch, v.y), 0};
}

P LeanTowardsShell(P eye, P direction, double time) {
    const P level = WithinPitch(Normalise({direction.x, direction.y * 0.25, direction.z}));
    if (Length(eye) < 1) return level;
    // Where the view can look: the shell's direction within the pitch the view keeps to.
    const P towards = WithinPitch(Normalise(-eye));
    const double apart = std::acos(std::clamp(Dot(level, towards), -1.0, 1.0));
    const double distance = Length(eye);
    const double outside = SmoothStep(kShellOpenDistance, 650, distance);
    const double share = (0.35 + 0.45 * outside) * SmoothStep(40, 120, distance);
    const double most = (35.0 + 40.0 * outside) * kPi / 180;
    // Flying away from the shell, the view keeps to the way ahead rather than swing round behind.
    const double away = SmoothStep(110.0 * kPi / 180, 160.0 * kPi / 180, apart);
    const double turn = std::min(share * apart, most) * (1 - away) * SmoothStep(kKey2.time, 3.5, time);
    return TurnTowards(level, towards, turn);
}

// The world's up made square to the view.
std::pair<P, P> ViewAndUp(P view) {
    const P worldUp{0, 1, 0};
    return {view, Normalise(worldUp - view * Dot(worldUp, view))};
}

D3DXVECTOR3 Out(P p) { return D3DXVECTOR3(float(p.x), float(p.y), float(p.z)); }

PathKeyRecord Given(const GivenKey& k) {
    PathKeyRecord r;
    r.time = k.time;
    r.position = D3DXVECTOR3(k.position[0], k.position[1], k.position[2]);
    r.cell = k.cell;
    r.up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    r.view = D3DXVECTOR3(k.view[0], k.view[1], k.view[2]);
    return r;
}

}  // namespace

D3DXVECTOR3 StartEye() { return Out(EyeOf(kKey1)); }
D3DXVECTOR3 StartView() { return Out(Normalise(Vec(kKey1.view))); }

std::vector<PathKeyRecord> BuildCameraRoute() {
    const Curve curve(Waypoints());

    // Where the curve is within the shell's open distance.
    SpeedPlan plan;
    plan.startSpeed = Length(EyeOf(kKey2) - EyeOf(kKey1)) / (kKey2.time - kKey1.time);
    plan.entry = plan.exit = -1;
    for (size_t i = 0; i < curve.Samples(); ++i) {
        if (Length(curve.PointAtSample(i)) < kShellOpenDistance) {
            if (plan.entry < 0) plan.entry = curve.LengthAt(i);
            plan.exit = curve.LengthAt(i);
        }
    }
    if (plan.entry < 0) Fail("the curve never enters the shell");

    // Each stretch's cruise, until the route meets its three times.
    const double targets[3] = {kEntryTime, kExitTime, kLastKey.time};
    std::vector<double> times;
    for (int round = 0; round < 60; ++round) {
        times = TimesAlong(curve, plan);
        double reached[3] = {0, 0, times.back()};
        for (size_t i = 0; i < times.size(); ++i) {
            if (curve.LengthAt(i) <= plan.entry) reached[0] = times[i];
            if (curve.LengthAt(i) <= plan.exit) reached[1] = times[i];
        }
        double from = kKey2.time;
        double wantedFrom = kKey2.time;
        for (int k = 0; k < 3; ++k) {
            plan.cruise[k] *= (reached[k] - from) / (targets[k] - wantedFrom);
            from = reached[k];
            wantedFrom = targets[k];
        }
    }

    // The times the route crosses from one cell into the next.
    std::vector<int> runCells;
    std::vector<double> runEnds;
    for (size_t i = 0; i < curve.Samples(); ++i) {
        const int cell = CellAt(curve.PointAtSample(i));
        if (runCells.empty() || runCells.back() != cell) {
            if (!runCells.empty()) runEnds.push_back((times[i - 1] + times[i]) / 2);
            runCells.push_back(cell);
        }
    }
    runEnds.push_back(kLastKey.time);
    if (runCells != std::vector<int>(std::begin(kCellRuns), std::end(kCellRuns))) {
        Fail("the curve does not visit the cells in the order the route must");
    }

    // Each cell's keys shared among its visits by their durations (largest remainders).
    const size_t runs = runCells.size();
    std::vector<double> durations(runs);
    for (size_t r = 0; r < runs; ++r) durations[r] = runEnds[r] - (r == 0 ? 0.0 : runEnds[r - 1]);
    std::vector<int> keysInRun(runs, 0);
    for (const auto& [cell, total] : kKeysPerCell) {
        double cellTime = 0;
        for (size_t r = 0; r < runs; ++r) {
            if (runCells[r] == cell) cellTime += durations[r];
        }
        int given = 0;
        std::vector<std::pair<double, size_t>> remainders;
        for (size_t r = 0; r < runs; ++r) {
            if (runCells[r] != cell) continue;
            const double share = total * durations[r] / cellTime;
            keysInRun[r] = int(share);
            given += keysInRun[r];
            remainders.push_back({share - keysInRun[r], r});
        }
        std::sort(remainders.rbegin(), remainders.rend());
        for (size_t k = 0; given < total; ++k, ++given) ++keysInRun[remainders[k].second];
    }

    // Key times: the given first three, then key i where a smooth count of keys reaches i. The count
    // passes half a key before each cell's first key at the moment the route enters that cell, so every
    // visit holds its keys with half a step to spare at both ends, and the steps change smoothly from one
    // visit to the next (a jump in the steps would jolt the flight's speed).
    std::vector<double> knotTimes = {kKey2.time};
    std::vector<double> knotCounts = {2};
    int counted = 0;
    for (size_t r = 0; r + 1 < runs; ++r) {
        counted += keysInRun[r];
        knotTimes.push_back(runEnds[r]);
        knotCounts.push_back(counted - 0.5);
    }
    knotTimes.push_back(kLastKey.time);
    knotCounts.push_back(kKeyCount - 1);
    const MonotoneCurve keyCount(knotTimes, knotCounts);
    std::vector<double> keyTimes = {kKey0.time, kKey1.time, kKey2.time};
    for (int i = 3; i < kKeyCount - 1; ++i) keyTimes.push_back(keyCount.Inverse(i));
    keyTimes.push_back(kLastKey.time);
    for (size_t i = 3; i < keyTimes.size(); ++i) {
        if (keyTimes[i] - keyTimes[i - 1] > kLargestStep) Fail("a cell's visit is too long for its keys");
    }
    if (keyTimes.size() != size_t(kKeyCount)) Fail("the key count came out wrong");

    // Positions and views.
    std::vector<P> eyes(kKeyCount);
    std::vector<P> views(kKeyCount);
    for (int i = 3; i < kKeyCount; ++i) {
        const double s = LengthAtTime(curve, times, keyTimes[size_t(i)]);
        eyes[size_t(i)] = curve.PointAt(s);
        views[size_t(i)] = LeanTowardsShell(eyes[size_t(i)], curve.DirectionAt(s), keyTimes[size_t(i)]);
    }
    eyes[kKeyCount - 1] = EyeOf(kLastKey);
    for (int i = 0; i < 3; ++i) views[size_t(i)] = Normalise(Vec(kKey2.view));

    // Smoothing over about a second, then the turn into the last key's view over the last six seconds.
    const double kSigma = 0.5;
    std::vector<P> smooth(views);
    for (int i = 3; i < kKeyCount - 1; ++i) {
        P sum;
        for (int j = std::max(0, i - 12); j <= std::min(kKeyCount - 1, i + 12); ++j) {
            const double dt = keyTimes[size_t(j)] - keyTimes[size_t(i)];
            sum = sum + views[size_t(j)] * std::exp(-dt * dt / (2 * kSigma * kSigma));
        }
        smooth[size_t(i)] = Normalise(sum);
    }
    const P lastView = Normalise(Vec(kLastKey.view));
    for (int i = 3; i < kKeyCount - 1; ++i) {
        const double f = SmoothStep(kLastKey.time - 6.0, kLastKey.time, keyTimes[size_t(i)]);
        smooth[size_t(i)] = Normalise(Lerp(smooth[size_t(i)], lastView, f));
    }

    std::vector<PathKeyRecord> keys = {Given(kKey0), Given(kKey1), Given(kKey2)};
    for (int i = 3; i < kKeyCount - 1; ++i) {
        const P eye = eyes[size_t(i)];
        const int cell = CellAt(eye);
        const auto [view, up] = ViewAndUp(WithinPitch(smooth[size_t(i)]));
        PathKeyRecord k;
        k.time = float(keyTimes[size_t(i)]);
        k.cell = cell;
        k.position = Out(CellOffset(cell) - eye);
        k.up = Out(up);
        k.view = Out(view);
        keys.push_back(k);
    }
    keys.push_back(Given(kLastKey));
    return keys;
}

}  // namespace sceneblock
