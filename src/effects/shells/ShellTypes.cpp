/*
 * Passes one registry to the callback fillers of the plate and pictures types.
 */
#include "effects/shells/ShellTypes.h"

void FillShellTypeCallbacks(EffectRegistry& registry) {
    FillPlateShellCallbacks(registry);
    FillPicturesShellCallbacks(registry);
}
