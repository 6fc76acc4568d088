// "hText shell": columns of glyphs that fall from random points in front of the viewer. Each column drops one
// glyph after another straight down its entity's vertical axis; every glyph fades, so a column is a falling
// trail whose newest glyph is the brightest. Digits flicker while they fade, and once every "Message Repeat
// Frequency" glyphs a column spells the user's "EmbeddedMessage". The entity keeps itself in front of the
// viewer, so new columns always start around the current view, while a column stays where it began.
//
// A column is a BeamPath, a glyph a BeamElement, pooled through the beam elements of the engine. The glyph
// quads keep the orientation of the entity and do not turn towards the viewer.
#include "effects/shells/GlyphColumns.h"

#include <cmath>
#include <cstdlib>

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "effects/engine/BeamElements.h"
#include "effects/engine/EffectColors.h"
#include "effects/engine/EffectInstance.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/EffectRecords.h"
#include "effects/engine/ShellOpenness.h"
#include "effects/engine/WholePart.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace {

constexpr float kRandMax = 32767.0f;
constexpr float kAtlasStep = 0.09765625f;  // 50 of the atlas's 512 texels
constexpr float kRebaseThreshold = 45.0f;
constexpr int kDigitFirst = 16, kDigitLast = 25;

// Parameter values.
enum GlyphValue : int {
    kEmitRate = 1,
    kForeground = 2,
    kBeamCount = 3,
    kSystemRadius = 4,
    kNumParts = 5,
    kPartRadius = 6,
    kDirRatio = 8,
    kVelocity = 9,
    kFadeTime = 13,
    kVelocitySpread = 14,
    kHue1 = 15,
    kBright1 = 16,
    kSat1 = 17,
    kHue2 = 18,
    kBright2 = 19,
    kSat2 = 20,
};

const char* const kParamNames[20] = {"EMIT_RATE_BEAM", "FG_BKGD",     "BEAM_COUNT", "SYS_RADIUS", "NUM_PARTS",
                                     "PART_RADIUS",    "NUM_DIVS_80", "DIR_RATIO",  "BOID_VEL1",  "BLANK",
                                     "RAD_PEAK",       "ATTEN_SHAPE", "FADE_TIME1", "VEL_SPREAD", "HUE_1",
                                     "BRIGHT_1",       "SAT_1",       "HUE_2",      "BRIGHT_2",   "SAT_2"};

// The glyph ranges RandomGlyph picks from: below p (of 100), `count` glyphs from `first`.
struct GlyphRange {
    float below;
    int first;
    int count;
};
constexpr GlyphRange kGlyphRanges[] = {{40, 0, 16}, {60, 16, 10}, {72, 26, 7}, {75, 33, 26},
                                       {87, 59, 6}, {90, 65, 26}, {1000, 91, 5}};

GlyphAtlasCell atlas[kGlyphAtlasCells] = {};

float Random01() { return float(std::rand()) / kRandMax; }

// A digit fading through the multiples of its own step turns into another digit.
void FlickerDigit(BeamElement& glyph) {
    const int g = glyph.number;
    if (g < kDigitFirst || g > kDigitLast) return;
    if (WholePart(glyph.life * 100.0f) % ((g - 13) / 2 + 8) != 0) return;
    int next = g + 7;
    if (next > kDigitLast) next = kDigitFirst + (next - kDigitFirst) % 10;
    glyph.number = next;
}

// The byte of the message at a position; 0 past its end or at its last byte.
unsigned char MessageByte(const char* message, int position) {
    if (!message || position < 0 || position >= SceneContext::kEmbeddedMessageSize - 1) return 0;
    return static_cast<unsigned char>(message[position]);
}

// What one Update of the glyph columns works with.
struct ColumnStep {
    EffectInstance& instance;
    D3DXMATRIX frame;  // the entity's placement at its new position
    float spacing;     // between the glyphs of a column
    int cap;           // active glyphs at most
    int frameCount;
    const char* message;
    int frequency;  // "Message Repeat Frequency"
};

