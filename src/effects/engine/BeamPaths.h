// The beam machinery of the beam types ("plate shell", "pictures shell", "hcube shell"): trains of glowing
// sprites (BeamElements) that run out of their entity along paths (BeamPaths) of straight segments with
// right-angled turns.
//
// A path's division table says when, counted from a sprite's birth, the sprite reaches each division and
// which way it turns there, so every sprite of one path runs along the same track. In each step the first
// sprite of a path that the walk meets advances the path (it carries the head flag): the path's running time
// grows and new sprites are added behind it until the path holds its limit. The sprites are the instance's
// pooled beam elements (BeamElements.h): a dead one is reused before anything is allocated, and a path lives
// while it has live sprites.
//
// The instance keeps the active sprites (newest first), the pool, the active count, the clock and the last
// beam time; flag 0 of its state block counts the directions in which successive beams leave.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "effects/engine/BeamElements.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectRecords.h"

class EffectManager;
class Entity;

// The turn matrices, new frame = turn x frame (row vectors): 0 turns the direction (row 2) to the frame's +y,
// 1 to -y, 2 to +x, 3 to -x, 4 keeps it and 5 reverses it. A turn outside 0..5 keeps the direction.
constexpr int kTurnCount = 6;
const D3DXMATRIX& TurnMatrix(int turn);

// Where the beams of one step leave from: the entity's position P and the frame F with rows
// (D^ x U, U, D^, P), D^ the normalised direction.
struct BeamEmitter {
    D3DXVECTOR3 position;
    D3DXMATRIX frame;
};
BeamEmitter MakeBeamEmitter(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const D3DXVECTOR3& up);

// The shared start of the beam types' Update: instance radius := bounding radius := the value of the
// radius slot (SYS_RADIUS) x 1000; P := the entity's position; D := (0, 0, 10) and U := (0, 1, 0) turned by
// the rotation of its placement. False for an entity without an effect instance.
bool PrepareBeamUpdate(Entity* entity, int radiusSlot, D3DXVECTOR3* position, D3DXVECTOR3* direction,
                       D3DXVECTOR3* up);

// Fills a new path: its division table (and its plates, for the plate types), from the frame the path starts
// with at the start point.
using BuildPathFunction = void (*)(BeamPath* beam, EffectInstance& instance, const D3DXMATRIX& frame,
                                   const D3DXVECTOR3& start);

// Where the beam types differ in the shared steps.
struct BeamRules {
    // The cube beams: every step a sprite's speed := speed + age x acceleration, and it turns at every
    // division, the last included, then runs straight on; the plate beams keep the speed they were given and
    // die at their path's last division.
    bool cubeBeams = false;
    // Plate types: the plates a path has traced are collected when it advances, with these fade times.
    bool collectsPlates = false;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    BuildPathFunction buildPath = nullptr;
};

// The values of one step, taken from the type's parameters.
struct BeamValues {
    float beamRate = 0.001f;     // new beams per second, within 0.001..100
    float elementRate = 0.001f;  // sprites per second along a beam, within 0.001..2000
    int32_t limit = 1;           // live sprites per beam at most
    int32_t cap = 0;             // active sprites at most
    float fadeRate = 1.0f;       // life lost per second of age
    float speed = 0.0f;          // of every new sprite
    float acceleration = 0.0f;   // cube beams: speed gained per second of age
    float headAcceleration = 0.0f;  // a new beam's head: speed + lag x this
    D3DXCOLOR colour1 = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXCOLOR colour2 = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXCOLOR plateColour = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
};

// ---- The step ----
// The closed-shell clear: while the instance's first linked shell is closed (openness below 0.00001) every
// active sprite goes to the pool and its path is deleted, the last beam time becomes 0, the clock dt, the
// visible plates none, and up to 20 pooled sprites are freed. True when it cleared (the step ends there).
bool ClearWhileShellClosed(EffectInstance& instance, float dt);
// Steps every active sprite in list order (newest first): its life and move, at most one turn, the path's
// advance through its first sprite (running time, plates, new sprites behind it), and its death; a plate
// beam's path that goes with its last sprite takes its plates out of the visible list.
void StepBeamSprites(EffectManager& manager, EffectInstance& instance, const BeamEmitter& emitter,
                     const BeamRules& rules, const BeamValues& values, float dt);
// Starts the beams that are due by the clock, at most 10 intervals behind, each with its head sprite and
// its path.
void EmitBeams(EffectManager& manager, EffectInstance& instance, const BeamEmitter& emitter,
               const BeamRules& rules, const BeamValues& values);

// ---- The sprite pass ----
// How the sprites of a beam are sized along it.
struct BeamLook {
    float sizeBase = 0.0f;   // PART_RADIUS x 10 + 0.001
    float radPeak = 0.0f;    // where along a beam the size peaks (0..1)
    float attenShape = 0.0f; // how strongly the size follows the peak shape and the fade
};
// The shape factor of a sprite at f = element number / limit along its beam.
float BeamShapeFactor(float f, const BeamLook& look);
// Draws every active sprite as a camera-facing quad through the shared buffer in the element pass
// (EffectManager::BeginElementPass: surface 0's render states, material and texture); while the openness is
// below 1 the sprites are pulled towards the entity by it.
void DrawBeamSprites(EffectManager& manager, Entity* entity, const BeamLook& look, float openness);
