// "shell": an environment that opens around the viewer. Far away it shows two rotating, pulsing corona
// layers at its entity; when the viewer comes within Radius x 1000 units it opens over ten seconds (the
// coronas shrink and fade, a double cone centred on the viewer and aligned with the world axes fades in)
// and closes the same way when the viewer leaves. Its openness is what the shell types that follow it read.
//
// Surface 0 gives the cone its texture, material and render states; surfaces 1 and 2 are the corona layers,
// each drawn from the entity's own proxy quad (half-size 10) with its own surface. Everything the shell
// advances (the openness machine and the corona roll phases) advances in Animate, once a pass, so several
// screens draw the same state.
#include <cmath>

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "base/RenderStateManager.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/EffectRecords.h"
#include "effects/engine/PerDeviceVertexBuffer.h"
#include "effects/engine/ShellOpenness.h"
#include "scene/Entity.h"
#include "scene/EntityRenderer.h"
#include "scene/EntitySurface.h"
#include "scene/World.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kConeSegments = 128;
constexpr int kConeVertexCount = kConeSegments * 3;
constexpr DWORD kConeFormat = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr float kConeRim = 10.0f;
constexpr float kConeApex = 500.0f;
constexpr float kCoronaHalfSize = 10.0f;
constexpr float kOpenDuration = 10.0f;

// Parameter values.
enum ShellValue : int {
    kRadius = 1,
    kXyScale = 2,
    kZScale = 3,
    kXyBreathRate = 4,
    kZBreathRate = 5,
    kTuMult = 6,
    kTvMult = 7,
    kTuAmp = 8,
    kTvAmp = 9,
    kTuRate = 10,
    kTvRate = 11,
    kRotation1 = 12,
    kRotation2 = 13,
    kAttenRot = 14,
    kXyBreathAmp = 15,
    kZBreathAmp = 16,
    kCoronaScale1 = 17,
    kCoronaAmp1 = 19,
    kCoronaRate1 = 21,
};

const char* const kParamNames[24] = {
    "Radius",     "XYSCALE",    "ZSCALE",     "XYSCALE_BREATH", "ZSCALE_BREATH", "TU_MULT",
    "TV_MULT",    "TU_AMP",     "TV_AMP",     "TU_RATE",        "TV_RATE",       "ROTATION_1",
    "ROTATION_2", "ATTEN_ROT",  "XYSCALE_AMP", "ZSCALE_AMP",    "CRNA_SCL_1",    "CRNA_SCL_2",
    "CRNA_AMP_1", "CRNA_AMP_2", "CRNA_RTE_1", "CRNA_RTE_2",     "BLANK23",       "BLANK24"};

// One cone vertex: position and one texture coordinate pair, 20 bytes.
struct ConeVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(ConeVertex) == 20, "the cone vertex is 20 bytes");
constexpr UINT kConeBytes = kConeVertexCount * sizeof(ConeVertex);

// cos and sin of a(i) = i x 2 pi / 128 for i = 0 .. 128.
struct RimAngles {
    float cosine[kConeSegments + 1];
    float sine[kConeSegments + 1];
    RimAngles() {
        for (int i = 0; i <= kConeSegments; ++i) {
            const float a = float(i) * (kTwoPi / float(kConeSegments));
            cosine[i] = std::cos(a);
            sine[i] = std::sin(a);
        }
    }
};
const RimAngles& Rim() {
    static const RimAngles rim;
    return rim;
}

// The state block of a shell with its seven floats, or null.
EffectStateBlock* ShellBlock(const EffectInstance* instance) {
    EffectStateBlock* block = instance ? instance->stateBlock : nullptr;
    return block && block->floats && block->floatCount >= kShellFloatCount ? block : nullptr;
}

float Clamped01(float value) { return Clamp(value, 1.0f, 0.0f); }

// The surface's material with its diffuse alpha times alpha, clamped to [0, 1]; white for a surface without
// one.
D3DMATERIAL9 FadedMaterial(const EntitySurface& surface, float alpha) {
    D3DMATERIAL9 material;
    if (surface.material) material = *surface.material;
    else InitMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
    material.Diffuse.a = Clamped01(material.Diffuse.a * alpha);
    return material;
}

// Surfaces the entity has, as far as its table holds them.
int SurfacesOf(const Entity* entity) {
    const int count = entity->surfaceCount;
    return count < 0 ? 0 : (count < Entity::kMaxSurfaces ? count : Entity::kMaxSurfaces);
}

void WriteCone(ConeVertex* v) {
    const RimAngles& rim = Rim();
    for (int i = 0; i < kConeSegments; ++i, v += 3) {
        v[0] = {kConeRim * rim.cosine[i], kConeRim * rim.sine[i], 0.0f, 5.0f * rim.cosine[i], 5.0f * rim.sine[i]};
        v[1] = {0.0f, 0.0f, kConeApex, 0.0f, 0.0f};
        v[2] = {kConeRim * rim.cosine[i + 1], kConeRim * rim.sine[i + 1], 0.0f, 5.0f * rim.cosine[i + 1],
                5.0f * rim.sine[i + 1]};
    }
}

