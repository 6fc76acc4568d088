// ConstellationTracker: the constellations that camera-relative entities of the scene draw around the viewer.
// After a scene load it binds them by name to its 48 slots. Every frame it makes the one the viewer looks
// straight at glow, and when the viewer keeps steering at one for long enough in the home cell it runs the
// 14-second warp: the flight speeds up, camera-relative geometry is pulled back along the view (the ramp),
// trigger channel 3 fires, the constellations dim, the star field fades (the fade), and at the end the
// viewer jumps onto the recorded route of the constellation's target cell while the star field fades back in.
//
// The application embeds one for its whole run. The bound entities belong to the scene: a scene load deletes
// them and binds again, so the pointers held between two loads stay valid.
#pragma once
#include <cstddef>
#include <cstdint>

class ControllerSet;
class Entity;
class PickResult;
class SceneContext;

class ConstellationTracker {
public:
    static constexpr int kSlotCount = 48;
    // Seconds of looking at which the glow stops rising and the timer is held unless a warp may start, and
    // at which a warp starts.
    static constexpr float kFullGlowTime = 3.0f;
    static constexpr float kWarpGazeTime = 6.0f;
    static constexpr float kGlowPerSecond = 0.14999999f;
    static constexpr float kWarpLength = 14.0f;
    // The warp's trigger channel and the value it sets.
    static constexpr int kWarpChannel = 3;
    static constexpr float kWarpChannelValue = 0.5f;

    struct Slot {
        Entity* entity = nullptr;
        int32_t bound = 0;
        float lookTimer = 0.0f;  // seconds
        int32_t targetCell = 6;  // where the warp from this constellation leads
    };

    // The world, the scene, the flight fields, the input, the autopilot and the frame time come from the
    // context; it is read only from the first update or binding on.
    explicit ConstellationTracker(SceneContext* context);
    virtual ~ConstellationTracker();
    ConstellationTracker(const ConstellationTracker&) = delete;
    ConstellationTracker& operator=(const ConstellationTracker&) = delete;

    // After a scene load: empties every slot, then binds each camera-relative entity of the scene whose name
    // is in the table (a later one of a name replaces an earlier one) and gives its first surface the
    // constellation colour. An entity without surfaces is not bound.
    void BindConstellations();
    // Once per frame step before the gaze, except in the preview and while input is disabled: one frame of
    // an active warp; controllers (or null) gets trigger channel 3. Returns whether a warp is active, which
    // freezes the input poll.
    int UpdateWarp(ControllerSet* controllers);
    // Once per frame step: the look timers and glows through the view ray of pick (null: nothing is looked
    // at), the start of a warp, the fade-in after one.
    void UpdateGaze(PickResult* pick);

    // The slot of the table name equal to name (at most length characters), compared without regard to
    // ASCII case; -1 for none.
    static int SlotOfName(const char* name, size_t length);
    static const char* SlotName(int slot);
    // 63 for every constellation but "gemini", which leads to 29.
    static int32_t TargetCellOfSlot(int slot);

    // ---- Fields, in their stored order ----
    int32_t warpActive = 0;
    float warpClock = 0.0f;  // seconds since the warp started
    float warpRamp = 0.0f;   // 0 to 1
    float savedRotationSpeed = 0.0f;
    float savedBaseSpeed = 0.0f;
    Slot slots[kSlotCount];
    int32_t warpSlot = 0;
    float dim = 1.0f;   // multiplies every glow while below 1
    float fade = 1.0f;  // the star field's brightness
    int32_t fadeInActive = 0;
    float fadeInClock = 0.0f;
    // The warp fires its channel once: set from construction and again when a warp ends, cleared when the
    // channel fires.
    int32_t channelArmed = 1;
    // Whether the autopilot was enabled in the last gaze update.
    int32_t autopilotWasEnabled = 0;

private:
    void StartWarp(int slot);
    void EndWarp();
    // Pitch and yaw of the free flight's turn input and velocity to 0; the roll stays.
    void StopTurning();
    // Mouse button 0 or 1 together with button 2, roll action 7, or roll action 6 with forward action 0.
    bool Steering() const;
    // The world's current cell; -1 without a world.
    int CurrentCell() const;

    SceneContext* context_;
};
