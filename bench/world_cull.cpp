// Culling and render-queue building for a full world: 5000 static entities spread over the 64 cells, 500
// dynamic ones, and a camera that flies through cells (and through the world's faces) while it turns.
// One iteration is one frame: the camera move, World::Cull, and the four queue sorts of the render passes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "scene/Entity.h"
#include "scene/World.h"
#include "unit/scene/SceneTestContext.h"

namespace {

// The scene context of the scene tests (their fields stand in for the application's), with a 1024 x 768 view.
struct Fixture {
    SceneTestContext t;
    World* world = nullptr;
    std::vector<std::unique_ptr<Entity>> entities;

    // The static entities go round-robin, the dynamic ones at random, into the cells of cellOrder.
    Fixture(int staticCount, int dynamicCount, const std::vector<int>& cellOrder) {
        t.aspect = 4.0f / 3.0f;
        t.backBufferWidth = 1024;
        t.backBufferHeight = 768;
        world = &t.MakeWorld();
        SceneContext& context = t.context;

        std::mt19937 random(1234u);
        std::uniform_real_distribution<float> inside(-2500.0f, 2500.0f);
        std::uniform_real_distribution<float> radius(5.0f, 300.0f);
        const int spread = static_cast<int>(cellOrder.size());
        std::uniform_int_distribution<int> cells(0, spread - 1);
        std::uniform_int_distribution<int> flags(0, 9);
        for (int i = 0; i < staticCount + dynamicCount; ++i) {
            auto entity = std::make_unique<Entity>(EntityKind::Mesh, &context);
            D3DXVECTOR3 p(inside(random), inside(random), inside(random));
            entity->SetPosition(p);
            entity->sphereCentre = p;
            entity->sphereRadius = radius(random);
            entity->blended = flags(random) == 0;
            entity->latePass = flags(random) == 0;
            entity->cell = cellOrder[i < staticCount ? i % spread : cells(random)];
            entity->placementKind = i < staticCount ? EntityPlacement::Static : EntityPlacement::Dynamic;
            world->Place(entity.get(), entity->cell);
            entities.push_back(std::move(entity));
        }
    }
};

std::vector<int> AllCells() {
    std::vector<int> cells;
    for (int i = 0; i < World::kCellCount; ++i) cells.push_back(i);
    return cells;
}

// One frame: the camera turns by turn radians, moves speed units along its view (plus climb), the world
// culls, and the render passes' sorts run.
void RunFrames(benchmark::State& state, Fixture& fixture, float speed, float climb, float turn) {
    World& world = *fixture.world;
    D3DXMATRIX& camera = fixture.t.cameraMatrix;
    float yaw = 0.0f;
    long long queued = 0;
    long long frames = 0;
    int cellsCrossed = 0;
    for (auto _ : state) {
        yaw += turn;
        D3DXMatrixRotationY(&camera, yaw);
        const D3DXMATRIX& m = camera;
        int before = world.currentCell;
        world.MoveCamera(D3DXVECTOR3(m._31 * speed, climb, m._33 * speed));
        cellsCrossed += world.currentCell != before;
        world.Cull();
        World::SortAscending(world.queues[0].entries(), 0, world.queues[0].count - 1);
        World::SortDescending(world.queues[1].entries(), 0, world.queues[1].count - 1);
        World::SortAscending(world.queues[2].entries(), 0, world.queues[2].count - 1);
        World::SortDescending(world.queues[3].entries(), 0, world.queues[3].count - 1);
        for (const RenderQueue& queue : world.queues) queued += queue.count;
        ++frames;
        benchmark::DoNotOptimize(world.queues[0].entries());
    }
    state.counters["entries/frame"] = frames ? static_cast<double>(queued) / frames : 0.0;
    state.counters["cells crossed"] = cellsCrossed;
    state.SetItemsProcessed(frames);
}

// The stated load: 5000 static entities over all 64 cells, 500 dynamic ones; 75 units per frame on a
// wide climbing turn that crosses a cell face every few dozen frames, the world's faces included.
void BM_CullAndQueueOneFrame(benchmark::State& state) {
    Fixture fixture(5000, 500, AllCells());
    RunFrames(state, fixture, 75.0f, 20.0f, 0.002f);
}
BENCHMARK(BM_CullAndQueueOneFrame)->Unit(benchmark::kMicrosecond);

// A crowded case: the same entities packed into the eight central cells, the camera circling among them
// on a turn of 1500 units' radius, so many more entries are queued and sorted every frame.
void BM_CullAndQueueCrowded(benchmark::State& state) {
    Fixture fixture(5000, 500, {6, 15, 20, 29, 34, 43, 48, 57});
    RunFrames(state, fixture, 15.0f, 0.0f, 0.01f);
}
BENCHMARK(BM_CullAndQueueCrowded)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
