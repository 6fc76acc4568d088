// Device state: the Set and Get calls (a value equal to the current one changes nothing) and state blocks (one
// state struct plus a mask, one transfer loop for Apply and Capture).
#include "d3d9/Device.h"

#include <algorithm>
#include <cstring>

namespace d3d9gl {

namespace {

// Sorts a render state by the part of the GL state its change makes stale. Settings that pick a
// different computation, such as D3DRS_ALPHAFUNC or D3DRS_FOGTABLEMODE, return kDirtyProgram,
// while plain numbers such as D3DRS_ALPHAREF or D3DRS_FOGCOLOR return kDirtyUniforms. Moving the
// alpha reference from 128 to 64 therefore marks uniforms and leaves the program flag alone. A
// state that gains a GL use must be listed here, or its change raises no flag.
DWORD DirtyForRenderState(DWORD state) {
    switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_BLENDFACTOR:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA: return kDirtyBlend;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC: return kDirtyDepth;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_SCISSORTESTENABLE:
    case D3DRS_POINTSIZE: return kDirtyRaster;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK: return kDirtyStencil;
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_SHADEMODE: return kDirtyProgram;
    case D3DRS_AMBIENT:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_ALPHAREF: return kDirtyUniforms;
    // SetRenderState still stores such a value, so GetRenderState and state blocks see it; only
    // the dirty mask stays as it was.
    default: return 0;  // no GL counterpart (dither, clipping, vertex blending off, ...)
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Render, stage and sampler states

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The cast to unsigned turns a negative enum value into a huge one, so this single comparison
    // guards the array index at both ends.
    if (DWORD(state) >= DWORD(kRenderStates)) return D3DERR_INVALIDCALL;
    // While a block is being recorded the call writes to the block and leaves the live state and
    // dirty flags alone. There is no comparison with the current value here: a call that repeats
    // it must still set its mask bit, or Apply would not restore it later.
    if (recording_) {
        recording_->state.renderStates[state] = value;
        recording_->mask.renderStates.set(state);
        return D3D_OK;
    }
    DWORD& slot = state_.renderStates[state];
    if (slot == value) return D3D_OK;
    slot = value;
    // The new bits are OR-ed in, so flags raised by earlier calls survive until something else
    // clears them.
    dirty_ |= DirtyForRenderState(state);
    return D3D_OK;
}

// Reads the live state even during recording, so a value just recorded is not what comes back.
HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || DWORD(state) >= DWORD(kRenderStates)) return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kStageStates)) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.stageStates[stage][type] = value;
        // The two indices are flattened into one bit number, stage * kStageStates + type. Stage 2
        // with type 7 gives 2 * kStageStates + 7, and TransferStateBlock gets 2 and 7 back by
        // division and remainder. The range check on type keeps one stage's bits from running into
        // the next.
        recording_->mask.stageStates.set(stage * kStageStates + type);
        return D3D_OK;
    }
    DWORD& slot = state_.stageStates[stage][type];
    if (slot == value) return D3D_OK;
    slot = value;
    // The per-stage constant is a value fed to the program, so it needs new uniforms only; the
    // other stage states are treated as changing the program itself.
    dirty_ |= type == D3DTSS_CONSTANT ? kDirtyUniforms : kDirtyProgram;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kStageStates)) return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kSamplerStates)) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.samplerStates[sampler][type] = value;
        // Same flattening as for stage states, but with kSamplerStates as the row length;
        // TransferStateBlock must divide by the same constant.
        recording_->mask.samplerStates.set(sampler * kSamplerStates + type);
        return D3D_OK;
    }
    DWORD& slot = state_.samplerStates[sampler][type];
    if (slot == value) return D3D_OK;
    slot = value;
    // Two levels of marking: the array tells which sampler changed, and kDirtyTextures tells that
    // there is texture work at all. Both have to be set together.
    samplersDirty_[sampler] = true;
    dirty_ |= kDirtyTextures;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (!value || sampler >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kSamplerStates)) return D3DERR_INVALIDCALL;
    *value = state_.samplerStates[sampler][type];
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Transforms, viewport, material, lights, clip planes, scissor

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDCALL;
    int slot = TransformSlot(state);
    // World matrices 1 to 255, used for vertex blending, have no slot. Setting one succeeds and
    // stores nothing: D3DTS_WORLDMATRIX(1) returns D3D_OK, while a number outside that range and
    // without a slot is an invalid call. GetTransform and MultiplyTransform refuse these matrices,
    // as they have no stored value to work from.
    if (slot < 0) return (state > D3DTS_WORLD && state <= D3DTS_WORLDMATRIX(255)) ? D3D_OK : D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.transforms[slot] = *m;
        recording_->mask.transforms.set(size_t(slot));
        return D3D_OK;
    }
    // The comparison is bitwise. Matrices that differ only in 0.0 against -0.0 count as different,
    // which costs a redundant update but cannot lose a change.
    if (std::memcmp(&state_.transforms[slot], m, sizeof *m) == 0) return D3D_OK;
    state_.transforms[slot] = *m;
    // Slots 0, 1 and 2 are world, view and projection, in the order of kSlots in
    // TransferStateBlock; the texture matrices start at 3 and count as uniforms.
    dirty_ |= slot < 3 ? kDirtyTransform : kDirtyUniforms;
    if (slot == 2) dirty_ |= kDirtyProgram;  // table fog follows the projection's kind
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDCALL;
    int slot = TransformSlot(state);
    if (slot < 0) return D3DERR_INVALIDCALL;
    *m = state_.transforms[slot];
    return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDCALL;
    int slot = TransformSlot(state);
    if (slot < 0) return D3DERR_INVALIDCALL;
    // The new matrix goes on the left, giving m * current. With Direct3D's row vectors this means
    // m acts on a vertex before the transform already in place.
    D3DMATRIX r = MultiplyMatrices(*m, state_.transforms[slot]);
    // Going through SetTransform gives the product the same treatment as a matrix set directly:
    // the equality test, the dirty flags and the recording branch. The local copy is enough
    // because SetTransform copies the matrix by value.
    return SetTransform(state, &r);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    // With no render target both limits are 0, so any viewport of nonzero size fails the next
    // check.
    UINT w = renderTarget_ ? renderTarget_->width() : 0, h = renderTarget_ ? renderTarget_->height() : 0;
    // The sums are made in 64 bits because 32 bits could wrap: X = 0xffffffff with Width = 2 would
    // give 1 and pass. The depth test is written as a negated "in range", so a NaN, for which
    // every comparison is false, is rejected too. MinZ may be greater than MaxZ. The check comes
    // before the recording branch, so a recorded viewport must also fit the render target bound at
    // that moment.
    if (vp->Width == 0 || vp->Height == 0 || uint64_t(vp->X) + vp->Width > w || uint64_t(vp->Y) + vp->Height > h ||
        !(vp->MinZ >= 0.f && vp->MinZ <= 1.f && vp->MaxZ >= 0.f && vp->MaxZ <= 1.f))
        return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.viewport = *vp;
        recording_->mask.viewport = true;
        return D3D_OK;
    }
    if (std::memcmp(&state_.viewport, vp, sizeof *vp) == 0) return D3D_OK;
    state_.viewport = *vp;
    dirty_ |= kDirtyViewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = state_.viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* m) {
    if (!m) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.material = *m;
        recording_->mask.material = true;
        return D3D_OK;
    }
    // Compared as raw bytes, which works because the structure is made of floats only and has no
    // padding.
    if (std::memcmp(&state_.material, m, sizeof *m) == 0) return D3D_OK;
    state_.material = *m;
    dirty_ |= kDirtyUniforms;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* m) {
    if (!m) return D3DERR_INVALIDCALL;
    *m = state_.material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    // The bound matches the eight light slots that TransferStateBlock walks; a higher index is
    // refused, not given a new slot.
    if (!light || index >= 8) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.lights[index] = *light;
        recording_->mask.lights.set(index);
        return D3D_OK;
    }
    state_.lights[index] = *light;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
    if (!light || index >= 8) return D3DERR_INVALIDCALL;
    *light = state_.lights[index];
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    if (index >= 8) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.lightEnabled[index] = enable;
        recording_->mask.lights.set(index);
        return D3D_OK;
    }
    state_.lightEnabled[index] = enable;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    if (!enable || index >= 8) return D3DERR_INVALIDCALL;
    *enable = state_.lightEnabled[index];
    return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
    // At most six planes, the same count TransferStateBlock walks. The caller must supply four
    // floats, since 16 bytes are copied from the pointer.
    if (!plane || index >= 6) return D3DERR_INVALIDCALL;
    if (recording_) {
        std::memcpy(recording_->state.clipPlanes[index], plane, 16);
        recording_->mask.clipPlanes.set(index);
        return D3D_OK;
    }
    std::memcpy(state_.clipPlanes[index], plane, 16);
    return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
    if (!plane || index >= 6) return D3DERR_INVALIDCALL;
    std::memcpy(plane, state_.clipPlanes[index], 16);
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* r) {
    if (!r) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.scissor = *r;
        recording_->mask.scissor = true;
        return D3D_OK;
    }
    if (std::memcmp(&state_.scissor, r, sizeof *r) == 0) return D3D_OK;
    state_.scissor = *r;
    dirty_ |= kDirtyRaster;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* r) {
    if (!r) return D3DERR_INVALIDCALL;
    *r = state_.scissor;
    return D3D_OK;
}

