/*
 * Turns looking into glow and, together with steering, into a warp. Binding fills the slots from
 * the scene; the gaze update then counts each slot's look timer up or down, writes the glow into
 * the entity's material and starts a warp once a timer passes its limit. From then on the warp
 * update works from warpClock until it ends the warp itself. The two updates share dim and fade:
 * the warp update lowers them, and the gaze update, which runs after it, raises them again.
 */
#include "camera/ConstellationTracker.h"

#include <cmath>

#include "base/CursorList.h"
#include "camera/Autopilot.h"
#include "input/InputDevices.h"
#include "scene/ControllerSet.h"
#include "scene/Entity.h"
#include "scene/PickResult.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

namespace {

// The names as the scene data spells them, in slot order, eight a row.
constexpr const char* kNames[ConstellationTracker::kSlotCount] = {
    "andromeda", "aquarius", "aquila", "ara", "argo-navis", "aries", "auriga", "bootes",
    "camelo", "cancer", "canisMajor", "canisMinor", "capricorn", "casiopia", "centaurus", "cepheus",
    "cetus", "coronaAustrina", "coronaBorealis", "cygnus", "delphinus", "draco", "gemini", "hercules",
    "hydra", "lacerta", "leo", "leoMinor", "lepusColumba", "libra", "lupus", "lynx",
    "lyra", "monoceros", "ophiucus", "orion", "pegasus", "perseus", "pisces", "piscesAustrinas",
    "sagita", "sagittarius", "scorpius", "sextans", "taurus", "ursaMajor", "ursaMinor", "virgo",
};
// Index of "gemini" in kNames; it must follow any change to the order of the table.
constexpr int kGeminiSlot = 22;
constexpr int32_t kTargetCell = 63;
constexpr int32_t kGeminiTargetCell = 29;

// The colour a bound constellation's first surface gets: hsl, diffuse alpha (its glow) and ambient alpha.
const D3DXVECTOR3 kBoundHsl(0.65f, 0.65f, 0.6f);
constexpr float kBoundGlow = 0.7f;
constexpr float kBoundAmbientAlpha = 1.0f;
// The glow of every bound constellation while the autopilot is off.
constexpr float kAutopilotOffGlow = 1.0f;

// The warp: the flight speeds up by this factor per tenth of a second inside the home cell and nearly stops
// outside it; the ramp rises from 5 s over 10 s; the channel fires after 2 s; the glows dim from 7 s over
// 5 s and the star field fades from 12 s over 2 s, and fades in over 2 s after the warp.
constexpr float kWarpSpeedUp = 1.1f;
constexpr float kWarpSpeedOutside = 0.001f;
constexpr float kRampStart = 5.0f;
constexpr float kRampRate = 0.1f;
constexpr float kChannelTime = 2.0f;
constexpr float kDimStart = 7.0f;
constexpr float kDimRate = 0.2f;
constexpr float kFadeStart = 12.0f;
constexpr float kFadeRate = 0.5f;
constexpr float kFadeInRate = 0.5f;
constexpr float kFadeInLength = 2.0f;

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first surface's material, where a constellation's colour and glow live; null when there is none.
D3DMATERIAL9* GlowMaterial(const Entity& entity) {
    const EntitySurface* surface = entity.surfaceCount > 0 ? entity.surfaces[0] : nullptr;
    return surface ? surface->material : nullptr;
}

void SetGlow(const Entity& entity, float glow) {
    if (D3DMATERIAL9* material = GlowMaterial(entity)) material->Diffuse.a = glow;
}

}  // namespace

ConstellationTracker::ConstellationTracker(SceneContext* context) : context_(context) {}

ConstellationTracker::~ConstellationTracker() = default;

