/*
 * Builds, fades, sorts and draws plates, the quads that lie along the beam paths of the plate and
 * pictures effects. CreatePlateEffect sets up the instance; StepPlateBeams empties the visible
 * list, runs the beams and sorts the list, and RenderPlateBeams draws it after the sprites.
 * BuildPlatePath places the plates of a path, and CollectVisiblePlates lists those inside their
 * fade window. The list only points into arrays that the paths own, so entries must leave it
 * before their path's array is freed. AnimatePlateTexture advances two images in memory, which are
 * copied to each device's textures when needed.
 */
#include "effects/engine/Plates.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "base/Quicksort.h"
#include "base/RenderStateManager.h"
#include "effects/engine/EffectColors.h"
#include "effects/engine/EffectManager.h"
#include "effects/engine/PerDeviceVertexBuffer.h"
#include "effects/engine/ShellOpenness.h"
#include "effects/engine/WholePart.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/RenderTargets.h"
#include "scene/World.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// Every plate is written with this one normal, whichever way its corners face.
const D3DXVECTOR3 kPlateNormal(1.0f, 0.0f, 0.0f);

// SetPlateShellParamNames passes the count 24 as a literal, so it has to change together with this
// table.
const char* const kParamNames[24] = {
    "EMIT_RATE_BEAM", "EMIT_RATE_ELEM", "BEAM_COUNT", "SYS_RADIUS", "NUM_PARTS",    "PART_RADIUS",
    "NUM_DIVS_80",    "DIR_RATIO",      "BOID_VEL1",  "RAD_PEAK",   "ATTEN_SHAPE",  "FADE_TIME1",
    "QUAD_T_UP",      "QUAD_T_DOWN",    "HUE_1",      "BRIGHT_1",   "SAT_1",        "HUE_2",
    "BRIGHT_2",       "SAT_2",          "HUE_PLATE",  "BRIGHT_PLATE", "SAT_PLATE",  "TIME_ADJUST"};

// The groups of seven divisions a path has, the incomplete last one included.
int GroupCount(int32_t divisions) { return (divisions + kDivisionsPerPlate - 1) / kDivisionsPerPlate; }

// Life lost per second; a path spans its inverse.
float PlateFadeRate(const EffectInstance& instance) { return FadeRate(instance.values[kPlateFadeTime]); }

float Clamped(float value, float upper, float lower) { return Clamp(value, upper, lower); }

// Turns the instance's parameter values into working rates, limits and colours. The lower bound of
// 0.001 keeps both emission rates above zero; an element parameter of 0.5 gives 1000, and anything
// above 1 is held at 2000.
BeamValues PlateBeamValues(const EffectInstance& instance) {
    const float* v = instance.values;
    BeamValues values;
    values.beamRate = Clamped(v[kPlateEmitRateBeam] * 2.0f, 100.0f, 0.001f);
    values.elementRate = Clamped(v[kPlateEmitRateElem] * 2000.0f, 2000.0f, 0.001f);
    values.limit = PathLimit(v[kPlateBeamCount]);
    values.cap = ElementCap(instance, v[kPlateNumParts]);
    values.fadeRate = PlateFadeRate(instance);
    values.speed = v[kPlateBoidVel] * 500.0f;
    values.colour1 = EffectColour(v[kPlateHue1], v[kPlateBright1], v[kPlateSat1]);
    values.colour2 = EffectColour(v[kPlateHue2], v[kPlateBright2], v[kPlateSat2]);
    values.plateColour = EffectColour(v[kPlateHue], v[kPlateBright], v[kPlateSat]);
    return values;
}

// The texture drawn on the plate shell's plates: the destination of the last step.
IDirect3DTexture9* DestinationTexture(const EffectInstance& instance, const RenderTargets* targets) {
    // Flag 1 names the image that AnimatePlateTexture wrote last: 1 for textureB, otherwise
    // textureA. An instance without a state block, or with fewer than two flags, gets textureA.
    if (!targets) return nullptr;
    const EffectStateBlock* block = instance.stateBlock;
    const bool b = block && block->flagCount > 1 && block->flags[1] == 1;
    return b ? targets->textureB : targets->textureA;
}

