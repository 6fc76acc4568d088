// Device state: the Set and Get calls (a value equal to the current one changes nothing), state blocks (one
// state struct plus a mask, one transfer loop for Apply and Capture), and drawing: the state is turned into GL
// state only at a draw, and only the parts that changed since the last one are sent.
#include "d3d9/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9gl {

namespace {

enum DirtyBits : DWORD {
    kDirtyBlend = 1u << 0,
    kDirtyDepth = 1u << 1,
    kDirtyRaster = 1u << 2,
    kDirtyStencil = 1u << 3,
    kDirtyViewport = 1u << 4,
    kDirtyTransform = 1u << 5,
    kDirtyUniforms = 1u << 6,
    kDirtyProgram = 1u << 7,
    kDirtyTextures = 1u << 8,
};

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
    default: return 0;  // no GL counterpart (dither, clipping, vertex blending off, ...)
    }
}

float AsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

void ColorToVec(D3DCOLOR c, float out[4]) {
    out[0] = float((c >> 16) & 255) / 255.f;
    out[1] = float((c >> 8) & 255) / 255.f;
    out[2] = float(c & 255) / 255.f;
    out[3] = float(c >> 24) / 255.f;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

GLenum BlendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void ResolveBlend(DWORD src, DWORD dst, GLenum* s, GLenum* d) {
    if (src == D3DBLEND_BOTHSRCALPHA) {
        *s = GL_SRC_ALPHA;
        *d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        *s = GL_ONE_MINUS_SRC_ALPHA;
        *d = GL_SRC_ALPHA;
    } else {
        *s = BlendFactor(src);
        *d = BlendFactor(dst);
    }
}

GLenum CompareFunc(DWORD f) {
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum StencilOp(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum AddressMode(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Render, stage and sampler states

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (DWORD(state) >= DWORD(kRenderStates)) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.renderStates[state] = value;
        recording_->mask.renderStates.set(state);
        return D3D_OK;
    }
    DWORD& slot = state_.renderStates[state];
    if (slot == value) return D3D_OK;
    slot = value;
    dirty_ |= DirtyForRenderState(state);
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || DWORD(state) >= DWORD(kRenderStates)) return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kStageStates)) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.stageStates[stage][type] = value;
        recording_->mask.stageStates.set(stage * kStageStates + type);
        return D3D_OK;
    }
    DWORD& slot = state_.stageStates[stage][type];
    if (slot == value) return D3D_OK;
    slot = value;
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
        recording_->mask.samplerStates.set(sampler * kSamplerStates + type);
        return D3D_OK;
    }
    DWORD& slot = state_.samplerStates[sampler][type];
    if (slot == value) return D3D_OK;
    slot = value;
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
    if (slot < 0) return (state > D3DTS_WORLD && state <= D3DTS_WORLDMATRIX(255)) ? D3D_OK : D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->state.transforms[slot] = *m;
        recording_->mask.transforms.set(size_t(slot));
        return D3D_OK;
    }
    if (std::memcmp(&state_.transforms[slot], m, sizeof *m) == 0) return D3D_OK;
    state_.transforms[slot] = *m;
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
    D3DMATRIX r = Multiply(*m, state_.transforms[slot]);
    return SetTransform(state, &r);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    UINT w = renderTarget_ ? renderTarget_->width() : 0, h = renderTarget_ ? renderTarget_->height() : 0;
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

HRESULT Device::GetClipStatus(D3DCLIPSTATUS9* status) {
    if (!status) return D3DERR_INVALIDCALL;
    status->ClipUnion = 0;
    status->ClipIntersection = 0xffffffff;
    return D3D_OK;
}

