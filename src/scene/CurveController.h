// CurveController: animates one float property of an entity (a surface's hue, saturation or lightness, its
// material's opacity, a texture scroll rate, a parameter of its effect, or its place along its motion path)
// along a keyed curve. It plays in one of four ways: looping, once when its entity comes within its radius of
// the camera, once when it leaves, or once each time a trigger channel of the controller set fires.
//
// The entity owns its controllers (one per slot of its controllers array); a controller reaches the world,
// the frame time, the scene's renderer and the effect values through its entity's context.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "scene/KeyCurve.h"

class ControllerSet;
class Entity;
class EntitySurface;
class World;

class CurveController {
public:
    static constexpr int kNameLength = 20;

    // Target kinds (code bits 0-7).
    static constexpr int kHue = 25;
    static constexpr int kSaturation = 26;
    static constexpr int kLightness = 27;
    static constexpr int kDiffuseAlpha = 28;
    static constexpr int kUScroll = 29;
    static constexpr int kVScroll = 30;
    static constexpr int kFirstEffectValue = 34;  // parameter value 1
    static constexpr int kLastEffectValue = 57;   // parameter value 24

    // Play modes (code bits 8-15).
    static constexpr int kLooping = 1;
    static constexpr int kAppear = 2;
    static constexpr int kDisappear = 3;
    static constexpr int kFirstTrigger = 4;  // modes 4..7 follow trigger channels 0..3
    static constexpr int kLastTrigger = 7;

    // Code bit 25: the curve value is the entity's fraction along its motion path.
    static constexpr uint32_t kMotionPathBit = 1u << 25;

    // The appear/disappear state every controller of an entity shares (the entity's controllerState).
    static constexpr int32_t kWaitingToAppear = 0;
    static constexpr int32_t kAppeared = 1;
    static constexpr int32_t kPlayingAppear = 2;
    static constexpr int32_t kPlayingDisappear = 3;

    // Fewer keys than this and the controller never plays.
    static constexpr int kMinKeys = 4;

    // An empty curve, clock and radius 0, no name, no target, scale 1.
    CurveController(int32_t slot, Entity* entity, uint32_t code);
    virtual ~CurveController();
    CurveController(const CurveController&) = delete;
    CurveController& operator=(const CurveController&) = delete;

    int Kind() const { return static_cast<int>(code & 0xFFu); }
    int Mode() const { return static_cast<int>((code >> 8) & 0xFFu); }
    int SurfaceIndex() const { return static_cast<int>((code >> 16) & 0xFFu); }

    // Resolves target from the code; a kind without a property to drive leaves it null.
    void BindTarget();
    // One frame of the controller's player; nothing while the curve has fewer than four keys or no target.
    // set holds the trigger channels.
    void Update(const ControllerSet& set);
    // The cursor on the first key, the clock at 0.
    void Restart();
    // Moves the texture coordinates of the target surface by frame time x the scroll rate in target.
    void ApplyTextureScroll();

    // The value of the current segment at the clock: both time and value follow the Hermite curve of the
    // segment's two keys, and a fixed bisection over the curve parameter finds where its time meets the clock.
    float Evaluate() const;

    // ---- Fields, in their stored order ----
    int32_t slot;
    uint32_t code;
    float radius = 0.0f;  // local units; the range of the appear and disappear modes
    float clock = 0.0f;   // seconds since the curve last restarted
    char name[kNameLength] = {};
    Entity* entity;
    KeyCurve keys;
    float* target = nullptr;
    float scale = 1.0f;  // of the texture-scroll kinds

private:
    void UpdateLooping();
    void UpdateOnVisibility();
    void UpdateOnTrigger(float channel);
    // Within the curve: advances at most one key, then evaluates and writes the value.
    void PlayStep();
    void Output(float value);
    // Whether the clock lies strictly between the cursor key's time and the last key's time.
    bool WithinCurve() const;
    // Whether the clock has run past the last key, or the cursor stands on it.
    bool PastCurve() const;
    bool Playable() const { return keys.count >= kMinKeys && target; }
    // Restarts every controller of the entity that plays in the mode.
    void RestartAllOfMode(int mode);
    // Whether another playable controller of the entity in the mode has not yet run to its end.
    bool OtherStillPlaying(int mode) const;
    EntitySurface* TargetSurface() const;
    float FrameTime() const;
};

// The point by which an entity's controllers decide whether it is near the camera, in cell units: its
// position (or its motion path's translation) in its cell; a camera-relative entity's sphere centre at the
// eye, in the world's current cell.
D3DXVECTOR3 ControllerRangePoint(const Entity& entity, const World& world);
