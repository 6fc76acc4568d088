// The effect types of the shell family that this folder builds, handed to the registry: each type's own
// file fills its row's callback cells, and FillShellTypeCallbacks fills every row of the folder. The
// registry's owner calls it once after making the registry, before its first RegisterAll.
#pragma once

class EffectRegistry;

void FillShellTypeCallbacks(EffectRegistry& registry);

// One per type, each in its type's file.
void FillPlateShellCallbacks(EffectRegistry& registry);
void FillPicturesShellCallbacks(EffectRegistry& registry);