HRESULT Device::ValidateDevice(DWORD* passes) {
    if (passes) *passes = 1;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Objects bound to the device

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= DWORD(kMaxStages)) return D3DERR_INVALIDCALL;
    BaseTexture* t = texture ? static_cast<BaseTexture*>(static_cast<IDirect3DTexture9*>(texture)) : nullptr;
    if (t && (t->pool() == D3DPOOL_SCRATCH || t->pool() == D3DPOOL_SYSTEMMEM)) return D3DERR_INVALIDCALL;
    DeviceState& target = Target();
    if (recording_) {
        if (recording_->mask.textures[stage]) ReferenceTexture(target.textures[stage], false);
        ReferenceTexture(t, true);
        target.textures[stage] = t;
        recording_->mask.textures.set(stage);
        return D3D_OK;
    }
    if (state_.textures[stage] == t) return D3D_OK;
    ReferenceTexture(t, true);
    ReferenceTexture(state_.textures[stage], false);
    bool boundChanged = (state_.textures[stage] == nullptr) != (t == nullptr);
    state_.textures[stage] = t;
    dirty_ |= kDirtyTextures | (boundChanged ? DWORD(kDirtyProgram) : 0u);
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    if (!out || stage >= DWORD(kMaxStages)) return D3DERR_INVALIDCALL;
    BaseTexture* t = state_.textures[stage];
    *out = t;
    if (t) t->AddRef();
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride) {
    if (stream != 0 || stride > 255) return D3DERR_INVALIDCALL;
    auto* vb = static_cast<VertexBuffer*>(data);
    StreamBinding& slot = Target().stream;
    if (!recording_ && slot.buffer == vb && slot.offset == offset && slot.stride == stride) return D3D_OK;
    if (vb) vb->Bind();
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

HRESULT Device::GetStreamSourceFreq(UINT stream, UINT* setting) {
    if (stream != 0 || !setting) return D3DERR_INVALIDCALL;
    *setting = 1;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* data) {
    auto* ib = static_cast<IndexBuffer*>(data);
    IndexBuffer*& slot = Target().indices;
    if (!recording_ && slot == ib) return D3D_OK;
    if (ib) ib->Bind();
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
    dirty_ |= kDirtyProgram;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = state_.fvf;
    return D3D_OK;
}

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
    if (recording_) return D3DERR_INVALIDCALL;
    recording_ = new StateBlock(this);
    return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!recording_) return D3DERR_INVALIDCALL;
    *out = recording_;
    recording_ = nullptr;
    return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (recording_ || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE) return D3DERR_INVALIDCALL;
    auto* block = new StateBlock(this);
    StateMask& m = block->mask;
    // Vertex-pipeline render states; everything else counts as pixel state.
    static const DWORD kVertexStates[] = {
        D3DRS_CULLMODE, D3DRS_FOGENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND,
        D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_AMBIENT, D3DRS_COLORVERTEX, D3DRS_FOGVERTEXMODE,
        D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_NORMALIZENORMALS, D3DRS_LOCALVIEWER, D3DRS_EMISSIVEMATERIALSOURCE,
        D3DRS_AMBIENTMATERIALSOURCE, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_VERTEXBLEND,
        D3DRS_CLIPPLANEENABLE, D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSPRITEENABLE,
        D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C,
        D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK, D3DRS_PATCHEDGESTYLE, D3DRS_POINTSIZE_MAX,
        D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_TWEENFACTOR, D3DRS_POSITIONDEGREE, D3DRS_NORMALDEGREE,
        D3DRS_MINTESSELLATIONLEVEL, D3DRS_MAXTESSELLATIONLEVEL, D3DRS_ADAPTIVETESS_X, D3DRS_ADAPTIVETESS_Y,
        D3DRS_ADAPTIVETESS_Z, D3DRS_ADAPTIVETESS_W, D3DRS_ENABLEADAPTIVETESSELLATION, D3DRS_SPECULARENABLE,
        D3DRS_SHADEMODE};
    std::bitset<kRenderStates> vertex;
    for (DWORD s : kVertexStates) vertex.set(s);
    std::bitset<kRenderStates> all;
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
        for (int i = 0; i < kMaxStages; ++i) {
            m.stageStates.set(size_t(i * kStageStates + D3DTSS_TEXCOORDINDEX));
            m.stageStates.set(size_t(i * kStageStates + D3DTSS_TEXTURETRANSFORMFLAGS));
        }
        m.lights.set();
        m.fvf = true;
    } else {
        m.renderStates = all & ~vertex;
        m.stageStates.set();
        for (int i = 0; i < kMaxStages; ++i) {
            m.stageStates.reset(size_t(i * kStageStates + D3DTSS_TEXCOORDINDEX));
            m.stageStates.reset(size_t(i * kStageStates + D3DTSS_TEXTURETRANSFORMFLAGS));
        }
        m.samplerStates.set();
    }
    TransferStateBlock(*block, false);
    *out = block;
    return D3D_OK;
}