// Both strings must end at the same place, so a prefix is no match: "leoMinor" passes over "leo"
// in slot 26, where the table name ends first, and matches slot 27. The length limit allows a name
// that fills its buffer without a terminator.
int ConstellationTracker::SlotOfName(const char* name, size_t length) {
    if (!name) return -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const char* table = kNames[slot];
        size_t i = 0;
        while (i < length && name[i] != '\0' && table[i] != '\0' && FoldCase(name[i]) == FoldCase(table[i])) ++i;
        const bool nameEnds = i == length || name[i] == '\0';
        if (nameEnds && table[i] == '\0') return slot;
    }
    return -1;
}

const char* ConstellationTracker::SlotName(int slot) { return slot >= 0 && slot < kSlotCount ? kNames[slot] : ""; }

int32_t ConstellationTracker::TargetCellOfSlot(int slot) {
    return slot == kGeminiSlot ? kGeminiTargetCell : kTargetCell;
}

void ConstellationTracker::BindConstellations() {
    // Entities of the previous scene must not stay reachable through a slot whose name the new
    // scene lacks.
    for (Slot& slot : slots) slot = Slot();
    const Scene* scene = context_ ? context_->CurrentScene() : nullptr;
    if (!scene) return;
    ForEachItem<Entity>(scene->all, [this](Entity* entity) {
        if (entity->placementKind != EntityPlacement::CameraRelative) return;
        const int index = SlotOfName(entity->name, Entity::kNameLength);
        if (index < 0 || entity->surfaceCount < 1 || !entity->surfaces[0]) return;
        Slot& slot = slots[index];
        slot.entity = entity;
        slot.bound = 1;
        slot.targetCell = TargetCellOfSlot(index);
        // A surface without a material has no colour to set.
        EntitySurface& surface = *entity->surfaces[0];
        if (surface.material) {
            surface.hsl = kBoundHsl;
            surface.material->Diffuse.a = kBoundGlow;
            surface.material->Ambient.a = kBoundAmbientAlpha;
        }
    });
}

// Uses the context unchecked; the callers test it first.
int ConstellationTracker::CurrentCell() const {
    const World* world = context_->CurrentWorld();
    return world ? world->currentCell : -1;
}

bool ConstellationTracker::Steering() const {
    const InputDevices* input = context_->CurrentInput();
    if (!input) return false;
    const bool buttons =
        (input->MouseDown(MouseLeft) || input->MouseDown(MouseRight)) && input->MouseDown(MouseMiddle);
    return buttons || input->ActionDown(ActionRollOther) ||
           (input->ActionDown(ActionRollOne) && input->ActionDown(ActionMoveForward));
}

void ConstellationTracker::StartWarp(int slot) {
    warpSlot = slot;
    warpActive = 1;
    // Both speeds are kept here because the warp overwrites the base speed every frame; EndWarp
    // puts them back.
    savedRotationSpeed = context_->RotationSpeed();
    savedBaseSpeed = context_->BaseSpeed();
    // Back to the full-glow mark, so that another warp from this slot needs the whole steering
    // time again.
    slots[slot].lookTimer = kFullGlowTime;
    warpClock = 0.0f;
    StopTurning();
}

void ConstellationTracker::StopTurning() {
    context_->TurnInput().x = context_->TurnInput().y = 0.0f;
    context_->TurnVelocity().x = context_->TurnVelocity().y = 0.0f;
}

void ConstellationTracker::EndWarp() {
    warpActive = 0;
    warpClock = 0.0f;
    warpRamp = 0.0f;
    // The speeds are restored before the jump, so the autopilot takes over with the values from
    // before the warp.
    context_->BaseSpeed() = savedBaseSpeed;
    context_->RotationSpeed() = savedRotationSpeed;
    channelArmed = 1;
    if (Autopilot* autopilot = context_->CurrentAutopilot()) {
        autopilot->JumpToRecordedPath(slots[warpSlot].targetCell);
    }
    // Only the gaze update advances the fade-in, and only while the autopilot is enabled; until
    // then fade keeps its last value.
    fadeInActive = 1;
    fadeInClock = 0.0f;
}