// The number of a column's next glyph: random, or the message's next character once every `frequency`
// glyphs. At the message's end the column goes back to random glyphs and this one keeps the number it had.
void ChooseGlyph(const ColumnStep& step, BeamPath& column, BeamElement& glyph) {
    if (column.messageMode == 0) {
        column.messagePosition += 1;
        // 64-bit: any stored frequency, INT_MIN included, compares without overflow.
        if (int64_t(column.messagePosition) > int64_t(step.frequency) - 1) {
            column.messageMode = 1;
            column.messagePosition = 0;
        } else {
            glyph.number = RandomGlyph();
        }
    }
    if (column.messageMode == 1) {
        const unsigned char character = MessageByte(step.message, column.messagePosition);
        if (character != 0) {
            glyph.number = GlyphOfCharacter(character);
            column.messagePosition += 1;
        } else {
            column.messageMode = 0;
            column.messagePosition = 0;
        }
    }
}

// One more glyph at the column's foot, coloured as the glyph that advances it; false when none can be made.
bool AddGlyph(const ColumnStep& step, BeamPath& column, const BeamElement& head) {
    BeamElement* glyph = AddElement(step.instance);
    if (!glyph) return false;
    column.emittedCount += 1;
    column.liveCount += 1;
    if (column.liveCount >= column.limit - 1) column.done = 1;
    glyph->cell = column.cell;
    glyph->head = 0;
    glyph->elementNumber = column.liveCount;
    glyph->path = &column;
    ChooseGlyph(step, column, *glyph);
    glyph->frame = step.frame;
    const D3DXVECTOR3 down = MatrixRow(step.frame, 1) * (float(column.emittedCount - 1) * step.spacing);
    SetTranslation(glyph->frame, column.startPoint - down);
    glyph->life = 1.0f;
    glyph->birthTime = step.instance.clock;
    glyph->colour1 = head.colour1;
    glyph->colour2 = head.colour2;
    return true;
}

// The glyph advances its column when it is the column's first glyph of this pass: the column's running time
// grows, and while it has fallen further than its glyphs reach it adds glyphs, until it is done or the cap
// is reached.
void AdvanceColumn(const ColumnStep& step, BeamElement& glyph, float dt) {
    if (!AdvancesPath(glyph, step.frameCount, dt)) return;
    BeamPath& column = *glyph.path;
    EffectInstance& instance = step.instance;
    if (instance.elementCount >= step.cap) column.done = 1;
    while (!column.done && float(column.emittedCount) * step.spacing < column.runningTime * column.speed &&
           instance.elementCount < step.cap) {
        if (!AddGlyph(step, column, glyph)) return;
    }
}

}  // namespace

void BuildGlyphAtlasTable() {
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            atlas[r * 10 + c] = {float(c) * kAtlasStep, float(r) * kAtlasStep, float(c + 1) * kAtlasStep,
                                 float(r + 1) * kAtlasStep};
        }
    }
}

const GlyphAtlasCell& GlyphAtlasCellOf(int glyph) { return atlas[glyph >= 0 && glyph < kGlyphAtlasCells ? glyph : 0]; }

int GlyphOfCharacter(unsigned char character) {
    return character >= 32 && character <= 127 ? character - 32 : '?' - 32;
}

int RandomGlyph() {
    const float p = float(std::rand()) * 100.0f / kRandMax;
    const float q = Random01();
    for (const GlyphRange& range : kGlyphRanges) {
        if (p < range.below) return range.first + WholePart(q * (float(range.count) - 0.01f));
    }
    return 0;
}

D3DXVECTOR3 RandomFrustumPoint(const EffectInstance& instance) {
    const float* v = instance.values;
    const float radius = v[kSystemRadius] * 1000.0f;
    std::rand();
    const float a = Random01();
    const float b = Random01();
    const SceneContext* context = instance.owner ? instance.owner->context : nullptr;
    const ViewParameters view = context ? context->View() : ViewParameters{};
    const float halfAngle = std::tan(view.fieldOfViewInUse / 2.0f);
    float z, h;
    if (a > v[kForeground]) {
        z = (2.0f * b + 1.1f) * radius;
        h = halfAngle * z * 1.3f;
    } else {
        z = b * radius;
        h = halfAngle * z * 2.0f;
    }
    const float c = Random01();
    const float d = Random01();
    return D3DXVECTOR3((1.0f - 2.0f * c) * h * view.aspect, (1.0f - 2.0f * d) * h, z);
}