void Device::TransferStateBlock(StateBlock& b, bool apply) {
    StateMask& m = b.mask;
    DeviceState& s = b.state;
    if (!apply) b.HoldObjects(false);
    for (size_t i = m.renderStates._Find_first(); i < m.renderStates.size(); i = m.renderStates._Find_next(i)) {
        if (apply) SetRenderState(D3DRENDERSTATETYPE(i), s.renderStates[i]);
        else s.renderStates[i] = state_.renderStates[i];
    }
    for (size_t i = m.stageStates._Find_first(); i < m.stageStates.size(); i = m.stageStates._Find_next(i)) {
        DWORD stage = DWORD(i / kStageStates), type = DWORD(i % kStageStates);
        if (apply) SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), s.stageStates[stage][type]);
        else s.stageStates[stage][type] = state_.stageStates[stage][type];
    }
    for (size_t i = m.samplerStates._Find_first(); i < m.samplerStates.size(); i = m.samplerStates._Find_next(i)) {
        DWORD sampler = DWORD(i / kSamplerStates), type = DWORD(i % kSamplerStates);
        if (apply) SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), s.samplerStates[sampler][type]);
        else s.samplerStates[sampler][type] = state_.samplerStates[sampler][type];
    }
    static const D3DTRANSFORMSTATETYPE kSlots[kTransforms] = {
        D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2,
        D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5, D3DTS_TEXTURE6, D3DTS_TEXTURE7};
    for (size_t i = 0; i < size_t(kTransforms); ++i) {
        if (!m.transforms[i]) continue;
        if (apply) SetTransform(kSlots[i], &s.transforms[i]);
        else s.transforms[i] = state_.transforms[i];
    }
    for (DWORD i = 0; i < DWORD(kMaxStages); ++i) {
        if (!m.textures[i]) continue;
        if (apply) SetTexture(i, s.textures[i] ? static_cast<IDirect3DTexture9*>(s.textures[i]) : nullptr);
        else s.textures[i] = state_.textures[i];
    }
    for (DWORD i = 0; i < 6; ++i) {
        if (!m.clipPlanes[i]) continue;
        if (apply) SetClipPlane(i, s.clipPlanes[i]);
        else std::memcpy(s.clipPlanes[i], state_.clipPlanes[i], 16);
    }
    for (DWORD i = 0; i < 8; ++i) {
        if (!m.lights[i]) continue;
        if (apply) {
            SetLight(i, &s.lights[i]);
            LightEnable(i, s.lightEnabled[i]);
        } else {
            s.lights[i] = state_.lights[i];
            s.lightEnabled[i] = state_.lightEnabled[i];
        }
    }
    if (m.material) apply ? void(SetMaterial(&s.material)) : void(s.material = state_.material);
    if (m.viewport) apply ? void(SetViewport(&s.viewport)) : void(s.viewport = state_.viewport);
    if (m.scissor) apply ? void(SetScissorRect(&s.scissor)) : void(s.scissor = state_.scissor);
    if (m.stream)
        apply ? void(SetStreamSource(0, s.stream.buffer, s.stream.offset, s.stream.stride))
              : void(s.stream = state_.stream);
    if (m.indices) apply ? void(SetIndices(s.indices)) : void(s.indices = state_.indices);
    if (m.fvf) apply ? void(SetFVF(s.fvf)) : void(s.fvf = state_.fvf);
    if (!apply) b.HoldObjects(true);
}

// ---------------------------------------------------------------------------------------------------------
// Scenes, clears, draws

