/*
 * Turns plain scene records into one flat run of bytes, and supplies ready-made records to fill a
 * scene with. WriteSceneBlock writes the header and then the entities in turn, and WriteEntity
 * calls the smaller writers for the parts an entity has. They share one ByteSink that appends to a
 * single vector, so the order of the calls is the format: swapping two writes or adding one shifts
 * everything behind it. The builders further down only fill records and write no bytes.
 */
#include "scene_block/SceneBlockWriter.h"

#include <cstring>

#include "base/RenderStateManager.h"

namespace sceneblock {

namespace {

// Appends values least significant byte first and without alignment padding, so gaps in the layout
// have to be written out with Zeros.
class ByteSink {
public:
    explicit ByteSink(Bytes& out) : out(out) {}

    void Byte(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) {
        Byte(uint8_t(v));
        Byte(uint8_t(v >> 8));
    }
    // Shifting fixes the byte order whatever the host uses: 0x12345678 goes out as 78 56 34 12.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // Copies the bit pattern instead of converting the number: 1.0f is 0x3f800000 and goes out as
    // 00 00 80 3f.
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Vec3(const D3DXVECTOR3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Matrix(const D3DXMATRIX& m) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) F32(m.m[r][c]);
        }
    }
    void Colour(const D3DCOLORVALUE& c) {
        F32(c.r);
        F32(c.g);
        F32(c.b);
        F32(c.a);
    }
    // No length is stored; the zero byte alone marks the end, so a three-letter name takes four
    // bytes.
    void Name(const std::string& name) {
        out.insert(out.end(), name.begin(), name.end());
        Byte(0);
    }
    void Zeros(size_t n) { out.insert(out.end(), n, uint8_t(0)); }
    // A declared count replaces only the number, not the records. With two keys held and 5
    // declared, 5 is written and two keys follow.
    void Count(size_t held, const std::optional<int32_t>& declared) {
        I32(declared ? *declared : static_cast<int32_t>(held));
    }

    Bytes& out;
};

void WriteHeader(ByteSink& s, const HeaderRecord& h, int32_t entityCount) {
    s.F32(h.flightSpeed);
    s.F32(h.nearPlane);
    s.F32(h.farPlane);
    s.Zeros(SceneHeaderLayout::kReservedSize);
    s.Matrix(h.cameraOrientation);
    s.I32(h.viewMode);
    s.F32(h.zoom);
    for (const StoredViewRecord& view : h.storedViews) {
        s.Matrix(view.matrix);
        s.Vec3(view.position);
        s.F32(view.value0);
        s.F32(view.value1);
    }
    s.Vec3(h.cameraWorldPoint);
    s.Vec3(h.cameraPosition);
    s.I32(entityCount);
}

void WriteCameraPath(ByteSink& s, const CameraPathRecord& p) {
    s.Zeros(4);
    s.F32(p.speed);
    s.Vec3(p.startPosition);
    s.Vec3(p.startWorldPoint);
    s.I32(p.startCell);
    s.Matrix(p.startMatrix);
    s.I32(p.mode);
    s.Count(p.keys.size(), p.declaredKeyCount);
    for (const PathKeyRecord& k : p.keys) {
        s.F32(k.time);
        s.Vec3(k.position);
        s.I32(k.cell);
        s.Vec3(k.up);
        s.Vec3(k.view);
    }
}

void WriteSound(ByteSink& s, const SoundRecord& sound) {
    s.Name(sound.waveName);
    for (float v : sound.values) s.F32(v);
}

void WriteMotionPath(ByteSink& s, const MotionPathRecord& m) {
    s.Matrix(m.transform);
    s.I32(m.tag);
    s.F32(m.totalLength);
    s.Count(m.points.size(), m.declaredPointCount);
    for (const MotionPointRecord& p : m.points) {
        s.I32(p.cell);
        s.F32(p.length);
        s.Vec3(p.forward);
        s.Vec3(p.position);
        s.Vec3(p.scale);
        s.Vec3(p.up);
    }
}

void WriteTracks(ByteSink& s, const std::vector<TrackRecord>& tracks, const std::optional<int32_t>& declared) {
    s.Count(tracks.size(), declared);
    for (const TrackRecord& t : tracks) {
        s.I32(t.slot);
        s.I32(t.code);
        s.F32(t.radius);
        s.F32(t.clock);
        s.F32(t.scale);
        s.Name(t.name);
        s.Count(t.keys.size(), t.declaredKeyCount);
        // Each key takes 36 bytes: four zeros, then eight floats.
        for (const TrackKeyRecord& k : t.keys) {
            s.Zeros(4);
            s.F32(k.time);
            s.F32(k.value);
            for (float v : k.tangent) s.F32(v);
            for (float v : k.extraA) s.F32(v);
            for (float v : k.extraB) s.F32(v);
        }
    }
}

