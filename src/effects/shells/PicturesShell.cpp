// "pictures shell": the beams and plates of "plate shell" with a picture on every plate instead of the
// animated texture. Successive plates, over every instance of the program, take the nine pictures of
// resource-texture slots 14 to 22 in turn.
#include "effects/shells/PicturesShell.h"

#include "effects/engine/EffectManager.h"
#include "effects/engine/Plates.h"
#include "scene/Entity.h"

namespace {

// The effect time of this type runs for long stretches before its clock is moved back.
constexpr float kRebaseThreshold = 5000.0f;

// The picture the next completed plate takes; one counter for the whole program.
int32_t g_pictureCounter = kFirstPicture;

}  // namespace

int32_t NextPicture() { return g_pictureCounter; }

void BuildPicturesPath(BeamPath* beam, EffectInstance& instance, const D3DXMATRIX& frame, const D3DXVECTOR3& start) {
    BuildPlatePath(beam, instance, frame, start);
    // The plates of a path are completed in order along it, so they take consecutive pictures.
    Plate* plates = PlatesOf(*beam);
    for (int q = 0; q < PlateCountOf(*beam); ++q) {
        plates[q].picture = g_pictureCounter;
        if (++g_pictureCounter > kLastPicture) g_pictureCounter = kFirstPicture;
    }
}

void EffectManager::CreatePicturesShell(Entity* entity) { CreatePlateEffect(*this, entity); }

void EffectManager::UpdatePicturesShell(Entity* entity) {
    D3DXVECTOR3 position, direction, up;
    if (PrepareBeamUpdate(entity, kPlateSysRadius, &position, &direction, &up)) {
        StepPicturesShell(entity, position, direction, up);
    }
}

void EffectManager::StepPicturesShell(Entity* entity, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                      const D3DXVECTOR3& up) {
    StepPlateBeams(*this, entity, position, direction, up, kRebaseThreshold, BuildPicturesPath);
}

void EffectManager::RenderPicturesShell(Entity* entity) { RenderPlateBeams(*this, entity, DrawPicturePlates); }