// A fixed answer, as no clip codes are gathered. The two values are the starting points of an OR
// and an AND over no vertices: no bits set in the union, all bits set in the intersection.
HRESULT Device::GetClipStatus(D3DCLIPSTATUS9* status) {
    if (!status) return D3DERR_INVALIDCALL;
    status->ClipUnion = 0;
    status->ClipIntersection = 0xffffffff;
    return D3D_OK;
}

// Reports one pass for whatever states are set, without examining them. The output pointer is
// optional here, unlike in the Get calls.
HRESULT Device::ValidateDevice(DWORD* passes) {
    if (passes) *passes = 1;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Objects bound to the device
//
// A texture or buffer belongs to the device that made it. All our devices share one GL share group, so GL would
// draw another device's object; Direct3D refuses it, and so do we, so the mistake fails here as on Windows.

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= DWORD(kMaxStages)) return D3DERR_INVALIDCALL;
    // The cast goes down through IDirect3DTexture9, so the caller's pointer must be one of our
    // objects with that interface. TransferStateBlock takes the same route upwards when it applies
    // a block.
    BaseTexture* t = texture ? static_cast<BaseTexture*>(static_cast<IDirect3DTexture9*>(texture)) : nullptr;
    // Direct3D does not let textures in the system memory and scratch pools be bound for drawing.
    // This and the device check run before any reference is taken, so a refused call leaves
    // nothing to undo.
    if (t && (t->pool() == D3DPOOL_SCRATCH || t->pool() == D3DPOOL_SYSTEMMEM)) return D3DERR_INVALIDCALL;
    if (t && t->device() != this) return D3DERR_INVALIDCALL;
    DeviceState& target = Target();
    if (recording_) {
        // A set mask bit means this recording has already put a texture in the slot. Recording the
        // same stage twice therefore gives up the first texture, and the block keeps a reference
        // on the last one only.
        if (recording_->mask.textures[stage]) ReferenceTexture(target.textures[stage], false);
        ReferenceTexture(t, true);
        target.textures[stage] = t;
        recording_->mask.textures.set(stage);
        return D3D_OK;
    }
    if (state_.textures[stage] == t) return D3D_OK;
    ReferenceTexture(t, true);
    ReferenceTexture(state_.textures[stage], false);
    // Must be worked out before the slot is overwritten. Going from no texture to a texture, or
    // back, also marks the program; replacing one texture with another marks textures only.
    bool boundChanged = (state_.textures[stage] == nullptr) != (t == nullptr);
    state_.textures[stage] = t;
    dirty_ |= kDirtyTextures | (boundChanged ? DWORD(kDirtyProgram) : 0u);
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    if (!out || stage >= DWORD(kMaxStages)) return D3DERR_INVALIDCALL;
    BaseTexture* t = state_.textures[stage];
    *out = t;
    // By COM convention the caller owns the returned reference and must release it. An empty stage
    // yields null with D3D_OK.
    if (t) t->AddRef();
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride) {
    // There is a single vertex stream, number 0, and its stride is limited to 255 bytes. Stream 1
    // fails even with a null buffer.
    if (stream != 0 || stride > 255) return D3DERR_INVALIDCALL;
    auto* vb = static_cast<VertexBuffer*>(data);
    if (vb && vb->device() != this) return D3DERR_INVALIDCALL;
    StreamBinding& slot = Target().stream;
    // The shortcut is for the live state only. During recording the call has to reach the mask
    // assignment below even when the values match the block's slot.
    if (!recording_ && slot.buffer == vb && slot.offset == offset && slot.stride == stride) return D3D_OK;
    // The new buffer is bound before the old one is unbound because they may be the same object,
    // for example when only the offset goes from 0 to 64. In this order the buffer keeps a binding
    // throughout.
    if (vb) vb->Bind();
    // In a block, the slot's buffer was bound by this recording only if the mask is already set;
    // otherwise there is nothing to unbind.
    if (slot.buffer && (!recording_ || recording_->mask.stream)) slot.buffer->Unbind();
    slot = {vb, offset, stride};
    if (recording_) recording_->mask.stream = true;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) {
    if (stream != 0 || !out || !offset || !stride) return D3DERR_INVALIDCALL;
    *out = state_.stream.buffer;
    if (*out) (*out)->AddRef();
    *offset = state_.stream.offset;
    *stride = state_.stream.stride;
    return D3D_OK;
}