// Writes the visible plates into the plate buffer in list order and sets it as the stream, the texture
// addressed mirrored across the plates; the current device, or null when there is nothing to draw from.
IDirect3DDevice9* PreparePlateDraw(EffectManager& manager, EffectInstance& instance,
                                   void (*writeQuad)(const Plate&, const D3DXVECTOR3&, PlateVertex*&)) {
    IDirect3DDevice9* device = manager.Device();
    PerDeviceVertexBuffer* buffer = instance.plateBuffer;
    Plate** list = VisiblePlates(instance);
    if (!device || !buffer || !list) return nullptr;
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) return nullptr;
    auto* cursor = static_cast<PlateVertex*>(data);
    // CollectVisiblePlates caps plateCount at kMaxVisiblePlates, so the plate buffer has to have
    // room for that many quads of six vertices.
    for (int i = 0; i < instance.plateCount; ++i) writeQuad(*list[i], kPlateNormal, cursor);
    // Unlock has to come before Current: it marks the device copies stale, and Current then
    // uploads the vertices just written.
    buffer->Unlock();
    IDirect3DVertexBuffer9* current = buffer->Current();
    if (!current) return nullptr;
    device->SetFVF(kPlateVertexFormat);
    device->SetStreamSource(0, current, 0, sizeof(PlateVertex));
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    return device;
}

// No render-state record holds the address modes, so whatever draws next would inherit the mirror.
void ResetAddressing(IDirect3DDevice9* device) {
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

// Surface 1's material and render states, with the plate texture between them when there is one (the
// pictures bind theirs plate by plate).
void ApplyPlateSurface(EffectManager& manager, EntitySurface* surface, bool plateTexture,
                       IDirect3DTexture9* texture) {
    // The device is not tested here, because both callers reach this point only after
    // PreparePlateDraw has returned one.
    IDirect3DDevice9* device = manager.Device();
    if (surface->material) device->SetMaterial(surface->material);
    if (plateTexture) device->SetTexture(0, texture);
    RenderStateManager* states = manager.Context() ? manager.Context()->RenderStates() : nullptr;
    if (states && surface->renderStates) states->ApplyRenderStates(*surface->renderStates);
}

// Plates use the entity's second surface. With fewer than two surfaces the result is null, and the
// callers draw without setting a material or render states.
EntitySurface* PlateSurface(const Entity* entity) { return entity->surfaceCount > 1 ? entity->surfaces[1] : nullptr; }

void WriteQuad(const Plate& plate, const D3DXVECTOR3& normal, PlateVertex*& cursor, float repeat) {
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2. The texture
    // tables follow the same order, so a shared corner gets the same coordinates both times:
    // corner 0 is (0, 1) and corner 2 is (1, 0) before scaling.
    static constexpr int kCorners[6] = {0, 1, 2, 0, 2, 3};
    static constexpr float kU[6] = {0, 1, 1, 0, 1, 0};
    static constexpr float kV[6] = {1, 1, 0, 1, 0, 0};
    const D3DCOLOR colour = PackColour(plate.colour);
    for (int i = 0; i < 6; ++i) {
        const D3DXVECTOR3& p = plate.corners[kCorners[i]].position;
        cursor[i] = {p.x, p.y, p.z, normal.x, normal.y, normal.z, colour, kU[i] * repeat, kV[i] * repeat};
    }
    // The cursor is a reference, so moving it here makes the next quad follow directly in the
    // buffer.
    cursor += 6;
}

}  // namespace

// ---- Plates of a path ----

Plate* PlatesOf(const BeamPath& beam) { return reinterpret_cast<Plate*>(beam.extra); }

