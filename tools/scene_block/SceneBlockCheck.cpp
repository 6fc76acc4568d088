/*
 * Parses the bytes of a scene block and compares what they hold with a fixed description of the
 * built-in one: its header, a camera with a timed route, and three effect entities.
 * CheckBuiltinBlock drives it: one Reader moves forward through the bytes and fills plain structs,
 * which the Check functions then compare, adding their findings to one shared Report. A mismatch
 * is noted as text and checking goes on, but a block that ends too early stops it. The geometric
 * checks, which fly the route past the shell and look for the glyph entity, need all four entities
 * and the full key count.
 */
#include "scene_block/SceneBlockCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "scene/BuiltinSceneBlock.h"
#include "scene/SceneBlockLayout.h"
#include "scene_block/CellCentres.h"

namespace sceneblock {

namespace {

// ---- The fixed content of the built-in block ----

constexpr int kCamera = 5;
// Kinds of entity record. ReadEntity picks the optional parts of a record by them, so a wrong
// value here shifts all reads that follow.
constexpr int kEffect = 3;
constexpr int kSound = 2;
// Placement kinds, a numbering separate from the entity kinds above: the camera must be static,
// the effects dynamic.
constexpr int kStatic = 0;
constexpr int kDynamic = 1;
constexpr int kTriangleList = 4;

// Double precision, so that the cell offsets and spline arithmetic add little rounding to the
// float values read from the block.
struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

// One key that must match bit for bit in value, with its index in the route; the keys between
// these are held to general rules instead.
struct GivenKey {
    int index;
    float time;
    float position[3];
    int cell;
    float up[3];
    float view[3];
};

// The two ends of the route. Keys 0 and 1 share time 0, the one repeat of a time that CheckKeys
// accepts. Positions are the negated eye: key 1 at z -1138.29 puts the eye at z 1138.29.
const GivenKey kGivenKeys[] = {
    {0, 0.0f, {54.7065f, -11.8562f, -1154.86f}, 6, {0, 1, 0}, {0.0293348f, 0, -0.99957f}},
    {1, 0.0f, {54.2205f, -11.8562f, -1138.29f}, 6, {0, 1, 0}, {0.0293348f, 0, -0.99957f}},
    {2, 0.467766f, {53.7344f, -11.8562f, -1121.73f}, 6, {0, 1, 0}, {0.0293348f, 0, -0.99957f}},
    {1529, 464.626f, {-908.75f, 1224.07f, 1182.26f}, 2, {0, 1, 0}, {0.003294f, 0, 0.999995f}},
};
// Also the sum of kCellCounts: 768 + 421 + 163 + 112 + 66 = 1530. Change them together.
constexpr int kKeyCount = 1530;
constexpr double kLargestStep = 0.5155;
constexpr float kLastTime = 464.626f;
// Cell centres lie 5000 units apart, so a cell reaches 2500 to each side; this bound keeps keys
// one unit inside its faces.
constexpr double kPositionBound = 2499.0;
// The cells in order of visit, with consecutive keys in the same cell counted as one entry; a cell
// comes again when the route returns to it.
const int kCellRuns[] = {6, 15, 6, 2, 3, 7, 6, 2, 6, 2};
// Cell and number of keys over all visits to it. The order of the rows is free, as CheckKeys sorts
// both lists.
const std::pair<int, int> kCellCounts[] = {{6, 768}, {15, 421}, {3, 163}, {2, 112}, {7, 66}};
// The route is within the shell's open distance from about this time to about that one, and only then.
constexpr double kShellEntry = 12.0;
constexpr double kShellExit = 86.0;
// Seconds allowed either way at entry and exit. The route is sampled at four points a segment, so
// the crossing times are found only to the nearest sample.
constexpr double kShellWindowSlack = 1.0;
// The glyph entity must lie inside the start camera's view, or it is never updated.
constexpr double kGlyphViewAngle = 20.0;

struct GivenSurface {
    const char* name;
    // The slot SlotOfName must get from the name, whose digits are hexadecimal: 013 is slot 19.
    int slot;
    bool own;
    int cullMode;  // 0: not fixed
};

struct GivenEffect {
    const char* name;
    int type;
    float radius;
    // The effect's values from index 1 on; value 0 is not in the table and must be 0 for all three
    // effects.
    float values[24];
    std::vector<GivenSurface> surfaces;
};

// Direct3D 9 cull modes, which start at 1; that leaves 0 free to mean that the mode is not
// checked.
constexpr int kCullNone = 1;
constexpr int kCullCw = 2;
constexpr int kCullCcw = 3;

// In the order of entities 1 to 3 in the block; CheckBuiltinBlock pairs them by position, so the
// rows can't be reordered alone.
const GivenEffect kGivenEffects[] = {
    {"hText shell",
     41,
     144.2319f,
     {0.3626428f, 0.5109901f, 0.3131895f, 0.2884638f, 0.774729f, 0.08515655f, 0, 0.5, 0.7747337f, 0, 0.3049469f,
      0.1483528f, 0.5219785f, 0.5549446f, 0.1840662f, 0.5054941f, 0.7774709f, 0.2060526f, 0.7362699f, 0.7005486f, 0,
      0, 0, 0},
     {{"texture\\\\013.png", 19, false, kCullNone}}},
    {"pictures shell",
     42,
     321.43063f,
     {0.7335201f, 0.1648352f, 0.1730758f, 0.3214306f, 0.2225285f, 0.1895599f, 0.4697845f, 0.03021504f, 0.9478061f,
      0.2142858f, 0.8076938f, 0.7747269f, 0.07417575f, 0.9725294f, 0.6428587f, 0.6868129f, 1, 0.6840668f, 0.6428573f,
      0.3956048f, 0.3873636f, 0.5604423f, 0, 0.4368134f},
     {{"texture\\\\000.png", 0, false, 0}, {"texture\\\\015.png", 21, true, kCullNone}}},
    {"shell",
     29,
     354.39581f,
     {0.3543958f, 0.2554954f, 0.2142862f, 0.304946f, 0.2472531f, 0.2060447f, 0.1813188f, 0.3214306f, 0.2967046f,
      0.6016468f, 0.4532979f, 0.3543959f, 0.4780234f, 0.379121f, 0, 0, 0.0412078f, 0.03296596f, 0.2719788f, 0.123626f,
      0.2060446f, 0.0824176f, 0, 0},
     {{"texture\\\\005.png", 5, false, kCullCcw},
      {"texture\\\\004.png", 4, true, kCullCw},
      {"texture\\\\004.png", 4, true, kCullCw}}},
};
// Two triangles' worth of vertices in a triangle list.
constexpr int kOwnVertexCount = 6;

// Render-state fields by their place in the record's serial form (32 bits each).
constexpr int kAlphaBlendField = 0;
constexpr int kCullField = 5;
constexpr int kDestBlendField = 6;
constexpr int kSrcBlendField = 10;
constexpr int kZEnableField = 13;
// Direct3D 9 blend factors. Source alpha with destination one adds the source, scaled by its
// alpha, to what is already drawn.
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendOne = 2;

// ---- Reading ----

class Reader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Ok() const { return ok; }
    size_t At() const { return at; }