// The roll phases of both corona layers, in turns, each kept within one turn of zero.
void AdvanceCoronaRolls(EffectInstance& instance, EffectStateBlock& block, float dt) {
    const float* v = instance.values;
    for (int layer = 0; layer < 2; ++layer) {
        float& phase = block.floats[kShellCoronaRoll1 + layer];
        phase += (v[kRotation1 + layer] - 0.5f) * v[kAttenRot] * dt * 3.0f;
        phase = std::fmod(phase, 1.0f);
    }
}

}  // namespace

void EffectManager::SetShellParamNames(EffectInstance& instance) {
    instance.WriteParamNames(kParamNames, 24);
}

void EffectManager::CreateShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!createPermitted || !instance) return;
    ReleaseShell(entity);
    EffectStateBlock* block = new EffectStateBlock(4, 4, kShellFloatCount, 0, kShellClosed);
    instance->stateBlock = block;
    SetShellParamNames(*instance);
    instance->clock = 0.0f;
    block->current = kShellClosed;
    const float floats[5] = {kOpenDuration, 10.0f, 2.0f, 2.0f, 0.0f};
    for (int i = 0; i < 5; ++i) block->floats[i] = floats[i];

    instance->vertexCount = kConeVertexCount;
    instance->vertexBuffer =
        PerDeviceVertexBuffer::Create(*this, kConeBytes, D3DUSAGE_WRITEONLY, kConeFormat, D3DPOOL_MANAGED);
    if (!instance->vertexBuffer) return;
    void* data = nullptr;
    if (SUCCEEDED(instance->vertexBuffer->Lock(0, 0, &data, 0))) {
        WriteCone(static_cast<ConeVertex*>(data));
        instance->vertexBuffer->Unlock();
    }
    BuildProxyQuadOfSize(entity, kCoronaHalfSize);
    FaceProxyQuadToCamera(entity);
}

void EffectManager::ReleaseShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance) return;
    DeleteAndNull(instance->stateBlock);
    DeleteAndNull(instance->vertexBuffer);
}

void EffectManager::AnimateShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    EffectStateBlock* block = ShellBlock(instance);
    if (!block) return;
    const float range = instance->values[kRadius] * 1000.0f;
    instance->radius = entity->sphereRadius = range;

    float distance = 0.0f;
    if (World* world = context_ ? context_->CurrentWorld() : nullptr) {
        D3DXVECTOR3 delta;
        world->DeltaEntityToCamera(&delta, entity, 1);
        distance = D3DXVec3Length(&delta) * World::kCellToLocal;
    }
    // While not closed the shell surrounds the viewer, so it stays in view wherever the viewer looks.
    if (block->current != kShellClosed) instance->radius = entity->sphereRadius = distance * 1.5f;
    if (distance > range && block->current != kShellClosed) block->current = kShellClosing;
    if (distance < range && block->current != kShellOpen) block->current = kShellOpening;

    const float dt = FrameTime();
    float& openness = block->floats[kShellOpenness];
    const float duration = block->floats[kShellOpenDuration];
    if (block->current == kShellOpening) {
        openness += dt / duration;
        if (openness > 0.998f) {
            openness = 1.0f;
            block->current = kShellOpen;
        }
    }
    if (block->current == kShellClosing) {
        openness -= dt / duration;
        if (openness < 0.002f) {
            openness = 0.0f;
            block->current = kShellClosed;
        }
    }
    // The coronas roll while they show.
    if (openness < 1.0f) AdvanceCoronaRolls(*instance, *block, dt);
}

void EffectManager::UpdateShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!ShellBlock(instance)) return;
    FaceProxyQuadToCamera(entity);
    PerDeviceVertexBuffer* buffer = instance->vertexBuffer;
    void* data = nullptr;
    if (!buffer || buffer->Size() < kConeBytes || FAILED(buffer->Lock(0, 0, &data, 0))) return;
    const float* v = instance->values;
    const float t = context_->AppTime();
    const float su = (1.0f + v[kTuAmp] * std::cos(v[kTuRate] * t)) * v[kTuMult] * 40.0f;
    const float sv = (1.0f + v[kTvAmp] * std::cos(v[kTvRate] * t)) * v[kTvMult] * 40.0f;
    const RimAngles& rim = Rim();
    auto* cone = static_cast<ConeVertex*>(data);
    for (int i = 0; i < kConeSegments; ++i, cone += 3) {
        cone[0].u = su * rim.cosine[i];
        cone[0].v = sv * rim.sine[i];
        cone[2].u = su * rim.cosine[i + 1];
        cone[2].v = sv * rim.sine[i + 1];
    }
    buffer->Unlock();
}

