// The autopilot's frame, its switches between paths, the jump onto a recorded path and the steering. The
// keys of its own paths are built in AutopilotKeys.cpp.
#include "camera/Autopilot.h"

#include <initializer_list>

#include "base/Ownership.h"
#include "camera/FlightMath.h"
#include "camera/FlightPath.h"
#include "input/InputDevices.h"
#include "scene/Entity.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

namespace {

// The steering's gain rises to this many mouse counts per unit of direction.
constexpr float kSteerGain = 50.0f;
constexpr float kSteerRampTime = 4.0f;

}  // namespace

Autopilot::Autopilot(SceneContext* context) : targets(context), context_(context) {
    ownPath = new FlightPath(context);
    // Gives each key a cell from the start, so that one read before it is filled still names a
    // cell.
    for (PathKey* keys : {handoverKeys, targetKeys}) {
        for (int i = 0; i < 4; ++i) keys[i].cell = World::kStartCell;
    }
    for (PathKey& key : transitionKeys) key.cell = World::kStartCell;
}

Autopilot::~Autopilot() {
    // A camera entity that still lives gets its recorded path back and never keeps the path deleted here.
    if (Entity* camera = Camera()) {
        ReturnSavedPath();
        // ReturnSavedPath does nothing when no recorded path is held, so a camera still carrying
        // ownPath is emptied here, before the delete.
        if (camera->payload == ownPath) camera->payload = nullptr;
    }
    DeleteAndNull(ownPath);
}

// This and the next three lookups ask the context on each call and yield null or 0 without one, so
// a test of the result also covers a missing context.
Entity* Autopilot::Camera() const { return context_ ? context_->CameraEntity() : nullptr; }

World* Autopilot::CurrentWorld() const { return context_ ? context_->CurrentWorld() : nullptr; }

InputDevices* Autopilot::Input() const { return context_ ? context_->CurrentInput() : nullptr; }

float Autopilot::FrameTime() const { return context_ ? context_->FrameTime() : 0.0f; }

void Autopilot::Update() {
    // The two started flags last one frame: they are raised below only in the frame in which their
    // latch closes.
    translateStarted = 0;
    rotateStarted = 0;
    const float dt = FrameTime();
    InputDevices* input = Input();
    translating = input ? input->IsTranslating() : 0;

    if ((input && input->IsRotating()) || translating) {
        steering = 0;
        steerRamp = 0.0f;
    } else {
        steerRamp += dt;
        // A held recorded path means the camera is flying ownPath, so steering resumes at once,
        // but its gain stays 0 until the ramp reaches the delay.
        if (savedPath) steering = 1;
        // Steer tests the ramp for equality with kSteerDelay, which works only because it is
        // clamped to exactly that value.
        if (steerRamp > kSteerDelay) steerRamp = kSteerDelay;
    }
    if (steering) StartSteering();

    // Asked again: the steering's own mouse movement holds the latch too.
    if (input && input->IsRotating()) {
        if (!rotateLatch) rotateStarted = 1;
        rotateLatch = 1;
        levelOut = 0;
        rotationReleaseTimer = 0.0f;
    } else if (rotateLatch) {
        // The latch outlives the last turn by kRotationRelease, so turns with shorter pauses count
        // as one and levelling waits for the real end.
        rotationReleaseTimer += dt;
        if (rotationReleaseTimer > kRotationRelease) {
            rotateLatch = 0;
            levelOut = 1;
            levelOutTimer = 0.0f;
            rotationReleaseTimer = 0.0f;
        }
    }

    if (levelOut) {
        // A timer of exactly 0 marks the first frame of levelling, when the starting orientation
        // is taken; later frames keep it.
        if (levelOutTimer == 0.0f && context_) D3DXQuaternionRotationMatrix(&levelOutStart, &context_->CameraMatrix());
        levelOutTimer += dt;
        if (levelOutTimer > kLevelOutTime) {
            levelOut = 0;
            levelOutTimer = 0.0f;
        }
    }

    if (translating) {
        if (!translateLatch) translateStarted = 1;
        translateLatch = 1;
        takeOverTimer = 0.0f;
        return;
    }
    if (translateLatch) {
        takeOverTimer += dt;
        if (takeOverTimer > kTakeOverDelay) {
            TakeOver();
            // Cleared even when TakeOver finds no path, so the attempt is not repeated each frame;
            // the next one needs new hand movement.
            translateLatch = 0;
        }
    }
}

