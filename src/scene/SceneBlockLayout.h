// SceneBlockLayout: the byte layout of a scene block, shared by the block's writer (tools/scene_block) and
// its reader. Everything is little-endian with no padding: float32 IEEE single, int32 signed, uint16, byte;
// a matrix is sixteen float32 in row order, a vec3 three float32, a name a run of bytes ending in NUL.
//
// A block is the header, then the entity records. An entity record is, in this order:
//   int32 kind | name | camera path record (kind Camera only) | sound record (kind Sound only)
//   | int32 has motion path | motion path record (when nonzero) | int32 has tracks | tracks record (when
//   nonzero) | entity body | vertex records (body's vertex count) | surface records (body's surface count)
//   | effect record (kind Effect only)
// A surface record is its name, the surface body, then, when the body's own-vertices byte is nonzero, an
// int32 own vertex count and that many own vertex records. A tracks record is an int32 track count and per
// track the track head, its name, an int32 key count and that many track keys. An effect record is an int32
// type id, its name, the effect body and the body's link count of link names.
//
// Each *Layout below gives the byte offsets of a fixed run of fields and its size.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/RenderStateRecord.h"

struct SceneHeaderLayout {
    static constexpr size_t kFlightSpeed = 0;
    static constexpr size_t kNearPlane = 4;
    static constexpr size_t kFarPlane = 8;
    static constexpr size_t kReserved = 12;  // 28 bytes, read and ignored
    static constexpr size_t kCameraOrientation = 40;
    static constexpr size_t kViewMode = 104;
    static constexpr size_t kZoom = 108;
    static constexpr size_t kStoredViews = 112;  // kStoredViewCount StoredViewLayout records
    static constexpr size_t kCameraWorldPoint = 448;
    static constexpr size_t kCameraPosition = 460;
    static constexpr size_t kEntityCount = 472;
    static constexpr size_t kSize = 476;

    static constexpr size_t kReservedSize = 28;
    static constexpr int kStoredViewCount = 4;
};

// One of the header's stored views.
struct StoredViewLayout {
    static constexpr size_t kMatrix = 0;
    static constexpr size_t kPosition = 64;
    static constexpr size_t kValue0 = 76;
    static constexpr size_t kValue1 = 80;
    static constexpr size_t kSize = 84;
};

// The fixed run of an entity record from its vertex count to its surface count.
struct EntityBodyLayout {
    static constexpr size_t kVertexCount = 0;
    static constexpr size_t kPrimitive = 4;
    static constexpr size_t kPlacement = 8;
    static constexpr size_t kLocal = 72;
    static constexpr size_t kWorld = 136;
    static constexpr size_t kScale = 200;
    static constexpr size_t kSphereRadius = 212;
    static constexpr size_t kCell = 216;
    static constexpr size_t kHidden = 220;  // byte 0 the flag, bytes 1-3 ignored
    static constexpr size_t kCollidable = 224;
    static constexpr size_t kBlended = 228;
    static constexpr size_t kLatePass = 232;
    static constexpr size_t kPlacementKind = 236;
    static constexpr size_t kTargetCell = 240;
    static constexpr size_t kTargetOffset = 244;
    static constexpr size_t kSurfaceCount = 256;
    static constexpr size_t kSize = 260;
};

// One vertex record of an entity: vec3 position, float32 u, v, uint16 index.
struct VertexLayout {
    static constexpr size_t kPosition = 0;
    static constexpr size_t kU = 12;
    static constexpr size_t kV = 16;
    static constexpr size_t kIndex = 20;
    static constexpr size_t kSize = 22;
};

// The run of a surface record after its name.
struct SurfaceBodyLayout {
    static constexpr size_t kTextureNumber = 0;
    static constexpr size_t kIndexCount = 4;
    static constexpr size_t kFirstIndex = 8;
    static constexpr size_t kUScroll = 12;
    static constexpr size_t kVScroll = 16;
    static constexpr size_t kOwnVertices = 20;  // one byte
    static constexpr size_t kMaterial = 21;     // D3DMATERIAL9: diffuse, ambient, specular, emissive RGBA, power
    static constexpr size_t kRenderStates = 89;  // the RenderStateRecord serial form
    static constexpr size_t kSize = 201;

    static constexpr size_t kMaterialSize = 68;
};
static_assert(SurfaceBodyLayout::kSize ==
              SurfaceBodyLayout::kRenderStates + kRenderStateRecordSerialSize);