void EffectManager::RenderShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    EffectStateBlock* block = ShellBlock(instance);
    IDirect3DDevice9* device = Device();
    if (!block || !device) return;
    const float openness = block->floats[kShellOpenness];
    EntitySurface* surface = SurfacesOf(entity) > 0 ? entity->surfaces[0] : nullptr;
    IDirect3DVertexBuffer9* cone = instance->vertexBuffer ? instance->vertexBuffer->Current() : nullptr;
    // The cone pair needs its surface and its buffer on this device.
    if (openness > 0.005f && surface && cone) {
        const float* v = instance->values;
        const float t = context_->AppTime();
        const float xyAmp = v[kXyBreathAmp], zAmp = v[kZBreathAmp];
        const float bXY = 1.0f - xyAmp / 2.0f + xyAmp / 2.0f * (1.0f + std::cos(v[kXyBreathRate] * t));
        const float sXY = bXY * (v[kXyScale] + 0.03f) * 100.0f;
        // The height's breathing term is scaled by the rim scale, not by the height base.
        const float sZ = zAmp / 2.0f * (1.0f + std::cos(v[kZBreathRate] * t)) * sXY +
                         (1.0f - zAmp / 2.0f) * (v[kZScale] + 0.03f) * 7.0f;
        // Centred on the viewer along the world axes: no translation, no rotation of the entity.
        D3DXMATRIX world;
        D3DXMatrixScaling(&world, sXY * entity->scale.x, sXY * entity->scale.y, sZ * entity->scale.z);
        D3DXMatrixMultiply(&world, &world, &context_->ViewMatrix());
        device->SetTransform(D3DTS_WORLD, &world);

        RenderStateManager* states = context_->RenderStates();
        if (states && surface->renderStates) states->ApplyRenderStates(*surface->renderStates);
        surface->RefreshMaterialColour();
        const D3DMATERIAL9 material = FadedMaterial(*surface, openness);
        device->SetMaterial(&material);
        device->SetTexture(0, surface->Texture(context_->Hooks().textures));
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetFVF(kConeFormat);
        device->SetStreamSource(0, cone, 0, sizeof(ConeVertex));
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kConeSegments);

        // The mirror image below the viewer, whose faces turn the other way.
        D3DXMATRIX mirror;
        D3DXMatrixScaling(&mirror, 1.0f, 1.0f, -1.0f);
        D3DXMatrixMultiply(&world, &mirror, &world);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kConeSegments);
    }
    DrawShellCoronas(entity);
    if (entity->markerFlag) DrawMarker(entity);
}

void EffectManager::DrawShellCoronas(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    EffectStateBlock* block = ShellBlock(instance);
    IDirect3DDevice9* device = Device();
    const int surfaces = entity ? SurfacesOf(entity) : 0;
    if (!block || !device || surfaces < 2) return;
    const float openness = block->floats[kShellOpenness];
    const GeometryBuffers& quad = entity->buffers[DeviceSlot()];
    if (!(openness < 1.0f) || !quad.vertexBuffer || !quad.indexBuffer) return;

    device->SetFVF(EntityRenderer::kVertexFormat);
    device->SetStreamSource(0, quad.vertexBuffer, 0, EntityRenderer::kVertexStride);
    device->SetIndices(quad.indexBuffer);
    const float* v = instance->values;
    const float t = context_->AppTime();
    const D3DXVECTOR3 position = entity->Position() + SlotOffsetOf(entity);
    RenderStateManager* states = context_->RenderStates();
    D3DXMATRIX scaling;
    D3DXMatrixIdentity(&scaling);
    for (int i = 1; i < surfaces; ++i) {
        EntitySurface* surface = entity->surfaces[i];
        if (!surface) continue;
        D3DXMATRIX roll;
        D3DXMatrixIdentity(&roll);
        // Layers 1 and 2 roll and pulse; later surfaces keep layer 2's size and no roll.
        if (i <= 2) {
            const int layer = i - 1;
            D3DXMatrixRotationZ(&roll, block->floats[kShellCoronaRoll1 + layer] * kTwoPi);
            const float pulse = 1.0f + v[kCoronaAmp1 + layer] * std::cos(kTwoPi * v[kCoronaRate1 + layer] * t);
            const float s = pulse * (1.0f - openness) * v[kCoronaScale1 + layer] * 40.0f;
            D3DXMatrixScaling(&scaling, s * entity->scale.x, s * entity->scale.y, entity->scale.z);
        }
        // The quad faces the viewer through the camera's orientation.
        D3DXMATRIX world;
        D3DXMatrixMultiply(&world, &entity->local, &scaling);
        D3DXMatrixMultiply(&world, &world, &roll);
        D3DXMatrixMultiply(&world, &world, &context_->CameraMatrix());
        SetTranslation(world, position);
        D3DXMatrixMultiply(&world, &world, &context_->ViewMatrix());
        device->SetTransform(D3DTS_WORLD, &world);

        surface->RefreshMaterialColour();
        const D3DMATERIAL9 material = FadedMaterial(*surface, 1.0f - openness);
        device->SetMaterial(&material);
        device->SetTexture(0, surface->Texture(context_->Hooks().textures));
        if (states && surface->renderStates) states->ApplyRenderStates(*surface->renderStates);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        // Only indices of the entity's own quad are drawn.
        const int32_t first = surface->firstIndex, count = surface->indexCount;
        if (first < 0 || count < 3 || first > entity->vertexCount || count > entity->vertexCount - first) continue;
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(first), UINT(count), UINT(first), UINT(count / 3));
    }
}
