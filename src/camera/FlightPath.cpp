#include "camera/FlightPath.h"

#include <cmath>
#include <initializer_list>

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "camera/Autopilot.h"
#include "camera/FlightMath.h"
#include "scene/RecordCursor.h"
#include "scene/Entity.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

namespace {

constexpr float kWrapLimit = 7500.0f;     // one and a half cells
constexpr float kWorldPeriod = 20000.0f;  // four cells
// The duration given to a segment whose keys share a time: the viewer passes it at once.
constexpr float kInstantSegment = 1e-7f;
constexpr float kEaseInTime = 3.0f;
constexpr float kEaseInRate = 1.0471975f;  // pi / 3: half a cosine over the ease-in
constexpr float kSubStepShare = 0.05f;
constexpr int kSlowdownKeys = 8;
constexpr float kSlowdownMinimum = 0.005f;
constexpr float kSlowdownFloor = 0.1f;
// A level-out that would turn the view by more than this in one frame yields to the viewer's own turning.
constexpr float kLevelOutYield = 0.025f;
constexpr int kMeasureChords = 40;
constexpr float kMinLoadedSpeed = 0.1f;

bool InWorld(int32_t cell) { return cell >= 0 && cell < World::kCellCount; }

// The window's control points: K0..K2 re-expressed in the cell of K3; a segment between two keys at the same
// place rests there, without the overshoot a spline through the neighbours would give.
void WindowPoints(const World& world, PathKey* const keys[FlightPath::kWindowKeys], D3DXVECTOR3 out[4]) {
    const int cell = keys[3]->cell;
    for (int i = 0; i < 3; ++i) out[i] = KeyPositionInCell(world, *keys[i], cell, true);
    out[3] = keys[3]->position;
    if (out[1] == out[2]) out[0] = out[3] = out[1];
}

const D3DXMATRIX& Identity() {
    static const D3DXMATRIX identity(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, 1.0f);
    return identity;
}

}  // namespace

FlightPath::FlightPath(SceneContext* context) : context_(context) {
    startMatrix = orientation = lastCameraMatrix = Identity();
    keys = new PathKeyList;
    UseKeyPlaceholders();
    speed = context_ ? context_->SpeedFactor() : 1.0f;
    const float m = speed > 0.5f ? (speed - 0.5f) * 10.0f + 1.0f : 2.0f * speed;
    timeScale = m > 0.0f && std::isfinite(m) ? 1.0f / m : 1.0f;
}

FlightPath::~FlightPath() { DeleteAndNull(keys); }

void FlightPath::UseKeyPlaceholders() {
    for (int i = 0; i < kWindowKeys; ++i) window[i] = &placeholders_[i];
    currentKey = nullptr;
}

Autopilot* FlightPath::Pilot() const { return context_ ? context_->CurrentAutopilot() : nullptr; }

World* FlightPath::CurrentWorld() const { return context_ ? context_->CurrentWorld() : nullptr; }

bool FlightPath::Orthographic() const { return context_ && context_->Orthographic() != 0; }

bool FlightPath::AutopilotEnabled() const { return context_ && context_->AutopilotEnabled() && Pilot(); }

HRESULT FlightPath::Load(RecordCursor& in) {
    active = 0;
    restart = 0;
    // The window must not point into the list that is about to go.
    UseKeyPlaceholders();
    delete keys;
    keys = new PathKeyList;

    float storedSpeed = 0.0f;  // replaced by the speed setting
    D3DXVECTOR3 position0, worldPoint0;
    int32_t cell0 = 0, mode0 = 0, count = 0;
    D3DXMATRIX matrix0;
    bool ok = in.Skip(4) && in.ReadFloat(&storedSpeed) && in.ReadVector(&position0) && in.ReadVector(&worldPoint0) &&
              in.ReadInt32(&cell0) && in.ReadMatrix(&matrix0) && in.ReadInt32(&mode0) && in.ReadInt32(&count) &&
              InWorld(cell0);
    if (ok && count > 0 && static_cast<size_t>(count) > in.Remaining() / kRecordKeyBytes) ok = false;
    for (int32_t i = 0; ok && i < count; ++i) {
        float time = 0.0f;
        int32_t cell = 0;
        D3DXVECTOR3 p, up, view;
        ok = in.ReadFloat(&time) && in.ReadVector(&p) && in.ReadInt32(&cell) && in.ReadVector(&up) &&
             in.ReadVector(&view) && InWorld(cell) && SUCCEEDED(keys->Append(cell, p, up, view, time));
    }
    if (!ok) {
        delete keys;
        keys = new PathKeyList;
        return E_FAIL;
    }

    // The stored speed is never used: 1.0 maps to 1.0 and anything above 1 to 1.1 ... 2.0.
    speed = context_ ? context_->SpeedFactor() : 1.0f;
    if (speed > 1.0f) speed = 1.0f + 0.1f * speed;
    if (!(speed >= kMinLoadedSpeed)) speed = kMinLoadedSpeed;
    timeScale = 1.0f / speed;
    startPosition = position0;
    startWorldPoint = worldPoint0;
    startCell = cell0;
    startMatrix = matrix0;
    mode = mode0;
    return S_OK;
}