// Division rounds down, so an incomplete last group is not counted: 80 divisions give 11 plates,
// although the array has room for 12.
int PlateCountOf(const BeamPath& beam) { return beam.extra ? beam.divisionCount / kDivisionsPerPlate : 0; }

Plate** VisiblePlates(const EffectInstance& instance) { return static_cast<Plate**>(instance.plates); }

// The result lies between 1 and 80 for any input, 0 giving 1 and 1 giving 80, so it never exceeds
// the path's divisions array and is never zero as a divisor.
int32_t DivisionCountOf(float numDivs) { return 1 + WholePartWithin(numDivs * 79.0f, 0, BeamPath::kDivisions - 1); }

// Walks the path division by division, recording when each is reached and which way the path turns
// there. In each group of seven, divisions 0 to 2 only lead on, and divisions 3 to 6 are the four
// corners of a plate.
void BuildPlatePath(BeamPath* beam, EffectInstance& instance, const D3DXMATRIX& frame, const D3DXVECTOR3& start) {
    const int32_t n = DivisionCountOf(instance.values[kPlateNumDivs]);
    beam->divisionCount = n;
    // Room for every group, the incomplete last one too; only complete groups count as plates.
    const int groups = GroupCount(n);
    // Entries of the visible list that point into the old array dangle from here on, so
    // DropVisiblePlatesOf has to remove them first. The array is freed as bytes and no Plate
    // destructor runs, so Plate must not own anything.
    delete[] beam->extra;
    // If the allocation fails, the path still gets its divisions, and PlateCountOf reports no
    // plates.
    beam->extra = new (std::nothrow) BYTE[sizeof(Plate) * size_t(groups)];
    Plate* plates = PlatesOf(*beam);
    for (int q = 0; plates && q < groups; ++q) new (&plates[q]) Plate();

    // The average time per division, so that n divisions fill the life of the path: a life of 4
    // seconds and 40 divisions give 0.1.
    const float mean = 1.0f / PlateFadeRate(instance) / float(n);
    // A ratio from 0 to 1 becomes 0.01 to 0.99 of the mean, so the short step stays above zero and
    // the times keep increasing. With a mean of 0.1 and a ratio of 0.5, the steps alternate
    // between 0.05 and 0.15.
    const float dev = (instance.values[kPlateDirRatio] * 0.98f + 0.01f) * mean;
    D3DXMATRIX f = frame;
    D3DXVECTOR3 position = start;
    float time = 0.0f;
    int32_t turn = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int r = i % kDivisionsPerPlate;
        const float previousTime = time;
        // Steps alternate by the parity of i, so the legs that arrive at corners 1 and 3 of a
        // plate, two divisions apart, take the same time.
        time += (i % 2 == 0) ? mean - dev : mean + dev;
        beam->divisions[i].time = time;
        position += MatrixRow(f, 2) * (time - previousTime) * beam->speed;
        const int32_t previousTurn = turn;
        // Divisions 0 to 3 of a group draw a turn at random, and the first one moves on by one if
        // it repeats the previous turn. Division 4 takes the turn after that of division 3, and
        // divisions 5 and 6 keep it, so the outline of a plate follows a fixed pattern from its
        // first side.
        if (r <= 3) {
            turn = std::rand() * 4 / 32767;
            if (r == 0 && turn == previousTurn) turn = (turn + 1) % 4;
        } else if (r == 4) {
            turn = (previousTurn + 1) % 4;
        }
        if (r >= 3 && plates) {
            Plate& plate = plates[i / kDivisionsPerPlate];
            // An incomplete group can still store corners. With 12 divisions, divisions 10 and 11
            // write corners 0 and 1 of the second plate, which is why the array has room for it
            // although it is never counted.
            plate.corners[r - 3] = {position, time};
            // The path reaches a plate at its first corner, and the plate's fade starts from this
            // time.
            if (r == 3) plate.time = time;
            if (r == 6) {
                plate.centre = (plate.corners[0].position + plate.corners[1].position + plate.corners[2].position +
                                plate.corners[3].position) * 0.25f;
            }
        }
        beam->divisions[i].turn = turn;
        // The turn is the left factor, so it acts in the path's own frame. It first affects the
        // leg to the next division, since this division's position was computed with the old
        // frame.
        D3DXMATRIX turned;
        D3DXMatrixMultiply(&turned, &TurnMatrix(turn), &f);
        f = turned;
    }
}

