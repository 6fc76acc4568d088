// "pictures shell": the picture counter, one for the whole program, and the path builder that numbers the
// plates from it.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

class BeamPath;
class EffectInstance;

// The resource-texture slots of the nine pictures.
constexpr int32_t kFirstPicture = 14;
constexpr int32_t kLastPicture = 22;

// The picture number the next completed plate takes (14 at the start of the program).
int32_t NextPicture();
// The plate path of a new beam; each of its complete plates takes the next picture.
void BuildPicturesPath(BeamPath* beam, EffectInstance& instance, const D3DXMATRIX& frame, const D3DXVECTOR3& start);