bool FlightPath::Start() {
    if (!CanFly()) return false;
    active = 1;
    restart = 1;
    return true;
}

void FlightPath::Update(Entity*) {
    if (!active) return;
    if (mode == kTimed) {
        UpdateTimed();
    } else if (mode == kAtSpeed) {
        UpdateAtSpeed();
    }
}

void FlightPath::WrapOffset(D3DXVECTOR3* v) {
    for (float* x : {&v->x, &v->y, &v->z}) {
        if (std::fabs(*x) > kWrapLimit) *x += *x > 0.0f ? -kWorldPeriod : kWorldPeriod;
    }
}

// ---- The window ----

bool FlightPath::FillWindow() {
    World* world = CurrentWorld();
    if (!CanFly() || !world) {
        active = 0;
        restart = 0;
        return false;
    }
    Autopilot* pilot = Pilot();
    restart = 0;
    if (mode == kAtSpeed) splineParameter = 0.0f;
    const float now = context_->AppTime();
    startTime = now;
    if (mode == kTimed && pilot && pilot->resuming) startTime = now - pilot->resumeTime * timeScale;

    if (!Orthographic()) {
        const bool handTurned = pilot && (pilot->rotateLatch || pilot->levelOut);
        if (!handTurned) context_->CameraMatrix() = startMatrix;
        context_->CameraPosition() = startPosition;
        world->cameraPoint = startWorldPoint;
        PlaceWorldCamera(*world, startCell);
    }
    // The viewer stands at the start now.
    position = startPosition;
    positionCell = startCell;

    keys->Rewind();
    currentKey = keys->head;
    if (mode == kAtSpeed) keysPassed = 0;
    LoadWindow(currentKey);
    if (mode == kAtSpeed) {
        measurePending = 1;
        slowingDown = 0;
    }
    return true;
}

void FlightPath::LoadWindow(PathKey* first) {
    PathKey* key = first;
    for (int i = 0; i < kWindowKeys; ++i) {
        window[i] = key;
        upVectors[i] = key->up;
        viewDirections[i] = key->view;
        // Never past the end of the list: a short tail repeats its last key.
        if (key->next) key = key->next;
    }
    const float keyTime = window[2]->time - window[1]->time;
    if (Autopilot* pilot = Pilot()) pilot->segmentDuration = keyTime;
    segmentDuration = timeScale * keyTime;
    if (segmentDuration == 0.0f) segmentDuration = kInstantSegment;
    referenceCell = window[3]->cell;
    if (World* world = CurrentWorld()) {
        WindowPoints(*world, window, controlPoints);
    } else {
        for (int i = 0; i < kWindowKeys; ++i) controlPoints[i] = window[i]->position;
    }
}

bool FlightPath::AdvanceWindow() {
    if (!currentKey || !window[3]->next) return false;
    currentKey = currentKey->next;
    if (mode == kAtSpeed) ++keysPassed;
    LoadWindow(currentKey);
    return true;
}

bool FlightPath::EndOfPath() {
    if (AutopilotEnabled()) {
        HandOverAtEnd();
        return false;
    }
    return FillWindow();
}

void FlightPath::HandOverAtEnd() {
    Autopilot* pilot = Pilot();
    pilot->toggleRequest = 1;
    const D3DXMATRIX& view = context_->ViewMatrix();
    context_->TurnInput() = EulerOf(orientation * view) - EulerOf(lastCameraMatrix * view);
    for (int i = 0; i < 3; ++i) pilot->handoverKeys[i] = *window[i + 1];
    pilot->resumeTime = mode == kTimed ? (elapsed - window[2]->time * timeScale) / timeScale : 0.0f;
    context_->MoveInput() = LastMovement();
    active = 0;
}