void PlaceHTextShellAtCamera(Entity* entity, float distance) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    SceneContext* context = entity ? entity->context : nullptr;
    if (!instance || !context) return;
    const D3DXVECTOR3 viewer = -context->CameraPosition();
    entity->SetPosition(viewer);
    entity->sphereCentre = viewer;
    if (const World* world = context->CurrentWorld()) entity->cell = world->currentCell;
    instance->radius = entity->sphereRadius = distance;

    const D3DXVECTOR3 forward = context->Forward();
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    if (std::fabs(forward.y) <= 0.707f) {
        D3DXVECTOR3 horizontal(forward.x, 0.0f, forward.z);
        D3DXVec3Normalize(&horizontal, &horizontal);
        direction = D3DXVECTOR3(horizontal.x, 1.0f, horizontal.z) * 0.707f;
    } else if (forward.y > 0.707f) {
        direction = forward;
    }
    entity->SetPosition(viewer + direction * distance);
}

void WriteGlyphQuad(EffectVertex*& cursor, float size, const BeamElement& glyph, D3DCOLOR colour,
                    const World* world) {
    D3DXVECTOR3 p = MatrixRow(glyph.frame, 3);
    if (world && glyph.cell != world->currentCell) world->RebaseToCell(&world->currentCell, &p, glyph.cell);
    const D3DXVECTOR3 a = MatrixRow(glyph.frame, 0) * size;
    const D3DXVECTOR3 b = MatrixRow(glyph.frame, 1) * size;
    const GlyphAtlasCell& cell = GlyphAtlasCellOf(glyph.number);
    // Two triangles over four corners, each corner reckoned once.
    const D3DXVECTOR3 top = p + b, bottom = p - b;
    const D3DXVECTOR3 topRight = top + a, bottomRight = bottom + a, topLeft = top - a, bottomLeft = bottom - a;
    const EffectVertex vertexTopRight = {topRight.x, topRight.y, topRight.z, colour, cell.left, cell.top};
    const EffectVertex vertexBottomRight = {bottomRight.x, bottomRight.y, bottomRight.z, colour, cell.left,
                                            cell.bottom};
    const EffectVertex vertexTopLeft = {topLeft.x, topLeft.y, topLeft.z, colour, cell.right, cell.top};
    cursor[0] = vertexTopRight;
    cursor[1] = vertexBottomRight;
    cursor[2] = vertexTopLeft;
    cursor[3] = vertexTopLeft;
    cursor[4] = vertexBottomRight;
    cursor[5] = {bottomLeft.x, bottomLeft.y, bottomLeft.z, colour, cell.right, cell.bottom};
    cursor += 6;
}

void EffectManager::SetHTextShellParamNames(EffectInstance& instance) {
    instance.WriteParamNames(kParamNames, 20);
}

void EffectManager::CreateHTextShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!createPermitted || !instance) return;
    ReleaseHTextShell(entity);
    BuildGlyphAtlasTable();
    instance->stateBlock = new EffectStateBlock(0, 1, 1, 0, 0);
    instance->capacity = 6144;
    SetHTextShellParamNames(*instance);
    instance->lastEmission = 0.0f;
    instance->clock = FrameTime();
    BuildProxyQuad(entity);
    float* v = instance->values;
    if (v[kDirRatio] == 0.0f) v[kDirRatio] = 0.5f;
    instance->radius = entity->sphereRadius = v[kSystemRadius] * 1000.0f;
}

void EffectManager::ReleaseHTextShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance) return;
    // Every column goes once, also one whose head glyph died in the step that made it.
    FreeElements(*instance);
    DeleteAndNull(instance->stateBlock);
}

