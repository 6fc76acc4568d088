/*
 * Keeps one copy of the vertex data in memory and a Direct3D buffer per device slot that is filled
 * from it on demand. Lock and Unlock touch only the memory copy; Unlock marks every slot stale,
 * and Current uploads to the current device's buffer if its slot is stale. Restore and Release
 * replace or drop a single slot's buffer and leave the contents alone, so a recreated buffer can
 * be filled again.
 */
#include "effects/engine/PerDeviceVertexBuffer.h"

#include <cstring>
#include <new>

#include "base/Ownership.h"
#include "effects/engine/EffectManager.h"

PerDeviceVertexBuffer::PerDeviceVertexBuffer(EffectManager& manager, UINT bytes, DWORD usage, DWORD fvf,
                                             D3DPOOL pool)
    : manager_(&manager), bytes_(bytes), usage_(usage), fvf_(fvf), pool_(pool), contents_(new BYTE[bytes]()) {}

PerDeviceVertexBuffer* PerDeviceVertexBuffer::Create(EffectManager& manager, UINT bytes, DWORD usage, DWORD fvf,
                                                     D3DPOOL pool) {
    IDirect3DDevice9* device = manager.Device();
    if (!device || bytes == 0) return nullptr;
    auto* holder = new PerDeviceVertexBuffer(manager, bytes, usage, fvf, pool);
    if (FAILED(holder->Restore(manager.DeviceSlot(), device))) {
        delete holder;
        return nullptr;
    }
    // Only the current device decides whether Create succeeds. A failure on another device leaves
    // that slot null.
    for (int slot = 0; slot < SceneContext::kDeviceSlots; ++slot) {
        IDirect3DDevice9* other = manager.RestoredDevice(slot);
        if (other && slot != manager.DeviceSlot()) holder->Restore(slot, other);
    }
    manager.Register(holder);
    return holder;
}

PerDeviceVertexBuffer::~PerDeviceVertexBuffer() {
    if (manager_) manager_->Unregister(this);
    for (int slot = 0; slot < SceneContext::kDeviceSlots; ++slot) Release(slot);
}

// With manager_ null the destructor skips Unregister and Current returns null.
void PerDeviceVertexBuffer::Detach() {
    for (int slot = 0; slot < SceneContext::kDeviceSlots; ++slot) Release(slot);
    manager_ = nullptr;
    previous_ = next_ = nullptr;
}

HRESULT PerDeviceVertexBuffer::Restore(int slot, IDirect3DDevice9* device) {
    if (slot < 0 || slot >= SceneContext::kDeviceSlots || !device) return E_FAIL;
    Release(slot);
    HRESULT hr = device->CreateVertexBuffer(bytes_, usage_, fvf_, pool_, &buffers_[slot], nullptr);
    if (FAILED(hr) || !buffers_[slot]) {
        buffers_[slot] = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // A new buffer has undefined contents, so it must be filled before its first use.
    stale_[slot] = true;
    return S_OK;
}

void PerDeviceVertexBuffer::Release(int slot) {
    if (slot >= 0 && slot < SceneContext::kDeviceSlots) SafeRelease(buffers_[slot]);
}

HRESULT PerDeviceVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
    // Testing offset first keeps bytes_ - offset from wrapping; adding offset and size could
    // overflow.
    if (!data || locked_ || offset > bytes_ || size > bytes_ - offset) return D3DERR_INVALIDCALL;
    *data = contents_.get() + offset;
    locked_ = true;
    return S_OK;
}

HRESULT PerDeviceVertexBuffer::Unlock() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    for (bool& stale : stale_) stale = true;
    return S_OK;
}

IDirect3DVertexBuffer9* PerDeviceVertexBuffer::Current() {
    if (!manager_) return nullptr;
    const int slot = manager_->DeviceSlot();
    IDirect3DVertexBuffer9* buffer = buffers_[slot];
    if (!buffer || !stale_[slot]) return buffer;
    void* data = nullptr;
    if (SUCCEEDED(buffer->Lock(0, bytes_, &data, 0)) && data) {
        std::memcpy(data, contents_.get(), bytes_);
        buffer->Unlock();
        // The mark is cleared only after the copy, so a failed lock is tried again at the next
        // call.
        stale_[slot] = false;
    }
    return buffer;
}