    // Hands out the next n bytes and moves past them. The first request that does not fit clears
    // ok for good, and later reads then give null or zero, so callers may read a whole record and
    // test Ok once at the end. Since at never exceeds size, the subtraction cannot wrap, whereas
    // at + n could.
    const uint8_t* Take(size_t n) {
        if (!ok || n > size - at) {
            ok = false;
            return nullptr;
        }
        const uint8_t* p = data + at;
        at += n;
        return p;
    }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        // Builds the value from little-endian bytes one at a time, so neither the alignment of the
        // data nor the byte order of the machine matters.
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return p ? uint16_t(p[0] | p[1] << 8) : 0;
    }
    uint8_t Byte() {
        const uint8_t* p = Take(1);
        return p ? *p : 0;
    }
    float F32() {
        const uint32_t bits = U32();
        float f;
        // Copies the bit pattern; a cast of the value would convert the integer, and a cast of the
        // pointer would break the aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // Reads up to a zero byte, which is consumed but not stored. If the data ends first, the part
    // read so far is returned and Ok turns false.
    std::string Name() {
        std::string s;
        while (ok) {
            const uint8_t* p = Take(1);
            if (!p || *p == 0) break;
            s.push_back(static_cast<char>(*p));
        }
        return s;
    }
    void Floats(float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = F32();
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool ok = true;
};

// A camera key in serial order. The position is the negated eye in the units of the key's cell, so
// users of it multiply by -1 to get the eye.
struct Key {
    float time;
    float position[3];
    int cell;
    float up[3];
    float view[3];
};

struct Surface {
    std::string name;
    int32_t indexCount = 0;
    int32_t firstIndex = 0;
    // Nonzero when the surface carries vertices of its own; just then does the record hold
    // ownCount and the vertices after the render states.
    uint8_t own = 0;
    float diffuse[4] = {};
    float ambient[4] = {};
    uint32_t renderStates[kRenderStateRecordFieldCount] = {};
    int32_t ownCount = 0;
};

struct Effect {
    int32_t type = 0;
    std::string name;
    float values[EffectBodyLayout::kValueCount] = {};
    float radius = 0;
    int32_t liveCount = 0;
    int32_t capacity = 0;
    float size[3] = {};
    int32_t linkCount = 0;
};

// One record of any kind. Parts that a kind does not carry keep their defaults; the path fields
// start at -1 so that a record without a path can't pass for one with mode 0.
struct Entity {
    int32_t kind = 0;
    std::string name;
    int32_t pathMode = -1;
    int32_t pathStartCell = -1;
    std::vector<Key> keys;
    int32_t hasMotion = 0;
    int32_t hasTracks = 0;
    int32_t vertexCount = 0;
    int32_t primitive = 0;
    float placement[16] = {};
    float scale[3] = {};
    float sphereRadius = 0;
    int32_t cell = 0;
    int32_t placementKind = 0;
    int32_t targetCell = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<Surface> surfaces;
    Effect effect;
};

struct Header {
    float flightSpeed, nearPlane, farPlane;
    float orientation[16];
    int32_t viewMode;
    float zoom;
    float worldPoint[3];
    float position[3];
    int32_t entityCount;
};

// Reads the rest of a record the built-in block does not carry, so that a block with one still parses.
void SkipMotionPath(Reader& r) {
    // The offset of the point count serves as the number of bytes before it.
    r.Take(MotionPathLayout::kPointCount);
    const int32_t n = r.I32();
    // The count comes from the data, so the loop also stops on a failed read; a huge count ends
    // with the bytes, and a negative one runs no turns.
    for (int32_t i = 0; i < n && r.Ok(); ++i) r.Take(MotionPointLayout::kSize);
}

// Track heads are followed by a name and a variable number of keys, so the length is known only by
// walking them.
void SkipTracks(Reader& r) {
    const int32_t tracks = r.I32();
    for (int32_t t = 0; t < tracks && r.Ok(); ++t) {
        r.Take(TrackHeadLayout::kSize);
        r.Name();
        const int32_t keys = r.I32();
        for (int32_t k = 0; k < keys && r.Ok(); ++k) r.Take(TrackKeyLayout::kSize);
    }
}

// Reads one record in serial order, leaving the reader at the start of the next. The kind decides
// which parts are present: a camera path or sound body right after the name, an effect body at the
// very end. False means that the data ran out, and e is then only partly filled.
bool ReadEntity(Reader& r, Entity& e) {
    e.kind = r.I32();
    e.name = r.Name();
    if (e.kind == kCamera) {
        // Layout constants are offsets in the path body: skip to the start cell, read it, then
        // skip from the start matrix to the mode.
        r.Take(CameraPathLayout::kStartCell);
        e.pathStartCell = r.I32();
        r.Take(CameraPathLayout::kMode - CameraPathLayout::kStartMatrix);
        e.pathMode = r.I32();
        const int32_t n = r.I32();
        for (int32_t i = 0; i < n && r.Ok(); ++i) {
            Key k;
            k.time = r.F32();
            r.Floats(k.position, 3);
            k.cell = r.I32();
            r.Floats(k.up, 3);
            r.Floats(k.view, 3);
            e.keys.push_back(k);
        }
    }
    if (e.kind == kSound) {
        r.Name();
        r.Take(SoundBodyLayout::kSize);
    }
    e.hasMotion = r.I32();
    if (e.hasMotion) SkipMotionPath(r);
    e.hasTracks = r.I32();
    if (e.hasTracks) SkipTracks(r);

    e.vertexCount = r.I32();
    e.primitive = r.I32();
    r.Floats(e.placement, 16);
    r.Take(2 * 64);  // local, world
    r.Floats(e.scale, 3);
    e.sphereRadius = r.F32();
    e.cell = r.I32();
    r.Take(4 * 4);  // hidden, collidable, blended, late pass
    e.placementKind = r.I32();
    e.targetCell = r.I32();
    r.Take(12);
    // The surface count stands before the vertices, though the surfaces themselves follow them, so
    // it must be read now and kept.
    const int32_t surfaces = r.I32();
    for (int32_t i = 0; i < e.vertexCount && r.Ok(); ++i) {
        std::array<float, 3> p;
        r.Floats(p.data(), 3);
        // The first 12 bytes of a vertex are its position, just read; the rest is not checked.
        r.Take(VertexLayout::kSize - 12);
        e.vertices.push_back(p);
    }
    for (int32_t i = 0; i < surfaces && r.Ok(); ++i) {
        Surface s;
        s.name = r.Name();
        r.Take(4);
        s.indexCount = r.I32();
        s.firstIndex = r.I32();
        r.Take(8);
        s.own = r.Byte();
        r.Floats(s.diffuse, 4);
        r.Floats(s.ambient, 4);
        // Diffuse and ambient took 2 x 4 floats, 32 bytes, so this leaves the reader at the end of
        // the material.
        r.Take(SurfaceBodyLayout::kMaterialSize - 32);
        for (uint32_t& field : s.renderStates) field = r.U32();
        // Skips what the serial form holds beyond its 32-bit fields, to land on the own-vertex
        // count or the next surface.
        r.Take(kRenderStateRecordSerialSize - 4 * kRenderStateRecordFieldCount);
        if (s.own) {
            s.ownCount = r.I32();
            for (int32_t k = 0; k < s.ownCount && r.Ok(); ++k) r.Take(OwnVertexLayout::kSize);
        }
        e.surfaces.push_back(s);
    }
    if (e.kind == kEffect) {
        Effect& f = e.effect;
        f.type = r.I32();
        f.name = r.Name();
        r.Floats(f.values, EffectBodyLayout::kValueCount);
        f.radius = r.F32();
        f.liveCount = r.I32();
        f.capacity = r.I32();
        r.Floats(f.size, 3);
        f.linkCount = r.I32();
        for (int32_t i = 0; i < f.linkCount && r.Ok(); ++i) r.Name();
    }
    return r.Ok();
}

// ---- Checking ----

class Report {
public:
    // Adds one problem. Nothing is thrown, so one run can list many differences.
    void Fail(const std::string& what) { problems.push_back(what); }
    template <class T, class U>
    void Expect(const std::string& what, const T& got, const U& wanted) {
        // Compares exactly, with no tolerance for floats, and a NaN counts as a mismatch since it
        // equals nothing.
        if (!(got == wanted)) {
            std::ostringstream s;
            // Nine significant digits are enough to tell any two different floats apart, so a
            // mismatch never prints as two equal numbers.
            s.precision(9);
            s << what << ": " << got << ", not " << wanted;
            Fail(s.str());
        }
    }
    std::vector<std::string> problems;
};

Vec V(const float* p) { return {p[0], p[1], p[2]}; }

bool Same3(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// A local position of a cell in the frame of another, over the nearest image of the world.
Vec InCell(Vec local, int from, int to) {
    const CellPoint a = CellCentre(from);
    const CellPoint b = CellCentre(to);
    // Moves the origin from one cell centre to the other. Cell 2 has its centre at (0.5, 0.5, 1.5)
    // and cell 6 at (0.5, 0.5, 0.5), so going from 2 to 6 adds 5000 to z.
    Vec d{(a.x - b.x) * kCellUnits, (a.y - b.y) * kCellUnits, (a.z - b.z) * kCellUnits};
    for (double* c : {&d.x, &d.y, &d.z}) {
        // The world repeats every four cell units, 20000 local units. Centres at 1.5 and -1.5 give
        // 15000, which becomes -5000, the shorter way round. A distance of exactly 10000 is
        // equally near both ways and is left alone.
        if (*c > 2 * kCellUnits) *c -= 4 * kCellUnits;
        if (*c < -2 * kCellUnits) *c += 4 * kCellUnits;
    }
    return local + d;
}

void CheckHeader(Report& rep, const Header& h) {
    rep.Expect("flight speed", h.flightSpeed, 68.913376f);
    rep.Expect("near plane", h.nearPlane, 3.0f);
    rep.Expect("far plane", h.farPlane, 5000.0f);
    rep.Expect("view mode", h.viewMode, 0);
    rep.Expect("zoom", h.zoom, 11.55f);
    const float point[3] = {0.49080732f, 0.50237125f, 0.7101767f};
    const float position[3] = {45.963448f, -11.856258f, -1050.8837f};
    if (!Same3(h.worldPoint, point)) rep.Fail("camera world point differs");
    if (!Same3(h.position, position)) rep.Fail("camera position differs");
    // Upper left 3 x 3 part of the orientation. These numbers are rounded to five decimals, hence
    // the tolerance of 5e-5 below; the fourth row and column are not compared.
    const float rows[3][3] = {{-0.99557f, 0, -0.09404f}, {0, 1, 0}, {0.09404f, 0, -0.99557f}};
    bool near = true;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) near = near && std::fabs(h.orientation[r * 4 + c] - rows[r][c]) <= 5e-5;
    }
    if (!near) rep.Fail("camera orientation differs");
    rep.Expect("entity count", h.entityCount, 4);
}

void CheckKeys(Report& rep, const std::vector<Key>& keys) {
    rep.Expect("key count", static_cast<int>(keys.size()), kKeyCount);
    // The code below indexes up to key 1529, so a route of another length is reported and left
    // there.
    if (static_cast<int>(keys.size()) != kKeyCount) return;
    for (const GivenKey& g : kGivenKeys) {
        const Key& k = keys[g.index];
        if (k.time != g.time || !Same3(k.position, g.position) || k.cell != g.cell || !Same3(k.up, g.up) ||
            !Same3(k.view, g.view)) {
            rep.Fail("key " + std::to_string(g.index) + " differs from the given key");
        }
    }
    double largest = 0;
    for (int i = 1; i < kKeyCount; ++i) {
        // The difference is taken in double, so it is exact enough for the comparison with the
        // limit late in the route, where the times are large.
        const double step = double(keys[i].time) - double(keys[i - 1].time);
        if (step < 0) rep.Fail("key " + std::to_string(i) + " goes back in time");
        // Only step 1 may be zero, and the check after the loop demands that it is: times must be
        // equal at keys 0 and 1 and rise from there on.
        if (step == 0 && i != 1) rep.Fail("key " + std::to_string(i) + " has the time of the key before");
        largest = std::max(largest, step);
    }
    if (keys[1].time != keys[0].time) rep.Fail("keys 0 and 1 do not share their time");
    if (largest > kLargestStep) rep.Fail("a step between keys is longer than 0.5155 s");
    rep.Expect("last key time", keys.back().time, kLastTime);

    std::vector<int> runs;
    std::vector<std::pair<int, int>> counts;
    for (const Key& k : keys) {
        // Adds a cell only when it differs from the one before: keys in 6, 6, 15, 15, 6 give 6,
        // 15, 6.
        if (runs.empty() || runs.back() != k.cell) runs.push_back(k.cell);
        auto it = std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == k.cell; });
        if (it == counts.end()) counts.push_back({k.cell, 1});
        else ++it->second;
        for (float c : k.position) {
            // Written as a negated test so that a NaN coordinate fails too. The break gives one
            // report for a key, however many coordinates are out.
            if (!(std::fabs(c) <= kPositionBound)) {
                rep.Fail("a key lies outside +-2499 of its cell");
                break;
            }
        }
        for (const float* v : {k.up, k.view}) {
            // Up and view need not be unit vectors, but one shorter than 0.001 gives no usable
            // direction.
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || Length(V(v)) < 1e-3) {
                rep.Fail("a key has no up or view direction");
            }
        }
    }
    if (runs != std::vector<int>(std::begin(kCellRuns), std::end(kCellRuns))) {
        rep.Fail("the keys do not visit the cells 6, 15, 6, 2, 3, 7, 6, 2, 6, 2 in turn");
    }
    // The counts were gathered in order of first visit, the table has another order; sorting both
    // by cell makes them comparable.
    std::sort(counts.begin(), counts.end());
    std::vector<std::pair<int, int>> wanted(std::begin(kCellCounts), std::end(kCellCounts));
    std::sort(wanted.begin(), wanted.end());
    if (counts != wanted) rep.Fail("the keys per cell are not 768 (6), 421 (15), 163 (3), 112 (2), 66 (7)");
}