void EffectManager::UpdateHTextShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance || !instance->stateBlock || !context_) return;
    float* v = instance->values;
    PlaceHTextShellAtCamera(entity, v[kSystemRadius] * 500.0f);
    const D3DXVECTOR3 right = context_->Right(), up = context_->Up(), forward = context_->Forward();
    D3DXVECTOR3 horizontal(forward.x, 0.0f, forward.z);
    D3DXVec3Normalize(&horizontal, &horizontal);
    const World* world = context_->CurrentWorld();
    const int cameraCell = world ? world->currentCell : entity->cell;

    if (instance->clock > kRebaseThreshold) RebaseBeamTimes(*instance, kRebaseThreshold);
    const float dt = FrameTime();
    instance->clock += dt;
    ColumnStep step{*instance,
                    entity->placement,
                    v[kPartRadius] * 100.0f,
                    ElementCap(*instance, v[kNumParts]),
                    FrameCount(),
                    context_->EmbeddedMessage(),
                    context_->MessageRepeatFrequency()};
    const float fade = FadeRate(v[kFadeTime]);

    // Newest first; glyphs a column adds go to the front and wait for the next pass.
    StepElements(*instance, [&](BeamElement& glyph) {
        glyph.life = 1.0f - (instance->clock - glyph.birthTime) * fade;
        if (glyph.path && glyph.path->messageMode == 0) FlickerDigit(glyph);
        AdvanceColumn(step, glyph, dt);
    });

    // New columns, at most ten intervals behind.
    float rate = v[kEmitRate] * 50.0f;
    Clamp(rate, 100.0f, 0.001f);
    const int32_t limit = PathLimit(v[kBeamCount]);
    StartDuePaths(*instance, 1.0f / rate, step.cap, step.frameCount,
                  [&](BeamPath& column, BeamElement& glyph, float due) {
                      const float lag = instance->clock - due;
                      column.messageMode = 0;
                      column.messagePosition = 0;
                      column.emittedCount = 1;
                      column.limit = limit;
                      column.runningTime = lag;
                      column.speed = (v[kVelocity] - Random01() * v[kVelocitySpread]) * 250.0f;

                      const D3DXVECTOR3 p = RandomFrustumPoint(*instance);
                      const D3DXVECTOR3 depth = p.y == 0.0f ? horizontal : forward;
                      const D3DXVECTOR3 start = entity->Position() + right * p.x + up * p.y + depth * p.z;
                      column.startPoint = start;
                      column.cell = glyph.cell = cameraCell;
                      glyph.frame = step.frame;
                      SetTranslation(glyph.frame, start);
                      glyph.number = RandomGlyph();
                      glyph.birthTime = due;
                      glyph.life = 1.0f - fade * lag;
                      glyph.colour1 = EffectColour(v[kHue1], v[kBright1], v[kSat1]);
                      glyph.colour2 = EffectColour(v[kHue2], v[kBright2], v[kSat2]);
                  });
}

void EffectManager::RenderHTextShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance || !instance->stateBlock || !Device()) return;
    // A linked shell shows its glyphs only while it is open at all; without one they always show.
    if (!(LinkedShellOpenness(*instance) > 0.001f)) return;
    BeginElementPass(entity);
    TextureHooks* textures = context_->Hooks().textures;
    Device()->SetTexture(0, textures ? textures->ResourceTexture(kGlyphAtlasSlot) : nullptr);

    const float size = instance->values[kPartRadius] * 50.0f + 0.001f;
    const World* world = context_->CurrentWorld();
    EffectBatch batch(*this);
    if (!batch.Begin()) return;
    for (const BeamElement* glyph = instance->elements; glyph; glyph = glyph->next) {
        PrefetchElement(glyph->next);
        // The newest glyphs show colour 2; fading, they move from colour 1 towards it and vanish.
        D3DXCOLOR colour = glyph->colour2;
        if (!(glyph->life > 0.95f)) {
            colour = LifeColour(*glyph);
            colour.a = glyph->colour1.a * glyph->life;
        }
        const D3DCOLOR packed = PackColour(colour);
        if (!batch.AddQuad([&](EffectVertex*& cursor) { WriteGlyphQuad(cursor, size, *glyph, packed, world); })) {
            return;
        }
    }
    if (!batch.End()) return;
    if (entity->markerFlag) DrawMarker(entity);
}
