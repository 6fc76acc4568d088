// The keys of the autopilot's own path: seven keys that carry the present motion on and ease it to the flight
// speed (after a take-over, or after the end of a recorded path), the ramp that leads into the beginning of
// the recorded path being approached, and the bridge between the two, keyed at the flight speed.
#include <cmath>

#include "base/MathHelper.h"
#include "camera/Autopilot.h"
#include "camera/FlightMath.h"
#include "camera/FlightPath.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

namespace {

constexpr float kEaseStep = 0.6283185f;  // pi / 5: the ease over the first five keys
constexpr float kTurnFade = 0.2f;        // the turn per key falls to 0 over five keys
constexpr float kRampTurnFade = 0.05f;
constexpr float kSlowStartShare = 0.05f;
constexpr float kApproachMinStep = 0.01f;
constexpr float kNoTurnShare = 0.001f;
constexpr float kMinEndSpeed = 0.01f;
constexpr float kTransitionParameter = 0.1f;
constexpr float kOuterPointReach = 10.0f;
constexpr int kBridgeSamples = 2000;
constexpr float kBridgeStep = 1.0f / kBridgeSamples;

const D3DXVECTOR3 kZero(0.0f, 0.0f, 0.0f);

// The cosine ease from `from` to `to` over the first five keys.
float Eased(float from, float to, int i) {
    return from + (0.5f - 0.5f * std::cos(kEaseStep * static_cast<float>(i))) * (to - from);
}

}  // namespace

D3DXVECTOR3 Autopilot::KeyOffset(const PathKey& a, const PathKey& b) const {
    World* world = CurrentWorld();
    if (!world) return kZero;
    return ((world->CellCentre(a.cell) - a.position * World::kLocalToCell) -
            (world->CellCentre(b.cell) - b.position * World::kLocalToCell)) *
           World::kCellToLocal;
}

float Autopilot::FrameDistance() {
    frameDistance = context_ ? context_->FrameSpeed() * FrameTime() : 0.0f;
    return frameDistance;
}

void Autopilot::BuildContinuationPath() { AppendMotionKeys(segmentDuration, false); }

void Autopilot::BuildApproachKeys() { AppendMotionKeys(handoverKeys[2].time - handoverKeys[1].time, true); }