HRESULT Device::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if (flags & D3DCLEAR_STENCIL) {
        D3DFORMAT f = depthStencil_->format();
        if (f != D3DFMT_D24S8 && f != D3DFMT_D24X4S4 && f != D3DFMT_D15S1) return D3DERR_INVALIDCALL;
    }
    if (count && !rects) return D3DERR_INVALIDCALL;
    if (coop_ == Coop::Lost) return D3D_OK;
    BindTargets();
    const D3DVIEWPORT9& vp = state_.viewport;
    D3DRECT whole = {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ColorToVec(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.colorMask = 0xf;
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(std::min(1.f, std::max(0.f, z)));
        glDepthMask(GL_TRUE);
        gl_.depthWrite = true;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        glStencilMask(0xffffffff);
        gl_.stencilWriteMask = 0xffffffff;
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glEnable(GL_SCISSOR_TEST);
    gl_.scissor = true;
    gl_.scissorRect = {-1, -1, -1, -1};
    DWORD n = count ? count : 1;
    for (DWORD i = 0; i < n; ++i) {
        D3DRECT r = count ? rects[i] : whole;
        // Clears stay inside the viewport.
        r.x1 = std::max(r.x1, whole.x1);
        r.y1 = std::max(r.y1, whole.y1);
        r.x2 = std::min(r.x2, whole.x2);
        r.y2 = std::min(r.y2, whole.y2);
        if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
        glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    dirty_ |= kDirtyRaster | kDirtyDepth | kDirtyStencil;
    return D3D_OK;
}

void Device::ApplyGlState() {
    const DWORD* rs = state_.renderStates;
    const bool force = !gl_.valid;
    auto changed = [this](auto& shadow, auto value) {
        if (shadow == value) return false;
        shadow = value;
        ++glStateChanges_;
        return true;
    };
    if (force || (dirty_ & kDirtyBlend)) {
        bool on = rs[D3DRS_ALPHABLENDENABLE] != 0;
        if (changed(gl_.blend, on) || force) on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        if (on) {
            GLenum s, d, sa, da;
            ResolveBlend(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &s, &d);
            GLenum eq = BlendEquation(rs[D3DRS_BLENDOP]), eqa = eq;
            sa = s;
            da = d;
            if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
                ResolveBlend(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &sa, &da);
                eqa = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
            }
            bool f1 = changed(gl_.blendSrc, s), f2 = changed(gl_.blendDst, d), f3 = changed(gl_.blendSrcA, sa),
                 f4 = changed(gl_.blendDstA, da);
            if (f1 || f2 || f3 || f4 || force) glBlendFuncSeparate(s, d, sa, da);
            bool e1 = changed(gl_.blendEq, eq), e2 = changed(gl_.blendEqA, eqa);
            if (e1 || e2 || force) glBlendEquationSeparate(eq, eqa);
            if (changed(gl_.blendFactor, rs[D3DRS_BLENDFACTOR]) || force) {
                float c[4];
                ColorToVec(rs[D3DRS_BLENDFACTOR], c);
                glBlendColor(c[0], c[1], c[2], c[3]);
            }
        }
    }
    if (force || (dirty_ & kDirtyDepth)) {
        bool test = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_;
        if (changed(gl_.depthTest, test) || force) test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        bool write = rs[D3DRS_ZWRITEENABLE] != 0;
        if (changed(gl_.depthWrite, write) || force) glDepthMask(write ? GL_TRUE : GL_FALSE);
        GLenum func = CompareFunc(rs[D3DRS_ZFUNC]);
        if (changed(gl_.depthFunc, func) || force) glDepthFunc(func);
    }
    if (force || (dirty_ & kDirtyRaster)) {
        // Direct3D's front faces are clockwise on screen; the back buffer is stored top row first, which
        // makes them counter-clockwise in GL's window coordinates.
        DWORD cull = rs[D3DRS_CULLMODE];
        bool on = cull == D3DCULL_CW || cull == D3DCULL_CCW;
        if (changed(gl_.cull, on) || force) on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        if (on) {
            GLenum face = cull == D3DCULL_CCW ? GL_BACK : GL_FRONT;
            if (changed(gl_.cullFace, face) || force) glCullFace(face);
        }
        DWORD fill = rs[D3DRS_FILLMODE];
        GLenum mode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
        if (changed(gl_.polygonMode, mode) || force) glPolygonMode(GL_FRONT_AND_BACK, mode);
        DWORD mask = rs[D3DRS_COLORWRITEENABLE] & 0xf;
        if (renderTarget_ && !DescribeFormat(renderTarget_->format()).hasAlpha) mask &= ~DWORD(D3DCOLORWRITEENABLE_ALPHA);
        if (changed(gl_.colorMask, mask) || force)
            glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        bool scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
        if (changed(gl_.scissor, scissor) || force) scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        if (scissor) {
            const RECT& r = state_.scissor;
            if (std::memcmp(&gl_.scissorRect, &r, sizeof r) != 0 || force) {
                gl_.scissorRect = r;
                ++glStateChanges_;
                glScissor(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
            }
        }
        float ps = std::max(1.f, AsFloat(rs[D3DRS_POINTSIZE]));
        if (!(ps <= 64.f)) ps = 1.f;
        if (changed(gl_.pointSize, ps) || force) glPointSize(ps);
    }
    if (force || (dirty_ & kDirtyStencil)) {
        bool on = rs[D3DRS_STENCILENABLE] != 0;
        if (changed(gl_.stencil, on) || force) on ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        if (on) {
            GLenum func = CompareFunc(rs[D3DRS_STENCILFUNC]);
            GLint ref = GLint(rs[D3DRS_STENCILREF]);
            GLuint mask = rs[D3DRS_STENCILMASK];
            bool a = changed(gl_.stencilFunc, func), b = changed(gl_.stencilRef, ref), c = changed(gl_.stencilMask, mask);
            if (a || b || c || force) glStencilFunc(func, ref, mask);
            GLenum f = StencilOp(rs[D3DRS_STENCILFAIL]), zf = StencilOp(rs[D3DRS_STENCILZFAIL]),
                   p = StencilOp(rs[D3DRS_STENCILPASS]);
            bool d = changed(gl_.stencilFail, f), e = changed(gl_.stencilZFail, zf), g = changed(gl_.stencilPass, p);
            if (d || e || g || force) glStencilOp(f, zf, p);
            if (changed(gl_.stencilWriteMask, GLuint(rs[D3DRS_STENCILWRITEMASK])) || force)
                glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
        }
    }
    {
        const D3DVIEWPORT9& vp = state_.viewport;
        GLint v[4] = {GLint(vp.X), GLint(vp.Y), GLint(vp.Width), GLint(vp.Height)};
        if (std::memcmp(gl_.viewport, v, sizeof v) != 0 || force) {
            std::memcpy(gl_.viewport, v, sizeof v);
            ++glStateChanges_;
            glViewport(v[0], v[1], v[2], v[3]);
        }
        // Pre-transformed z is the depth itself.
        float range[2] = {layout_.rhw ? 0.f : vp.MinZ, layout_.rhw ? 1.f : vp.MaxZ};
        if (std::memcmp(gl_.depthRange, range, sizeof range) != 0 || force) {
            std::memcpy(gl_.depthRange, range, sizeof range);
            ++glStateChanges_;
            glDepthRange(range[0], range[1]);
        }
    }
    gl_.valid = true;
}

bool Device::PrepareDraw(const FvfLayout& layout) {
    if (targetsDirty_) BindTargets();
    else MakeCurrent();
    bool bound[kMaxStages];
    for (int i = 0; i < kMaxStages; ++i) bound[i] = state_.textures[i] != nullptr;
    if (dirty_ & (kDirtyProgram | kDirtyTextures)) {
        if ((dirty_ & kDirtyProgram) || std::memcmp(bound, boundMask_, sizeof bound) != 0) {
            std::memcpy(boundMask_, bound, sizeof bound);
            key_ = MakePipelineKey(state_, layout, bound);
            program_ = programs_->Get(key_);
            if (program_) program_->uniformSerial = 0;
        }
    }
    if (!program_) return false;
    ApplyGlState();
    if (dirty_ & (kDirtyTransform | kDirtyUniforms | kDirtyViewport)) ++uniformSerial_;
    if (gl_.program != program_->program) {
        gl_.program = program_->program;
        ++glStateChanges_;
        glUseProgram(program_->program);
    }
    if (program_->uniformSerial != uniformSerial_) {
        program_->uniformSerial = uniformSerial_;
        const Program& p = *program_;
        const DWORD* rs = state_.renderStates;
        D3DMATRIX wv = Multiply(state_.transforms[0], state_.transforms[1]);
        glUniformMatrix4fv(p.uWorldView, 1, GL_FALSE, &wv._11);
        glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, &state_.transforms[2]._11);
        const D3DVIEWPORT9& vp = state_.viewport;
        float vw = float(std::max<DWORD>(1, vp.Width)), vh = float(std::max<DWORD>(1, vp.Height));
        glUniform4f(p.uViewportAdjust, 1.f / vw, 1.f / vh, 0.f, 0.f);
        glUniform4f(p.uRhwScale, 2.f / vw, 2.f / vh, 0.f, 0.f);
        glUniform4f(p.uRhwOffset, (0.5f - float(vp.X)) * 2.f / vw - 1.f, (0.5f - float(vp.Y)) * 2.f / vh - 1.f, 0.f, 0.f);
        const D3DMATERIAL9& m = state_.material;
        glUniform4fv(p.uMaterialDiffuse, 1, &m.Diffuse.r);
        glUniform4fv(p.uMaterialAmbient, 1, &m.Ambient.r);
        glUniform4fv(p.uMaterialSpecular, 1, &m.Specular.r);
        glUniform4fv(p.uMaterialEmissive, 1, &m.Emissive.r);
        float c[4];
        ColorToVec(rs[D3DRS_AMBIENT], c);
        glUniform4fv(p.uGlobalAmbient, 1, c);
        ColorToVec(rs[D3DRS_FOGCOLOR], c);
        glUniform4fv(p.uFogColor, 1, c);
        float start = AsFloat(rs[D3DRS_FOGSTART]), end = AsFloat(rs[D3DRS_FOGEND]);
        float span = end - start;
        glUniform4f(p.uFogParams, start, end, AsFloat(rs[D3DRS_FOGDENSITY]), span != 0.f ? 1.f / span : 0.f);
        ColorToVec(rs[D3DRS_TEXTUREFACTOR], c);
        glUniform4fv(p.uTextureFactor, 1, c);
        glUniform1f(p.uAlphaRef, float(rs[D3DRS_ALPHAREF] & 0xff));
        for (int i = 0; i < kFfpStages; ++i) {
            if (p.uTexMatrix[i] >= 0) glUniformMatrix4fv(p.uTexMatrix[i], 1, GL_FALSE, &state_.transforms[3 + i]._11);
            if (p.uStageConstant[i] >= 0) {
                ColorToVec(state_.stageStates[i][D3DTSS_CONSTANT], c);
                glUniform4fv(p.uStageConstant[i], 1, c);
            }
        }
    }
    // Textures and their sampler states.
    for (int i = 0; i < key_.stageCount; ++i) {
        if (!key_.stages[i].textured) continue;
        BaseTexture* t = state_.textures[i];
        t->FlushUploads();
        GLuint name = t->glTexture();
        if (gl_.textures[i] != name) {
            gl_.textures[i] = name;
            ++glStateChanges_;
            glActiveTexture(GL_TEXTURE0 + GLenum(i));
            glBindTexture(GL_TEXTURE_2D, name);
        }
        if (samplersDirty_[i]) {
            samplersDirty_[i] = false;
            const DWORD* ss = state_.samplerStates[i];
            GLuint s = samplers_[i];
            DWORD minf = ss[D3DSAMP_MINFILTER], magf = ss[D3DSAMP_MAGFILTER], mip = ss[D3DSAMP_MIPFILTER];
            bool minLinear = minf == D3DTEXF_LINEAR || minf == D3DTEXF_ANISOTROPIC;
            GLenum gmin;
            if (mip == D3DTEXF_POINT) gmin = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else if (mip == D3DTEXF_LINEAR) gmin = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            else gmin = minLinear ? GL_LINEAR : GL_NEAREST;  // no mip filter: the top level only
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(gmin));
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                                magf == D3DTEXF_LINEAR || magf == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(AddressMode(ss[D3DSAMP_ADDRESSU])));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(AddressMode(ss[D3DSAMP_ADDRESSV])));
            float border[4];
            ColorToVec(ss[D3DSAMP_BORDERCOLOR], border);
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
            glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, float(ss[D3DSAMP_MAXMIPLEVEL]));
            glBindSampler(GLuint(i), s);
            ++glStateChanges_;
        }
    }
    dirty_ = 0;
    return true;
}