int ConstellationTracker::UpdateWarp(ControllerSet* controllers) {
    if (!warpActive || !context_) return warpActive;
    // The viewer cannot turn during the warp.
    StopTurning();
    warpClock += context_->FrameTime();

    float& baseSpeed = context_->BaseSpeed();
    if (CurrentCell() == World::kStartCell) {
        // The power makes the gain independent of the frame rate: ten tenths of a second multiply
        // the speed by 1.1^10, about 2.59, however many frames they take.
        baseSpeed *= std::pow(kWarpSpeedUp, context_->FrameTimeX10());
    } else {
        baseSpeed = kWarpSpeedOutside;
    }
    // Cubed for a slow onset: at 10 s the linear part is 0.5 and the ramp 0.125. At 14 s it is 0.9
    // and 0.729, so the warp ends before the ramp reaches 1.
    const float ramp = Clamp01((warpClock - kRampStart) * kRampRate);
    warpRamp = ramp * ramp * ramp;

    // Disarmed after the first firing, since the clock stays past the mark for the rest of the
    // warp.
    if (warpClock > kChannelTime && channelArmed) {
        if (controllers) controllers->triggerChannels[kWarpChannel] = kWarpChannelValue;
        channelArmed = 0;
    }
    // The glows reach 0 at 12 s, just as the star field begins to fade; that reaches 0 at 14 s,
    // when the warp ends.
    if (warpClock > kDimStart) dim = Clamp01(1.0f - (warpClock - kDimStart) * kDimRate);
    if (warpClock > kFadeStart) fade = Clamp01(1.0f - (warpClock - kFadeStart) * kFadeRate);
    // EndWarp clears warpActive, so the last frame of a warp already returns 0.
    if (warpClock > kWarpLength) EndWarp();
    return warpActive;
}

void ConstellationTracker::UpdateGaze(PickResult* pick) {
    if (!context_) return;
    // While the autopilot is off every constellation shines in full, set once when it goes off.
    if (!context_->AutopilotEnabled()) {
        // Acts only on the change from on to off; before the autopilot has first been on,
        // constellations keep the glow that binding gave them.
        if (autopilotWasEnabled) {
            for (const Slot& slot : slots) {
                if (slot.bound && slot.entity) SetGlow(*slot.entity, kAutopilotOffGlow);
            }
        }
        autopilotWasEnabled = 0;
        return;
    }
    autopilotWasEnabled = 1;

    const int cell = CurrentCell();
    // This undoes the warp update's dimming within the home cell, so the constellations dim only
    // once the viewer has left it.
    if (cell == World::kStartCell) dim = 1.0f;
    const float dt = context_->FrameTime();
    if (fadeInActive) {
        fadeInClock += dt;
        fade = Clamp01(fadeInClock * kFadeInRate);
        if (fadeInClock > kFadeInLength) fadeInActive = 0;
    }

    for (int index = 0; index < kSlotCount; ++index) {
        Slot& slot = slots[index];
        if (!slot.entity) continue;
        float& timer = slot.lookTimer;
        if (pick && pick->TestViewRay(*slot.entity)) {
            timer += dt;
            if (timer > kFullGlowTime) {
                // Only steering in the home cell lets the timer run past 3 s. Looking for 3 s and
                // then steering for 3 more starts the warp; letting go at 5 s puts the timer back
                // to 3.
                if (Steering() && !warpActive && cell == World::kStartCell) {
                    if (timer > kWarpGazeTime) {
                        StartWarp(index);
                        // The remaining slots keep their timers and glows for this frame.
                        return;
                    }
                } else {
                    timer = kFullGlowTime;
                }
            }
        } else {
            // The glow dies away as fast as it rose, and the floor at 0 keeps a long absence from
            // delaying the next rise.
            timer -= dt;
            if (timer < 0.0f) timer = 0.0f;
        }
        float glow = 0.0f;
        if (timer > 0.0f) {
            // Two seconds of looking give about 0.3; from 3 s on the glow stays at about 0.45.
            glow = (timer < kFullGlowTime ? timer : kFullGlowTime) * kGlowPerSecond;
            if (dim < 1.0f) glow *= dim;
        }
        SetGlow(*slot.entity, glow);
    }
}