// savedPath tells which path ended: if it is set, the autopilot's own path did and the recorded
// one takes over; if null, a recorded path did and an approach is built.
void Autopilot::Toggle() {
    toggleRequest = 0;
    if (savedPath) {
        RestoreSavedPath();
        steering = 0;
    } else if (StartApproach()) {
        EngageOwnPath();
        steering = 1;
    }
}

// ---- The switches ----

void Autopilot::ReturnSavedPath() {
    if (!savedPath) return;
    if (Entity* camera = Camera()) camera->payload = savedPath;
    // With the pointer cleared, a second call changes nothing.
    savedPath = nullptr;
}

bool Autopilot::PrimeFromPath() {
    ReturnSavedPath();
    // With no camera in the list the camera stays the one it is.
    Entity* next = targets.Next();
    if (next) context_->SetCameraEntity(next);
    Entity* camera = Camera();
    World* world = CurrentWorld();
    FlightPath* path = camera ? camera->FlightPathPayload() : nullptr;
    // A path that cannot be flown is never approached.
    if (!path || !path->CanFly() || !world) return false;
    savedPath = path;

    PathKeyList& keys = *path->keys;
    keys.Rewind();
    for (PathKey& key : targetKeys) {
        key = *keys.cursor;
        keys.Advance();
    }
    // The second key is the joint where the recorded path is entered, so its cell becomes the
    // common frame for all four keys.
    targetCell = targetKeys[1].cell;
    targetTimeScale = path->timeScale;
    for (PathKey& key : targetKeys) {
        // The conversion needs the key with its old cell, so the cell is overwritten only
        // afterwards.
        key.position = KeyPositionInCell(*world, key, targetCell, false);
        key.cell = targetCell;
    }
    return true;
}

void Autopilot::ReplaceOwnPath(int cell, float scale) {
    // The camera must not be carrying the old path at this point. TakeOver ensures that through
    // PrimeFromPath, which first gives the recorded path back.
    delete ownPath;
    ownPath = new FlightPath(context_);
    ownPath->mode = FlightPath::kAtSpeed;
    ownPath->timeScale = scale;
    ownPath->startCell = cell;
    ownPath->startMatrix = context_->CameraMatrix();
    // The start is where the viewer is, so starting the path leaves the viewer in place.
    if (World* world = CurrentWorld()) {
        PathKey here;
        here.cell = world->currentCell;
        here.position = context_->CameraPosition();
        ownPath->startPosition = KeyPositionInCell(*world, here, cell, false);
        ownPath->startWorldPoint = world->cameraPoint;
    }
}

void Autopilot::TakeOver() {
    World* world = CurrentWorld();
    if (!world || !PrimeFromPath()) return;
    ReplaceOwnPath(world->currentCell, savedPath->timeScale);
    translating = 0;
    // Cleared before the keys are built, because BuildTransition drops its turn while levelOut is
    // set.
    levelOut = 0;
    levelOutTimer = 0.0f;
    translateLatch = 0;
    BuildContinuationPath();
    BuildTransition();
    // Must come last of the three: it bridges the handover keys of the continuation to the
    // transition keys, using the lengths both builders stored.
    RetimeByArcLength();
    // Looked up again because PrimeFromPath may have changed the camera entity; its success
    // guarantees that there is one.
    Camera()->payload = ownPath;
    ownPath->Start();
    ownPath->easingIn = 1;
    BeginSteering();
}

bool Autopilot::StartApproach() {
    Entity* camera = Camera();
    if (!camera || !CurrentWorld()) return false;
    // Read before PrimeFromPath, which may move on to another camera.
    const FlightPath* ended = camera->FlightPathPayload();
    const bool easeIn = ended && ended->mode == FlightPath::kTimed;
    ReplaceOwnPath(handoverKeys[1].cell, 1.0f);
    ownPath->easingIn = easeIn ? 1 : 0;
    PathKeyList& keys = *ownPath->keys;
    const PathKey& before = handoverKeys[0];
    const PathKey& last = handoverKeys[1];
    // The ended path's last two keys get times before the new start. With times 10 and 14 and a
    // resumeTime of 1 they become -5 and -1. They are copied now because BuildApproachKeys
    // overwrites handoverKeys.
    keys.Append(before.cell, before.position, before.up, before.view, -(last.time - before.time + resumeTime));
    keys.Append(last.cell, last.position, last.up, last.view, -resumeTime);
    if (!PrimeFromPath()) return false;
    BuildApproachKeys();
    BuildTransition();
    RetimeByArcLength();
    return true;
}