// The camera's eye along the route as the flight flies it: the Catmull-Rom segment from the second to the
// third key of every window of four, its control points in the fourth key's cell.
struct RoutePoint {
    double time;
    Vec eye;  // in the frame of the given cell
};

// Gives four eye points for each window of four keys, in order of time and in the units of
// frameCell. Fewer than four keys give none.
std::vector<RoutePoint> SampleRoute(const std::vector<Key>& keys, int frameCell) {
    std::vector<RoutePoint> out;
    // The flown segment runs between the middle keys, so the first is from key 1 to key 2 and the
    // last from key 1527 to key 1528; keys 0 and 1529 only shape the curve.
    for (size_t i = 0; i + 3 < keys.size(); ++i) {
        const int ref = keys[i + 3].cell;
        Vec p[4];
        for (int j = 0; j < 4; ++j) {
            const Key& k = keys[i + j];
            // InCell shifts eye positions, but keys hold negated ones. Negating before and after
            // applies the shift with the right sign and keeps the control points in the keys' own
            // convention.
            p[j] = InCell(V(k.position) * -1.0, k.cell, ref) * -1.0;
        }
        // With equal middle keys the outer points would still bend the curve; making all four
        // equal keeps the eye still for the whole segment.
        if (Same3(keys[i + 1].position, keys[i + 2].position)) p[0] = p[3] = p[1];
        const double t0 = keys[i + 1].time;
        const double t1 = keys[i + 2].time;
        // Samples at 0, 0.25, 0.5 and 0.75. The end of a segment is left out because the next
        // window starts there, which would give the same point twice.
        for (int s = 0; s < 4; ++s) {
            const double t = s / 4.0;
            const double t2 = t * t;
            const double t3 = t2 * t;
            // Catmull-Rom polynomial: at t = 0 it gives p[1] and at t = 1 the terms sum to 2 p[2],
            // halved to p[2], so neighbouring segments meet at the keys.
            const Vec q = (p[1] * 2.0 + (p[2] - p[0]) * t + (p[0] * 2.0 - p[1] * 5.0 + p[2] * 4.0 - p[3]) * t2 +
                           (p[1] * 3.0 - p[0] - p[2] * 3.0 + p[3]) * t3) *
                          0.5;
            out.push_back({t0 + (t1 - t0) * t, InCell(q * -1.0, ref, frameCell)});
        }
    }
    return out;
}

