// 10,000 camera-facing sprites a frame through the effect engine on the Direct3D layer (the effect world
// transform and render states, WriteSprite, batches of 128 sprites through the shared dynamic buffer with
// DISCARD and NOOVERWRITE locks) against a hand-written OpenGL loop that expands the same sprites into the
// same vertices and streams them the same way. Run under a display (Xvfb is enough). The CPU column is the
// main thread's time per frame; the layer's counter "vs_gl" is its CPU time over the GL loop's, once both ran.
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <memory>
#include <vector>

#include "GlBaseline.h"
#include "base/RenderStateManager.h"
#include "effects/engine/EffectBatch.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "support/WindowDevice.h"
#include "unit/scene/SceneTestContext.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSprites = 10000;
constexpr float kHalfSize = 2.0f;

struct Sprite {
    D3DXVECTOR3 centre;
    D3DCOLOR colour;
};

// A grid over the view, one colour each.
std::vector<Sprite> MakeSprites() {
    std::vector<Sprite> sprites;
    for (int i = 0; i < kSprites; ++i) {
        const float x = -300.0f + float(i % 125) * 4.8f, y = -220.0f + float(i / 125) * 5.5f;
        sprites.push_back({D3DXVECTOR3(x, y, 0.5f), D3DCOLOR_ARGB(0xFF, i & 0xFF, 0x80, 0xFF - (i & 0xFF))});
    }
    return sprites;
}

double g_glCpuPerFrame = 0.0;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// An effect type whose Render draws the frame's sprites, as every sprite effect does.
class SpriteManager : public EffectManager {
public:
    using EffectManager::EffectManager;
    void RenderSprites(Entity* entity) {
        SetEffectWorldTransform(entity);
        SetEffectRenderStates(entity);
        EffectBatch batch(*this);
        if (!batch.Begin()) return;
        for (const Sprite& sprite : *sprites) {
            if (!batch.AddSprite(sprite.centre, kHalfSize, entity, scratchMatrix, sprite.colour)) return;
        }
        batch.End();
    }
    const std::vector<Sprite>* sprites = nullptr;
};

class EffectServices : public QuietHooks {
public:
    EffectInstance* NewEffectInstance(Entity& owner) override { return manager->NewInstance(owner); }
    void DeleteEffectInstance(EffectInstance* instance) override { manager->DeleteInstance(instance); }
    EffectManager* manager = nullptr;
};

void BM_LayerSprites(benchmark::State& state) {
    orv::test::WindowDevice screen;
    if (FAILED(screen.Create(kWidth, kHeight))) {
        state.SkipWithError("no Direct3D device (is there a display?)");
        return;
    }
    IDirect3DDevice9* device = screen.device;

    // The application's fields the engine reads: the scene tests' context (identity view, the camera's axes
    // along x, y and z).
    SceneTestContext t;
    SceneContext& context = t.context;
    t.currentDevice = device;
    RenderStateManager states(&t.currentDevice);
    t.renderStates = &states;
    const D3DXMATRIX& view = t.viewMatrix;
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, float(kWidth), float(kHeight), 0.0f, 1.0f);
    EffectServices services;
    t.SetHooks(services.All());

    const std::vector<Sprite> sprites = MakeSprites();
    {
        SpriteManager manager(&context);
        manager.sprites = &sprites;
        services.manager = &manager;
        Scene scene(&context);
        t.currentScene = &scene;
        scene.RestoreDeviceObjects();
        manager.OnDeviceRestored();
        auto* entity = new Entity(EntityKind::Effect, &context);
        scene.AddEntity(entity);
        entity->SetPosition(D3DXVECTOR3(0, 0, 0));
        entity->surfaces[0] = new EntitySurface();
        entity->surfaceCount = 1;
        entity->surfaces[0]->renderStates->cullMode = D3DCULL_NONE;
        entity->surfaces[0]->renderStates->zEnable = D3DZB_FALSE;
        entity->surfaces[0]->renderStates->fogEnable = FALSE;
        entity->EffectPayload()->callbacks[kRender] = static_cast<EffectCallback>(&SpriteManager::RenderSprites);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);

        double cpu = 0.0;
        for (auto _ : state) {
            const double before = CpuSeconds();
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            manager.RenderEffect(*entity);
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
            cpu += CpuSeconds() - before;
            PumpMessages();
        }
        if (state.iterations() > 0) {
            state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1e3;
            if (g_glCpuPerFrame > 0.0) state.counters["vs_gl"] = cpu / double(state.iterations()) / g_glCpuPerFrame;
        }
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetTexture(0, nullptr);
        manager.OnDeviceLost();
        scene.InvalidateDeviceObjects();
        t.currentScene = nullptr;
    }
}

