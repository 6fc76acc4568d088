/*
 * Moves, extends and draws trains of sprites that follow shared tracks with square corners.
 * EmitBeams starts a path and its head from the emitter frame, StepBeamSprites moves the sprites
 * and lets one of them per path add followers, and DrawBeamSprites reads the resulting positions.
 * Position and heading live together in each sprite's frame matrix, and ages are measured on the
 * instance's clock. A sprite that starts late is placed ahead by its lag, so the spacing along a
 * beam does not hang on the step length.
 */
#include "effects/engine/BeamPaths.h"

#include <cmath>
#include <new>

#include "base/MathHelper.h"
#include "effects/engine/EffectBatch.h"
#include "effects/engine/EffectColors.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/Plates.h"
#include "effects/engine/ShellOpenness.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {

// Rows are the new frame in terms of the old one's rows (right, up, direction).
const D3DXMATRIX kTurns[kTurnCount] = {
    // -90 degrees about x: the direction turns to +y
    D3DXMATRIX(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1),
    // +90 degrees about x: to -y
    D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1),
    // +90 degrees about y: to +x
    D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1),
    // -90 degrees about y: to -x
    D3DXMATRIX(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1),
    // straight on
    D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
    // 180 degrees about y: reverse
    D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1),
};

D3DXVECTOR3 PositionOf(const BeamElement& element) { return MatrixRow(element.frame, 3); }
D3DXVECTOR3 DirectionOf(const BeamElement& element) { return MatrixRow(element.frame, 2); }

// The turn stands on the left, so it acts about the sprite's own axes, not the world's. Its last
// row is (0, 0, 0, 1), which carries the frame's position through unchanged.
void Turn(BeamElement& element, int turn) {
    D3DXMATRIX turned;
    D3DXMatrixMultiply(&turned, &TurnMatrix(turn), &element.frame);
    element.frame = turned;
}

// A new sprite starts at the emitter in the path's first direction, lag seconds of flight out.
void Launch(BeamElement& sprite, const BeamPath& beam, const BeamEmitter& emitter, float lag) {
    // The frame must be set first because DirectionOf reads it below, and the caller must already
    // have set the speed. At speed 200 and lag 0.015 the sprite starts 3 units out.
    D3DXMatrixMultiply(&sprite.frame, &TurnMatrix(beam.turnIndex), &emitter.frame);
    SetTranslation(sprite.frame, emitter.position + DirectionOf(sprite) * sprite.speed * lag);
    sprite.number = 0;
}

// New sprites behind the sprite that advances the path, at the element rate of its running time, while the
// path is not done and the cap leaves room.
void AddBeamSprites(EffectInstance& instance, BeamPath& beam, const BeamElement& advancing,
                    const BeamEmitter& emitter, const BeamValues& values) {
    const float interval = 1.0f / values.elementRate;
    const float running = beam.runningTime;
    float last = HeldBehind(running, beam.lastEmission, interval, 2000.0f);
    while (running - last > interval && instance.elementCount < values.cap && !beam.done) {
        BeamElement* sprite = AddElement(instance);
        // Leaving before last moves on keeps this sprite's due time unspent.
        if (!sprite) break;
        last += interval;
        // Time since this sprite was due. With interval 0.01, running time 0.035 and last at 0.01,
        // two sprites are added with lags 0.015 and 0.005; the 0.005 left over counts towards the
        // next one.
        const float lag = running - last;
        if (++beam.liveCount >= beam.limit) beam.done = 1;
        sprite->head = 0;
        sprite->elementNumber = beam.liveCount;
        sprite->path = &beam;
        sprite->speed = values.speed;
        Launch(*sprite, beam, emitter, lag);
        sprite->life = 1.0f - values.fadeRate * lag;
        sprite->birthTime = instance.clock - lag;
        sprite->colour1 = advancing.colour1;
        sprite->colour2 = advancing.colour2;
    }
    beam.lastEmission = last;
}