// The answer is always 1, the Direct3D default, meaning that the stream is not instanced.
HRESULT Device::GetStreamSourceFreq(UINT stream, UINT* setting) {
    if (stream != 0 || !setting) return D3DERR_INVALIDCALL;
    *setting = 1;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* data) {
    auto* ib = static_cast<IndexBuffer*>(data);
    if (ib && ib->device() != this) return D3DERR_INVALIDCALL;
    IndexBuffer*& slot = Target().indices;
    if (!recording_ && slot == ib) return D3D_OK;
    if (ib) ib->Bind();
    // Follows SetStreamSource: the new buffer is bound first, and a block's old buffer is unbound
    // only if this recording put it there.
    if (slot && (!recording_ || recording_->mask.indices)) slot->Unbind();
    slot = ib;
    if (recording_) recording_->mask.indices = true;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = state_.indices;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    if (recording_) {
        recording_->state.fvf = fvf;
        recording_->mask.fvf = true;
        return D3D_OK;
    }
    if (state_.fvf == fvf) return D3D_OK;
    state_.fvf = fvf;
    // The FVF describes which components a vertex carries, so a new one calls for the program to
    // be chosen again.
    dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = state_.fvf;
    return D3D_OK;
}

// Reports that no declaration is bound; the two shader getters below answer in the same way. Null
// is a valid result with D3D_OK, so callers must test the pointer and not just the return code.
HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) {
    if (!decl) return D3DERR_INVALIDCALL;
    *decl = nullptr;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader) {
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader) {
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// State blocks

HRESULT Device::BeginStateBlock() {
    // Recordings do not nest; a second Begin fails and leaves the first one running. From here
    // until EndStateBlock the setters that test recording_ write to this block.
    if (recording_) return D3DERR_INVALIDCALL;
    recording_ = new StateBlock(this);
    return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** out) {
    // A null output pointer fails without ending the recording, so the caller can call again with
    // a valid one.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!recording_) return D3DERR_INVALIDCALL;
    *out = recording_;
    // The block passes to the caller with the reference it was created with, hence no AddRef.
    // Clearing the member sends later Set calls back to the live state.
    recording_ = nullptr;
    return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The range check admits the three block types only, so the last else branch below can mean
    // pixel state. It runs before the allocation, so a refused call has nothing to free.
    if (recording_ || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE) return D3DERR_INVALIDCALL;
    auto* block = new StateBlock(this);
    StateMask& m = block->mask;
    // Vertex-pipeline render states; everything else counts as pixel state.
    static const DWORD kVertexStates[] = {D3DRS_CULLMODE,
                                          D3DRS_FOGENABLE,
                                          D3DRS_FOGCOLOR,
                                          D3DRS_FOGTABLEMODE,
                                          D3DRS_FOGSTART,
                                          D3DRS_FOGEND,
                                          D3DRS_FOGDENSITY,
                                          D3DRS_RANGEFOGENABLE,
                                          D3DRS_AMBIENT,
                                          D3DRS_COLORVERTEX,
                                          D3DRS_FOGVERTEXMODE,
                                          D3DRS_CLIPPING,
                                          D3DRS_LIGHTING,
                                          D3DRS_NORMALIZENORMALS,
                                          D3DRS_LOCALVIEWER,
                                          D3DRS_EMISSIVEMATERIALSOURCE,
                                          D3DRS_AMBIENTMATERIALSOURCE,
                                          D3DRS_DIFFUSEMATERIALSOURCE,
                                          D3DRS_SPECULARMATERIALSOURCE,
                                          D3DRS_VERTEXBLEND,
                                          D3DRS_CLIPPLANEENABLE,
                                          D3DRS_POINTSIZE,
                                          D3DRS_POINTSIZE_MIN,
                                          D3DRS_POINTSPRITEENABLE,
                                          D3DRS_POINTSCALEENABLE,
                                          D3DRS_POINTSCALE_A,
                                          D3DRS_POINTSCALE_B,
                                          D3DRS_POINTSCALE_C,
                                          D3DRS_MULTISAMPLEANTIALIAS,
                                          D3DRS_MULTISAMPLEMASK,
                                          D3DRS_PATCHEDGESTYLE,
                                          D3DRS_POINTSIZE_MAX,
                                          D3DRS_INDEXEDVERTEXBLENDENABLE,
                                          D3DRS_TWEENFACTOR,
                                          D3DRS_POSITIONDEGREE,
                                          D3DRS_NORMALDEGREE,
                                          D3DRS_MINTESSELLATIONLEVEL,
                                          D3DRS_MAXTESSELLATIONLEVEL,
                                          D3DRS_ADAPTIVETESS_X,
                                          D3DRS_ADAPTIVETESS_Y,
                                          D3DRS_ADAPTIVETESS_Z,
                                          D3DRS_ADAPTIVETESS_W,
                                          D3DRS_ENABLEADAPTIVETESSELLATION,
                                          D3DRS_SPECULARENABLE,
                                          D3DRS_SHADEMODE};
    std::bitset<kRenderStates> vertex;
    for (DWORD s : kVertexStates) vertex.set(s);
    std::bitset<kRenderStates> all;
    // Marks the whole numeric range, including numbers that name no render state. Those are merely
    // copied back and forth, and DirtyForRenderState returns 0 for them. kRenderStates must be
    // larger than D3DRS_BLENDOPALPHA, as bitset::set throws on an index out of range.
    for (int s = D3DRS_ZENABLE; s <= D3DRS_BLENDOPALPHA; ++s) all.set(size_t(s));
    if (type == D3DSBT_ALL) {
        m.renderStates = all;
        m.stageStates.set();
        m.samplerStates.set();
        m.transforms.set();
        m.textures.set();
        m.clipPlanes.set();
        m.lights.set();
        m.material = m.viewport = m.scissor = m.stream = m.indices = m.fvf = true;
    } else if (type == D3DSBT_VERTEXSTATE) {
        m.renderStates = vertex;
        // Of the stage states, only the texture coordinate index and the transform flags belong to
        // vertex processing. The pixel branch sets all bits and then clears these same two per
        // stage, so the two block types share no stage state.
        for (int i = 0; i < kMaxStages; ++i) {
            m.stageStates.set(size_t(i * kStageStates + D3DTSS_TEXCOORDINDEX));
            m.stageStates.set(size_t(i * kStageStates + D3DTSS_TEXTURETRANSFORMFLAGS));
        }
        m.lights.set();
        m.fvf = true;
    } else {
        // Taking the complement keeps the split exact: a render state in the range is in either
        // the vertex or the pixel block. One added to kVertexStates leaves the pixel block by
        // itself.
        m.renderStates = all & ~vertex;
        m.stageStates.set();
        for (int i = 0; i < kMaxStages; ++i) {
            m.stageStates.reset(size_t(i * kStageStates + D3DTSS_TEXCOORDINDEX));
            m.stageStates.reset(size_t(i * kStageStates + D3DTSS_TEXTURETRANSFORMFLAGS));
        }
        m.samplerStates.set();
    }
    // The mask has to be complete before this call, because the capture copies only what it marks.
    TransferStateBlock(*block, false);
    *out = block;
    return D3D_OK;
}

// Moves the marked states between block and device: to the device when apply is true, from it when
// false. Applying goes through the public setters, so values already current cost nothing and the
// rest raise their dirty flags. Capturing copies directly and leaves the device untouched. The
// mask itself stays the same, so a later capture refreshes the same set of states.
void Device::TransferStateBlock(StateBlock& b, bool apply) {
    StateMask& m = b.mask;
    DeviceState& s = b.state;
    // Must run while the block still points at its old objects: once the loops overwrite the
    // pointers, the old holds could no longer be given back. The matching call at the end takes
    // hold of the newly copied ones.
    if (!apply) b.HoldObjects(false);
    // _Find_first and _Find_next are libstdc++ extensions that jump from one set bit to the next.
    // They return size() when none is left, which ends the loop, so an empty mask does no work.
    for (size_t i = m.renderStates._Find_first(); i < m.renderStates.size(); i = m.renderStates._Find_next(i)) {
        if (apply)
            SetRenderState(D3DRENDERSTATETYPE(i), s.renderStates[i]);
        else
            s.renderStates[i] = state_.renderStates[i];
    }
    for (size_t i = m.stageStates._Find_first(); i < m.stageStates.size(); i = m.stageStates._Find_next(i)) {
        DWORD stage = DWORD(i / kStageStates), type = DWORD(i % kStageStates);
        if (apply)
            SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), s.stageStates[stage][type]);
        else
            s.stageStates[stage][type] = state_.stageStates[stage][type];
    }
    for (size_t i = m.samplerStates._Find_first(); i < m.samplerStates.size(); i = m.samplerStates._Find_next(i)) {
        DWORD sampler = DWORD(i / kSamplerStates), type = DWORD(i % kSamplerStates);
        if (apply)
            SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), s.samplerStates[sampler][type]);
        else
            s.samplerStates[sampler][type] = state_.samplerStates[sampler][type];
    }
    // Turns a slot number back into the Direct3D name that SetTransform expects. The order must
    // agree with TransformSlot; otherwise a matrix captured from one slot would be applied to
    // another.
    static const D3DTRANSFORMSTATETYPE kSlots[kTransforms] = {
        D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2,
        D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5,   D3DTS_TEXTURE6, D3DTS_TEXTURE7};
    for (size_t i = 0; i < size_t(kTransforms); ++i) {
        if (!m.transforms[i]) continue;
        if (apply)
            SetTransform(kSlots[i], &s.transforms[i]);
        else
            s.transforms[i] = state_.transforms[i];
    }
    for (DWORD i = 0; i < DWORD(kMaxStages); ++i) {
        if (!m.textures[i]) continue;
        if (apply)
            SetTexture(i, s.textures[i] ? static_cast<IDirect3DTexture9*>(s.textures[i]) : nullptr);
        else
            s.textures[i] = state_.textures[i];
    }
    for (DWORD i = 0; i < 6; ++i) {
        if (!m.clipPlanes[i]) continue;
        if (apply)
            SetClipPlane(i, s.clipPlanes[i]);
        else
            std::memcpy(s.clipPlanes[i], state_.clipPlanes[i], 16);
    }
    for (DWORD i = 0; i < 8; ++i) {
        if (!m.lights[i]) continue;
        // One mask bit covers both the light's parameters and its enable switch, so the two are
        // moved together.
        if (apply) {
            SetLight(i, &s.lights[i]);
            LightEnable(i, s.lightEnabled[i]);
        } else {
            s.lights[i] = state_.lights[i];
            s.lightEnabled[i] = state_.lightEnabled[i];
        }
    }
    // The void casts give both arms of the conditional the same type, since one is a call
    // returning HRESULT and the other an assignment. They also drop the result.
    if (m.material) apply ? void(SetMaterial(&s.material)) : void(s.material = state_.material);
    // SetViewport checks against the render target bound now. A captured 1024x768 viewport applied
    // to a 512x512 target is refused, and the current viewport stays.
    if (m.viewport) apply ? void(SetViewport(&s.viewport)) : void(s.viewport = state_.viewport);
    if (m.scissor) apply ? void(SetScissorRect(&s.scissor)) : void(s.scissor = state_.scissor);
    if (m.stream)
        apply ? void(SetStreamSource(0, s.stream.buffer, s.stream.offset, s.stream.stride))
              : void(s.stream = state_.stream);
    if (m.indices) apply ? void(SetIndices(s.indices)) : void(s.indices = state_.indices);
    if (m.fvf) apply ? void(SetFVF(s.fvf)) : void(s.fvf = state_.fvf);
    if (!apply) b.HoldObjects(true);
}

}  // namespace d3d9gl
