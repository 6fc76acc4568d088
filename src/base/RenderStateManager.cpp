/*
 * Puts fixed-function Direct3D 9 state on a device in two ways: field by field from a
 * RenderStateRecord, or recorded into state blocks that can be applied later as a whole. The Fill
 * functions write only to a record, so their defaults reach the device when that record is passed
 * to ApplyRenderStates. RecordAppStateBlocks hands the caller references that
 * ReleaseAppStateBlocks gives back; release before recording into the same array again, because
 * EndStateBlock overwrites a slot without releasing what it held.
 */
#include "base/RenderStateManager.h"

#include "base/Ownership.h"

// Keeps the address of the slot, not the device in it, so the slot must outlive this object.
RenderStateManager::RenderStateManager(IDirect3DDevice9* const* currentDevice) : currentDevice(currentDevice) {}

void RenderStateManager::ApplyRenderStates(const RenderStateRecord& r) const {
    // Either level may be null, for no slot or for no device in it at the moment; the record is
    // then not applied.
    IDirect3DDevice9* device = currentDevice ? *currentDevice : nullptr;
    if (!device) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, r.alphaBlendEnable);
    device->SetRenderState(D3DRS_ALPHAFUNC, r.alphaFunc);
    device->SetRenderState(D3DRS_ALPHAREF, r.alphaRef);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, r.alphaTestEnable);
    device->SetRenderState(D3DRS_CLIPPING, r.clipping);
    // The one state here that does not come from the record: user clip planes are switched off on
    // every apply.
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, r.cullMode);
    device->SetRenderState(D3DRS_DESTBLEND, r.destBlend);
    device->SetRenderState(D3DRS_FILLMODE, r.fillMode);
    device->SetRenderState(D3DRS_FOGENABLE, r.fogEnable);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, r.indexedVertexBlendEnable);
    device->SetRenderState(D3DRS_SRCBLEND, r.srcBlend);
    device->SetRenderState(D3DRS_STENCILENABLE, r.stencilEnable);
    device->SetRenderState(D3DRS_VERTEXBLEND, r.vertexBlend);
    device->SetRenderState(D3DRS_ZENABLE, r.zEnable);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, r.stage0AlphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, r.stage0AlphaArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, r.stage0AlphaOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, r.stage0ColorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, r.stage0ColorArg2);
    device->SetTextureStageState(0, D3DTSS_COLOROP, r.stage0ColorOp);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, r.sampler0MinFilter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, r.sampler0MagFilter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, r.sampler0MipFilter);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, r.stage0TexCoordIndex);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, r.stage0TextureTransformFlags);
    // Only the two operations of stage 1 are carried; its arguments stay as the device has them. A
    // disabled colour operation ends the texture cascade at this stage.
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, r.stage1AlphaOp);
    device->SetTextureStageState(1, D3DTSS_COLOROP, r.stage1ColorOp);
}

namespace {

// The fields both default sets share; the callers set the rest.
void FillCommonDefaults(RenderStateRecord* r) {
    r->alphaBlendEnable = TRUE;
    // With the reference of 8, pixels of alpha 0 to 7 are dropped and 8 to 255 are drawn.
    r->alphaFunc = D3DCMP_GREATEREQUAL;
    r->alphaRef = 8;
    r->alphaTestEnable = TRUE;
    r->clipping = TRUE;
    r->fillMode = D3DFILL_SOLID;
    r->fogEnable = TRUE;
    r->indexedVertexBlendEnable = FALSE;
    r->srcBlend = D3DBLEND_SRCALPHA;
    r->stencilEnable = FALSE;
    r->vertexBlend = D3DVBF_DISABLE;
    r->zEnable = D3DZB_FALSE;
    r->stage0AlphaArg1 = D3DTA_TEXTURE;
    r->stage0AlphaOp = D3DTOP_MODULATE;
    r->stage0ColorArg1 = D3DTA_TEXTURE;
    r->stage0ColorArg2 = D3DTA_DIFFUSE;
    r->stage0ColorOp = D3DTOP_MODULATE;
    r->sampler0MinFilter = D3DTEXF_LINEAR;
    r->sampler0MagFilter = D3DTEXF_LINEAR;
    r->sampler0MipFilter = D3DTEXF_NONE;
    r->stage0TexCoordIndex = 0;
    r->stage0TextureTransformFlags = D3DTTFF_DISABLE;
    r->stage1AlphaOp = D3DTOP_DISABLE;
    r->stage1ColorOp = D3DTOP_DISABLE;
}

}  // namespace