void Autopilot::AppendMotionKeys(float spacing, bool approach) {
    World* world = CurrentWorld();
    if (!world) return;
    const D3DXMATRIX& camera = context_->CameraMatrix();
    D3DXVECTOR3& move = context_->MoveInput();
    D3DXVECTOR3& turn = context_->TurnInput();
    const float dt = FrameTime();
    const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    const float frameSpeed = context_->FrameSpeed();
    const float keyLength = FrameDistance() * invDt * spacing;

    // After a take-over the free flight's step is in view axes; the ended path left it in world axes.
    if (!approach) MultiplyVectorByMatrix3(&move, camera, move);
    startSpeed = Length(move) * invDt;
    D3DXVECTOR3 a = turn * (invDt * spacing);
    D3DXVECTOR3 v = move * (invDt * spacing);
    float vLength = Length(v);
    const D3DXVECTOR3 forward = DirectionOr(MatrixRow(camera, 2), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    D3DXVECTOR3 vHat = DirectionOr(v, forward);
    if (approach) {
        if (vLength < kApproachMinStep) {
            vLength = kApproachMinStep;
            vHat = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        }
    } else {
        // Standing still: the continuation sets off along the view at a share of the flight speed.
        const float minimum = kSlowStartShare * frameSpeed * spacing;
        if (vLength < minimum) {
            MultiplyVectorByMatrix3(&v, camera, D3DXVECTOR3(0.0f, 0.0f, minimum));
            vLength = Length(v);
            vHat = DirectionOr(v, forward);
        }
    }
    // Without a turn (a zero turn among them) the keys turn not at all.
    float aLength = Length(a);
    D3DXVECTOR3 aHat = DirectionOr(a, kZero);
    if (!approach && aLength < kNoTurnShare * context_->TurnFactor() * context_->RotationSpeed() * spacing) {
        a = aHat = kZero;
        aLength = 1.0f;
        context_->TurnVelocity() = kZero;
        turn = kZero;
    }
    const bool handTurned = approach && (rotateLatch || levelOut);

    PathKeyList& keys = *ownPath->keys;
    D3DXMATRIX m = camera;
    if (approach) BasisFromUpView(handoverKeys[1].up, handoverKeys[1].view, &m);
    D3DXVECTOR3 p = context_->CameraPosition();
    const int cell = world->currentCell;
    float time = approach ? spacing - resumeTime : spacing;
    if (!approach) {
        keys.Append(cell, p, MatrixRow(m, 1), MatrixRow(m, 2), -spacing);
        keys.Append(cell, p, MatrixRow(m, 1), MatrixRow(m, 2), 0.0f);
    }
    for (int i = 0; i < kApproachKeys; ++i) {
        const bool last = i == kApproachKeys - 1;
        D3DXVECTOR3 r = last || handTurned ? kZero : a - aHat * (kTurnFade * static_cast<float>(i) * aLength);
        const D3DXVECTOR3 step = vHat * (last ? keyLength : Eased(vLength, keyLength, i));
        m = TurnMatrix(r) * m;
        p -= step;
        int keyCell = cell;
        D3DXVECTOR3 keyPosition = p;
        AnchorPosition(*world, &keyCell, &keyPosition, cell);
        keys.Append(keyCell, keyPosition, MatrixRow(m, 1), MatrixRow(m, 2), time);
        time += spacing;
        if (i == 0 && !approach) {
            // The first key mirrored back, so that the spline enters the start with the present direction.
            PathKey* first = keys.head;
            PathKey* second = first->next;
            PathKey* third = second ? second->next : nullptr;
            if (third && second->cell == third->cell) first->position += second->position - third->position;
        }
        if (i == kApproachKeys - 2) handoverKeys[0] = *keys.tail;
        if (last) handoverKeys[1] = *keys.tail;
    }
    continuationLength = Length(context_->CameraPosition() - p);
}

void Autopilot::BuildTransition() {
    World* world = CurrentWorld();
    if (!world) return;
    D3DXVECTOR3 positions[4], ups[4], views[4];
    for (int i = 0; i < 4; ++i) {
        positions[i] = targetKeys[i].position;
        ups[i] = targetKeys[i].up;
        views[i] = targetKeys[i].view;
    }
    const PathKey& joint = targetKeys[1];
    const D3DXVECTOR3 ahead = CatmullRom(positions, kTransitionParameter);
    D3DXMATRIX jointBasis = context_->CameraMatrix();
    BasisFromUpView(joint.up, joint.view, &jointBasis);
    D3DXMATRIX aheadBasis = jointBasis;
    BasisFromUpView(CatmullRom(ups, kTransitionParameter), CatmullRom(views, kTransitionParameter), &aheadBasis);

    // The approached path's turn and velocity at its joint, per key interval, run backwards.
    const float k = targetTimeScale > 0.0f ? 1.0f / (kTransitionParameter * targetTimeScale)
                                           : 1.0f / kTransitionParameter;
    D3DXVECTOR3 r = -EulerOf(aheadBasis * InverseOrIdentity(jointBasis)) * k;
    D3DXVECTOR3 v = (ahead - joint.position) * k;
    const float keyTime = targetKeys[2].time - joint.time;
    endSpeed = keyTime > 0.0f ? Length(v) / keyTime : 0.0f;
    if (!(endSpeed >= kMinEndSpeed)) {
        endSpeed = kMinEndSpeed;
        v = D3DXVECTOR3(0.0f, 0.0f, kMinEndSpeed);
    }
    const float vLength = Length(v);
    const D3DXVECTOR3 vHat = v / vLength;
    const float dt = FrameTime();
    const float keyLength = (dt > 0.0f ? frameDistance / dt : 0.0f) * keyTime;

    transitionKeys[0] = targetKeys[2];
    transitionKeys[1] = joint;
    transitionKeys[0].time = transitionKeys[1].time = keyTime;
    D3DXMATRIX m = jointBasis;
    D3DXVECTOR3 p = joint.position;
    for (int i = 0; i < kApproachKeys; ++i) {
        const bool last = i == kApproachKeys - 1;
        r *= 1.0f - kRampTurnFade * static_cast<float>(i);
        if (levelOut || rotateLatch || last) r = kZero;
        const D3DXVECTOR3 step = vHat * (last ? keyLength : Eased(vLength, keyLength, i));
        m = TurnMatrix(r) * m;
        p -= step;
        PathKey& key = transitionKeys[i + 2];
        key.position = p;
        AnchorPosition(*world, &key.cell, &key.position, targetCell);
        key.up = MatrixRow(m, 1);
        key.view = MatrixRow(m, 2);
        key.time = keyTime;
    }
    transitionLength = Length(joint.position - p);
}

void Autopilot::RetimeByArcLength() {
    World* world = CurrentWorld();
    if (!world) return;
    const float keyTime = targetKeys[2].time - targetKeys[1].time;
    const float dt = FrameTime();
    const float keyLength = (dt > 0.0f ? frameDistance / dt : 0.0f) * keyTime;
    const PathKey& leave0 = handoverKeys[0];
    const PathKey& leave1 = handoverKeys[1];
    const PathKey& enter0 = transitionKeys[7];
    const PathKey& enter1 = transitionKeys[8];

    // The far outer points make the bridge leave and enter along the directions of travel.
    const D3DXVECTOR3 c[4] = {
        KeyPositionInCell(*world, leave0, targetCell, false) +
            DirectionOr(KeyOffset(leave1, leave0), kZero) * (kOuterPointReach * continuationLength),
        KeyPositionInCell(*world, leave1, targetCell, false),
        KeyPositionInCell(*world, enter0, targetCell, false),
        KeyPositionInCell(*world, enter1, targetCell, false) +
            DirectionOr(KeyOffset(enter1, enter0), kZero) * (kOuterPointReach * transitionLength),
    };
    const D3DXVECTOR3 ups[4] = {leave0.up, leave1.up, enter0.up, enter1.up};
    const D3DXVECTOR3 views[4] = {leave0.view, leave1.view, enter0.view, enter1.view};

    // The bridge is the spline's segment from c[1] to c[2].
    float total = 0.0f;
    D3DXVECTOR3 from = c[1];
    for (int i = 1; i <= kBridgeSamples; ++i) {
        const D3DXVECTOR3 to = CatmullRom(c, static_cast<float>(i) * kBridgeStep);
        total += Length(to - from);
        from = to;
    }
    // Keys about one flight-speed key interval apart; without a usable interval or speed, the bridge is one
    // step. Either way there are never more keys than samples.
    const float wanted = keyLength > 0.0f ? std::floor(total / keyLength + 0.5f) : 1.0f;
    const int steps = !(wanted >= 1.0f) ? 1 : wanted < kBridgeSamples ? static_cast<int>(wanted) : kBridgeSamples;
    const float spacing = total / static_cast<float>(steps);
    const float timeStep = keyLength > 0.0f ? spacing / keyLength * keyTime : 0.0f;

    PathKeyList& keys = *ownPath->keys;
    float time = leave1.time;
    float run = 0.0f;
    from = c[1];
    for (int i = 1; i <= kBridgeSamples; ++i) {
        const float u = static_cast<float>(i) * kBridgeStep;
        const D3DXVECTOR3 to = CatmullRom(c, u);
        run += Length(to - from);
        from = to;
        if (run > spacing) {
            int cell = targetCell;
            D3DXVECTOR3 position = to;
            AnchorPosition(*world, &cell, &position, targetCell);
            time += timeStep;
            keys.Append(cell, position, CatmullRom(ups, u), CatmullRom(views, u), time);
            run = 0.0f;
        }
    }
    time += timeStep;
    keys.Append(targetCell, c[2], enter0.up, enter0.view, time);
    for (int i = 6; i >= 0; --i) {
        const PathKey& key = transitionKeys[i];
        time += keyTime;
        keys.Append(key.cell, key.position, key.up, key.view, time);
    }
}