void BM_HandWrittenGlSprites(benchmark::State& state) {
    GlWindow window("effect sprites (GL)", kWidth, kHeight);
    if (!window.Made()) {
        state.SkipWithError("no OpenGL context");
        return;
    }

    constexpr int kCapacity = 6144, kBatch = 768;
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, kCapacity * sizeof(EffectVertex), nullptr, GL_STREAM_DRAW);
    SetPixelFrame(kWidth, kHeight);
    PointArraysAtEffectVertices();

    const std::vector<Sprite> sprites = MakeSprites();
    const float u[6] = {1, 1, 0, 0, 1, 0}, v[6] = {0, 1, 0, 0, 1, 1};
    EffectVertex staging[kBatch];
    int cursor = kCapacity;
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        glClear(GL_COLOR_BUFFER_BIT);
        int written = 0;
        auto flush = [&] {
            cursor += kBatch;
            if (cursor >= kCapacity) cursor = 0;
            if (cursor == 0) glBufferData(GL_ARRAY_BUFFER, kCapacity * sizeof(EffectVertex), nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(cursor) * GLintptr(sizeof(EffectVertex)),
                            GLsizeiptr(written) * GLsizeiptr(sizeof(EffectVertex)), staging);
            glDrawArrays(GL_TRIANGLES, cursor, written);
            written = 0;
        };
        for (const Sprite& s : sprites) {
            const D3DXVECTOR3 up(0, kHalfSize, 0), right(kHalfSize, 0, 0), c = s.centre;
            const D3DXVECTOR3 corners[6] = {c + up + right, c - up + right, c + up - right,
                                            c + up - right, c - up + right, c - up - right};
            for (int i = 0; i < 6; ++i) staging[written + i] = {corners[i].x, corners[i].y, corners[i].z, s.colour, u[i], v[i]};
            written += 6;
            if (written == kBatch) flush();
        }
        if (written > 0) flush();
        window.Present();
        cpu += CpuSeconds() - before;
    }
    if (state.iterations() > 0) {
        g_glCpuPerFrame = cpu / double(state.iterations());
        state.counters["cpu_ms"] = g_glCpuPerFrame * 1e3;
    }
    glDeleteBuffers(1, &vbo);
}

// The engine's own share: 10,000 sprites expanded by WriteSprite into memory, no device at all.
void BM_WriteSpriteOnly(benchmark::State& state) {
    SceneTestContext t;
    EffectManager manager(&t.context);
    const std::vector<Sprite> sprites = MakeSprites();
    std::vector<EffectVertex> out(size_t(kSprites) * 6);
    for (auto _ : state) {
        EffectVertex* cursor = out.data();
        for (const Sprite& sprite : sprites) {
            manager.WriteSprite(sprite.centre, cursor, kHalfSize, nullptr, manager.scratchMatrix, sprite.colour);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_WriteSpriteOnly)->Unit(benchmark::kMillisecond);
// The hand-written loop first, so that the layer's run can report its ratio to it.
BENCHMARK(BM_HandWrittenGlSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayerSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