// Cull mode, destination blend and the second alpha argument are the fields FillCommonDefaults
// leaves alone, so each caller must set all three or the record keeps its old values there.
void RenderStateManager::FillAppDefaults(RenderStateRecord* r) {
    FillCommonDefaults(r);
    r->cullMode = D3DCULL_CCW;
    // Additive blending: a source of 0.6 at alpha 0.5 over 0.2 gives 0.3 + 0.2 = 0.5.
    r->destBlend = D3DBLEND_ONE;
    r->stage0AlphaArg2 = D3DTA_DIFFUSE;
}

void RenderStateManager::FillEffectDefaults(RenderStateRecord* r) {
    FillCommonDefaults(r);
    r->cullMode = D3DCULL_NONE;
    // The colour already in the target is scaled by the target's own stored alpha, not by the
    // source's.
    r->destBlend = D3DBLEND_DESTALPHA;
    r->stage0AlphaArg2 = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
}

namespace {

// The states all six blocks share.
void SetSharedBlockStates(IDirect3DDevice9* d) {
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_ALPHAREF, 8);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// Blocks 1 to 5: alpha-blended, unlit, unfogged; block 2 keeps the depth test, block 4 draws untextured.
struct OverlayBlock {
    // Index into the caller's array; the table is not in slot order, so each entry names its slot.
    int slot;
    D3DZBUFFERTYPE zEnable;
    bool colorOpDisabled;
};

}  // namespace

HRESULT RecordAppStateBlocks(IDirect3DDevice9* device, IDirect3DStateBlock9* blocks[kAppStateBlockCount]) {
    if (!device || !blocks) return E_FAIL;

    // Until EndStateBlock, the Set calls are recorded instead of changing the device. A block
    // later touches only the states recorded in it, so what is left out here keeps its current
    // value when the block is applied.
    HRESULT hr = device->BeginStateBlock();
    if (FAILED(hr)) return hr;
    SetSharedBlockStates(device);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // The alpha reference and function are in every block, but this switch is recorded only in
    // block 0; the other blocks leave it as they find it.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    hr = device->EndStateBlock(&blocks[0]);
    if (FAILED(hr)) return hr;

    static const OverlayBlock kOverlayBlocks[] = {
        {1, D3DZB_FALSE, false}, {3, D3DZB_FALSE, false}, {4, D3DZB_FALSE, true},
        {5, D3DZB_FALSE, false}, {2, D3DZB_TRUE, false},
    };
    for (const OverlayBlock& b : kOverlayBlocks) {
        hr = device->BeginStateBlock();
        if (FAILED(hr)) return hr;
        SetSharedBlockStates(device);
        // Must come after the shared states, which record MODULATE for the same stage; the later
        // value is the one the block keeps. With stage 0 disabled, the diffuse colour is drawn
        // without the texture.
        if (b.colorOpDisabled) device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        // Ordinary transparency in place of block 0's additive blend: at alpha 0.25 the result is
        // a quarter source and three quarters target.
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, b.zEnable);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        hr = device->EndStateBlock(&blocks[b.slot]);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void ReleaseAppStateBlocks(IDirect3DStateBlock9* blocks[kAppStateBlockCount]) {
    if (!blocks) return;
    for (int i = 0; i < kAppStateBlockCount; ++i) {
        // Slots that recording did not reach are visited too, so the array must start out null.
        // Each slot is null afterwards, which makes a second call harmless.
        SafeRelease(blocks[i]);
    }
}
