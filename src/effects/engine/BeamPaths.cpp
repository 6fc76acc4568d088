#include "effects/engine/BeamPaths.h"

#include <cmath>
#include <new>

#include "base/MathHelper.h"
#include "base/RenderStateManager.h"
#include "effects/engine/EffectBatch.h"
#include "effects/engine/EffectColors.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/Plates.h"
#include "effects/engine/ShellOpenness.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "scene/World.h"

// ---- The sprite pool: dead sprites to the front of the pool, reused before anything is allocated ----

BeamElement* TakeBeamElement(EffectInstance& instance) {
    if (BeamElement* element = instance.freeElements) {
        instance.freeElements = element->next;
        element->next = nullptr;
        return element;
    }
    return new (std::nothrow) BeamElement();
}

void PoolBeamElement(EffectInstance& instance, BeamElement* element) {
    element->path = nullptr;
    element->next = instance.freeElements;
    instance.freeElements = element;
}

void FreePooledElements(EffectInstance& instance, int most) {
    for (int i = 0; i < most && instance.freeElements; ++i) {
        BeamElement* element = instance.freeElements;
        instance.freeElements = element->next;
        delete element;
    }
}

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

void Turn(BeamElement& element, int turn) {
    D3DXMATRIX turned;
    D3DXMatrixMultiply(&turned, &TurnMatrix(turn), &element.frame);
    element.frame = turned;
}

// The active list's front; the walk of the step goes on behind its current sprite.
void PushActive(EffectInstance& instance, BeamElement* element) {
    element->next = instance.elements;
    instance.elements = element;
    ++instance.elementCount;
}

// Takes the sprite out of its path: a path whose last live sprite goes is deleted, and its plates leave the
// visible list with it (they may have been collected earlier in the same step).
void LeavePath(EffectInstance& instance, BeamElement* element) {
    BeamPath* path = element->path;
    element->path = nullptr;
    if (!path || --path->liveCount > 0) return;
    DropVisiblePlatesOf(instance, *path);
    delete path;
}

// A new sprite starts at the emitter in the path's first direction, lag seconds of flight out.
void Launch(BeamElement& sprite, const BeamPath& beam, const BeamEmitter& emitter, float lag) {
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
    float last = beam.lastEmission;
    if ((running - last) / interval > 2000.0f) last = running - 2000.0f * interval;
    while (running - last > interval && instance.elementCount < values.cap && !beam.done) {
        BeamElement* sprite = TakeBeamElement(instance);
        if (!sprite) break;
        last += interval;
        const float lag = running - last;
        PushActive(instance, sprite);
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
    if (!beam || index < 0 || index >= beam->divisionCount || index >= BeamPath::kDivisions) return;
    const BeamDivision& division = beam->divisions[index];
    if (!(age > division.time)) return;
    if (!rules.cubeBeams && index == beam->divisionCount - 1) {
        sprite.life = -1.0f;
        return;
    }
    // Back to the division, round the corner, and on by the time overshot.
    const float over = (age - division.time) * sprite.speed;
    SetTranslation(sprite.frame, PositionOf(sprite) - DirectionOf(sprite) * over);
    Turn(sprite, division.turn);
    sprite.number = index + 1;
    SetTranslation(sprite.frame, PositionOf(sprite) + DirectionOf(sprite) * over);
}

}  // namespace

const D3DXMATRIX& TurnMatrix(int turn) { return kTurns[turn >= 0 && turn < kTurnCount ? turn : 4]; }

BeamEmitter MakeBeamEmitter(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const D3DXVECTOR3& up) {
    D3DXVECTOR3 forward, right;
    D3DXVec3Normalize(&forward, &direction);
    D3DXVec3Cross(&right, &forward, &up);
    BeamEmitter emitter;
    emitter.position = position;
    MatrixFromBasis(&emitter.frame, right, up, forward, position);
    return emitter;
}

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

// ---- Paths ----

void PoolActiveSprites(EffectInstance& instance) {
    while (BeamElement* element = instance.elements) {
        instance.elements = element->next;
        LeavePath(instance, element);
        PoolBeamElement(instance, element);
    }
    instance.elementCount = 0;
    instance.elementCursor = nullptr;
}

void DeleteBeamSprites(EffectInstance& instance) {
    while (BeamElement* element = instance.elements) {
        instance.elements = element->next;
        LeavePath(instance, element);
        delete element;
    }
    instance.elementCount = 0;
    instance.elementCursor = nullptr;
    while (BeamElement* element = instance.freeElements) {
        instance.freeElements = element->next;
        delete element;
    }
}

// ---- The step ----

bool ClearWhileShellClosed(EffectInstance& instance, float dt) {
    if (instance.LinkCount() == 0 || !(LinkedShellOpenness(instance) < 0.00001f)) return false;
    PoolActiveSprites(instance);
    instance.lastEmission = 0.0f;
    instance.clock = dt;
    instance.plateCount = 0;
    FreePooledElements(instance, 20);
    return true;
}