// ---- One frame ----

void FlightPath::UpdateTimed() {
    if (!active) return;
    if ((restart || !currentKey) && !FillWindow()) return;
    // A path loops at most once in a frame: one whose key times never pass its start again holds still.
    bool looped = false;
    for (;;) {
        elapsed = context_->AppTime() - startTime;
        bool ended = false;
        while (window[2]->time * timeScale < elapsed) {
            if (!AdvanceWindow()) {
                ended = true;
                break;
            }
        }
        if (!ended) break;
        if (looped || !EndOfPath()) {
            if (!active) return;
            break;
        }
        looped = true;
    }
    float d = elapsed - window[1]->time * timeScale;
    if (d < 0.0f) d = 0.0f;
    float t = d / segmentDuration;
    if (t > 1.0f) t = 1.0f;
    if (!(t >= 0.0f)) t = 0.0f;
    Fly(t, true);
}

void FlightPath::UpdateAtSpeed() {
    if (!active) return;
    if ((restart || !currentKey) && !FillWindow()) return;
    Autopilot* pilot = Pilot();
    const float dt = context_->FrameTime();
    bool looped = false;
    for (;;) {
        elapsed = context_->AppTime() - startTime;
        float dist = context_->PreviousFrameSpeed() * dt;
        const float chord = Length(controlPoints[1] - controlPoints[2]);

        if (easingIn) {
            const float a = (pilot ? pilot->startSpeed : 0.0f) * dt;
            dist = a + (0.5f - 0.5f * std::cos(elapsed * kEaseInRate)) * (dist - a);
            if (elapsed > kEaseInTime) easingIn = 0;
        }

        // Slowing down onto the recorded path being approached, over the last keys of this one.
        if (pilot && pilot->savedPath && pilot->savedPath->mode == kTimed) {
            if (keys->count - keysPassed == kSlowdownKeys && measurePending) {
                const float length = MeasureLength();
                measurePending = 0;
                slowingDown = 1;
                const float rate = dist / dt + pilot->startSpeed;
                slowdownDuration = rate > 0.0f ? 2.0f * length / rate : 0.0f;
                slowdownTime = 0.0f;
            }
            if (slowingDown) {
                float endStep = pilot->endSpeed * dt;
                if (endStep < kSlowdownMinimum) endStep = kSlowdownFloor;
                slowdownTime += dt;
                float next = endStep;
                if (slowdownDuration > 0.0f) {
                    const float a = (endStep - dist) / slowdownDuration;
                    next = dist + a * (2.0f * slowdownTime + dt / 2.0f);
                    // The target speed is never overshot.
                    if ((dist > endStep && next < endStep) || (dist < endStep && next > endStep)) next = endStep;
                }
                dist = next;
            }
        }

        const float delta = chord > 0.0f ? kSubStepShare * dist / chord : kSubStepShare;
        float travelled = 0.0f;
        bool ended = false;
        // Bounded: keys that all lie at one place give no distance, however far the parameter runs.
        for (int step = 0; travelled < dist && step < kMaxSubSteps && !ended; ++step) {
            const D3DXVECTOR3 from = SplinePoint(splineParameter);
            const D3DXVECTOR3 to = SplinePoint(splineParameter + delta);
            travelled += Length(to - from);
            splineParameter += delta;
            while (splineParameter > 1.0f) {
                if (!AdvanceWindow()) {
                    ended = true;
                    break;
                }
                splineParameter -= 1.0f;
            }
        }
        if (!ended) break;
        if (looped || !EndOfPath()) {
            if (!active) return;
            break;
        }
        looped = true;
    }
    if (splineParameter > 1.0f) splineParameter = 1.0f;
    if (!(splineParameter >= 0.0f)) splineParameter = 0.0f;
    Fly(splineParameter, false);
}

D3DXVECTOR3 FlightPath::SplinePoint(float t) const { return CatmullRom(controlPoints, t); }

void FlightPath::Fly(float t, bool timed) {
    World* world = CurrentWorld();
    if (!world) return;
    previousPosition = position;
    previousPositionCell = positionCell;
    position = SplinePoint(t);
    AnchorPosition(*world, &positionCell, &position, referenceCell);
    OrientAndPlace(t, timed);
}

