// The scene reader over the scene tests' context with the payload subsystems the application gives it: a
// scene, the effect engine's hooks over a manager and a registered catalogue (the built types create their
// effects), the camera flight's hooks, and controller hooks that take controllers out of a controller set and
// delete them and motion paths, as the application's do. Load() reads a block as the application's load
// does, without the steps of the floors above (the linking, the camera list).
#pragma once
#include <d3dx9math.h>

#include <vector>

#include "camera/CameraFlightHooks.h"
#include "camera/FlightPath.h"
#include "effects/engine/EffectEngineHooks.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/SceneCatalog.h"
#include "scene/ControllerSet.h"
#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/MotionPath.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene_block/SceneBlockWriter.h"
#include "SceneTestContext.h"

class LoaderControllers : public QuietHooks {
public:
    void ReleaseController(CurveController* controller) override {
        set.Remove(controller);
        delete controller;
    }
    void DeleteMotionPath(MotionPath* path) override { delete path; }
    void ClearControllers() override { set.Clear(); }

    ControllerSet set;
};

struct LoaderTestContext : SceneTestContext {
    float baseSpeed = 100.0f;
    StoredView storedViews[SceneHeaderLayout::kStoredViewCount] = {};
    EffectManager* manager = nullptr;
    SceneCatalog* catalog = nullptr;
    EffectEngineHooks effectHooks{&manager, &catalog};
    CameraFlightHooks flightHooks{context};
    LoaderControllers controllers;
    SceneLoader loader{&context, {.baseSpeed = &baseSpeed,
                                  .nearPlane = &nearPlane,
                                  .farPlane = &farPlane,
                                  .orthographic = &orthographic,
                                  .zoom = &zoom,
                                  .storedViews = storedViews,
                                  .world = &world}};

    LoaderTestContext() {
        effectValues = &effectHooks;
        SetHooks({.effects = &effectHooks, .flightPaths = &flightHooks, .controllers = &controllers});
        manager = new EffectManager(&context);
        catalog = new SceneCatalog();
        catalog->registry->RegisterAll(nullptr);
        currentScene = new Scene(&context);
        MakeWorld();
    }
    // The scene and its instances go before the manager.
    ~LoaderTestContext() {
        delete currentScene;
        currentScene = nullptr;
        delete manager;
        delete catalog;
    }

    HRESULT Load(const sceneblock::Bytes& block) { return loader.Load(block.data(), block.size()); }

    Scene& scene() const { return *currentScene; }
    // The scene's entities in order.
    std::vector<Entity*> Entities() const {
        std::vector<Entity*> out;
        ForEachItem<Entity>(currentScene->all, [&](Entity* e) { out.push_back(e); });
        return out;
    }
};
