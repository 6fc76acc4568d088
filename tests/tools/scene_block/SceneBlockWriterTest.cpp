// The scene block writer: every record in the byte layout the reader follows, counts from what a record
// holds unless it declares others.
#include <gtest/gtest.h>

#include <cstring>

#include "scene/SceneBlockLayout.h"
#include "scene_block/SceneBlockWriter.h"

namespace {

using namespace sceneblock;

// Writes small hand-made scenes and checks the bytes by walking them with a running offset. Names
// are stored with their terminator and vary in length, so a record has no fixed place: each offset
// is the one before plus the sizes of all that lies between. A size that is wrong in one record
// therefore shifts the checks for the records after it. The last test leaves the bytes aside and
// checks the geometry of the cube the scenes use.
int32_t I32At(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Copies the bytes out because name lengths leave many values on odd addresses, where reading
// through a cast pointer would be undefined.
float F32At(const Bytes& b, size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Low byte first, whatever the byte order of the machine running the test.
uint16_t U16At(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Reads up to the zero byte, so the name takes one byte more than its length when an offset moves
// past it.
std::string NameAt(const Bytes& b, size_t at) { return std::string(reinterpret_cast<const char*>(b.data() + at)); }

// One entity of every record kind: a camera with two keys, a sound, a mesh with a motion path and tracks,
// and an effect with links and a surface with own vertices.
SceneBlock EveryRecord() {
    SceneBlock block;
    block.header.flightSpeed = 42.5f;
    block.header.viewMode = 2;
    block.header.cameraPosition = D3DXVECTOR3(1, 2, 3);

    PathKeyRecord key;
    key.time = 1.5f;
    key.cell = 15;
    // Both keys are equal; the test reads the second, which is right only if the first took up
    // exactly its layout size.
    block.entities.push_back(CameraEntity("cam", {key, key}));

    EntityRecord sound;
    sound.kind = EntityKind::Sound;
    sound.name = "hum";
    sound.sound.waveName = "hum.wav";
    block.entities.push_back(sound);

    EntityRecord mesh = MeshEntity("box", CubeVertices(2.0f), 20);
    MotionPathRecord motion;
    motion.points.resize(3);
    // Only the last of the three points is marked, so finding the 7 proves the size of the two
    // before it.
    motion.points[2].cell = 7;
    mesh.motionPath = motion;
    TrackRecord track;
    track.slot = 14;
    track.name = "spin";
    track.keys.resize(2);
    track.keys[1].value = 0.25f;
    mesh.tracks = std::vector<TrackRecord>{track};
    block.entities.push_back(mesh);

    EntityRecord effect = EffectEntity(33, "lens", D3DXVECTOR3(5, 6, 7));
    effect.effect.values[24] = 0.75f;
    effect.effect.links = {"box", "cam"};
    SurfaceRecord own;
    own.name = "texture\\\\015.png";
    own.ownVertexFlag = 1;
    // One own vertex for each of the effect's six vertices, which the test later finds as a count
    // of 6 and a last index of 5.
    own.ownVertices = OwnCopies(effect.vertices);
    own.renderStates.cullMode = D3DCULL_CW;
    effect.surfaces.push_back(own);
    block.entities.push_back(effect);
    return block;
}

TEST(SceneBlockWriter, EveryRecordLandsAtItsLayoutOffsets) {
    const Bytes b = WriteSceneBlock(EveryRecord());

    EXPECT_EQ(F32At(b, SceneHeaderLayout::kFlightSpeed), 42.5f);
    EXPECT_EQ(I32At(b, SceneHeaderLayout::kViewMode), 2);
    EXPECT_EQ(F32At(b, SceneHeaderLayout::kCameraPosition + 8), 3.0f);
    EXPECT_EQ(I32At(b, SceneHeaderLayout::kEntityCount), 4);

    // Camera: kind, name, path with its keys, no motion path, no tracks, the body, the cube, one surface.
    size_t at = SceneHeaderLayout::kSize;
    EXPECT_EQ(I32At(b, at), int32_t(EntityKind::Camera));
    EXPECT_EQ(NameAt(b, at + 4), "cam");
    // Four bytes of kind and four for "cam" with its terminator.
    const size_t path = at + 4 + 4;
    EXPECT_EQ(I32At(b, path + CameraPathLayout::kKeyCount), 2);
    const size_t key1 = path + CameraPathLayout::kSize + PathKeyLayout::kSize;
    EXPECT_EQ(F32At(b, key1 + PathKeyLayout::kTime), 1.5f);
    EXPECT_EQ(I32At(b, key1 + PathKeyLayout::kCell), 15);
    at = key1 + PathKeyLayout::kSize;
    EXPECT_EQ(I32At(b, at), 0);      // has motion path
    EXPECT_EQ(I32At(b, at + 4), 0);  // has tracks
    // Skips the two flags. Both are 0, so no motion path or track data stands between them and the
    // body.
    const size_t body = at + 8;
    EXPECT_EQ(I32At(b, body + EntityBodyLayout::kVertexCount), 36);
    EXPECT_EQ(I32At(b, body + EntityBodyLayout::kTargetCell), SceneBlockLimits::kNoCell);
    EXPECT_EQ(I32At(b, body + EntityBodyLayout::kSurfaceCount), 1);
    // The surfaces follow the vertices, 36 of them for the cube's twelve triangles.
    const size_t surface = body + EntityBodyLayout::kSize + 36 * VertexLayout::kSize;
    EXPECT_EQ(NameAt(b, surface), "ENTITY");
    // The 7 is "ENTITY" with its terminator.
    EXPECT_EQ(I32At(b, surface + 7 + SurfaceBodyLayout::kIndexCount), 36);
    at = surface + 7 + SurfaceBodyLayout::kSize;

    // Sound: the wave name and four values after the entity name.
    EXPECT_EQ(I32At(b, at), int32_t(EntityKind::Sound));
    EXPECT_EQ(NameAt(b, at + 8), "hum.wav");
    // The first 8 are the kind and "hum", the second 8 are "hum.wav" with its terminator.
    // EveryRecord never sets the 200, so it is the record's default.
    EXPECT_EQ(F32At(b, at + 8 + 8 + SoundBodyLayout::kValues), 200.0f);
    // Adds the two flags and a bare body: the sound has no vertices and no surfaces.
    at += 8 + 8 + SoundBodyLayout::kSize + 8 + EntityBodyLayout::kSize;

    // Mesh: the motion path and the tracks between the flags.
    EXPECT_EQ(NameAt(b, at + 4), "box");
    // Kind and name take 8 bytes and the motion path flag 4, so the path itself starts 12 bytes
    // in.
    const size_t motion = at + 8 + 4;
    EXPECT_EQ(I32At(b, at + 8), 1);
    EXPECT_EQ(I32At(b, motion + MotionPathLayout::kPointCount), 3);
    EXPECT_EQ(I32At(b, motion + MotionPathLayout::kSize + 2 * MotionPointLayout::kSize + MotionPointLayout::kCell), 7);
    const size_t tracks = motion + MotionPathLayout::kSize + 3 * MotionPointLayout::kSize;
    EXPECT_EQ(I32At(b, tracks), 1);  // has tracks
    EXPECT_EQ(I32At(b, tracks + 4), 1);  // track count
    EXPECT_EQ(I32At(b, tracks + 8 + TrackHeadLayout::kSlot), 14);
    EXPECT_EQ(NameAt(b, tracks + 8 + TrackHeadLayout::kSize), "spin");
    // "spin" with its terminator takes 5 bytes and the key count 4; the line below steps back over
    // that count to read it.
    const size_t trackKeys = tracks + 8 + TrackHeadLayout::kSize + 5 + 4;
    EXPECT_EQ(I32At(b, trackKeys - 4), 2);
    // The second key's value lies four bytes into its point.
    EXPECT_EQ(F32At(b, trackKeys + TrackKeyLayout::kSize + TrackKeyLayout::kPoint + 4), 0.25f);
    const size_t meshBody = trackKeys + 2 * TrackKeyLayout::kSize;
    EXPECT_EQ(I32At(b, meshBody + EntityBodyLayout::kCell), 20);
    at = meshBody + EntityBodyLayout::kSize + 36 * VertexLayout::kSize + 7 + SurfaceBodyLayout::kSize;

    // Effect: the surface's own vertices, then the effect record with its links.
    EXPECT_EQ(NameAt(b, at + 4), "lens");
    // Kind 4, "lens" with its terminator 5, and the two flags 8.
    const size_t effectBody = at + 4 + 5 + 8;
    EXPECT_EQ(I32At(b, effectBody + EntityBodyLayout::kPlacementKind), int32_t(EntityPlacement::Dynamic));
    // Element 12 of the placement matrix, the x of its translation; the effect was placed at 5, 6,
    // 7.
    EXPECT_EQ(F32At(b, effectBody + EntityBodyLayout::kPlacement + 12 * 4), 5.0f);
    // Steps over the six vertices and the whole first surface, then over the second surface's
    // name. Both names take 17 bytes, in this case 16 characters with two backslashes and a
    // terminator.
    const size_t secondSurface =
        effectBody + EntityBodyLayout::kSize + 6 * VertexLayout::kSize + 17 + SurfaceBodyLayout::kSize + 17;
    EXPECT_EQ(b[secondSurface + SurfaceBodyLayout::kOwnVertices], 1);
    const RenderStateRecord states = ReadRenderStateRecord(b.data() + secondSurface + SurfaceBodyLayout::kRenderStates);
    EXPECT_EQ(states.cullMode, D3DCULL_CW);
    EXPECT_EQ(states.destBlend, D3DBLEND_ONE);  // the application defaults otherwise
    const size_t own = secondSurface + SurfaceBodyLayout::kSize;
    EXPECT_EQ(I32At(b, own), 6);
    // The count of own vertices comes first in 4 bytes, then the vertices; the sixth must point at
    // entity vertex 5.
    EXPECT_EQ(U16At(b, own + 4 + 5 * OwnVertexLayout::kSize + OwnVertexLayout::kEntityIndex), 5);
    const size_t effect = own + 4 + 6 * OwnVertexLayout::kSize;
    EXPECT_EQ(I32At(b, effect), 33);
    EXPECT_EQ(NameAt(b, effect + 4), "lens");
    const size_t values = effect + 4 + 5;
    EXPECT_EQ(F32At(b, values + 24 * 4), 0.75f);
    // Not set in EveryRecord, so this is the effect record's default capacity.
    EXPECT_EQ(I32At(b, values + EffectBodyLayout::kCapacity), 6144);
    EXPECT_EQ(I32At(b, values + EffectBodyLayout::kLinkCount), 2);
    EXPECT_EQ(NameAt(b, values + EffectBodyLayout::kSize), "box");
    EXPECT_EQ(NameAt(b, values + EffectBodyLayout::kSize + 4), "cam");
    // The two link names take 4 bytes each and end the block, so nothing may follow them.
    EXPECT_EQ(b.size(), values + EffectBodyLayout::kSize + 8);
}

TEST(SceneBlockWriter, DeclaredCountsAreWrittenInsteadOfTheHeldOnes) {
    SceneBlock block;
    block.declaredEntityCount = 9;
    EntityRecord cam = CameraEntity("c", {PathKeyRecord{}});
    // A count this large must only be written out; it must not make the writer loop or allocate by
    // it.
    cam.cameraPath.declaredKeyCount = 0x7FFFFFFF;
    cam.declaredSurfaceCount = 26;
    block.entities.push_back(cam);
    const Bytes b = WriteSceneBlock(block);

    EXPECT_EQ(I32At(b, SceneHeaderLayout::kEntityCount), 9);
    // Four bytes of kind and two for the one-letter name with its terminator.
    const size_t path = SceneHeaderLayout::kSize + 4 + 2;
    EXPECT_EQ(I32At(b, path + CameraPathLayout::kKeyCount), 0x7FFFFFFF);
    // Steps over the single key really held, not the declared number, and then over the two flags.
    const size_t body = path + CameraPathLayout::kSize + PathKeyLayout::kSize + 8;
    EXPECT_EQ(I32At(b, body + EntityBodyLayout::kSurfaceCount), 26);
    // What the records hold is still all that is written.
    EXPECT_EQ(b.size(), body + EntityBodyLayout::kSize + 36 * VertexLayout::kSize + 7 + SurfaceBodyLayout::kSize);
}

TEST(SceneBlockWriter, CubeFacesAreWoundClockwiseSeenFromOutside) {
    const std::vector<VertexRecord> cube = CubeVertices(100.0f);
    ASSERT_EQ(cube.size(), 36u);
    for (size_t t = 0; t < 36; t += 3) {
        const D3DXVECTOR3& a = cube[t].position;
        const D3DXVECTOR3 e1 = cube[t + 1].position - a;
        const D3DXVECTOR3 e2 = cube[t + 2].position - a;
        // In left-handed axes a triangle that runs clockwise seen from outside has e1 x e2 pointing out.
        const D3DXVECTOR3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        const D3DXVECTOR3 centre = (cube[t].position + cube[t + 1].position + cube[t + 2].position) / 3.0f;
        // The cube surrounds the origin, so the direction from the origin to a triangle's centre
        // points outwards on every face. Only the sign matters, so the normal is not scaled to
        // unit length.
        EXPECT_GT(n.x * centre.x + n.y * centre.y + n.z * centre.z, 0.0f) << "triangle " << t / 3;
        // No vertex is shared between triangles, so each one's index is its own position in the
        // list.
        for (size_t k = t; k < t + 3; ++k) EXPECT_EQ(cube[k].index, k);
    }
}

}  // namespace