void CheckShellWindow(Report& rep, const std::vector<Key>& keys, const Entity& shell) {
    // Value 1 of the effect is in thousands of units: 0.3543958 gives an open distance of about
    // 354.4.
    const double openDistance = double(shell.effect.values[1]) * 1000.0;
    const Vec centre{shell.placement[12], shell.placement[13], shell.placement[14]};
    // Sampled in the shell's cell, so the points can be compared with the placement's translation,
    // which is in that cell's units.
    const std::vector<RoutePoint> route = SampleRoute(keys, shell.cell);
    std::optional<size_t> first;
    std::optional<size_t> last;
    for (size_t i = 0; i < route.size(); ++i) {
        if (Length(route[i].eye - centre) < openDistance) {
            if (!first) first = i;
            last = i;
        }
    }
    if (!first) {
        rep.Fail("the route never comes within the shell's open distance");
        return;
    }
    // The first and last samples inside bound one window; a sample outside between them means the
    // route left and came back, so the window is not unbroken.
    for (size_t i = *first; i <= *last; ++i) {
        if (Length(route[i].eye - centre) >= openDistance) {
            rep.Fail("the route leaves the shell's open distance between entering and leaving it for good");
            break;
        }
    }
    if (std::fabs(route[*first].time - kShellEntry) > kShellWindowSlack) {
        rep.Fail("the route comes within the shell's open distance at " + std::to_string(route[*first].time) +
                 " s, not about 12 s");
    }
    if (std::fabs(route[*last].time - kShellExit) > kShellWindowSlack) {
        rep.Fail("the route leaves the shell's open distance at " + std::to_string(route[*last].time) +
                 " s, not about 86 s");
    }
}

