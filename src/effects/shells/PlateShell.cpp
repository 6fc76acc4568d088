// "plate shell": beams of glowing sprites leave the entity along paths of right-angled turns; every seventh
// stretch of a path traces a rectangle that becomes a translucent plate, fading in and out while the beam
// runs on. The plates carry the self-animating texture A or B: a jittering sine stroke smeared by a feedback
// blur. The beams and plates themselves are the engine's (engine/BeamPaths.h, engine/Plates.h).
#include "effects/engine/EffectManager.h"
#include "effects/engine/Plates.h"
#include "scene/Entity.h"

namespace {

constexpr float kRebaseThreshold = 45.0f;

}  // namespace

void EffectManager::CreatePlateShell(Entity* entity) { CreatePlateEffect(*this, entity); }

void EffectManager::UpdatePlateShell(Entity* entity) {
    D3DXVECTOR3 position, direction, up;
    if (PrepareBeamUpdate(entity, kPlateSysRadius, &position, &direction, &up)) {
        StepPlateShell(entity, position, direction, up);
    }
}

void EffectManager::StepPlateShell(Entity* entity, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                   const D3DXVECTOR3& up) {
    EffectInstance* instance = entity ? entity->EffectPayload() : nullptr;
    if (!instance) return;
    // The texture animates whatever the beams do, also while the effect time stands still.
    AnimatePlateTexture(*this, *instance);
    StepPlateBeams(*this, entity, position, direction, up, kRebaseThreshold, BuildPlatePath);
}

void EffectManager::RenderPlateShell(Entity* entity) { RenderPlateBeams(*this, entity, DrawPlates); }
