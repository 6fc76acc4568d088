// ControllerSet: the list of every curve controller of the scene, updated once per frame for the entities near
// the camera, and the four trigger channels that effects and the constellation warp raise.
//
// One set belongs to the application and lives from device creation to device destruction. It lists the
// controllers without owning them: each entity owns its own, and its destructor takes them out of the list.
#pragma once
#include "base/CursorList.h"

class CurveController;

class ControllerSet {
public:
    static constexpr int kTriggerChannels = 4;
    // Controllers are updated only for entities within this many cell units of the camera or a near image.
    static constexpr float kUpdateRadius = 0.8f;

    ControllerSet();
    virtual ~ControllerSet();
    ControllerSet(const ControllerSet&) = delete;
    ControllerSet& operator=(const ControllerSet&) = delete;

    // After a scene load: lists the controllers of every entity of entities (the scene's entity list) that has
    // them, in entity order and slot order, each with its target bound.
    void Rebuild(const CursorList& entities);
    // Once per frame: every listed controller whose entity lies within 0.8 cell units of the camera plays one
    // frame.
    void UpdateAll();
    // Takes the controller out of the list.
    void Remove(CurveController* controller);
    // Empties the list before a scene load.
    void Clear();

    PtrList controllers;  // not owned
    // Raised by effects and the constellation warp; nothing lowers a channel again, so a controller on a
    // raised channel restarts in every frame from then on.
    float triggerChannels[kTriggerChannels] = {};
};