void Device::SetupVertexArrays(const FvfLayout& l, const BYTE* base, GLuint buffer) {
    if (gl_.arrayBuffer != buffer) {
        gl_.arrayBuffer = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    const GLsizei stride = GLsizei(state_.stream.stride ? state_.stream.stride : l.stride);
    uint32_t wanted = 1u << kAttrPosition;
    glVertexAttribPointer(kAttrPosition, l.positionSize == 4 || l.rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                          base + l.positionOffset);
    if (l.normalOffset >= 0) {
        wanted |= 1u << kAttrNormal;
        glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, base + l.normalOffset);
    }
    // D3DCOLOR is B, G, R, A in memory.
    if (l.diffuseOffset >= 0) {
        wanted |= 1u << kAttrDiffuse;
        glVertexAttribPointer(kAttrDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + l.diffuseOffset);
    }
    if (l.specularOffset >= 0) {
        wanted |= 1u << kAttrSpecular;
        glVertexAttribPointer(kAttrSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + l.specularOffset);
    }
    for (int i = 0; i < l.texCount && i < kFfpStages; ++i) {
        wanted |= 1u << (kAttrTex0 + GLuint(i));
        glVertexAttribPointer(kAttrTex0 + GLuint(i), l.texSize[i], GL_FLOAT, GL_FALSE, stride, base + l.texOffset[i]);
    }
    uint32_t diff = wanted ^ gl_.enabledAttributes;
    for (GLuint a = 0; diff; ++a, diff >>= 1) {
        if (!(diff & 1)) continue;
        if (wanted & (1u << a)) glEnableVertexAttribArray(a);
        else glDisableVertexAttribArray(a);
    }
    gl_.enabledAttributes = wanted;
}

