// The glyph columns' load through the Direct3D layer against a minimal hand-written OpenGL loop drawing the
// same vertex arrays: 38 batches of 768 effect vertices (24 bytes: position, diffuse, one texture
// coordinate pair) a frame from a dynamic buffer of 6144 vertices, locked with DISCARD when the batch cursor
// is at the start and NOOVERWRITE after it, each batch after a full ApplyRenderStates. Run under a display
// (Xvfb is enough); compare the two frame times (the layer's counter "vs_gl" is its ratio to the GL loop
// once both have run).
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "GlBaseline.h"
#include "base/RenderStateManager.h"
#include "support/WindowDevice.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr UINT kBatch = 768, kCapacity = 6144, kBatchesPerFrame = 38;
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct EffectVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 24);

// The frame's glyphs: 38 x 128 quads of 8.5 units spread over the view, in the atlas' 16 x 16 cells.
std::vector<EffectVertex> MakeFrame() {
    std::vector<EffectVertex> v;
    v.reserve(kBatch * kBatchesPerFrame);
    const int glyphs = int(kBatch / 6 * kBatchesPerFrame);
    for (int i = 0; i < glyphs; ++i) {
        const float x = -310.0f + float(i % 72) * 8.6f, y = 230.0f - float(i / 72) * 7.0f;
        const float s = 8.5f, u = float(i % 16) / 16.0f, t = float((i / 16) % 16) / 16.0f, d = 1.0f / 16.0f;
        const D3DCOLOR c = D3DCOLOR_ARGB(0x80 + i % 0x7F, 0x40, 0xE0, 0xC0);
        const EffectVertex q[6] = {{x, y - s, 0.5f, c, u, t + d}, {x, y, 0.5f, c, u, t},
                                   {x + s, y - s, 0.5f, c, u + d, t + d}, {x + s, y, 0.5f, c, u + d, t},
                                   {x + s, y - s, 0.5f, c, u + d, t + d}, {x, y, 0.5f, c, u, t}};
        v.insert(v.end(), q, q + 6);
    }
    return v;
}

std::vector<DWORD> MakeAtlas() {
    std::vector<DWORD> texels(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texels[y * 256 + x] = ((x ^ y) & 4) ? 0xFFFFFFFF : 0x00000000;
    return texels;
}

double g_glFrameSeconds[kBatchesPerFrame + 1] = {};

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void BM_LayerFrame(benchmark::State& state) {
    orv::test::WindowDevice screen;
    if (FAILED(screen.Create(kWidth, kHeight))) {
        state.SkipWithError("no Direct3D device (is there a display?)");
        return;
    }
    IDirect3DDevice9* device = screen.device;

    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(kCapacity * sizeof(EffectVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf,
                               D3DPOOL_DEFAULT, &buffer, nullptr);
    IDirect3DTexture9* atlas = nullptr;
    D3DXCreateTexture(device, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas);
    const std::vector<DWORD> atlasTexels = MakeAtlas();
    D3DLOCKED_RECT rect{};
    if (atlas && SUCCEEDED(atlas->LockRect(0, &rect, nullptr, 0))) {
        for (int y = 0; y < 256; ++y)
            std::memcpy(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch, &atlasTexels[y * 256], 256 * 4);
        atlas->UnlockRect(0);
    }
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixOrthoLH(&projection, float(kWidth), float(kHeight), 0.0f, 1.0f);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);

    // The glyph columns' record: additive, no depth test, no culling.
    IDirect3DDevice9* current = device;
    RenderStateManager manager(&current);
    RenderStateRecord record{};
    RenderStateManager::FillAppDefaults(&record);
    record.destBlend = D3DBLEND_ONE;
    record.cullMode = D3DCULL_NONE;
    record.fogEnable = FALSE;

    const std::vector<EffectVertex> frame = MakeFrame();
    const UINT batches = std::min(UINT(state.range(0)), kBatchesPerFrame);
    UINT cursor = kCapacity;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (UINT b = 0; b < batches; ++b) {
            manager.ApplyRenderStates(record);
            device->SetFVF(kFvf);
            device->SetStreamSource(0, buffer, 0, sizeof(EffectVertex));
            device->SetTexture(0, atlas);
            cursor += kBatch;
            if (cursor >= kCapacity) cursor = 0;
            void* data = nullptr;
            if (FAILED(buffer->Lock(cursor * sizeof(EffectVertex), kBatch * sizeof(EffectVertex), &data,
                                    cursor == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
                break;
            std::memcpy(data, &frame[b * kBatch], kBatch * sizeof(EffectVertex));
            buffer->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLELIST, cursor, kBatch / 3);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        PumpMessages();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (g_glFrameSeconds[batches] > 0.0 && state.iterations() > 0)
        state.counters["vs_gl"] = seconds / double(state.iterations()) / g_glFrameSeconds[batches];

    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    if (atlas) atlas->Release();
    if (buffer) buffer->Release();
}

void BM_HandWrittenGlFrame(benchmark::State& state) {
    GlWindow window("glyph load (GL)", kWidth, kHeight);
    if (!window.Made()) {
        state.SkipWithError("no OpenGL context");
        return;
    }

    GLuint texture = 0, vbo = 0;
    const std::vector<DWORD> atlasTexels = MakeAtlas();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, atlasTexels.data());
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, kCapacity * sizeof(EffectVertex), nullptr, GL_STREAM_DRAW);

    // The same states, set once: the loop sends only what the frame needs.
    SetPixelFrame(kWidth, kHeight);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 8.0f / 255.0f);
    PointArraysAtEffectVertices();

    const std::vector<EffectVertex> frame = MakeFrame();
    const UINT batches = std::min(UINT(state.range(0)), kBatchesPerFrame);
    UINT cursor = kCapacity;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (UINT b = 0; b < batches; ++b) {
            cursor += kBatch;
            if (cursor >= kCapacity) cursor = 0;
            // DISCARD: a fresh store; NOOVERWRITE: write behind what is drawn already.
            if (cursor == 0) glBufferData(GL_ARRAY_BUFFER, kCapacity * sizeof(EffectVertex), nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, cursor * sizeof(EffectVertex), kBatch * sizeof(EffectVertex),
                            &frame[b * kBatch]);
            glDrawArrays(GL_TRIANGLES, GLint(cursor), GLsizei(kBatch));
        }
        window.Present();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) g_glFrameSeconds[batches] = seconds / double(state.iterations());

    glDeleteBuffers(1, &vbo);
    glDeleteTextures(1, &texture);
}

}  // namespace

// The hand-written loop first, so that the layer's run can report its ratio to it.
BENCHMARK(BM_HandWrittenGlFrame)
    ->Arg(kBatchesPerFrame)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_LayerFrame)->Arg(kBatchesPerFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
