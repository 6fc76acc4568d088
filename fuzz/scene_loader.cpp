// fuzz_scene_loader: the scene reader on any bytes, in the scene context the reader's tests use, with the payload
// subsystems the application gives it (the effect engine, the camera flight, controller hooks that delete). Each
// input is loaded, then linked and its controllers listed as the application's load goes on. Whatever the bytes
// hold, the load either takes them or refuses them whole, leaving an empty scene without a camera entity; the
// sanitizers watch every read, allocation and release.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "unit/scene/LoaderTestContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One context for the run, as the application has one for its loads.
    static LoaderTestContext* t = new LoaderTestContext;
    if (FAILED(t->loader.Load(data, size))) {
        if (t->scene().all.count != 0 || t->cameraEntity != nullptr || t->scene().effects.count != 0) std::abort();
        return 0;
    }
    t->manager->LinkEffects(t->scene());
    t->controllers.set.Rebuild(t->scene().all);
    return 0;
}
