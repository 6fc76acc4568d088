/*
 * Allocates and frees the memory behind the effect records: a beam path's divisions, a flare's
 * vertex buffer and the four arrays of a state block. Each destructor frees what its record holds,
 * and a null array needs no special case because delete[] accepts null.
 */
#include "effects/engine/EffectRecords.h"

#include "base/MathHelper.h"
#include "base/Ownership.h"
#include "effects/engine/PerDeviceVertexBuffer.h"

namespace {

// A zeroed array of count elements, or null for a count of 0 or below.
template <class T>
T* ZeroedArray(int32_t count) {
    return count > 0 ? new T[count]() : nullptr;
}

// Keeps the stored count in step with ZeroedArray: a request for -3 elements gives a null array
// and a count of 0, so a loop up to the count never touches it.
int32_t NotNegative(int32_t count) { return count > 0 ? count : 0; }

}  // namespace

FrameParticle::FrameParticle() { D3DXMatrixIdentity(&frame); }

BeamPath::BeamPath(int32_t frameCount) : lastFrame(frameCount), divisions(new BeamDivision[kDivisions]()) {}

BeamPath::~BeamPath() {
    delete[] divisions;
    delete[] extra;
}

BeamElement::BeamElement() { D3DXMatrixIdentity(&frame); }

EntityLink::EntityLink(const char* linkName) { CopyStringN(name, linkName ? linkName : "", kNameLength); }

FlareQuad::FlareQuad(EffectManager& manager, IDirect3DTexture9* flareTexture)
    : vertexBuffer(PerDeviceVertexBuffer::Create(manager, kBytes, D3DUSAGE_WRITEONLY, kFormat, D3DPOOL_MANAGED)),
      texture(flareTexture) {}

FlareQuad::~FlareQuad() { DeleteAndNull(vertexBuffer); }

EffectStateBlock::EffectStateBlock(int32_t nInts, int32_t nFlags, int32_t nFloats, int32_t nVectors, int32_t start)
    : ints(ZeroedArray<int32_t>(nInts)),
      flags(ZeroedArray<int32_t>(nFlags)),
      floats(ZeroedArray<float>(nFloats)),
      vectors(ZeroedArray<D3DXVECTOR3>(nVectors)),
      current(start),
      intCount(NotNegative(nInts)),
      flagCount(NotNegative(nFlags)),
      floatCount(NotNegative(nFloats)),
      vectorCount(NotNegative(nVectors)) {
    // The SDK's vector has a constructor that leaves it unset.
    for (int32_t i = 0; i < vectorCount; ++i) vectors[i] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // With 4 flags and start 2 the flags begin as 0, 0, 1, 0. A start outside the array, such as
    // -1, sets no flag but is still kept in current.
    if (flags && start >= 0 && start < flagCount) flags[start] = 1;
}

EffectStateBlock::~EffectStateBlock() {
    delete[] ints;
    delete[] flags;
    delete[] floats;
    delete[] vectors;
}
