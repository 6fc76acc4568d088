// The plate machinery of "plate shell" and "pictures shell": every seventh stretch of a beam's path traces a
// rectangle, and that rectangle becomes a translucent plate that fades in and out while the beam runs on.
// Also the instance state both types share (the visible plate list, the plate vertex buffer), their Create,
// step and Render, and the self-animating texture of the plate shell's plates (the application's small
// render-target textures A and B).
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "effects/engine/BeamPaths.h"
#include "scene/SceneContext.h"

class EffectManager;
class Entity;
class RenderTargets;
class World;

// The parameter slots of the two plate types.
enum PlateParameter : int {
    kPlateEmitRateBeam = 1,
    kPlateEmitRateElem = 2,
    kPlateBeamCount = 3,
    kPlateSysRadius = 4,
    kPlateNumParts = 5,
    kPlatePartRadius = 6,
    kPlateNumDivs = 7,
    kPlateDirRatio = 8,
    kPlateBoidVel = 9,
    kPlateRadPeak = 10,
    kPlateAttenShape = 11,
    kPlateFadeTime = 12,
    kPlateQuadTimeUp = 13,
    kPlateQuadTimeDown = 14,
    kPlateHue1 = 15,
    kPlateBright1 = 16,
    kPlateSat1 = 17,
    kPlateHue2 = 18,
    kPlateBright2 = 19,
    kPlateSat2 = 20,
    kPlateHue = 21,
    kPlateBright = 22,
    kPlateSat = 23,
    kPlateTimeAdjust = 24,
};

constexpr int kDivisionsPerPlate = 7;
constexpr int kMaxVisiblePlates = 300;

struct PlateCorner {
    D3DXVECTOR3 position;
    float time;  // the division time at which the beam reached it
};

// One plate of a beam: one per complete group of seven divisions.
struct Plate {
    PlateCorner corners[4];
    D3DXVECTOR3 centre;  // the mean of the corners
    float distance;      // to the viewer, filled when collected
    float time;          // seconds after the beam's start when corner 0 is reached
    float envelope;      // 0..1
    int32_t picture;     // "pictures shell": the resource-texture slot it shows
    D3DXCOLOR colour;
};

// The plate vertex: position, normal, diffuse colour, one texture coordinate pair.
struct PlateVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(PlateVertex) == 36, "the plate vertex is 36 bytes");
constexpr DWORD kPlateVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kPlateBufferBytes = 1800 * sizeof(PlateVertex);

// The plates of a path (n div 7 complete ones), and the instance's visible plate list (up to 300, its count
// in plateCount).
Plate* PlatesOf(const BeamPath& beam);
int PlateCountOf(const BeamPath& beam);
Plate** VisiblePlates(const EffectInstance& instance);

// Divisions per path: 1 + the whole part of NUM_DIVS_80 x 79, held within the table's 1..80.
int32_t DivisionCountOf(float numDivs);

// Fills the division table of a new beam and its plates: division times alternate around the mean, turns
// are random at the first four divisions of each group of seven and then trace a rectangle, whose corners
// are the positions at divisions 3 to 6 of the group.
void BuildPlatePath(BeamPath* beam, EffectInstance& instance, const D3DXMATRIX& frame, const D3DXVECTOR3& start);
// Appends the beam's plates that are fading in or out now to the visible list (at most 300), with their
// distance to the viewer, envelope and colour.
void CollectVisiblePlates(BeamPath& beam, EffectInstance& instance, const World* world, float fadeIn,
                          float fadeOut);
// Takes the beam's plates out of the visible list, keeping the order of the others.
void DropVisiblePlatesOf(EffectInstance& instance, const BeamPath& beam);
// Sorts plate references by distance, farthest first.
void SortPlatesByDistance(Plate** list, int first, int last);
// Each 8-bit channel of the result is the sum of the four inputs' channel divided by 4.
D3DCOLOR AverageColor4(D3DCOLOR a, D3DCOLOR b, D3DCOLOR c, D3DCOLOR d);
// Six vertices of the plate's two triangles at the cursor (which advances by six), with the normal and the
// plate's packed colour; the plate texture repeats twice across a plate, a picture once.
void WritePlateQuad(const Plate& plate, const D3DXVECTOR3& normal, PlateVertex*& cursor);
void WritePictureQuad(const Plate& plate, const D3DXVECTOR3& normal, PlateVertex*& cursor);
// Moves the clock, the last beam time, every sprite's birth time and every path's running and start time
// down by threshold - 10 seconds.
inline void RebasePlateTimes(EffectInstance& instance, float threshold) {
    RebaseBeamTimes(instance, threshold, PathTimes::kStart);
}

// ---- The plate types' shared callbacks ----
// Create of both types, under the create gate.
void CreatePlateEffect(EffectManager& manager, Entity* entity);
// The step of both types after their own first steps: the closed-shell clear, the rebase past the threshold,
// the sprites, the new beams (with their path builder) and the distance sort.
void StepPlateBeams(EffectManager& manager, Entity* entity, const D3DXVECTOR3& position,
                    const D3DXVECTOR3& direction, const D3DXVECTOR3& up, float rebaseThreshold,
                    BuildPathFunction buildPath);
// Render of both types: the sprite pass while the linked shell is open enough, then the plates.
void RenderPlateBeams(EffectManager& manager, Entity* entity, void (*drawPlates)(EffectManager&, Entity*));
// The plate shell's plates, one draw with texture A or B; the pictures' plates, one draw per plate with its
// picture. Both address the texture mirrored, and leave sampler 0 wrapping again after.
void DrawPlates(EffectManager& manager, Entity* entity);
void DrawPicturePlates(EffectManager& manager, Entity* entity);

// ---- The plate texture ----
// One step of the plate shell's texture: flag 1 of the state block flips; the destination is texture A when
// it is 0, B when it is 1, the source the other one. A jittering sine stroke is drawn into the source and the
// destination becomes the source blurred, so the smoke drifts up and to the left by a texel a step. Runs
// only when the current device has both textures.
void AnimatePlateTexture(EffectManager& manager, EffectInstance& instance);

// Textures A and B of the program, kept once in memory: every screen device has its own pair (the
// application's render targets), and each is written from here when it is behind, so one animation step a
// pass shows on every monitor. A pair is written only when both are 32-bit and at least 64 x 64, row by row
// at the pitch their lock gives.
class PlateTextures {
public:
    static constexpr int kSize = 64;
    static constexpr int kA = 0;
    static constexpr int kB = 1;

    // The stroke into the source texels and the blurred source into the destination's (kA or kB).
    void Animate(int destination, float phase);
    // Brings the device slot's pair up to date.
    void WriteTo(RenderTargets* targets, int slot);
    DWORD Texel(int texture, int row, int column) const { return texels_[texture][row * kSize + column]; }

private:
    DWORD texels_[2][kSize * kSize] = {};
    unsigned step_ = 1;
    unsigned written_[SceneContext::kDeviceSlots] = {};
};