// The glyph entity within a narrow cone ahead of the eye, nearer than the far plane.
void CheckInView(Report& rep, const std::string& camera, Vec eye, Vec forward, Vec target, int cell) {
    // The eye must be given in cell 6's units, as the target is brought into that frame before the
    // subtraction.
    const Vec d = InCell(target, cell, 6) - eye;
    const double cosine = Dot(d, forward) / (Length(d) * Length(forward));
    const double kPi = 3.14159265358979;
    // The distance limits equal the header's expected near and far planes. The angle is measured
    // from the view direction, so a cosine above cos 20 degrees, about 0.94, passes. A NaN fails,
    // as the whole condition is negated.
    if (!(Length(d) > 3.0 && Length(d) < 5000.0 && cosine > std::cos(kGlyphViewAngle * kPi / 180))) {
        rep.Fail("the glyph entity is not inside the view of the " + camera);
    }
}

int SlotOfName(const std::string& name) {
    // Slot 0 is the answer for names that do not fit the pattern, the same as for digits 000. The
    // length test also keeps substr from throwing on a short name.
    if (name.empty() || name[0] != 't' || name.size() <= size_t(SceneBlockLimits::kSlotNameStart)) return 0;
    const std::string rest = name.substr(SceneBlockLimits::kSlotNameStart);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) return 0;
    // At most eight digits, which is as many as 32 bits can hold.
    const std::string digits = rest.substr(0, std::min<size_t>(dot, 8));
    uint32_t value = 0;
    for (char c : digits) {
        // Hexadecimal, upper case only: 013 goes 0, 1, 16 + 3 = 19. Another character still shifts
        // the value but adds nothing, so it counts as a zero digit.
        value <<= 4;
        if (c >= '0' && c <= '9') value += uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F') value += uint32_t(c - 'A' + 10);
    }
    return value < uint32_t(SceneBlockLimits::kTextureSlots) ? int(value) : 0;
}

