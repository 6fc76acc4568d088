// The small records that effect types keep in the lists and slots of their EffectInstance: particle nodes,
// point nodes, frame particles, beam paths and elements, entity links and link registrations, flare quads
// and the effect state block. Each is a plain heap object with a virtual deleting destructor; the effect
// types allocate, link, reuse and free them. Every field starts at a defined value (sizes and division
// tables included), so two runs of the same scene are the same.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

class Entity;
class EffectManager;
class PerDeviceVertexBuffer;

// A particle of the sprays and galaxies, or a node of the line effects.
class ParticleNode {
public:
    ParticleNode() = default;
    virtual ~ParticleNode() = default;

    int32_t kind = 0;  // 0 particle, 1 spark
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // model space of the entity
    D3DXVECTOR3 velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 startPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 startVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float birthTime = 0.0f;
    union {
        float value;
        int32_t index;  // "jelly_fish" keeps a ring index here
    } aux = {0.0f};
    D3DXCOLOR startColour = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXCOLOR endColour = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    float life = 1.0f;
    float size = 0.0f;
    ParticleNode* next = nullptr;
};

// A point of the rotating lattices and iterative geometries.
class PointNode {
public:
    PointNode() = default;
    virtual ~PointNode() = default;

    D3DXVECTOR3 angles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 home = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float size = 0.0f;
    float aux = 0.0f;
    D3DXVECTOR3 direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int32_t state = 0;  // 1 while flung
    PointNode* next = nullptr;
    float timer = 0.0f;
};

// A particle that carries an orientation: tails, fountains, lattices, boids.
class FrameParticle {
public:
    FrameParticle();
    virtual ~FrameParticle() = default;

    D3DXMATRIX frame;  // rows 0-2 orientation, row 3 position; identity
    D3DXVECTOR3 vector = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float speed = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float birthTime = 0.0f;
    float life = 1.0f;
    D3DXCOLOR colour1 = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXCOLOR colour2 = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    FrameParticle* next = nullptr;
    int32_t child = 0;  // 1 for a particle born from another
};

// One division of a beam path: when it is reached after a sprite's birth and which way it turns.
struct BeamDivision {
    float time;
    int32_t turn;
};

// One column or beam of the beam effects.
class BeamPath {
public:
    static constexpr int kDivisions = 80;

    // A path made in drawing pass frameCount, so its first element does not advance it again in that pass.
    explicit BeamPath(int32_t frameCount);
    // Frees the divisions and the plate array.
    virtual ~BeamPath();
    BeamPath(const BeamPath&) = delete;
    BeamPath& operator=(const BeamPath&) = delete;

    float runningTime = 0.0f;
    float startTime = 0.0f;
    D3DXVECTOR3 startPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // cell-local
    int32_t lastFrame;
    int32_t done = 0;
    int32_t messageMode = 0;  // 0 random glyphs, 1 spelling the message
    int32_t messagePosition = 0;
    int32_t turnIndex = 0;
    int32_t liveCount = 0;
    int32_t emittedCount = 0;
    int32_t cell = 0;
    int32_t limit = 0;
    int32_t divisionCount = 0;
    float lastEmission = 0.0f;
    float speed = 0.0f;
    D3DXCOLOR plateColour = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    BeamDivision* divisions;  // owned, kDivisions entries, zeroed
    BYTE* extra = nullptr;    // owned: the plate array
};

// One element of a beam or one glyph of a column.
class BeamElement {
public:
    BeamElement();
    // Forgets its path (which it does not own).
    virtual ~BeamElement() { path = nullptr; }

    int32_t head = 0;  // 1 on the element that advances its path this pass
    BeamPath* path = nullptr;
    int32_t number = 0;
    int32_t elementNumber = 0;
    D3DXMATRIX frame;  // identity
    D3DXVECTOR3 vector = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float speed = 0.0f;
    int32_t value = 0;
    int32_t cell = 0;
    float birthTime = 0.0f;
    float life = 1.0f;
    int32_t flag = 0;
    D3DXCOLOR colour1 = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXCOLOR colour2 = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    BeamElement* next = nullptr;
};

// An effect's link to another entity by name; the entity is set when the link resolves.
class EntityLink {
public:
    static constexpr int kNameLength = 20;

    // The name as far as the field holds it.
    explicit EntityLink(const char* linkName);
    virtual ~EntityLink() { entity = nullptr; }

    Entity* entity = nullptr;  // not owned
    char name[kNameLength] = {};
};

// One resolved effect link, kept by the effect manager until the linking effect's instance goes.
class LinkRegistration {
public:
    LinkRegistration(Entity* linkTarget, Entity* linkOwner) : target(linkTarget), owner(linkOwner) {}
    virtual ~LinkRegistration() = default;

    Entity* target;
    Entity* owner;
};

// One element of the lens flare: six pre-transformed vertices of its own.
class FlareQuad {
public:
    static constexpr UINT kBytes = 6 * 28;
    static constexpr DWORD kFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // Makes its buffer (write-only, managed) on every restored screen device; a quad whose buffer cannot be
    // made keeps none and draws nothing.
    FlareQuad(EffectManager& manager, IDirect3DTexture9* flareTexture);
    virtual ~FlareQuad();
    FlareQuad(const FlareQuad&) = delete;
    FlareQuad& operator=(const FlareQuad&) = delete;

    PerDeviceVertexBuffer* vertexBuffer;  // owned; null when it could not be made
    IDirect3DTexture9* texture;           // not owned
    float size = 1.0f;
    float value = 0.0f;
    D3DXCOLOR colour = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    FlareQuad* next = nullptr;
};

// A small state object of a type: integer words, flags, floats and vectors, all zero but the start flag.
class EffectStateBlock {
public:
    // An array whose count is 0 (or below) is null. flags[start] := 1 when start lies inside the flags.
    EffectStateBlock(int32_t nInts, int32_t nFlags, int32_t nFloats, int32_t nVectors, int32_t start);
    virtual ~EffectStateBlock();
    EffectStateBlock(const EffectStateBlock&) = delete;
    EffectStateBlock& operator=(const EffectStateBlock&) = delete;

    int32_t* ints;  // 32-bit words; some types keep float timers in them
    int32_t* flags;
    float* floats;
    D3DXVECTOR3* vectors;
    int32_t current;
    // The array sizes.
    const int32_t intCount;
    const int32_t flagCount;
    const int32_t floatCount;
    const int32_t vectorCount;
};