void CollectVisiblePlates(BeamPath& beam, EffectInstance& instance, const World* world, float fadeIn,
                          float fadeOut) {
    Plate** list = VisiblePlates(instance);
    Plate* plates = PlatesOf(beam);
    if (!list || !plates) return;
    const float a = instance.clock - beam.startTime;
    // The share of the path's life that is left, 1 at its start and 0 when its life is over.
    const float f = 1.0f - PlateFadeRate(instance) * a;
    // Plates keep full weight until a quarter of the life is left, then fade in a straight line to
    // nothing at 0.05; at 0.15 the weight is 0.5.
    const float weight = f >= 0.25f ? 1.0f : (f >= 0.05f ? (f - 0.05f) * 5.0f : 0.0f);
    const D3DXCOLOR c = instance.elements ? instance.elements->colour2 : D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    const int cell = instance.owner ? instance.owner->cell : 0;
    for (int q = 0; q < PlateCountOf(beam); ++q) {
        Plate& plate = plates[q];
        // Both bounds are strict, which also protects the divisions below: with fadeIn 0 the
        // rising branch is not reached, and with fadeOut 0 the falling one is not.
        if (!(plate.time < a && a < plate.time + fadeIn + fadeOut)) continue;
        // Once the list is full, the remaining plates of this path are left out for this step.
        if (instance.plateCount >= kMaxVisiblePlates) return;
        D3DXVECTOR3 delta(0.0f, 0.0f, 0.0f);
        if (world) world->DeltaPointToCamera(&delta, plate.centre.x, plate.centre.y, plate.centre.z, cell, 0);
        plate.distance = D3DXVec3Length(&delta) * World::kCellToLocal;
        // Rises from 0 to 1 during fadeIn and falls back to 0 during fadeOut. For a plate reached
        // at 2 with times 1 and 2, age 2.5 gives 0.5 and age 4 also gives 0.5.
        plate.envelope = a < plate.time + fadeIn ? (a - plate.time) / fadeIn
                                                 : 1.0f - (a - plate.time - fadeIn) / fadeOut;
        // The colour moves from the path's plate colour at birth towards c as the life runs out.
        // The alpha this blend yields is replaced on the next line.
        plate.colour = c + (beam.plateColour - c) * f;
        plate.colour.a = weight * plate.envelope;
        list[instance.plateCount++] = &plate;
    }
}

void DropVisiblePlatesOf(EffectInstance& instance, const BeamPath& beam) {
    Plate** list = VisiblePlates(instance);
    const Plate* first = PlatesOf(beam);
    if (!list || !first) return;
    // The range covers the whole array, the incomplete last group included.
    const Plate* end = first + GroupCount(beam.divisionCount);
    // The list mixes pointers into the arrays of different paths. The built-in < gives no
    // specified order for those, while std::less does.
    const std::less<const Plate*> before;
    int kept = 0;
    for (int i = 0; i < instance.plateCount; ++i) {
        // The entries that stay are moved down in place and keep their order.
        if (before(list[i], first) || !before(list[i], end)) list[kept++] = list[i];
    }
    instance.plateCount = kept;
}

void SortPlatesByDistance(Plate** list, int first, int last) {
    // The greater distance comes first, so nearer translucent plates blend over the ones behind
    // them.
    Quicksort(list, first, last, [](const Plate* a, const Plate* b) { return a->distance > b->distance; });
}