// One sprite's life, move and turn; the plate beams' sprites die at their path's last division.
void MoveSprite(BeamElement& sprite, const EffectInstance& instance, const BeamRules& rules,
                const BeamValues& values, float dt) {
    const float age = instance.clock - sprite.birthTime;
    sprite.life = 1.0f - values.fadeRate * age;
    if (rules.cubeBeams) sprite.speed = values.speed + age * values.acceleration;
    SetTranslation(sprite.frame, PositionOf(sprite) + DirectionOf(sprite) * sprite.speed * dt);
    const BeamPath* beam = sprite.path;
    const int index = sprite.number;
    // A cube sprite that has taken its last turn has an index equal to the division count, so it
    // leaves here and keeps flying straight.
    if (!beam || index < 0 || index >= beam->divisionCount || index >= BeamPath::kDivisions) return;
    const BeamDivision& division = beam->divisions[index];
    if (!(age > division.time)) return;
    if (!rules.cubeBeams && index == beam->divisionCount - 1) {
        sprite.life = -1.0f;
        return;
    }
    // Back to the division, round the corner, and on by the time overshot.
    const float over = (age - division.time) * sprite.speed;
    // At speed 100, division time 0.5 and age 0.52, the sprite goes back 2 units to the corner,
    // turns, and goes 2 units along the new heading.
    SetTranslation(sprite.frame, PositionOf(sprite) - DirectionOf(sprite) * over);
    Turn(sprite, division.turn);
    // Only one division is handled per call. If a long step passes two, the second turn waits for
    // the next step; at constant speed the overshoot, measured from birth, still leads back to the
    // right corner.
    sprite.number = index + 1;
    SetTranslation(sprite.frame, PositionOf(sprite) + DirectionOf(sprite) * over);
}

}  // namespace

// Entry 4 is the identity, so an unknown turn leaves a frame as it was.
const D3DXMATRIX& TurnMatrix(int turn) { return kTurns[turn >= 0 && turn < kTurnCount ? turn : 4]; }

// Only the direction is normalised. The frame is orthonormal only if up is a unit vector at right
// angles to it. For direction (0, 0, 10) and up (0, 1, 0), forward is (0, 0, 1) and right is (-1,
// 0, 0).
BeamEmitter MakeBeamEmitter(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const D3DXVECTOR3& up) {
    D3DXVECTOR3 forward, right;
    D3DXVec3Normalize(&forward, &direction);
    D3DXVec3Cross(&right, &forward, &up);
    BeamEmitter emitter;
    emitter.position = position;
    MatrixFromBasis(&emitter.frame, right, up, forward, position);
    return emitter;
}