void CheckCamera(Report& rep, const Entity& e) {
    rep.Expect("cam1 kind", e.kind, kCamera);
    rep.Expect("cam1 cell", e.cell, 6);
    rep.Expect("cam1 placement kind", e.placementKind, kStatic);
    rep.Expect("cam1 path mode", e.pathMode, 0);
    rep.Expect("cam1 path start cell", e.pathStartCell, 6);
    rep.Expect("cam1 target cell", e.targetCell, 6);
    rep.Expect("cam1 has motion path", e.hasMotion, 0);
    rep.Expect("cam1 has tracks", e.hasTracks, 0);
    rep.Expect("cam1 primitive", e.primitive, kTriangleList);
    // Six faces of two triangles with three vertices each.
    rep.Expect("cam1 vertex count", e.vertexCount, 36);
    std::set<std::tuple<float, float, float>> corners;
    for (const auto& p : e.vertices) {
        for (float c : p) {
            if (std::fabs(c) != 50.0f) rep.Fail("cam1 is not a cube of side 100 around its origin");
        }
        corners.insert({p[0], p[1], p[2]});
    }
    // Coordinates of 50 or -50 allow just eight different points, so finding eight means that
    // every corner of the cube is used.
    if (corners.size() != 8) rep.Fail("cam1 is not a cube of side 100 around its origin");
    rep.Expect("cam1 surface count", static_cast<int>(e.surfaces.size()), 1);
    if (e.surfaces.size() == 1) {
        const Surface& s = e.surfaces[0];
        rep.Expect("cam1 surface name", s.name, std::string("ENTITY"));
        rep.Expect("cam1 surface index count", s.indexCount, 36);
        rep.Expect("cam1 surface first index", s.firstIndex, 0);
        for (int c = 0; c < 4; ++c) {
            if (s.diffuse[c] != 1.0f || s.ambient[c] != 1.0f) rep.Fail("cam1's material is not white");
        }
    }
    CheckKeys(rep, e.keys);
}

