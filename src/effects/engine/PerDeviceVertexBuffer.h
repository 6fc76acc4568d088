// PerDeviceVertexBuffer: a vertex buffer that an effect's Create makes (the instance's own buffer, its plate
// buffer, a flare quad's buffer). A Direct3D buffer belongs to the device that made it, so the holder keeps one
// buffer per screen device, made on every restored device and on each device restored later, and released
// with only that device's loss. The contents are kept once, in memory: a lock reads and writes them there
// (so read-modify-write works whatever the buffer's usage), and each device's buffer is brought up to date
// when that device next asks for it.
#pragma once
#include <d3d9.h>

#include <memory>

#include "scene/SceneContext.h"

class EffectManager;

class PerDeviceVertexBuffer {
public:
    // A buffer of `bytes` on the manager's current device and on every other restored device; null when
    // the current device is missing or cannot make it (as a failed CreateVertexBuffer leaves null).
    static PerDeviceVertexBuffer* Create(EffectManager& manager, UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~PerDeviceVertexBuffer();
    PerDeviceVertexBuffer(const PerDeviceVertexBuffer&) = delete;
    PerDeviceVertexBuffer& operator=(const PerDeviceVertexBuffer&) = delete;

    // The contents from offset (size 0: to the end); the flags are not needed, since no device reads them
    // while they are written. D3DERR_INVALIDCALL for a range outside the buffer or a second lock.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    // The current device's buffer, holding the contents as last unlocked; null when that device has none.
    IDirect3DVertexBuffer9* Current();
    UINT Size() const { return bytes_; }

    // The manager's device hooks for one slot: make the buffer on the restored device, release it.
    HRESULT Restore(int slot, IDirect3DDevice9* device);
    void Release(int slot);
    // The manager goes: every device's buffer is released and nothing is made again.
    void Detach();

private:
    PerDeviceVertexBuffer(EffectManager& manager, UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool);

    EffectManager* manager_;
    UINT bytes_;
    DWORD usage_;
    DWORD fvf_;
    D3DPOOL pool_;
    std::unique_ptr<BYTE[]> contents_;
    bool locked_ = false;
    IDirect3DVertexBuffer9* buffers_[SceneContext::kDeviceSlots] = {};
    bool stale_[SceneContext::kDeviceSlots] = {};

    // The manager's list of holders.
    friend class EffectManager;
    PerDeviceVertexBuffer* previous_ = nullptr;
    PerDeviceVertexBuffer* next_ = nullptr;
};
