// SceneCatalog: the application object that owns the effect registry and the list of the scene's sound
// sources. It lives from the device-created hook to the device-destroyed hook.
#pragma once
#include "base/CursorList.h"
#include "base/Ownership.h"
#include "effects/engine/EffectRegistry.h"

class SceneCatalog {
public:
    // An empty sound-source list and a registry with an empty type list.
    SceneCatalog() : registry(new EffectRegistry) {}
    // Deletes the sound sources still listed and the registry.
    virtual ~SceneCatalog() {
        soundSources.DeleteAll();
        DeleteAndNull(registry);
    }
    SceneCatalog(const SceneCatalog&) = delete;
    SceneCatalog& operator=(const SceneCatalog&) = delete;

    PtrList soundSources;  // owns its items
    EffectRegistry* registry;
};