void Autopilot::EngageOwnPath() {
    Entity* camera = Camera();
    if (!camera) return;
    savedPath = camera->FlightPathPayload();
    camera->payload = ownPath;
    if (ownPath->Start()) ownPath->UpdateAtSpeed();
}

void Autopilot::RestoreSavedPath() {
    Entity* camera = Camera();
    if (camera && savedPath) {
        camera->payload = savedPath;
        if (savedPath->Start()) {
            // A timed path resumes resumeTime into its time.
            resuming = 1;
            if (savedPath->mode == FlightPath::kAtSpeed) {
                savedPath->UpdateAtSpeed();
            } else {
                savedPath->UpdateTimed();
            }
            resuming = 0;
        }
    }
    // Cleared even without a camera. Left set, it would make Update resume steering and the next
    // Toggle restore the path again.
    savedPath = nullptr;
}

bool Autopilot::JumpToRecordedPath(int cell) {
    ReturnSavedPath();
    if (Entity* nearest = targets.NearestInCell(cell, nullptr)) {
        context_->SetCameraEntity(nearest);
    }
    Entity* camera = Camera();
    FlightPath* path = camera ? camera->FlightPathPayload() : nullptr;
    if (!path || !path->CanFly()) return false;
    // Holding the path for a moment lets RestoreSavedPath start it in the same way as after an
    // approach.
    savedPath = path;
    ResetLatches();
    RestoreSavedPath();
    return true;
}

void Autopilot::ResetLatches() {
    translating = 0;
    rotateLatch = 0;
    levelOut = 0;
    levelOutTimer = 0.0f;
    // This also calls off a pending take-over, since its timer counts only while the latch is set.
    translateLatch = 0;
}

// ---- Steering ----

void Autopilot::BeginSteering() {
    // Unlike StartSteering, this moves nothing yet; the first mouse movement comes with a later
    // Update.
    steerEntity = Camera();
    steering = 1;
}

void Autopilot::StartSteering() {
    steerEntity = Camera();
    Steer();
}

void Autopilot::Steer() {
    if (translating || !steerEntity || steerEntity->targetCell == Entity::kNoTargetCell) return;
    World* world = CurrentWorld();
    InputDevices* input = Input();
    if (!world || !input) return;
    // The gain rises from 0 to full over the four seconds after the viewer has left the controls alone.
    if (steerRamp == kSteerDelay) {
        // At 0.02 seconds a frame this adds 0.005, reaching full gain after 200 frames.
        steerGain += FrameTime() / kSteerRampTime;
        if (steerGain > 1.0f) steerGain = 1.0f;
    } else if (steerRamp < kSteerDelay) {
        steerGain = 0.0f;
    }
    const float gain = kSteerGain * steerGain;
    // Positions are stored negated relative to their cell centre, as KeyOffset shows, so adding
    // the camera's position subtracts where it is.
    const D3DXVECTOR3 toTarget =
        (world->CellCentre(steerEntity->targetCell) - world->currentCellCentre) * World::kCellToLocal +
        steerEntity->targetOffset + context_->CameraPosition();
    // A target at the camera itself gives a zero direction, and so no movement.
    const D3DXVECTOR3 d = DirectionOr(toTarget, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const D3DXVECTOR3 up = context_->Up();
    const D3DXVECTOR3 right = context_->Right();
    const float u = D3DXVec3Dot(&d, &up);
    const float w = D3DXVec3Dot(&d, &right);
    // The bindings' mouse controls, which the free flight reads (the input object's own `mouse` is the device).
    MouseControl* const* mouse = static_cast<InputBindings*>(input)->mouse;
    // The cast drops fractions: at full gain 0.5 moves 25 counts, while anything under 0.02 moves
    // none, so the view settles near the target.
    if (u != 0.0f && mouse[MouseY]) mouse[MouseY]->delta -= static_cast<int>(u * gain);
    if (w != 0.0f && mouse[MouseX]) mouse[MouseX]->delta += static_cast<int>(w * gain);
}