// The slot is checked before it indexes the values, and on false the three outputs are left
// untouched.
bool PrepareBeamUpdate(Entity* entity, int radiusSlot, D3DXVECTOR3* position, D3DXVECTOR3* direction,
                       D3DXVECTOR3* up) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance || radiusSlot < 0 || radiusSlot >= EffectInstance::kValueCount) return false;
    instance->radius = entity->sphereRadius = instance->values[radiusSlot] * 1000.0f;
    *position = entity->Position();
    MultiplyVectorByMatrix3(direction, entity->placement, D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    MultiplyVectorByMatrix3(up, entity->placement, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    return true;
}

// ---- The step ----

bool ClearWhileShellClosed(EffectInstance& instance, float dt) {
    // Written as a negated comparison, so a NaN openness counts as open. Retiring comes before
    // FreeElements so that the sprites just pooled can be freed too, and the plate count is reset
    // because the paths are gone.
    if (!(LinkedShellOpenness(instance) < 0.00001f)) return false;
    RetireElements(instance);
    instance.lastEmission = 0.0f;
    instance.clock = dt;
    instance.plateCount = 0;
    FreeElements(instance, 20);
    return true;
}

void StepBeamSprites(EffectManager& manager, EffectInstance& instance, const BeamEmitter& emitter,
                     const BeamRules& rules, const BeamValues& values, float dt) {
    const int32_t frame = manager.FrameCount();
    World* world = manager.Context() ? manager.Context()->CurrentWorld() : nullptr;
    StepElements(
        instance,
        [&](BeamElement& sprite) {
            MoveSprite(sprite, instance, rules, values, dt);
            if (!AdvancesPath(sprite, frame, dt)) return;
            BeamPath& beam = *sprite.path;
            // Plates are still collected once the path is done; only the adding of sprites stops.
            if (rules.collectsPlates) CollectVisiblePlates(beam, instance, world, rules.fadeIn, rules.fadeOut);
            if (!beam.done) AddBeamSprites(instance, beam, sprite, emitter, values);
        },
        rules.collectsPlates ? DropVisiblePlatesOf : nullptr);
}

void EmitBeams(EffectManager& manager, EffectInstance& instance, const BeamEmitter& emitter,
               const BeamRules& rules, const BeamValues& values) {
    EffectStateBlock* block = instance.stateBlock;
    if (!block || block->flagCount < 1) return;
    // A reference into the state block, so the advance below is kept for the next beam, even
    // across steps.
    int32_t& direction = block->flags[0];
    StartDuePaths(instance, 1.0f / values.beamRate, values.cap, manager.FrameCount(),
                  [&](BeamPath& beam, BeamElement& head, float due) {
                      const float lag = instance.clock - due;
                      beam.limit = values.limit;
                      // The path starts as old as its head, with no follower emitted yet, so
                      // followers already due are made up when the path next advances.
                      beam.runningTime = lag;
                      beam.lastEmission = 0.0f;
                      // Set before buildPath receives the beam and before Launch uses the head's
                      // speed.
                      head.speed = beam.speed = values.speed + lag * values.headAcceleration;
                      beam.startTime = instance.clock;
                      // A counter outside the table restarts at 0, unlike TurnMatrix, which would
                      // go straight on. After direction 5 the next beam takes 0 again.
                      beam.turnIndex = direction >= 0 && direction < kTurnCount ? direction : 0;
                      direction = (beam.turnIndex + 1) % kTurnCount;
                      D3DXMATRIX frame;
                      // The same product that Launch forms for the head, so the path is built from
                      // the frame its sprites start with.
                      D3DXMatrixMultiply(&frame, &TurnMatrix(beam.turnIndex), &emitter.frame);
                      if (rules.buildPath) rules.buildPath(&beam, instance, frame, emitter.position);
                      Launch(head, beam, emitter, lag);
                      head.birthTime = due;
                      head.life = 1.0f - values.fadeRate * lag;
                      head.colour1 = values.colour1;
                      head.colour2 = values.colour2;
                      beam.plateColour = values.plateColour;
                  });
}

// ---- The sprite pass ----

float BeamShapeFactor(float f, const BeamLook& look) {
    // With a peak of 0, an f of 0 or more takes the falling side, so f / peak is not evaluated.
    // There the cosine runs from 1 to 0.7071068, and the factor 3.4142136, which is 1 / (1 -
    // 0.7071068), stretches that to 1 down to 0.
    const float kQuarterPi = 0.78539816f;
    const float peak = look.radPeak;
    float s;
    if (f < peak) {
        s = std::sin(f / peak * kQuarterPi);
    } else {
        // A peak at the very end leaves no falling side: the sprite there is at the peak.
        const float span = 1.0f - peak;
        const float x = span > 0.0f ? (f - peak) / span : 0.0f;
        s = (std::cos(x * kQuarterPi) - 0.7071068f) * 3.4142136f;
    }
    // Blends towards 1 as attenShape falls: 0 ignores the shape and 1 applies it fully. For s 0.5
    // and attenShape 0.4 the result is 0.8.
    return s + (1.0f - s) * (1.0f - look.attenShape);
}

void DrawBeamSprites(EffectManager& manager, Entity* entity, const BeamLook& look, float openness) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    IDirect3DDevice9* device = manager.Device();
    if (!instance || !device) return;
    manager.BeginElementPass(entity);

    const D3DXVECTOR3 centre = entity->Position();
    EffectBatch batch(manager);
    if (!batch.Begin()) return;
    for (const BeamElement* sprite = instance->elements; sprite; sprite = sprite->next) {
        const BeamPath* beam = sprite->path;
        const float f = beam ? float(sprite->elementNumber) / float(beam->limit) : 0.0f;
        // Sprites grow as their life runs out: with attenShape 0.5 the factor is 0.5 at life 1 and
        // 1 at life 0.
        const float fade = 1.0f - sprite->life * look.attenShape;
        D3DXVECTOR3 position = PositionOf(*sprite);
        // Only the drawn position shrinks; the sprite's frame is unchanged. At openness 0.25 a
        // sprite 40 units away is drawn at 10.
        if (openness < 1.0f) position = centre + (position - centre) * openness;
        const float size = look.sizeBase * fade * BeamShapeFactor(f, look);
        if (!batch.AddSprite(position, size, entity, manager.scratchMatrix, PackColour(LifeColour(*sprite)))) return;
    }
    batch.End();
}
