// The Direct3D 9 device over one OpenGL context: device life (creation, loss, reset, present), state with
// redundant changes filtered, the fixed-function pipeline and drawing.
#pragma once
#include "d3d9/D3D9Internal.h"
#include "d3d9/FixedFunction.h"
#include "d3d9/PresentPacing.h"

#include <memory>
#include <unordered_set>

namespace d3d9gl {

// Groups of device state a draw must send to GL again.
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

class Device final : public IDirect3DDevice9, public RefCounted {
public:
    Device(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior);
    ~Device() override;
    HRESULT Init(D3DPRESENT_PARAMETERS* pp);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    // IDirect3DDevice9
    STDMETHOD(TestCooperativeLevel)() override;
    STDMETHOD_(UINT, GetAvailableTextureMem)() override { return 256u << 20; }
    STDMETHOD(EvictManagedResources)() override { return D3D_OK; }
    STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) override;
    STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) override;
    STDMETHOD(GetDisplayMode)(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    STDMETHOD(SetCursorProperties)(UINT, UINT, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD_(void, SetCursorPosition)(int, int, DWORD) override {}
    STDMETHOD_(BOOL, ShowCursor)(BOOL) override { return FALSE; }
    STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(GetSwapChain)(UINT, IDirect3DSwapChain9**) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD_(UINT, GetNumberOfSwapChains)() override { return 1; }
    STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    STDMETHOD(Present)
    (CONST RECT* pSourceRect, CONST RECT* pDestRect, HWND hDestWindowOverride,
     CONST struct _RGNDATA* pDirtyRegion) override;
    STDMETHOD(GetBackBuffer)
    (UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override;
    STDMETHOD(GetRasterStatus)(UINT, D3DRASTER_STATUS* status) override;
    STDMETHOD(SetDialogBoxMode)(BOOL) override { return D3D_OK; }
    STDMETHOD_(void, SetGammaRamp)(UINT, DWORD, CONST D3DGAMMARAMP*) override {}
    STDMETHOD_(void, GetGammaRamp)(UINT, D3DGAMMARAMP* ramp) override;
    STDMETHOD(CreateTexture)
    (UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture,
     HANDLE* pSharedHandle) override;
    STDMETHOD(CreateVolumeTexture)
    (UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*) override {
        return D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(CreateCubeTexture)(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override {
        return D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(CreateVertexBuffer)
    (UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer,
     HANDLE* pSharedHandle) override;
    STDMETHOD(CreateIndexBuffer)
    (UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer,
     HANDLE* pSharedHandle) override;
    STDMETHOD(CreateRenderTarget)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
     BOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateDepthStencilSurface)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
     IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    STDMETHOD(UpdateSurface)
    (IDirect3DSurface9* src, CONST RECT* srcRect, IDirect3DSurface9* dst, CONST POINT* dstPoint) override;
    STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* src, IDirect3DBaseTexture9* dst) override;
    STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(StretchRect)
    (IDirect3DSurface9* pSourceSurface, CONST RECT* pSourceRect, IDirect3DSurface9* pDestSurface, CONST RECT* pDestRect,
     D3DTEXTUREFILTERTYPE Filter) override;
    STDMETHOD(ColorFill)(IDirect3DSurface9* pSurface, CONST RECT* pRect, D3DCOLOR color) override;
    STDMETHOD(CreateOffscreenPlainSurface)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface,
     HANDLE* pSharedHandle) override;
    STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* pNewZStencil) override;
    STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** ppZStencilSurface) override;
    STDMETHOD(BeginScene)() override;
    STDMETHOD(EndScene)() override;
    STDMETHOD(Clear)(DWORD Count, CONST D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) override;
    STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) override;
    STDMETHOD(SetViewport)(CONST D3DVIEWPORT9* pViewport) override;
    STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) override;
    STDMETHOD(SetMaterial)(CONST D3DMATERIAL9* pMaterial) override;
    STDMETHOD(GetMaterial)(D3DMATERIAL9* pMaterial) override;
    STDMETHOD(SetLight)(DWORD Index, CONST D3DLIGHT9* pLight) override;
    STDMETHOD(GetLight)(DWORD Index, D3DLIGHT9* pLight) override;
    STDMETHOD(LightEnable)(DWORD Index, BOOL Enable) override;
    STDMETHOD(GetLightEnable)(DWORD Index, BOOL* pEnable) override;
    STDMETHOD(SetClipPlane)(DWORD Index, CONST float* pPlane) override;
    STDMETHOD(GetClipPlane)(DWORD Index, float* pPlane) override;
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) override;
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    STDMETHOD(BeginStateBlock)() override;
    STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** ppSB) override;
    STDMETHOD(SetClipStatus)(CONST D3DCLIPSTATUS9*) override { return D3D_OK; }
    STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* status) override;
    STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    STDMETHOD(ValidateDevice)(DWORD* pNumPasses) override;
    STDMETHOD(SetPaletteEntries)(UINT, CONST struct tagPALETTEENTRY*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(GetPaletteEntries)(UINT, struct tagPALETTEENTRY*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetCurrentTexturePalette)(UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(GetCurrentTexturePalette)(UINT*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetScissorRect)(CONST RECT* pRect) override;
    STDMETHOD(GetScissorRect)(RECT* pRect) override;
    STDMETHOD(SetSoftwareVertexProcessing)(BOOL) override { return D3D_OK; }
    STDMETHOD_(BOOL, GetSoftwareVertexProcessing)() override { return FALSE; }
    STDMETHOD(SetNPatchMode)(float) override { return D3D_OK; }
    STDMETHOD_(float, GetNPatchMode)() override { return 0.f; }
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    STDMETHOD(DrawIndexedPrimitive)
    (D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
     UINT primCount) override;
    STDMETHOD(DrawPrimitiveUP)
    (D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, CONST void* pVertexStreamZeroData,
     UINT VertexStreamZeroStride) override;
    STDMETHOD(DrawIndexedPrimitiveUP)
    (D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices, UINT PrimitiveCount, CONST void* pIndexData,
     D3DFORMAT IndexDataFormat, CONST void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    STDMETHOD(ProcessVertices)
    (UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) override {
        return D3DERR_INVALIDCALL;
    }
    STDMETHOD(CreateVertexDeclaration)(CONST D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override {
        return D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* decl) override {
        return decl ? D3DERR_INVALIDCALL : D3D_OK;
    }
    STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** decl) override;
    STDMETHOD(SetFVF)(DWORD FVF) override;
    STDMETHOD(GetFVF)(DWORD* pFVF) override;
    STDMETHOD(CreateVertexShader)(CONST DWORD*, IDirect3DVertexShader9**) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* shader) override { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
    STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** shader) override;
    STDMETHOD(SetVertexShaderConstantF)(UINT, CONST float*, UINT) override { return D3D_OK; }
    STDMETHOD(GetVertexShaderConstantF)(UINT, float*, UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetVertexShaderConstantI)(UINT, CONST int*, UINT) override { return D3D_OK; }
    STDMETHOD(GetVertexShaderConstantI)(UINT, int*, UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetVertexShaderConstantB)(UINT, CONST BOOL*, UINT) override { return D3D_OK; }
    STDMETHOD(GetVertexShaderConstantB)(UINT, BOOL*, UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetStreamSource)
    (UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override;
    STDMETHOD(GetStreamSource)
    (UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes, UINT* pStride) override;
    STDMETHOD(SetStreamSourceFreq)(UINT, UINT) override { return D3D_OK; }
    STDMETHOD(GetStreamSourceFreq)(UINT, UINT* setting) override;
    STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* pIndexData) override;
    STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** ppIndexData) override;
    STDMETHOD(CreatePixelShader)(CONST DWORD*, IDirect3DPixelShader9**) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* shader) override { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
    STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** shader) override;
    STDMETHOD(SetPixelShaderConstantF)(UINT, CONST float*, UINT) override { return D3D_OK; }
    STDMETHOD(GetPixelShaderConstantF)(UINT, float*, UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetPixelShaderConstantI)(UINT, CONST int*, UINT) override { return D3D_OK; }
    STDMETHOD(GetPixelShaderConstantI)(UINT, int*, UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(SetPixelShaderConstantB)(UINT, CONST BOOL*, UINT) override { return D3D_OK; }
    STDMETHOD(GetPixelShaderConstantB)(UINT, BOOL*, UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(DrawRectPatch)(UINT, CONST float*, CONST D3DRECTPATCH_INFO*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(DrawTriPatch)(UINT, CONST float*, CONST D3DTRIPATCH_INFO*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(DeletePatch)(UINT) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(CreateQuery)(D3DQUERYTYPE, IDirect3DQuery9**) override { return D3DERR_NOTAVAILABLE; }

    // ---- For resources, state blocks and tests ----
    void MakeCurrent();
    void Track(Resource* resource) { resources_.insert(resource); }
    void Untrack(Resource* resource) { resources_.erase(resource); }
    void TrackStateBlock(StateBlock* block, bool add) {
        if (add)
            stateBlocks_.insert(block);
        else
            stateBlocks_.erase(block);
    }
    // Applies a state block's captured parts to the device (apply) or copies the device's into it (capture).
    void TransferStateBlock(StateBlock& block, bool apply);
    UINT adapter() const { return adapter_; }
    HWND window() const { return window_; }
    bool windowed() const { return pp_.Windowed != FALSE; }
    void SetTestLost(bool lost);
    // Number of GL state changes sent since creation (tests check that redundant calls are filtered).
    uint64_t glStateChanges() const { return glStateChanges_; }
    Direct3D9* d3d() const { return d3d_; }
    void ReferenceTexture(BaseTexture* t, bool add);
    // Whole-image transfers of a GPU colour surface as RGBA bytes (for locks of lockable render targets).
    void ReadSurfaceRgba(Surface* surface, std::vector<BYTE>& rgba) { ReadTargetRgba(surface, rgba); }
    void WriteSurfaceRgba(Surface* surface, const BYTE* rgba);

protected:
    void OnPublicZero() override;

private:
    enum class Coop { Ok, Lost, NotReset };
    HRESULT CreateSwapChainObjects();
    void DestroySwapChainObjects();
    bool ValidatePresentParameters(D3DPRESENT_PARAMETERS* pp, D3DPRESENT_PARAMETERS* out);
    // The swap interval for the present parameters, and whether the layer paces the presents itself (the
    // context must be current).
    void ChooseSwapInterval();
    void ResetState();
    void UpdateCoop();
    DeviceState& Target() { return recording_ ? recording_->state : state_; }
    // Binds the render target and depth surface in the device's framebuffer.
    void BindTargets();
    bool PrepareDraw(const FvfLayout& layout);
    void SyncDeletions();
    void ApplyGlState();
    void SetupVertexArrays(const FvfLayout& layout, const BYTE* base, GLuint buffer);
    HRESULT DrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount, const FvfLayout& layout, const BYTE* vertexBase,
                       GLuint vertexBuffer, const void* indices, GLenum indexType, GLuint indexBuffer, GLint baseVertex,
                       UINT firstVertex);
    void CopyToFront();
    // Called before the back buffer is written: a copying present left the presented image in the back buffer
    // itself, which now moves to the front image (by exchange when the write covers the whole target).
    void KeepFrontImage(bool overwritesWhole);
    // A back buffer that the window's own framebuffer can hold is drawn there directly, so a present is only a
    // swap. Whatever needs the back buffer as an image of its own moves it to its texture until the next
    // discarding present: a read or write of the surface, another depth buffer with it, a window of another
    // size.
    void ChooseWindowTarget();
    void LeaveWindowTarget();
    // The window's drawable has the back buffer's size.
    bool WindowFits() const;
    LONG TargetRowsUp(LONG top, LONG height) const {
        return gl_.clipOrigin == GL_UPPER_LEFT ? LONG(pp_.BackBufferHeight) - top - height : top;
    }
    void FillSurfaceRgba(Surface* surface, const RECT& rect, D3DCOLOR color);
    void ReadTargetRgba(Surface* surface, std::vector<BYTE>& rgba);
    GLuint ScratchFramebuffer(Surface* colour);

    Direct3D9* d3d_;
    UINT adapter_;
    D3DDEVTYPE type_;
    HWND focus_;
    DWORD behavior_;
    HWND window_ = nullptr;
    SDL_Window* sdlWindow_ = nullptr;
    void* context_ = nullptr;
    bool shared_ = false;
    D3DPRESENT_PARAMETERS pp_ = {};
    Coop coop_ = Coop::Ok;
    bool testLost_ = false;
    bool inScene_ = false;

    DeviceState state_;
    StateBlock* recording_ = nullptr;
    std::unordered_set<Resource*> resources_;
    std::unordered_set<StateBlock*> stateBlocks_;

    Surface* backBuffer_ = nullptr;
    Surface* autoDepth_ = nullptr;
    Surface* renderTarget_ = nullptr;  // referenced unless it is the back buffer
    Surface* depthStencil_ = nullptr;  // referenced unless it is the automatic depth buffer
    GLuint frontTexture_ = 0;
    UINT frontWidth_ = 0, frontHeight_ = 0;
    PresentPass pass_;
    // Where the back buffer's image lives.
    enum class BackBufferPlace {
        Texture,        // its own texture, for good: the present parameters keep it out of the window
        TextureForNow,  // its own texture, until a discarding present finds the window at its size
        Window,         // the window's own framebuffer, so a present is only a swap
    };
    // Where the last presented image lives.
    enum class FrontPlace {
        None,          // nothing presented since the swap chain was made
        FrontTexture,  // the front texture
        BackTexture,   // still the back buffer's own texture (a copying present), until the back buffer is written
        Window,        // the window: the present swapped it, so the X server holds the image
    };
    BackBufferPlace back_ = BackBufferPlace::Texture;
    FrontPlace front_ = FrontPlace::None;
    PFNGLCLIPCONTROLPROC clipControl_ = nullptr;

    GLuint framebuffer_ = 0;
    GLuint scratchFramebuffer_[2] = {};
    GLuint streamBuffer_ = 0;
    GLuint streamIndexBuffer_ = 0;
    GLuint samplers_[kMaxStages] = {};
    GLuint boundFbColor_ = 0, boundFbDepth_ = 0;
    GLuint boundFbColorLevel_ = 0;
    bool targetsDirty_ = true;

    // What GL holds now, so only changes are sent.
    GlShadow gl_;
    uint64_t glStateChanges_ = 0;
    std::unique_ptr<ProgramCache> programs_;
    DWORD dirty_ = ~0u;
    uint64_t uniformSerial_ = 1;
    uint64_t deletionsSeen_ = 0;
    PipelineKey key_;
    Program* program_ = nullptr;
    DWORD layoutFvf_ = ~0u;
    FvfLayout layout_;
    bool boundMask_[kMaxStages] = {};
    bool samplersDirty_[kMaxStages] = {};
    std::vector<BYTE> scratch_;
};

}  // namespace d3d9gl