D3DCOLOR AverageColor4(D3DCOLOR a, D3DCOLOR b, D3DCOLOR c, D3DCOLOR d) {
    D3DCOLOR out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each channel is summed by itself in 32 bits, at most 1020, so nothing carries into its
        // neighbour. The division rounds down: 255, 255, 255 and 0 give 191.
        const DWORD sum = (a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) + (d >> shift & 0xFF);
        out |= (sum / 4) << shift;
    }
    return out;
}

void WritePlateQuad(const Plate& plate, const D3DXVECTOR3& normal, PlateVertex*& cursor) {
    // Coordinates up to 2 with mirrored addressing show the texture and its reflection along each
    // axis.
    WriteQuad(plate, normal, cursor, 2.0f);
}

void WritePictureQuad(const Plate& plate, const D3DXVECTOR3& normal, PlateVertex*& cursor) {
    // A picture covers its plate once, without a reflection.
    WriteQuad(plate, normal, cursor, 1.0f);
}

// ---- The plate types' shared callbacks ----

void EffectManager::SetPlateShellParamNames(EffectInstance& instance) { instance.WriteParamNames(kParamNames, 24); }

void EffectManager::ReleasePlateShell(Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance) return;
    FreeElements(*instance);
    DeleteAndNull(instance->stateBlock);
    // Only the pointer array is freed here, because the plates belong to the beam paths. Each
    // pointer is nulled after its release, so a second call finds nothing left to free.
    delete[] VisiblePlates(*instance);
    instance->plates = nullptr;
    instance->plateCount = 0;
    DeleteAndNull(instance->plateBuffer);
}

void CreatePlateEffect(EffectManager& manager, Entity* entity) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!manager.createPermitted || !instance) return;
    // Releasing first keeps a repeated Create from leaking the earlier list, state block and
    // buffer.
    manager.ReleasePlateShell(entity);
    // Two flags and one float. Flag 0 starts at 1 and flag 1 at 0, so the first
    // AnimatePlateTexture switches to textureB.
    instance->stateBlock = new (std::nothrow) EffectStateBlock(0, 2, 1, 0, 0);
    instance->capacity = 6144;
    manager.SetPlateShellParamNames(*instance);
    instance->lastEmission = 0.0f;
    instance->clock = manager.FrameTime();
    instance->plates = new (std::nothrow) Plate*[kMaxVisiblePlates]();
    instance->plateCount = 0;
    manager.BuildProxyQuad(entity);
    // A ratio of exactly 0 is replaced by 0.5, so it cannot be used to ask for the most even
    // spacing.
    if (instance->values[kPlateDirRatio] == 0.0f) instance->values[kPlateDirRatio] = 0.5f;
    // If this gives null, the beams still run, but PreparePlateDraw returns null and no plates are
    // drawn.
    instance->plateBuffer = PerDeviceVertexBuffer::Create(manager, kPlateBufferBytes, D3DUSAGE_WRITEONLY,
                                                          kPlateVertexFormat, D3DPOOL_MANAGED);
    instance->radius = entity->sphereRadius = instance->values[kPlateSysRadius] * 1000.0f;
}

void StepPlateBeams(EffectManager& manager, Entity* entity, const D3DXVECTOR3& position,
                    const D3DXVECTOR3& direction, const D3DXVECTOR3& up, float rebaseThreshold,
                    BuildPathFunction buildPath) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance || !instance->stateBlock) return;
    const BeamEmitter emitter = MakeBeamEmitter(position, direction, up);
    const float dt = manager.FrameTime() * instance->values[kPlateTimeAdjust];
    if (ClearWhileShellClosed(*instance, dt)) return;
    if (instance->clock > rebaseThreshold) RebasePlateTimes(*instance, rebaseThreshold);
    instance->clock += dt;
    const BeamValues values = PlateBeamValues(*instance);
    BeamRules rules;
    rules.collectsPlates = true;
    rules.fadeIn = instance->values[kPlateQuadTimeUp] * 3.0f;
    rules.fadeOut = instance->values[kPlateQuadTimeDown] * 3.0f;
    rules.buildPath = buildPath;
    // The list is rebuilt at every step, so it has to be empty before the beams add their visible
    // plates.
    instance->plateCount = 0;
    StepBeamSprites(manager, *instance, emitter, rules, values, dt);
    EmitBeams(manager, *instance, emitter, rules, values);
    // Sorting waits until both calls above are done, so it covers the whole list. The test keeps
    // an empty list from being sorted with a last index of -1.
    if (instance->plateCount > 0) SortPlatesByDistance(VisiblePlates(*instance), 0, instance->plateCount - 1);
}

