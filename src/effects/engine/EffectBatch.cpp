/*
 * Streams quads into regions of one shared vertex buffer and draws them as triangle lists. Begin
 * locks a region, the add calls fill it and End draws the rest, while locked_ records whether an
 * unlock is still owed. The cursor lives in the shared buffer, so successive batches continue from
 * it.
 */
#include "effects/engine/EffectBatch.h"

#include "base/Ownership.h"
#include "effects/engine/EffectManager.h"

HRESULT SharedEffectBuffer::Create(IDirect3DDevice9* device) {
    Release();
    if (!device) return E_FAIL;
    HRESULT hr = device->CreateVertexBuffer(kBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kEffectVertexFormat,
                                            D3DPOOL_DEFAULT, &buffer, nullptr);
    if (FAILED(hr)) buffer = nullptr;
    return hr;
}

void SharedEffectBuffer::Release() { SafeRelease(buffer); }

EffectBatch::EffectBatch(EffectManager& manager)
    : manager_(manager), device_(manager.Device()), shared_(manager.SharedBuffer()) {}

EffectBatch::~EffectBatch() {
    if (locked_) shared_->buffer->Unlock();
}

bool EffectBatch::Begin() {
    if (!device_ || !shared_ || !shared_->buffer) return false;
    return Lock();
}

bool EffectBatch::Lock() {
    // The cursor starts at 6144, so the first lock wraps to 0 and discards; 5376 + 768 wraps
    // likewise.
    shared_->cursor += SharedEffectBuffer::kBatchSize;
    if (shared_->cursor >= SharedEffectBuffer::kCapacity) shared_->cursor = 0;
    const DWORD flags = shared_->cursor == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    void* data = nullptr;
    const UINT offset = UINT(shared_->cursor) * sizeof(EffectVertex);
    const UINT size = UINT(SharedEffectBuffer::kBatchSize) * sizeof(EffectVertex);
    if (FAILED(shared_->buffer->Lock(offset, size, &data, flags)) || !data) return false;
    write_ = static_cast<EffectVertex*>(data);
    written_ = 0;
    locked_ = true;
    return true;
}

bool EffectBatch::Unlock() {
    // Cleared whatever Unlock returns, so the destructor does not unlock again.
    locked_ = false;
    return SUCCEEDED(shared_->buffer->Unlock());
}

bool EffectBatch::DrawWritten() {
    return SUCCEEDED(device_->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(shared_->cursor), UINT(written_ / 3)));
}

bool EffectBatch::AddSprite(const D3DXVECTOR3& centre, float halfSize, const Entity* entity,
                            const D3DXMATRIX& matrix, D3DCOLOR colour) {
    return AddQuad(
        [&](EffectVertex*& cursor) { manager_.WriteSprite(centre, cursor, halfSize, entity, matrix, colour); });
}

bool EffectBatch::QuadWritten() {
    written_ += 6;
    if (written_ < SharedEffectBuffer::kBatchSize) return true;
    // Direct3D 9 needs the buffer unlocked before drawing from it.
    Unlock();
    return DrawWritten() && Lock();
}

bool EffectBatch::End() {
    if (!locked_) return false;
    Unlock();
    // Nothing is written when the last quad exactly filled its batch; that counts as success.
    return written_ == 0 || DrawWritten();
}
