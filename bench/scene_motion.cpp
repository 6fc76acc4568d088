// The per-frame passes of the scene's moving parts: the controller set's update (200 looping controllers of
// 20 keys on 100 entities, half of them within the update radius), the box collisions of 32 collidable
// entities (496 pairs, turned boxes, some overlapping), and a motion path of 200 points evaluated at a new
// fraction each time.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "base/CursorList.h"
#include "scene/CollisionSystem.h"
#include "scene/ControllerSet.h"
#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/MotionPath.h"
#include "scene/World.h"
#include "unit/scene/ControllerTestContext.h"

namespace {

// The controller tests' context (a world with the camera at the origin, a controller set, hooks that take
// released controllers out of it) at 60 frames a second.
struct Fixture {
    ControllerTestContext t;
    ControllerSet& set = t.set;
    SceneEntityList& collidable = t.collidable;
    SceneContext& context = t.context;
    CursorList all;
    std::vector<std::unique_ptr<Entity>> entities;
    std::mt19937 random{1234u};

    Fixture() { t.frameTime = 1.0f / 60.0f; }
    ~Fixture() {
        all.Clear();
        entities.clear();
    }

    Entity& Add(const D3DXVECTOR3& position) {
        entities.push_back(std::make_unique<Entity>(EntityKind::Mesh, &context));
        Entity& e = *entities.back();
        e.SetPosition(position);
        e.surfaces[0] = new EntitySurface();
        e.surfaceCount = 1;
        all.Append(&e);
        return e;
    }
};

void ControllerSetUpdateAll(benchmark::State& state) {
    Fixture f;
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        // Every other entity lies beyond 0.8 cell units of the camera.
        Entity& e = f.Add(D3DXVECTOR3(0.0f, 0.0f, i % 2 ? 4500.0f : 1000.0f));
        for (int slot = 0; slot < 2; ++slot) {
            auto* controller = new CurveController(slot, &e, uint32_t(CurveController::kHue + slot) | (1u << 8));
            for (int k = 0; k < 20; ++k) {
                controller->keys.AddKey(D3DXVECTOR2(0.5f * float(k), value(f.random)), D3DXVECTOR2(0.5f, 0.0f));
            }
            controller->keys.CursorToLast();
            e.controllers[slot] = controller;
        }
        e.hasControllers = 1;
    }
    f.set.Rebuild(f.all);
    for (auto _ : state) f.set.UpdateAll();
}
BENCHMARK(ControllerSetUpdateAll);

void CollideAll(benchmark::State& state) {
    Fixture f;
    std::uniform_real_distribution<float> place(-60.0f, 60.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 32; ++i) {
        Entity& e = f.Add(D3DXVECTOR3(place(f.random), place(f.random), place(f.random)));
        D3DXMatrixRotationYawPitchRoll(&e.placement, unit(f.random) * 3.0f, unit(f.random) * 3.0f, unit(f.random));
        e.SetPosition(D3DXVECTOR3(place(f.random), place(f.random), place(f.random)));
        e.boxHalfExtents = D3DXVECTOR3(10.0f, 6.0f, 4.0f);
        e.collidable = 1;
        f.collidable.Append(&e);
    }
    CollisionSystem collisions(&f.context);
    for (auto _ : state) collisions.CollideAll();
}
BENCHMARK(CollideAll);

void MotionPathEvaluateAt(benchmark::State& state) {
    D3DXMATRIX transform;
    D3DXMatrixIdentity(&transform);
    MotionPath path(transform, 0);
    std::mt19937 random(99u);
    std::uniform_real_distribution<float> step(-100.0f, 100.0f);
    D3DXVECTOR3 p(0, 0, 0);
    for (int i = 0; i < 200; ++i) {
        auto* point = new MotionPathPoint;
        p += D3DXVECTOR3(step(random), step(random), 150.0f);
        point->position = p;
        path.AddPoint(point);
    }
    path.BuildArcLengthTable();
    Entity entity(EntityKind::Mesh, nullptr);
    float fraction = 0.0f;
    for (auto _ : state) {
        fraction += 0.618034f;
        if (fraction > 1.0f) fraction -= 1.0f;
        path.EvaluateAt(&entity, fraction);
        benchmark::DoNotOptimize(entity.placement);
    }
}
BENCHMARK(MotionPathEvaluateAt);

}  // namespace

BENCHMARK_MAIN();
