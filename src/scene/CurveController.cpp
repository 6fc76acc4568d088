/*
 * Plays a keyed curve over time and writes its value to a surface property, an effect parameter or
 * a motion path. BindTarget resolves the pointer that Output writes through; Update then picks
 * looping, trigger or visibility behaviour by mode, each of which advances the clock and lets
 * PlayStep evaluate and output the value while the clock lies within the curve. Controllers that
 * follow visibility share a state kept in their entity. Scroll curves go on to move texture
 * coordinates.
 */
#include "scene/CurveController.h"

#include "scene/ControllerSet.h"
#include "scene/EffectValueAccess.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/MotionPath.h"
#include "scene/Scene.h"
#include "scene/World.h"

namespace {

// Bisection steps by the segment's duration in seconds: longer segments get a finer search.
int BisectionSteps(float duration) {
    // Each step halves the move of s, so the last s evaluated is resolved to 1/512 of the segment
    // with 9 steps, 1/2048 with 11 and 1/16384 with 14.
    if (duration <= 3.0f) return 9;
    if (duration <= 10.0f) return 11;
    return 14;
}

}  // namespace

// A motion path replaces the placement's position; a camera-relative entity replaces both that and
// the cell. The result is in cell units.
D3DXVECTOR3 ControllerRangePoint(const Entity& entity, const World& world) {
    D3DXVECTOR3 p = entity.Position();
    int cell = entity.cell;
    if (entity.motionPath) p = entity.motionPath->Translation();
    if (entity.placementKind == EntityPlacement::CameraRelative) {
        // Drawn at the eye: its sphere centre is relative to the eye, which lives in the world's current cell
        // whether or not the scene has a camera entity.
        const SceneContext* context = entity.context;
        const D3DXVECTOR3 camera = context ? context->CameraPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p = entity.sphereCentre - camera;
        cell = world.currentCell;
    }
    return p * World::kLocalToCell + world.CellCentre(cell);
}

CurveController::CurveController(int32_t controllerSlot, Entity* owner, uint32_t controllerCode)
    : slot(controllerSlot), code(controllerCode), entity(owner) {}

CurveController::~CurveController() = default;

float CurveController::FrameTime() const {
    const SceneContext* context = entity ? entity->context : nullptr;
    return context ? context->FrameTime() : 0.0f;
}

EntitySurface* CurveController::TargetSurface() const {
    const int index = SurfaceIndex();
    if (!entity || index >= entity->surfaceCount || index >= Entity::kMaxSurfaces) return nullptr;
    return entity->surfaces[index];
}

void CurveController::BindTarget() {
    // Cleared first, so a failed lookup leaves null and not an earlier binding. target points into
    // the surface, material or effect data itself, so replacing one of those calls for binding
    // again.
    target = nullptr;
    if (!entity) return;
    const int kind = Kind();
    if (kind >= kFirstEffectValue && kind <= kLastEffectValue) {
        EffectInstance* instance = entity->EffectPayload();
        EffectValueAccess* values = entity->context ? entity->context->EffectValues() : nullptr;
        if (instance && values) target = values->ParameterValue(*instance, kind - kFirstEffectValue + 1);
        return;
    }
    EntitySurface* surface = TargetSurface();
    if (!surface) return;
    switch (kind) {
        case kHue:
            target = &surface->hsl.x;
            break;
        case kSaturation:
            target = &surface->hsl.y;
            break;
        case kLightness:
            target = &surface->hsl.z;
            break;
        case kDiffuseAlpha:
            if (surface->material) target = &surface->material->Diffuse.a;
            break;
        case kUScroll:
            target = &surface->uScroll;
            break;
        case kVScroll:
            target = &surface->vScroll;
            break;
        default:
            break;
    }
}

void CurveController::Restart() {
    keys.CursorToFirst();
    clock = 0.0f;
}

// The curve's points are (time, value), so s is searched until its time meets the clock, which
// needs time to rise along the segment. On a straight segment from (0, 0) to (2, 1) with clock
// 0.5, s goes 0.5, 0.25, 0.375, 0.3125 and closes in on 0.25.
float CurveController::Evaluate() const {
    const CurveKey* c = keys.cursor;
    const CurveKey* n = c ? c->next : nullptr;
    if (!n) return c ? c->point.y : 0.0f;
    const int steps = BisectionSteps(n->Time() - c->Time());
    float s = 0.5f;
    float step = 0.5f;
    D3DXVECTOR2 p = c->point;
    for (int i = 0; i < steps; ++i) {
        step *= 0.5f;
        D3DXVec2Hermite(&p, &c->point, &c->tangent, &n->point, &n->tangent, s);
        s += p.x <= clock ? step : -step;
    }
    // The value found at the last step, not one more evaluation at the final s.
    return p.y;
}

bool CurveController::WithinCurve() const {
    // Needs a key under the cursor. Both ends are excluded: a clock exactly on the last key is not
    // within the curve, nor past it unless the cursor is there, and the next advance settles it.
    return keys.cursor->Time() < clock && clock < keys.tail->Time();
}

bool CurveController::PastCurve() const { return clock > keys.tail->Time() || keys.cursor == keys.tail; }

void CurveController::PlayStep() {
    const CurveKey* n = keys.cursor->next;
    // The cursor moves at most one key per call and not onto the last, since Evaluate needs a
    // following key and PastCurve takes a cursor on the tail as the end. After a long frame it
    // catches up over several calls.
    if (n && n != keys.tail && clock > n->Time()) keys.Advance();
    Output(Evaluate());
}

