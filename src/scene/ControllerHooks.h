// ControllerHooks: what entities hold of the controller set, the particle-set table and the motion paths, and
// what a scene clear empties of them. Implemented by the owner of the controller set, the application; while a
// context has none its pointer is null, and the scene reader then gives entities no controllers or motion
// paths.
#pragma once

class Entity;
class CurveController;
class MotionPath;

class ControllerHooks {
public:
    virtual ~ControllerHooks() = default;

    // Takes the controller out of the controller set, then deletes it.
    virtual void ReleaseController(CurveController* controller) = 0;
    virtual void DeleteMotionPath(MotionPath* path) = 0;
    // Deletes the particle sets that belong to an anchor entity.
    virtual void RemoveParticleSets(Entity& owner) = 0;
    // Empties the controller set's list, or gives the set a new empty one when it has none.
    virtual void ClearControllers() = 0;
    // Deletes every particle set.
    virtual void ClearParticleSets() = 0;
};