void WriteSurface(ByteSink& s, const SurfaceRecord& f) {
    s.Name(f.name);
    s.I32(f.textureNumber);
    s.I32(f.indexCount);
    s.I32(f.firstIndex);
    s.F32(f.uScroll);
    s.F32(f.vScroll);
    s.Byte(f.ownVertexFlag);
    s.Colour(f.material.Diffuse);
    s.Colour(f.material.Ambient);
    s.Colour(f.material.Specular);
    s.Colour(f.material.Emissive);
    s.F32(f.material.Power);
    // The offset is noted first and the address taken only after the space is appended, because
    // growing the vector can move its storage and leave an earlier pointer dangling.
    const size_t at = s.out.size();
    s.Zeros(kRenderStateRecordSerialSize);
    WriteRenderStateRecord(f.renderStates, s.out.data() + at);
    // With the flag at 0 the surface ends here without even a count, so ownVertices and
    // declaredOwnVertexCount have no effect.
    if (f.ownVertexFlag == 0) return;
    s.Count(f.ownVertices.size(), f.declaredOwnVertexCount);
    for (const OwnVertexRecord& v : f.ownVertices) {
        s.Vec3(v.position);
        s.F32(v.u);
        s.F32(v.v);
        s.U16(v.ownIndex);
        s.U16(v.entityIndex);
    }
}

void WriteEffect(ByteSink& s, const EffectRecord& e) {
    s.I32(e.typeId);
    s.Name(e.name);
    for (float v : e.values) s.F32(v);
    s.F32(e.radius);
    s.I32(e.liveCount);
    s.I32(e.capacity);
    s.Vec3(e.size);
    s.Count(e.links.size(), e.declaredLinkCount);
    for (const std::string& link : e.links) s.Name(link);
}

// The kind decides where its own part goes: a camera path or sound directly after the name, an
// effect body at the very end, behind the surfaces.
void WriteEntity(ByteSink& s, const EntityRecord& e) {
    s.I32(static_cast<int32_t>(e.kind));
    s.Name(e.name);
    if (e.kind == EntityKind::Camera) WriteCameraPath(s, e.cameraPath);
    if (e.kind == EntityKind::Sound) WriteSound(s, e.sound);
    s.I32(e.motionPath ? 1 : 0);
    if (e.motionPath) WriteMotionPath(s, *e.motionPath);
    // Presence follows the optional, not its contents: an empty track list still writes 1 and then
    // its count. Without a list, declaredTrackCount is ignored.
    s.I32(e.tracks ? 1 : 0);
    if (e.tracks) WriteTracks(s, *e.tracks, e.declaredTrackCount);

    // The vertex and surface counts belong to the fixed part; the records themselves come after
    // it, vertices first.
    s.Count(e.vertices.size(), e.declaredVertexCount);
    s.I32(e.primitive);
    s.Matrix(e.placement);
    s.Matrix(e.local);
    s.Matrix(e.world);
    s.Vec3(e.scale);
    s.F32(e.sphereRadius);
    s.I32(e.cell);
    s.Byte(e.hidden);
    // Brings the one-byte hidden flag up to four bytes.
    s.Zeros(3);
    s.I32(e.collidable);
    s.I32(e.blended);
    s.I32(e.latePass);
    s.I32(static_cast<int32_t>(e.placementKind));
    s.I32(e.targetCell);
    s.Vec3(e.targetOffset);
    s.Count(e.surfaces.size(), e.declaredSurfaceCount);

    for (const VertexRecord& v : e.vertices) {
        s.Vec3(v.position);
        s.F32(v.u);
        s.F32(v.v);
        s.U16(v.index);
    }
    for (const SurfaceRecord& f : e.surfaces) WriteSurface(s, f);
    if (e.kind == EntityKind::Effect) WriteEffect(s, e.effect);
}

}  // namespace