D3DXVECTOR3 FlightPath::LastMovement() const {
    D3DXVECTOR3 previous = previousPosition;
    World* world = CurrentWorld();
    if (previousPositionCell != positionCell && world) {
        PathKey from;
        from.cell = previousPositionCell;
        from.position = previousPosition;
        previous = KeyPositionInCell(*world, from, positionCell, true);
    }
    return previous - position;
}

void FlightPath::OrientAndPlace(float t, bool timed) {
    Autopilot* pilot = Pilot();
    // Up and view along their splines; the up vector is kept and the view made square to it. Where the two
    // run parallel there is no basis, and the viewer keeps the orientation it had.
    D3DXMATRIX basis = orientation;
    BasisFromUpView(CatmullRom(upVectors, t), CatmullRom(viewDirections, t), &basis);

    // In an orthographic view the viewer stays; the camera entity moves along the path instead.
    if (Orthographic()) {
        if (Entity* camera = context_->CameraEntity()) {
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) camera->placement.m[row][column] = basis.m[row][column];
            }
            camera->SetPosition(-position);
            camera->cell = positionCell;
        }
        return;
    }
    D3DXMATRIX& camera = context_->CameraMatrix();
    const D3DXMATRIX& view = context_->ViewMatrix();
    const D3DXMATRIX prev = lastCameraMatrix;
    lastCameraMatrix = camera;
    orientation = basis;
    // The camera's turn over the last frame, which goes on as hand input when the viewer takes the view.
    const D3DXMATRIX lastTurn = lastCameraMatrix * InverseOrIdentity(prev);

    if (pilot && pilot->rotateStarted) {
        pilot->rotationReleaseTimer = 0.0f;
        pilot->levelOut = 0;
        context_->TurnInput() = EulerOf(lastTurn);
    }
    if (pilot && pilot->translateStarted) {
        // The viewer starts to move by hand: the path hands its motion over and stops.
        if (!pilot->rotateLatch) context_->TurnInput() = EulerOf(orientation * view);
        MultiplyVectorByMatrix3(&context_->MoveInput(), view, LastMovement());
        active = 0;
        return;
    }

    if (pilot && pilot->rotateLatch) {
        // The viewer turns the view by hand.
    } else if (pilot && pilot->levelOut) {
        D3DXQUATERNION onPath;
        D3DXQuaternionRotationMatrix(&onPath, &orientation);
        const float s = 0.5f - 0.5f * std::cos(D3DX_PI * pilot->levelOutTimer / Autopilot::kLevelOutTime);
        D3DXQUATERNION blended;
        D3DXQuaternionSlerp(&blended, &pilot->levelOutStart, &onPath, s);
        D3DXMATRIX levelled;
        D3DXMatrixRotationQuaternion(&levelled, &blended);
        const D3DXVECTOR3 step = EulerOf(levelled * view);
        if (D3DXVec3Length(&step) > kLevelOutYield) {
            pilot->rotateStarted = 1;
            pilot->rotateLatch = 1;
            pilot->rotationReleaseTimer = 0.0f;
            pilot->levelOut = 0;
            if (timed) pilot->steerRamp = 0.0f;
            context_->TurnInput() = EulerOf(lastTurn);
        } else {
            camera = levelled;
        }
        NormalizeMatrixRows(camera);
    } else {
        camera = orientation;
    }
    context_->CameraPosition() = position;
    if (World* world = CurrentWorld()) PlaceWorldCamera(*world, positionCell);
}

float FlightPath::MeasureLength() {
    World* world = CurrentWorld();
    if (!world || !currentKey) return 0.0f;
    float length = 0.0f;
    for (PathKey* first = currentKey; first; first = first->next) {
        PathKey* window4[kWindowKeys] = {first, nullptr, nullptr, nullptr};
        for (int i = 1; i < kWindowKeys; ++i) window4[i] = window4[i - 1] ? window4[i - 1]->next : nullptr;
        if (!window4[3] || !window4[3]->next) break;
        D3DXVECTOR3 points[4];
        WindowPoints(*world, window4, points);
        D3DXVECTOR3 from = points[1];
        for (int i = 1; i <= kMeasureChords; ++i) {
            const D3DXVECTOR3 to = CatmullRom(points, static_cast<float>(i) / kMeasureChords);
            length += Length(to - from);
            from = to;
        }
    }
    return length;
}
