// The effect vertex, the shared dynamic vertex buffer that every effect fills, and EffectBatch, one Render's
// use of it.
//
// The buffer holds 6144 vertices and is filled in batches of 768: each batch advances the cursor by 768
// (to 0 past the end) and locks those vertices, with D3DLOCK_DISCARD at 0 and D3DLOCK_NOOVERWRITE
// elsewhere, so in one frame the effects fill successive regions and the whole buffer is discarded once
// every eight batches. A full batch (128 sprites) is drawn and the next one locked at once; the end draws
// what the last batch holds. Every screen device has its own buffer and cursor.
#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

class EffectManager;
class Entity;

// 24 bytes: position, diffuse colour, one texture coordinate pair.
struct EffectVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 24, "the effect vertex is 24 bytes");
constexpr DWORD kEffectVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The shared buffer of one screen device and its cursor (the first vertex of the current batch). A device
// loss releases the buffer and keeps the cursor.
struct SharedEffectBuffer {
    static constexpr int kCapacity = 6144;
    static constexpr int kBatchSize = 768;
    static constexpr UINT kBytes = UINT(kCapacity) * sizeof(EffectVertex);

    // 147456 bytes, dynamic and write-only, in the default pool.
    HRESULT Create(IDirect3DDevice9* device);
    void Release();

    IDirect3DVertexBuffer9* buffer = nullptr;
    int cursor = kCapacity;
};

class EffectBatch {
public:
    // A batch of sprites through the shared buffer of the manager's current device.
    explicit EffectBatch(EffectManager& manager);
    // A batch still locked is unlocked without being drawn.
    ~EffectBatch();
    EffectBatch(const EffectBatch&) = delete;
    EffectBatch& operator=(const EffectBatch&) = delete;

    // Advances the cursor and locks the next region; false when the device has no buffer or the lock
    // failed, which ends the effect's Render.
    bool Begin();
    // Writes one camera-facing sprite (WriteSprite); when that fills the batch, the batch is drawn and the
    // next one locked. False when that draw or lock failed, which ends the Render.
    bool AddSprite(const D3DXVECTOR3& centre, float halfSize, const Entity* entity, const D3DXMATRIX& matrix,
                   D3DCOLOR colour);
    // Six vertices that write(cursor) puts at the cursor, advancing it by six; otherwise as AddSprite.
    template <class Write>
    bool AddQuad(Write&& write) {
        if (!locked_) return false;
        write(write_);
        return QuadWritten();
    }
    // Unlocks and draws what the last batch holds; false when that draw failed.
    bool End();

private:
    bool Lock();
    bool Unlock();
    // Counts six written vertices; a full batch is drawn and the next one locked.
    bool QuadWritten();
    bool DrawWritten();

    EffectManager& manager_;
    IDirect3DDevice9* device_;
    SharedEffectBuffer* shared_;
    EffectVertex* write_ = nullptr;
    int written_ = 0;
    bool locked_ = false;
};