HRESULT Device::DrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount, const FvfLayout& layout, const BYTE* base,
                           GLuint vertexBuffer, const void* indices, GLenum indexType, GLuint indexBuffer,
                           GLint baseVertex, UINT firstVertex) {
    if (!PrepareDraw(layout)) return D3DERR_INVALIDCALL;
    SetupVertexArrays(layout, base, vertexBuffer);
    GLenum mode = PrimitiveMode(type);
    GLsizei count = GLsizei(VertexCountOf(type, primitiveCount));
    if (indexType) {
        if (gl_.elementBuffer != indexBuffer) {
            gl_.elementBuffer = indexBuffer;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        }
        glDrawElementsBaseVertex(mode, count, indexType, indices, baseVertex);
    } else {
        glDrawArrays(mode, GLint(firstVertex), count);
    }
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT primitiveCount) {
    if (!inScene_ || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (layoutFvf_ != state_.fvf) layout_ = DecodeFvf(state_.fvf), layoutFvf_ = state_.fvf;
    VertexBuffer* vb = state_.stream.buffer;
    if (!layout_.valid || !vb) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0) return D3D_OK;
    UINT stride = state_.stream.stride ? state_.stream.stride : layout_.stride;
    uint64_t end = uint64_t(state_.stream.offset) + (uint64_t(start) + VertexCountOf(type, primitiveCount)) * stride;
    if (end > vb->store().size() || stride < layout_.stride) return D3DERR_INVALIDCALL;
    if (coop_ == Coop::Lost) return D3D_OK;
    MakeCurrent();
    GLuint name = vb->store().Flush(GL_ARRAY_BUFFER);
    gl_.arrayBuffer = name;
    return DrawCommon(type, primitiveCount, layout_, reinterpret_cast<const BYTE*>(uintptr_t(state_.stream.offset)),
                      name, nullptr, 0, 0, 0, start);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) {
    if (!inScene_ || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (layoutFvf_ != state_.fvf) layout_ = DecodeFvf(state_.fvf), layoutFvf_ = state_.fvf;
    VertexBuffer* vb = state_.stream.buffer;
    IndexBuffer* ib = state_.indices;
    if (!layout_.valid || !vb || !ib) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0) return D3D_OK;
    UINT isize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
    uint64_t indexEnd = (uint64_t(startIndex) + VertexCountOf(type, primitiveCount)) * isize;
    UINT stride = state_.stream.stride ? state_.stream.stride : layout_.stride;
    int64_t vertexEnd = int64_t(state_.stream.offset) + (int64_t(baseVertex) + int64_t(minIndex) + int64_t(numVertices)) * stride;
    if (indexEnd > ib->store().size() || vertexEnd > int64_t(vb->store().size()) || stride < layout_.stride ||
        int64_t(state_.stream.offset) + (int64_t(baseVertex) + int64_t(minIndex)) * int64_t(stride) < 0)
        return D3DERR_INVALIDCALL;
    // Indices past the vertex buffer would make GL read outside it.
    const int64_t vertices = (int64_t(vb->store().size()) - int64_t(state_.stream.offset)) / int64_t(stride);
    if (!ib->IndicesWithin(startIndex, VertexCountOf(type, primitiveCount), baseVertex, vertices))
        return D3DERR_INVALIDCALL;
    if (coop_ == Coop::Lost) return D3D_OK;
    MakeCurrent();
    GLuint vname = vb->store().Flush(GL_ARRAY_BUFFER);
    gl_.arrayBuffer = vname;
    GLuint iname = ib->store().Flush(GL_ELEMENT_ARRAY_BUFFER);
    gl_.elementBuffer = iname;
    return DrawCommon(type, primitiveCount, layout_, reinterpret_cast<const BYTE*>(uintptr_t(state_.stream.offset)),
                      vname, reinterpret_cast<const void*>(uintptr_t(uint64_t(startIndex) * isize)),
                      isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, iname, baseVertex, 0);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) {
    if (!inScene_ || !data || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (layoutFvf_ != state_.fvf) layout_ = DecodeFvf(state_.fvf), layoutFvf_ = state_.fvf;
    if (!layout_.valid || stride < layout_.stride) return D3DERR_INVALIDCALL;
    // The user-pointer draws leave stream 0 unset, as Direct3D does.
    SetStreamSource(0, nullptr, 0, 0);
    if (primitiveCount == 0 || coop_ == Coop::Lost) return D3D_OK;
    MakeCurrent();
    size_t bytes = size_t(VertexCountOf(type, primitiveCount)) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
    gl_.arrayBuffer = streamBuffer_;
    state_.stream.stride = stride;
    HRESULT hr = DrawCommon(type, primitiveCount, layout_, nullptr, streamBuffer_, nullptr, 0, 0, 0, 0);
    state_.stream.stride = 0;
    return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                       const void* indexData, D3DFORMAT indexFormat, const void* data, UINT stride) {
    if (!inScene_ || !data || !indexData || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDCALL;
    if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    if (layoutFvf_ != state_.fvf) layout_ = DecodeFvf(state_.fvf), layoutFvf_ = state_.fvf;
    if (!layout_.valid || stride < layout_.stride) return D3DERR_INVALIDCALL;
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    if (primitiveCount == 0 || coop_ == Coop::Lost) return D3D_OK;
    UINT isize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    size_t count = VertexCountOf(type, primitiveCount);
    // Indices past the vertices given would read outside the caller's memory.
    const BYTE* ip = static_cast<const BYTE*>(indexData);
    for (size_t i = 0; i < count; ++i) {
        UINT v;
        if (isize == 2) {
            WORD w;
            std::memcpy(&w, ip + i * 2, 2);
            v = w;
        } else {
            std::memcpy(&v, ip + i * 4, 4);
        }
        if (v < minIndex || v >= minIndex + numVertices) return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(minIndex + numVertices) * stride), data, GL_STREAM_DRAW);
    gl_.arrayBuffer = streamBuffer_;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * isize), indexData, GL_STREAM_DRAW);
    gl_.elementBuffer = streamIndexBuffer_;
    state_.stream.stride = stride;
    HRESULT hr = DrawCommon(type, primitiveCount, layout_, nullptr, streamBuffer_, nullptr,
                            isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, streamIndexBuffer_, 0, 0);
    state_.stream.stride = 0;
    return hr;
}

}  // namespace d3d9gl