void RenderPlateBeams(EffectManager& manager, Entity* entity, void (*drawPlates)(EffectManager&, Entity*)) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance) return;
    const float openness = LinkedShellOpenness(*instance);
    if (openness > 0.001f) {
        BeamLook look;
        look.sizeBase = instance->values[kPlatePartRadius] * 10.0f + 0.001f;
        look.radPeak = instance->values[kPlateRadPeak];
        look.attenShape = instance->values[kPlateAttenShape];
        DrawBeamSprites(manager, entity, look, openness);
    } else {
        // The plates draw with the sprites' world transform.
        manager.SetEffectTranslation(entity);
    }
    // Plates do not depend on the openness test, so they are drawn even when the sprites are
    // skipped.
    if (instance->plateCount > 0) drawPlates(manager, entity);
}

void DrawPlates(EffectManager& manager, Entity* entity) {
    EffectInstance* instance = entity->EffectPayload();
    IDirect3DDevice9* device = instance ? PreparePlateDraw(manager, *instance, WritePlateQuad) : nullptr;
    if (!device) return;
    // Lighting goes off before the surface's render states are applied, so those states have the
    // last word.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (EntitySurface* surface = PlateSurface(entity)) {
        RenderTargets* targets = manager.Context()->CurrentRenderTargets();
        // Animation writes only to the device that is current at that time, so this device may
        // still hold an older step; the call does nothing if it is up to date.
        manager.PlateTextureCopies().WriteTo(targets, manager.DeviceSlot());
        ApplyPlateSurface(manager, surface, true, DestinationTexture(*instance, targets));
    }
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(2 * instance->plateCount));
    ResetAddressing(device);
}

void DrawPicturePlates(EffectManager& manager, Entity* entity) {
    EffectInstance* instance = entity->EffectPayload();
    IDirect3DDevice9* device = instance ? PreparePlateDraw(manager, *instance, WritePictureQuad) : nullptr;
    if (!device) return;
    if (EntitySurface* surface = PlateSurface(entity)) ApplyPlateSurface(manager, surface, false, nullptr);
    TextureHooks* textures = manager.Context()->Hooks().textures;
    Plate** list = VisiblePlates(*instance);
    for (int i = 0; i < instance->plateCount; ++i) {
        device->SetTexture(0, textures ? textures->ResourceTexture(list[i]->picture) : nullptr);
        // Each plate can have its own picture, so each needs its own draw call. Quad i starts at
        // vertex 6 * i because the buffer was written in list order, which also keeps the sorted
        // drawing order.
        device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(6 * i), 2);
    }
    ResetAddressing(device);
}

// ---- The plate texture ----

PlateTextures& EffectManager::PlateTextureCopies() {
    if (!plateTextures_) plateTextures_ = std::make_unique<PlateTextures>();
    return *plateTextures_;
}

void AnimatePlateTexture(EffectManager& manager, EffectInstance& instance) {
    RenderTargets* targets = manager.Context() ? manager.Context()->CurrentRenderTargets() : nullptr;
    EffectStateBlock* block = instance.stateBlock;
    if (!targets || !targets->textureA || !targets->textureB || !block || block->flagCount < 2) return;
    // The flag flips before the drawing, so it names the image being written now, and
    // DestinationTexture picks the same one later.
    block->flags[1] = (block->flags[1] + 1) % 2;
    // The discarded numbers still advance the shared generator. Without them the phase below, and
    // the random turns of paths built later, would come out different.
    for (int i = 0; i < 3; ++i) std::rand();
    const float phase = float(std::rand()) / 32767.0f * float(PlateTextures::kSize);
    PlateTextures& copies = manager.PlateTextureCopies();
    copies.Animate(block->flags[1] == 1 ? PlateTextures::kB : PlateTextures::kA, phase);
    copies.WriteTo(targets, manager.DeviceSlot());
}

