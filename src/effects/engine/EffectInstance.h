// EffectInstance: the effect state of one entity of kind Effect, its payload: the type id, the 25 parameter
// values from the scene data, the five callbacks copied from the type, and the generic slots the effect
// types fill (record lists, a state block, buffers, clocks).
//
// Life cycle: built with its entity (state 1, not created); loaded (values, links, the type's callbacks);
// created once under the create gate, at load or after the links resolve, when it lies in range; from then
// on animated, updated and rendered each frame through the effect manager; and when its entity is deleted,
// released exactly once, whether or not it was created. There is no way back to "not created".
#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "base/CursorList.h"
#include "effects/engine/EffectTypeRecord.h"

class BeamElement;
class EffectManager;
class EntityLink;
class EffectRegistry;
class EffectStateBlock;
class Entity;
class FlareQuad;
class FrameParticle;
class ParticleNode;
class PerDeviceVertexBuffer;
class PointNode;

class EffectInstance {
public:
    static constexpr int kValueCount = 25;
    static constexpr int kParamNameLength = 40;
    static constexpr int kNameLength = 80;

    // The instance of owner's entity; its callbacks run on manager (which may be null: nothing runs).
    EffectInstance(Entity* owner, EffectManager* manager);
    // Runs Release (when the type has one) with the owner, removes the owner's link registrations from the
    // manager, then deletes the link list with its links.
    virtual ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // ---- Loading ----
    // Copies the five callbacks of the registered type typeId, or leaves all five null when no type has
    // that id. Returns whether a type was found.
    bool TakeType(EffectRegistry& registry);
    // Adds a link to the entity of that name, not yet resolved.
    void AddLink(const char* linkName);
    int LinkCount() const { return links ? links->count : 0; }
    EntityLink* Link(int index) const;

    // Writes a type's parameter names into name slots 1 .. count (each cut to the field); the names are
    // written and never read.
    void WriteParamNames(const char* const* names, int count);

    // ---- What the scene asks ----
    bool Created() const { return state == 0; }
    bool Has(EffectCallbackSlot slot) const { return callbacks[slot] != nullptr; }
    float CullRadius() const { return radius; }
    void ClearFlags() { updated = rendered = 0; }

    // ---- The emission clock ----
    // The accumulator grows by frameTime; an emission is due when it exceeds 0.01 / (rate + 0.00001), and
    // the accumulator then starts again from 0, so at most one emission is due per update.
    bool EmissionDue(float frameTime, float rate);

    // ---- Fields, in their stored order ----
    int32_t typeId = 0;
    char name[kNameLength] = {};
    Entity* owner;
    EffectCallback callbacks[kEffectCallbackCount] = {};
    float values[kValueCount] = {};
    char paramNames[kValueCount][kParamNameLength] = {};  // name 0 is "ZERO PLACE"
    float radius = 3.0f;
    int32_t liveCount = 0;
    int32_t capacity = 6144;
    ParticleNode* particles = nullptr;
    ParticleNode* freeParticles = nullptr;
    PointNode* points = nullptr;
    PointNode* pointsTail = nullptr;
    FrameParticle* frameParticles = nullptr;
    FrameParticle* frameParticlesTail = nullptr;
    FrameParticle* freeFrameParticles = nullptr;
    int32_t frameParticleCount = 0;
    BeamElement* elements = nullptr;
    BeamElement* elementCursor = nullptr;
    BeamElement* freeElements = nullptr;
    int32_t elementCount = 0;
    void* plates = nullptr;  // the plate and picture shells' plate array, freed by their Release
    int32_t plateCount = 0;
    PerDeviceVertexBuffer* plateBuffer = nullptr;
    void* springs = nullptr;  // the spring effects' chain list, freed by their Release
    EffectStateBlock* stateBlock = nullptr;
    PerDeviceVertexBuffer* vertexBuffer = nullptr;
    int32_t vertexCount = 0;
    FlareQuad* flares = nullptr;
    int32_t flareCount = 0;
    PtrList* links = nullptr;  // owned, with its EntityLinks; null without links
    float clock = 0.0f;
    float lastEmission = 0.0f;
    float accumulator = 0.0f;
    float phases[10] = {};
    float eyeCentres[6] = {};
    D3DXVECTOR3 size = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    D3DXVECTOR3 point = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int32_t counter = 0;
    int32_t state = 1;  // 1 not created, 0 created
    int32_t rendered = 0;
    int32_t updated = 0;
    int32_t buildCounter = 0;

private:
    EffectManager* manager_;
};