void StepBeamSprites(EffectManager& manager, EffectInstance& instance, const BeamEmitter& emitter,
                     const BeamRules& rules, const BeamValues& values, float dt) {
    const int32_t frame = manager.FrameCount();
    World* world = manager.Context() ? manager.Context()->CurrentWorld() : nullptr;
    BeamElement* previous = nullptr;
    BeamElement* sprite = instance.elements;
    while (sprite) {
        MoveSprite(*sprite, instance, rules, values, dt);
        if (BeamPath* beam = sprite->path) {
            if (beam->lastFrame != frame) {
                sprite->head = 1;
                beam->lastFrame = frame;
                beam->runningTime += dt;
                if (rules.collectsPlates) CollectVisiblePlates(*beam, instance, world, rules.fadeIn, rules.fadeOut);
                if (!beam->done) AddBeamSprites(instance, *beam, *sprite, emitter, values);
            } else {
                sprite->head = 0;
            }
        }
        // Sprites added in front of the list's first sprite now stand before it.
        if (!previous && instance.elements != sprite) {
            previous = instance.elements;
            while (previous->next != sprite) previous = previous->next;
        }
        BeamElement* next = sprite->next;
        if (sprite->life < 0.0f) {
            if (previous) previous->next = next;
            else instance.elements = next;
            --instance.elementCount;
            LeavePath(instance, sprite);
            PoolBeamElement(instance, sprite);
        } else {
            previous = sprite;
        }
        sprite = next;
    }
}

void EmitBeams(EffectManager& manager, EffectInstance& instance, const BeamEmitter& emitter,
               const BeamRules& rules, const BeamValues& values) {
    EffectStateBlock* block = instance.stateBlock;
    if (!block || block->flagCount < 1) return;
    int32_t& direction = block->flags[0];
    const float interval = 1.0f / values.beamRate;
    float last = instance.lastEmission;
    if ((instance.clock - last) / interval > 10.0f) last = instance.clock - 10.0f * interval;
    while (instance.clock - last > interval && instance.elementCount < values.cap) {
        BeamElement* head = TakeBeamElement(instance);
        if (!head) break;
        BeamPath* beam = new (std::nothrow) BeamPath(manager.FrameCount());
        if (!beam) {
            PoolBeamElement(instance, head);
            break;
        }
        last += interval;
        const float lag = instance.clock - last;
        PushActive(instance, head);
        head->head = 1;
        head->elementNumber = 1;
        head->path = beam;
        beam->liveCount = 1;
        beam->limit = values.limit;
        beam->runningTime = lag;
        beam->lastEmission = 0.0f;
        head->speed = beam->speed = values.speed + lag * values.headAcceleration;
        beam->startTime = instance.clock;
        beam->turnIndex = direction >= 0 && direction < kTurnCount ? direction : 0;
        direction = (beam->turnIndex + 1) % kTurnCount;
        D3DXMATRIX frame;
        D3DXMatrixMultiply(&frame, &TurnMatrix(beam->turnIndex), &emitter.frame);
        if (rules.buildPath) rules.buildPath(beam, instance, frame, emitter.position);
        Launch(*head, *beam, emitter, lag);
        head->birthTime = last;
        head->life = 1.0f - values.fadeRate * lag;
        head->colour1 = values.colour1;
        head->colour2 = values.colour2;
        beam->plateColour = values.plateColour;
    }
    instance.lastEmission = last;
}

// ---- The sprite pass ----

float BeamShapeFactor(float f, const BeamLook& look) {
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
    return s + (1.0f - s) * (1.0f - look.attenShape);
}

void SetBeamWorldTransform(EffectManager& manager, Entity* entity) {
    D3DXMatrixIdentity(&manager.scratchMatrix);
    SceneContext* context = manager.Context();
    IDirect3DDevice9* device = manager.Device();
    if (!context || !device || !entity) return;
    World* world = context->CurrentWorld();
    Scene* scene = context->CurrentScene();
    const int slot = world ? world->SlotOfEntity(entity) : 0;
    const D3DXVECTOR3 offset = scene ? scene->renderer.SlotOffset(slot) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX translation, transform;
    D3DXMatrixTranslation(&translation, offset.x, offset.y, offset.z);
    D3DXMatrixMultiply(&transform, &translation, &context->ViewMatrix());
    device->SetTransform(D3DTS_WORLD, &transform);
}

void DrawBeamSprites(EffectManager& manager, Entity* entity, const BeamLook& look, float openness) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    IDirect3DDevice9* device = manager.Device();
    if (!instance || !device) return;
    manager.SetEffectRenderStates(entity);
    EntitySurface* surface = entity->surfaceCount > 0 ? entity->surfaces[0] : nullptr;
    if (surface && surface->material) device->SetMaterial(surface->material);
    manager.FaceProxyQuadToCamera(entity);

    const D3DXVECTOR3 centre = entity->Position();
    EffectBatch batch(manager);
    if (!batch.Begin()) return;
    for (const BeamElement* sprite = instance->elements; sprite; sprite = sprite->next) {
        const BeamPath* beam = sprite->path;
        const float f = beam ? float(sprite->elementNumber) / float(beam->limit) : 0.0f;
        const float fade = 1.0f - sprite->life * look.attenShape;
        D3DXVECTOR3 position = PositionOf(*sprite);
        if (openness < 1.0f) position = centre + (position - centre) * openness;
        const D3DXCOLOR colour = sprite->colour2 + (sprite->colour1 - sprite->colour2) * sprite->life;
        const float size = look.sizeBase * fade * BeamShapeFactor(f, look);
        if (!batch.AddSprite(position, size, entity, manager.scratchMatrix, PackColour(colour))) return;
    }
    batch.End();
}