void PlateTextures::Animate(int destination, float phase) {
    constexpr int W = kSize, H = kSize;
    // The two images take turns: the one written last time is the source now, so each step blurs
    // the result of the step before.
    DWORD* dst = texels_[destination == kB ? kB : kA];
    DWORD* src = texels_[destination == kB ? kA : kB];
    for (int x = 2 * W / 3; x <= W - 3; ++x) {
        // The wave moves at most 12 rows either way, so the line stays between rows W - 27 and W -
        // 3. It is drawn into the source so that the blur below carries it into the destination.
        const int y = int(12.0f * std::sin(phase + float(x) * kTwoPi / (float(W) + phase)));
        src[(W - 15 - y) * W + x] = 0x80FFFFFF;
    }
    // Each blurred texel is written to the 3 x 3 block around it in increasing order, so the last write that
    // reaches a texel is the blur around its lower-right neighbour, held inside the blurred rows and columns.
    for (int i = 0; i < H; ++i) {
        // Holding r between 1 and H - 2 keeps the rows above and below inside the image. Since
        // each texel takes the blur from one row down and one column right, the picture drifts up
        // and left by one texel per step.
        const int r = i + 1 < H - 2 ? i + 1 : H - 2;
        for (int j = 0; j < W; ++j) {
            const int c = j + 1 < W - 2 ? j + 1 : W - 2;
            dst[i * W + j] = AverageColor4(src[(r - 1) * W + c], src[r * W + c + 1], src[(r + 1) * W + c],
                                           src[r * W + c - 1]);
        }
    }
    // A new step number puts every device slot out of date, and WriteTo then copies the images
    // again.
    ++step_;
}

void PlateTextures::WriteTo(RenderTargets* targets, int slot) {
    // A slot that already holds this step is skipped, so calling this from both the animation and
    // the drawing costs one copy.
    if (!targets || slot < 0 || slot >= SceneContext::kDeviceSlots || written_[slot] == step_) return;
    IDirect3DTexture9* textures[2] = {targets->textureA, targets->textureB};
    if (!textures[kA] || !textures[kB]) return;
    bool complete = true;
    for (int t = 0; t < 2; ++t) {
        D3DSURFACE_DESC desc = {};
        if (FAILED(textures[t]->GetLevelDesc(0, &desc))) {
            complete = false;
            continue;
        }
        if ((desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) || desc.Width < UINT(kSize) ||
            desc.Height < UINT(kSize)) {
            // A texture of another format or too small is passed over without clearing complete,
            // since trying again would not change it.
            continue;
        }
        D3DLOCKED_RECT locked = {};
        if (FAILED(textures[t]->LockRect(0, &locked, nullptr, 0)) || !locked.pBits ||
            locked.Pitch < INT(kSize * sizeof(DWORD))) {
            complete = false;
            if (locked.pBits) textures[t]->UnlockRect(0);
            continue;
        }
        auto* bits = static_cast<BYTE*>(locked.pBits);
        // Rows are copied one at a time because the texture's pitch may be larger than a row of
        // the image.
        for (int row = 0; row < kSize; ++row) {
            std::memcpy(bits + size_t(row) * size_t(locked.Pitch), &texels_[t][row * kSize], kSize * sizeof(DWORD));
        }
        textures[t]->UnlockRect(0);
    }
    // The step is recorded only if no description or lock failed; otherwise the next call tries
    // both textures again.
    if (complete) written_[slot] = step_;
}