void CheckEffect(Report& rep, const Entity& e, const GivenEffect& g) {
    const std::string who = std::string("\"") + g.name + "\" ";
    rep.Expect(who + "kind", e.kind, kEffect);
    rep.Expect(who + "cell", e.cell, 6);
    rep.Expect(who + "placement kind", e.placementKind, kDynamic);
    rep.Expect(who + "vertex count", e.vertexCount, 6);
    rep.Expect(who + "primitive", e.primitive, kTriangleList);
    if (e.scale[0] != 1.0f || e.scale[1] != 1.0f || e.scale[2] != 1.0f) rep.Fail(who + "scale is not 1");
    rep.Expect(who + "sphere radius", e.sphereRadius, g.radius);
    rep.Expect(who + "has motion path", e.hasMotion, 0);
    rep.Expect(who + "has tracks", e.hasTracks, 0);

    const Effect& f = e.effect;
    rep.Expect(who + "type", f.type, g.type);
    rep.Expect(who + "effect name", f.name, std::string(g.name));
    rep.Expect(who + "value 0", f.values[0], 0.0f);
    // The table starts at value 1, hence i - 1. It holds 24 numbers, so kValueCount must not
    // exceed 25.
    for (int i = 1; i < EffectBodyLayout::kValueCount; ++i) {
        rep.Expect(who + "value " + std::to_string(i), f.values[i], g.values[i - 1]);
    }
    rep.Expect(who + "radius", f.radius, g.radius);
    rep.Expect(who + "live count", f.liveCount, 0);
    rep.Expect(who + "capacity", f.capacity, 6144);
    if (f.size[0] != 1.0f || f.size[1] != 1.0f || f.size[2] != 1.0f) rep.Fail(who + "size is not (1, 1, 1)");
    rep.Expect(who + "link count", f.linkCount, 0);

    rep.Expect(who + "surface count", e.surfaces.size(), g.surfaces.size());
    // A wrong surface count is already reported; the surfaces both sides have are still compared.
    for (size_t i = 0; i < std::min(e.surfaces.size(), g.surfaces.size()); ++i) {
        const Surface& s = e.surfaces[i];
        const GivenSurface& w = g.surfaces[i];
        const std::string at = who + "surface " + std::to_string(i) + " ";
        rep.Expect(at + "name", s.name, std::string(w.name));
        rep.Expect(at + "slot", SlotOfName(s.name), w.slot);
        rep.Expect(at + "own vertices", s.own != 0, w.own);
        if (w.own) rep.Expect(at + "own vertex count", s.ownCount, kOwnVertexCount);
        const uint32_t* rs = s.renderStates;
        if (rs[kAlphaBlendField] == 0 || rs[kSrcBlendField] != kBlendSrcAlpha || rs[kDestBlendField] != kBlendOne) {
            rep.Fail(at + "does not blend additively");
        }
        rep.Expect(at + "z enable", rs[kZEnableField], 0u);
        if (w.cullMode != 0) rep.Expect(at + "cull mode", rs[kCullField], uint32_t(w.cullMode));
    }
}

}  // namespace