void CurveController::Output(float value) {
    if (code & kMotionPathBit) {
        if (entity && entity->motionPath) entity->motionPath->EvaluateAt(entity, value);
        return;
    }
    const int kind = Kind();
    // A curve value of 0.5 means no scrolling: with scale 2, 0.75 becomes a rate of 0.5 per second
    // and 0.25 one of -0.5.
    if (kind == kUScroll || kind == kVScroll) {
        *target = (value - 0.5f) * scale;
        ApplyTextureScroll();
        return;
    }
    *target = value;
}

void CurveController::Update(const ControllerSet& set) {
    if (!Playable() || !entity) return;
    const int mode = Mode();
    if (mode == kLooping) {
        UpdateLooping();
    } else if (mode == kAppear || mode == kDisappear) {
        UpdateOnVisibility();
    } else if (mode >= kFirstTrigger && mode <= kLastTrigger) {
        UpdateOnTrigger(set.triggerChannels[mode - kFirstTrigger]);
    }
}

void CurveController::UpdateLooping() {
    clock += FrameTime();
    if (WithinCurve()) {
        PlayStep();
    } else if (PastCurve()) {
        // The frame that rewinds outputs nothing, so the property holds its last value, and the
        // time beyond the last key is dropped.
        Restart();
    }
}

void CurveController::UpdateOnTrigger(float channel) {
    clock += FrameTime();
    // Restarting after the advance leaves the clock at 0 in a frame whose channel is raised.
    if (channel > 0.0f) Restart();
    if (WithinCurve()) PlayStep();
}

void CurveController::UpdateOnVisibility() {
    clock += FrameTime();
    const World* world = entity->context ? entity->context->CurrentWorld() : nullptr;
    const bool inRange =
        world && world->NearCamera(ControllerRangePoint(*entity, *world), radius * World::kLocalToCell) != 0;
    // The state cycles through waiting, playing appear, appeared, playing disappear and back to
    // waiting. Leaving the range during the appear curves does not cut them short, because the
    // disappear branch needs kAppeared.
    int32_t& state = entity->controllerState;
    const int mode = Mode();

    // The state is the entity's: a transition restarts all of its controllers of that mode, so that each of
    // them plays, not only the one that noticed the change.
    if (mode == kAppear) {
        if (inRange && state == kWaitingToAppear) {
            state = kPlayingAppear;
            RestartAllOfMode(kAppear);
        }
        if (state == kWaitingToAppear) {
            // Out of range the property rests at the curve's first value.
            keys.CursorToFirst();
            *target = keys.head->point.y;
        }
    } else if (!inRange && state == kAppeared) {
        state = kPlayingDisappear;
        RestartAllOfMode(kDisappear);
    }

    const bool playing =
        (state == kPlayingAppear && mode == kAppear) || (state == kPlayingDisappear && mode == kDisappear);
    if (!playing) return;
    if (WithinCurve()) {
        PlayStep();
    } else if (PastCurve() && !OtherStillPlaying(mode)) {
        // The last of the entity's curves of this mode to end moves the shared state on.
        state = mode == kAppear ? kAppeared : kWaitingToAppear;
    }
}

void CurveController::RestartAllOfMode(int mode) {
    Restart();
    for (CurveController* other : entity->controllers) {
        if (other && other != this && other->Mode() == mode) other->Restart();
    }
}

bool CurveController::OtherStillPlaying(int mode) const {
    for (const CurveController* other : entity->controllers) {
        // An unplayable curve is left out, as it could hold the state back. With curves of 2 and 5
        // seconds restarted together, the shorter finds the other unfinished, and the state moves
        // on after 5.
        if (other && other != this && other->Mode() == mode && other->Playable() && !other->PastCurve()) return true;
    }
    return false;
}

void CurveController::ApplyTextureScroll() {
    if (!target || !entity) return;
    const float rate = *target;
    if (rate == 0.0f) return;
    EntitySurface* surface = TargetSurface();
    if (!surface) return;
    const float delta = FrameTime() * rate;
    const bool alongU = Kind() == kUScroll;
    auto move = [delta, alongU](EntityVertex& record) { (alongU ? record.u : record.v) += delta; };

    if (surface->ownVertices) {
        if (surface->ownVertexRecords) {
            for (int i = 0; i < surface->ownVertexCount; ++i) move(surface->ownVertexRecords[i]);
        }
    } else if (entity->vertices && entity->indices) {
        // The range comes from scene data: only a range inside the entity's indices is walked, and only
        // indices that name one of its records move anything. A record named by several indices moves once
        // for each.
        const int32_t first = surface->firstIndex;
        const int32_t count = surface->indexCount;
        const int32_t size = entity->vertexCount;
        // Comparing count with what remains after first avoids a sum that could overflow: first
        // 10, count 5 and size 12 leave 2, so the whole range is skipped.
        if (first >= 0 && count > 0 && first <= size && count <= size - first) {
            for (int32_t k = first; k < first + count; ++k) {
                const uint16_t index = entity->indices[k];
                if (index < size) move(entity->vertices[index]);
            }
        }
    }

    // The shifts add up in the records themselves; the vertex buffer follows only when there is a
    // current scene.
    Scene* scene = entity->context ? entity->context->CurrentScene() : nullptr;
    if (scene) scene->renderer.UpdateVertexBuffer(entity);
}