// One own vertex of a surface: vec3 position, float32 u, v, uint16 own index, uint16 index of the entity
// vertex it copies.
struct OwnVertexLayout {
    static constexpr size_t kPosition = 0;
    static constexpr size_t kU = 12;
    static constexpr size_t kV = 16;
    static constexpr size_t kOwnIndex = 20;
    static constexpr size_t kEntityIndex = 22;
    static constexpr size_t kSize = 24;
};

struct CameraPathLayout {
    static constexpr size_t kIgnored = 0;
    static constexpr size_t kSpeed = 4;  // replaced by the speed setting when read
    static constexpr size_t kStartPosition = 8;
    static constexpr size_t kStartWorldPoint = 20;
    static constexpr size_t kStartCell = 32;
    static constexpr size_t kStartMatrix = 36;
    static constexpr size_t kMode = 100;  // 0 timed, 1 at speed
    static constexpr size_t kKeyCount = 104;
    static constexpr size_t kSize = 108;  // the path keys follow
};

struct PathKeyLayout {
    static constexpr size_t kTime = 0;
    static constexpr size_t kPosition = 4;
    static constexpr size_t kCell = 16;
    static constexpr size_t kUp = 20;
    static constexpr size_t kView = 32;
    static constexpr size_t kSize = 44;
};

// A sound record is the wave file's name, then this run.
struct SoundBodyLayout {
    static constexpr size_t kValues = 0;  // four float32
    static constexpr size_t kSize = 16;
};

struct MotionPathLayout {
    static constexpr size_t kTransform = 0;
    static constexpr size_t kTag = 64;
    static constexpr size_t kTotalLength = 68;  // replaced when the path is measured
    static constexpr size_t kPointCount = 72;
    static constexpr size_t kSize = 76;  // the motion points follow
};

struct MotionPointLayout {
    static constexpr size_t kCell = 0;
    static constexpr size_t kLength = 4;
    static constexpr size_t kForward = 8;
    static constexpr size_t kPosition = 20;
    static constexpr size_t kScale = 32;
    static constexpr size_t kUp = 44;
    static constexpr size_t kSize = 56;
};

// The run of a track before its name; the name, an int32 key count and the keys follow.
struct TrackHeadLayout {
    static constexpr size_t kSlot = 0;
    static constexpr size_t kCode = 4;
    static constexpr size_t kRadius = 8;
    static constexpr size_t kClock = 12;
    static constexpr size_t kScale = 16;
    static constexpr size_t kSize = 20;
};

struct TrackKeyLayout {
    static constexpr size_t kIgnored = 0;
    static constexpr size_t kPoint = 4;    // time, value
    static constexpr size_t kTangent = 12;
    static constexpr size_t kExtraA = 20;
    static constexpr size_t kExtraB = 28;
    static constexpr size_t kSize = 36;
};

// The run of an effect record after its name; the link names follow.
struct EffectBodyLayout {
    static constexpr size_t kValues = 0;  // kEffectValueCount float32, value 0 first
    static constexpr size_t kRadius = 100;
    static constexpr size_t kLiveCount = 104;
    static constexpr size_t kCapacity = 108;
    static constexpr size_t kSizeVector = 112;  // vec3
    static constexpr size_t kLinkCount = 124;
    static constexpr size_t kSize = 128;

    static constexpr int kValueCount = 25;
};

// What a well-formed block keeps within. Name limits are the characters before the NUL.
struct SceneBlockLimits {
    static constexpr int kEntityNameLength = 19;
    static constexpr int kSurfaceNameLength = 79;
    static constexpr int kSoundNameLength = 79;
    static constexpr int kTrackNameLength = 19;
    static constexpr int kEffectNameLength = 79;
    static constexpr int kLinkNameLength = 19;
    static constexpr int kMaxSurfaces = 25;
    static constexpr int kMaxVertices = 65536;
    static constexpr int kTrackSlots = 15;  // slots 0..14
    static constexpr int kFirstPrimitive = 4;  // triangle list
    static constexpr int kLastPrimitive = 6;   // triangle fan
    static constexpr int kLastViewMode = 3;    // 0 perspective, 1..3 orthographic
    static constexpr int kCellCount = 64;
    static constexpr int kTextureSlots = 23;
    static constexpr int32_t kNoCell = static_cast<int32_t>(0xDEAFADDD);  // target cell: none
    // A surface name that begins with 't' names its texture slot from this character on, in hexadecimal
    // before the first '.' ("texture" and two backslashes are nine characters).
    static constexpr int kSlotNameStart = 9;
};