// Returns the differences found, or an empty list if there are none. The reads below follow the
// serial order of the header, so they can't be rearranged.
std::vector<std::string> CheckBuiltinBlock(const uint8_t* data, size_t size) {
    Report rep;
    rep.Expect("block size", size, kBuiltinSceneBlockSize);

    Reader r(data, size);
    Header h{};
    h.flightSpeed = r.F32();
    h.nearPlane = r.F32();
    h.farPlane = r.F32();
    r.Take(SceneHeaderLayout::kReservedSize);
    r.Floats(h.orientation, 16);
    h.viewMode = r.I32();
    h.zoom = r.F32();
    r.Take(SceneHeaderLayout::kStoredViewCount * StoredViewLayout::kSize);
    r.Floats(h.worldPoint, 3);
    r.Floats(h.position, 3);
    h.entityCount = r.I32();
    if (!r.Ok()) {
        rep.Fail("the block ends inside its header");
        return rep.problems;
    }
    CheckHeader(rep, h);

    std::vector<Entity> entities;
    // Reads at most four records, whatever the header claims; a different count has been reported
    // by CheckHeader.
    for (int32_t i = 0; i < h.entityCount && i < 4; ++i) {
        Entity e;
        if (!ReadEntity(r, e)) {
            rep.Fail("the block ends inside entity record " + std::to_string(i));
            return rep.problems;
        }
        entities.push_back(std::move(e));
    }
    // Catches bytes left after the last record, which no read would notice.
    if (r.At() != size) rep.Fail("the records end at byte " + std::to_string(r.At()) + ", not at the block's end");

    const char* names[4] = {"cam1", "hText shell", "pictures shell", "shell"};
    for (size_t i = 0; i < entities.size(); ++i) {
        rep.Expect("entity " + std::to_string(i) + " name", entities[i].name, std::string(names[i]));
    }
    // The indexing below needs all four entities.
    if (entities.size() != 4) return rep.problems;

    const Entity& cam = entities[0];
    CheckCamera(rep, cam);
    for (int i = 0; i < 3; ++i) CheckEffect(rep, entities[i + 1], kGivenEffects[i]);

    // CheckCamera has reported a wrong key count; sampling such a route would only add misleading
    // problems, and key 1 might not exist.
    if (cam.keys.size() == size_t(kKeyCount)) {
        CheckShellWindow(rep, cam.keys, entities[3]);
        const Entity& glyphs = entities[1];
        const Vec target{glyphs.placement[12], glyphs.placement[13], glyphs.placement[14]};
        // The third row of the orientation is the direction the camera looks.
        const Vec forward{h.orientation[8], h.orientation[9], h.orientation[10]};
        CheckInView(rep, "header's camera", V(h.position) * -1.0, forward, target, glyphs.cell);
        const Key& k = cam.keys[1];
        CheckInView(rep, "camera at key 1", InCell(V(k.position) * -1.0, k.cell, 6), V(k.view), target, glyphs.cell);
    }
    return rep.problems;
}

}  // namespace sceneblock