D3DXMATRIX IdentityMatrix() {
    D3DXMATRIX m;
    // The default constructor of D3DXMATRIX leaves the elements unset, so they are cleared before
    // the diagonal is filled.
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DXMATRIX TranslationMatrix(const D3DXVECTOR3& position) {
    D3DXMATRIX m = IdentityMatrix();
    // Direct3D multiplies row vectors from the left, so the translation sits in the fourth row.
    m._41 = position.x;
    m._42 = position.y;
    m._43 = position.z;
    return m;
}

D3DMATERIAL9 WhiteMaterial() {
    // The empty braces zero the specular and emissive colours, alpha included, and the power.
    D3DMATERIAL9 m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    return m;
}

RenderStateRecord AppDefaultRenderStates() {
    RenderStateRecord r{};
    RenderStateManager::FillAppDefaults(&r);
    return r;
}

void EntityRecord::PlaceAt(const D3DXVECTOR3& position) {
    placement = TranslationMatrix(position);
    local = IdentityMatrix();
    // World can simply equal placement because the local transform was just reset to identity.
    world = placement;
}

std::vector<VertexRecord> ProxyQuadVertices(float h) {
    // Columns are x, y, u, v. Two corners appear twice because the triangles share no records.
    const float corners[6][4] = {{h, h, 1, 0}, {-h, h, 1, 1}, {h, -h, 0, 0},
                                 {h, -h, 0, 0}, {-h, h, 1, 1}, {-h, -h, 0, 1}};
    std::vector<VertexRecord> out;
    for (uint16_t i = 0; i < 6; ++i) {
        out.push_back({D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f), corners[i][2], corners[i][3], i});
    }
    return out;
}

std::vector<VertexRecord> CubeVertices(float side) {
    const float h = side / 2;
    // Per face: the outward axis and sign, and two in-face axes chosen so that corners (0,0), (1,0), (1,1)
    // and (0,1) run clockwise seen from outside.
    struct Face {
        int axis;
        float sign;
        int a;
        int b;
    };
    // In each row axis b crossed with axis a gives the outward direction, which sets the winding;
    // swapping a and b would turn that face inside out.
    const Face faces[6] = {{0, 1, 2, 1}, {0, -1, 1, 2}, {1, 1, 0, 2}, {1, -1, 2, 0}, {2, 1, 1, 0}, {2, -1, 0, 1}};
    const float corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    std::vector<VertexRecord> out;
    for (const Face& f : faces) {
        for (int k : order) {
            float p[3];
            // For side 100 the first record of the first face is x = 50, z = -50, y = -50, with u
            // = 0 and v = 1.
            p[f.axis] = f.sign * h;
            p[f.a] = corner[k][0] * h;
            p[f.b] = corner[k][1] * h;
            const uint16_t index = static_cast<uint16_t>(out.size());
            out.push_back({D3DXVECTOR3(p[0], p[1], p[2]), corner[k][0] > 0 ? 1.0f : 0.0f,
                           corner[k][1] > 0 ? 0.0f : 1.0f, index});
        }
    }
    return out;
}

// Both indices come from the record's own index, not its place in the list, so the input should be
// numbered from 0 upwards.
std::vector<OwnVertexRecord> OwnCopies(const std::vector<VertexRecord>& vertices) {
    std::vector<OwnVertexRecord> out;
    for (const VertexRecord& v : vertices) out.push_back({v.position, v.u, v.v, v.index, v.index});
    return out;
}

EntityRecord EffectEntity(int32_t typeId, const std::string& name, const D3DXVECTOR3& position, int32_t cell) {
    EntityRecord e;
    e.kind = EntityKind::Effect;
    e.name = name;
    e.cell = cell;
    e.placementKind = EntityPlacement::Dynamic;
    e.PlaceAt(position);
    e.vertices = ProxyQuadVertices(100.0f);
    SurfaceRecord surface;
    surface.name = "texture\\\\000.png";
    // Covers all six quad records; the default of 3 would cover only one triangle.
    surface.indexCount = 6;
    e.surfaces.push_back(surface);
    e.effect.typeId = typeId;
    e.effect.name = name;
    return e;
}

EntityRecord MeshEntity(const std::string& name, std::vector<VertexRecord> vertices, int32_t cell) {
    EntityRecord e;
    e.kind = EntityKind::Mesh;
    e.name = name;
    e.cell = cell;
    SurfaceRecord surface;
    // Must be read before the move below, which takes the vector's contents.
    surface.indexCount = static_cast<int32_t>(vertices.size());
    e.surfaces.push_back(surface);
    e.vertices = std::move(vertices);
    return e;
}

EntityRecord CameraEntity(const std::string& name, std::vector<PathKeyRecord> keys, int32_t cell) {
    EntityRecord e = MeshEntity(name, CubeVertices(100.0f), cell);
    e.kind = EntityKind::Camera;
    // Only the start cell follows the argument; start position and matrix keep their defaults
    // whatever the first key holds.
    e.cameraPath.startCell = cell;
    e.cameraPath.keys = std::move(keys);
    return e;
}

Bytes WriteSceneBlock(const SceneBlock& block) {
    Bytes out;
    ByteSink sink(out);
    // A declared entity count changes the header only; every held entity is still written.
    WriteHeader(sink, block.header,
                block.declaredEntityCount ? *block.declaredEntityCount : static_cast<int32_t>(block.entities.size()));
    for (const EntityRecord& e : block.entities) WriteEntity(sink, e);
    return out;
}

}  // namespace sceneblock
