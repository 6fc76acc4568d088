// Direct3D 9 over OpenGL: the objects behind the d3d9.h interfaces. Every device owns one OpenGL
// compatibility-profile context on its window; all contexts share one object space (textures, buffers), so a
// resource made on one device can be drawn on every device. Per-context objects (framebuffers, samplers, the
// stream buffer, programs) live in the device. The fixed-function pipeline is generated GLSL, one program per
// state combination, cached per device. Not implemented: lights (the program draws with none), vertex and
// pixel shaders, volume and cube textures, user clip planes, patches, queries.
#pragma once
#include <d3d9.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace d3d9gl {

class Device;
class Direct3D9;

// ---- Formats ----
struct FormatInfo {
    D3DFORMAT format;
    UINT bytesPerPixel;  // 0 for formats the layer does not store
    bool hasAlpha;
};
FormatInfo DescribeFormat(D3DFORMAT format);
bool IsTextureFormat(D3DFORMAT format);
bool IsRenderTargetFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
GLenum RenderTargetInternalFormat(D3DFORMAT format);
// Pixel conversion between a Direct3D format and 8-bit A, R, G, B (as a D3DCOLOR).
D3DCOLOR ReadPixel(D3DFORMAT format, const BYTE* pixel);
void WritePixel(D3DFORMAT format, BYTE* pixel, D3DCOLOR colour);
// Converts rows of `format` into RGBA bytes (R, G, B, A in memory) for GL, alpha 255 for formats without it.
void ConvertToRgba(D3DFORMAT format, const BYTE* src, INT pitch, UINT width, UINT height, BYTE* dst);
void ConvertFromRgba(D3DFORMAT format, const BYTE* src, UINT width, UINT height, BYTE* dst, INT pitch);

// Texture unit for uploads and storage changes, so the units the stages sample through keep their bindings
// (the device remembers those).
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 8;
inline void BindTextureForUpload(GLuint texture) {
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// ---- Vertex formats ----
struct FvfLayout {
    bool valid = false;
    bool rhw = false;
    UINT stride = 0;
    int positionOffset = 0;
    int positionSize = 3;  // floats
    int normalOffset = -1;
    int pointSizeOffset = -1;
    int diffuseOffset = -1;
    int specularOffset = -1;
    int texCount = 0;
    int texOffset[8] = {};
    int texSize[8] = {};
};
FvfLayout DecodeFvf(DWORD fvf);
// Vertices used by `primitiveCount` primitives of `type`; 0 for an unknown type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

// ---- Device state ----
constexpr int kMaxStages = 8;
constexpr int kRenderStates = 256;
constexpr int kStageStates = 33;
constexpr int kSamplerStates = 14;
// Transform slots: 0 world, 1 view, 2 projection, 3..10 texture 0..7.
constexpr int kTransforms = 11;
int TransformSlot(D3DTRANSFORMSTATETYPE state);
// a × b in Direct3D's row-vector convention (a applies first).
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);

class Resource;
class BaseTexture;
class VertexBuffer;
class IndexBuffer;

struct StreamBinding {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

// The whole state a state block can hold. Pointers are referenced by their holder (device or state block).
struct DeviceState {
    DWORD renderStates[kRenderStates] = {};
    DWORD stageStates[kMaxStages][kStageStates] = {};
    DWORD samplerStates[kMaxStages][kSamplerStates] = {};
    D3DMATRIX transforms[kTransforms] = {};
    D3DMATERIAL9 material = {};
    D3DVIEWPORT9 viewport = {};
    RECT scissor = {};
    BaseTexture* textures[kMaxStages] = {};
    StreamBinding stream;
    IndexBuffer* indices = nullptr;
    DWORD fvf = 0;
    float clipPlanes[6][4] = {};
    D3DLIGHT9 lights[8] = {};
    BOOL lightEnabled[8] = {};
};

// Which parts of a DeviceState a state block holds.
struct StateMask {
    std::bitset<kRenderStates> renderStates;
    std::bitset<kMaxStages * kStageStates> stageStates;
    std::bitset<kMaxStages * kSamplerStates> samplerStates;
    std::bitset<kTransforms> transforms;
    std::bitset<kMaxStages> textures;
    std::bitset<6> clipPlanes;
    std::bitset<8> lights;
    bool material = false, viewport = false, scissor = false, stream = false, indices = false, fvf = false;
    bool Any() const;
};

// Direct3D's documented defaults for a device of back-buffer size width × height.
void SetDefaultState(DeviceState& state, UINT width, UINT height, bool hasDepth);

// ---- Shared GL space ----
// Keeps one hidden root context alive while any Direct3D object exists, so every device context can share
// with it and a resource can always delete its GL objects.
namespace share {
bool Acquire();
void Release();
// Makes some context of the share group current (the current one if there is one); false when none exists.
bool MakeAnyCurrent();
void* RootContext();
SDL_Window* RootWindow();
// Context tracking so devices switch only when needed.
void* CurrentContext();
void SetCurrent(SDL_Window* window, void* context);
// Counts deletions of GL textures and buffers: their names can come back for new objects, so a device must
// forget which names it believes bound when this changes.
uint64_t DeletionCount();
void NoteDeletion();
}  // namespace share

// ---- Reference counting shared by every object ----
// Public references are the application's (AddRef/Release); internal ones are the layer's own (bindings in the
// device and in state blocks, a resource's hold on its device). An object goes when both reach zero.
class RefCounted {
public:
    ULONG AddRefImpl() { return ++refs_; }
    ULONG ReleaseImpl() {
        ULONG left = --refs_;
        if (left == 0) {
            ++internal_;  // keeps this alive through OnPublicZero
            OnPublicZero();
            ReleaseInternal();
        }
        return left;
    }
    void AddInternal() { ++internal_; }
    void ReleaseInternal() {
        if (--internal_ == 0 && refs_ == 0 && !destroying_) {
            destroying_ = true;
            FinalRelease();
        }
    }
    ULONG publicRefs() const { return refs_; }

protected:
    virtual ~RefCounted() = default;
    virtual void OnPublicZero() {}
    virtual void FinalRelease() { delete this; }
    ULONG refs_ = 1;
    ULONG internal_ = 0;
    bool destroying_ = false;
};

// ---- Resources ----
class Resource {
public:
    // `holdDevice` false for the device's own implicit surfaces (no reference cycle).
    Resource(Device* device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage, bool holdDevice = true);
    virtual ~Resource();
    Device* device() const { return device_; }
    D3DPOOL pool() const { return pool_; }
    DWORD usage() const { return usage_; }
    // Default-pool resources block Reset while the application holds them.
    bool BlocksReset() const { return pool_ == D3DPOOL_DEFAULT && PublicRefs() > 0; }
    virtual ULONG PublicRefs() const = 0;
    // The layer's own references (bindings), which do not keep a resource from the application's Release.
    virtual void Bind() = 0;
    virtual void Unbind() = 0;

protected:
    HRESULT GetDeviceImpl(IDirect3DDevice9** out);
    HRESULT SetPrivate(REFGUID guid, const void* data, DWORD size, DWORD flags);
    HRESULT GetPrivate(REFGUID guid, void* data, DWORD* size);
    HRESULT FreePrivate(REFGUID guid);
    Device* device_;
    bool holdDevice_;
    D3DRESOURCETYPE type_;
    D3DPOOL pool_;
    DWORD usage_;
    DWORD priority_ = 0;
    struct Private {
        GUID guid;
        std::vector<BYTE> data;
    };
    std::vector<Private> private_;
};

// What every resource interface repeats of IUnknown and IDirect3DResource9, answered once from Resource and
// RefCounted; a resource overrides only what differs (a surface counts its references with its texture).
template <class Interface>
class ResourceOf : public Interface, public Resource, public RefCounted {
public:
    using Resource::Resource;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override { return GetDeviceImpl(ppDevice); }
    STDMETHOD(SetPrivateData)(REFGUID g, CONST void* d, DWORD s, DWORD f) override { return SetPrivate(g, d, s, f); }
    STDMETHOD(GetPrivateData)(REFGUID g, void* d, DWORD* s) override { return GetPrivate(g, d, s); }
    STDMETHOD(FreePrivateData)(REFGUID g) override { return FreePrivate(g); }
    STDMETHOD_(DWORD, SetPriority)(DWORD p) override {
        DWORD o = priority_;
        priority_ = p;
        return o;
    }
    STDMETHOD_(DWORD, GetPriority)() override { return priority_; }
    STDMETHOD_(void, PreLoad)() override {}
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return type_; }
    ULONG PublicRefs() const override { return refs_; }
    void Bind() override { AddInternal(); }
    void Unbind() override { ReleaseInternal(); }
};

// One 2D image: a texture level, a render target, a depth-stencil surface, an off-screen plain surface or an
// implicit surface of the device (back buffer, automatic depth buffer).
class Surface final : public ResourceOf<IDirect3DSurface9> {
public:
    enum class Kind { TextureLevel, RenderTarget, DepthStencil, OffscreenPlain, BackBuffer, AutoDepth };
    Surface(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
            class Texture* container, UINT level);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IDirect3DSurface9
    STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) override;
    STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) override;
    STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect, DWORD Flags) override;
    STDMETHOD(UnlockRect)() override;
    STDMETHOD(GetDC)(HDC* phdc) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(ReleaseDC)(HDC hdc) override { return D3DERR_INVALIDCALL; }

    Kind kind() const { return kind_; }
    UINT width() const { return width_; }
    UINT height() const { return height_; }
    D3DFORMAT format() const { return format_; }
    Texture* container() const { return container_; }
    UINT level() const { return level_; }
    // GL storage: a texture (with level) for colour images, a renderbuffer for depth; 0 for CPU-only surfaces.
    GLuint glTexture() const;
    GLuint glRenderbuffer() const { return renderbuffer_; }
    bool IsGpuColor() const {
        return kind_ == Kind::RenderTarget || kind_ == Kind::BackBuffer || IsRenderTargetLevel();
    }
    bool IsRenderTargetLevel() const;
    // CPU image in the surface's own format (pitch = width × bytes per pixel); empty for GPU-only surfaces.
    std::vector<BYTE>& cpu() { return cpu_; }
    INT pitch() const { return INT(width_ * DescribeFormat(format_).bytesPerPixel); }
    bool AllocateGpu();
    void SetLockable(bool lockable) { lockable_ = lockable; }
    // Exchanges the GL image of a surface with `other` (the back buffer's flip with the front buffer).
    GLuint ExchangeTexture(GLuint other) {
        GLuint old = texture_;
        texture_ = other;
        return old;
    }
    // External references of an implicit surface (back buffer, automatic depth) block Reset.
    bool HeldOutside() const { return refs_ > 0; }
    bool IsImplicit() const { return kind_ == Kind::BackBuffer || kind_ == Kind::AutoDepth; }
    ULONG PublicRefs() const override;
    void Bind() override;
    void Unbind() override;
    ~Surface() override;

private:
    Kind kind_;
    UINT width_, height_;
    D3DFORMAT format_;
    Texture* container_;
    UINT level_;
    std::vector<BYTE> cpu_;
    GLuint texture_ = 0;
    GLuint renderbuffer_ = 0;
    bool locked_ = false;
    bool lockable_ = false;
    bool lockedGpu_ = false;  // the CPU image is a read-back copy of the GPU one while locked
    RECT lockRect_ = {};
    DWORD lockFlags_ = 0;
};

class BaseTexture : public ResourceOf<IDirect3DTexture9> {
public:
    using ResourceOf::ResourceOf;
    virtual GLuint glTexture() const = 0;
    virtual void FlushUploads() = 0;
};

class Texture final : public BaseTexture {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;
    bool Init();

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(void, PreLoad)() override { FlushUploads(); }
    STDMETHOD_(DWORD, SetLOD)(DWORD LODNew) override;
    STDMETHOD_(DWORD, GetLOD)() override { return lod_; }
    STDMETHOD_(DWORD, GetLevelCount)() override { return DWORD(levels_.size()); }
    STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE FilterType) override;
    STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return autoGenFilter_; }
    STDMETHOD_(void, GenerateMipSubLevels)() override {}
    STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) override;
    STDMETHOD(GetSurfaceLevel)(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    STDMETHOD(LockRect)(UINT Level, D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect, DWORD Flags) override;
    STDMETHOD(UnlockRect)(UINT Level) override;
    STDMETHOD(AddDirtyRect)(CONST RECT* pDirtyRect) override;

    GLuint glTexture() const override { return texture_; }
    void FlushUploads() override;
    void MarkDirty(UINT level) {
        if (level < dirty_.size()) {
            dirty_[level] = true;
            anyDirty_ = true;
        }
    }
    D3DFORMAT format() const { return format_; }
    Surface* level(UINT i) const { return i < levels_.size() ? levels_[i] : nullptr; }
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }

private:
    D3DFORMAT format_;
    std::vector<Surface*> levels_;
    std::vector<bool> dirty_;
    bool anyDirty_ = false;
    GLuint texture_ = 0;
    DWORD lod_ = 0;
    D3DTEXTUREFILTERTYPE autoGenFilter_ = D3DTEXF_LINEAR;
};

// A vertex or index buffer: a CPU copy (the truth, readable back) and a GL buffer updated from the ranges
// written since the last draw that used it.
class BufferStore {
public:
    // Only a dynamic buffer's DISCARD renames the GL store; other buffers keep their contents through it.
    bool Init(UINT size, bool dynamic);
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    // Brings the GL buffer up to date; returns its name.
    GLuint Flush(GLenum target);
    void Release();
    UINT size() const { return size_; }
    const BYTE* data() const { return cpu_.data(); }
    // Counts writable locks, so what is derived from the contents can be cached.
    uint64_t version() const { return version_; }

private:
    std::vector<BYTE> cpu_;
    UINT size_ = 0;
    GLuint buffer_ = 0;
    UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
    bool orphan_ = false;
    bool dynamic_ = false;
    int locks_ = 0;
    bool allocated_ = false;
    uint64_t version_ = 0;
};

class VertexBuffer final : public ResourceOf<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;
    bool Init() { return store_.Init(length_, (usage_ & D3DUSAGE_DYNAMIC) != 0); }
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    STDMETHOD(Unlock)() override { return store_.Unlock(); }
    STDMETHOD(GetDesc)(D3DVERTEXBUFFER_DESC* pDesc) override;
    BufferStore& store() { return store_; }

private:
    UINT length_;
    DWORD fvf_;
    BufferStore store_;
};

class IndexBuffer final : public ResourceOf<IDirect3DIndexBuffer9> {
public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;
    bool Init() { return store_.Init(length_, (usage_ & D3DUSAGE_DYNAMIC) != 0); }
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    STDMETHOD(Unlock)() override { return store_.Unlock(); }
    STDMETHOD(GetDesc)(D3DINDEXBUFFER_DESC* pDesc) override;
    BufferStore& store() { return store_; }
    D3DFORMAT format() const { return format_; }
    // True when every index of [start, start + count) plus `base` names one of `vertices` vertices. The
    // largest index of the whole buffer is kept per version, so a static buffer is scanned once.
    bool IndicesWithin(UINT start, UINT count, int64_t base, int64_t vertices);

private:
    UINT length_;
    D3DFORMAT format_;
    BufferStore store_;
    uint64_t maxVersion_ = ~0ull;
    UINT maxIndex_ = 0;
};

class StateBlock final : public IDirect3DStateBlock9, public RefCounted {
public:
    explicit StateBlock(Device* device);
    ~StateBlock() override;
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
    STDMETHOD(Capture)() override;
    STDMETHOD(Apply)() override;

    DeviceState state;
    StateMask mask;
    // Takes internal references on the objects the captured parts name, dropping the old ones.
    void HoldObjects(bool hold);

private:
    Device* device_;
};

// ---- Machine description (the adapters the layer reports) ----
// The refresh rate of a monitor that gives none.
constexpr UINT kDefaultRefreshHz = 60;

struct AdapterDesc {
    HMONITOR monitor = nullptr;
    RECT rect = {};
    std::string description;
    std::string deviceName;
    GUID identifier = {};
    D3DDISPLAYMODE desktop = {};
    std::vector<D3DDISPLAYMODE> modes;
    bool hal = true;
    bool ref = false;
    std::vector<D3DFORMAT> depthFormats;
    bool hasCapsOverride = false;
    D3DCAPS9 capsOverride = {};
};
// The adapters of this machine: the test description when set, else one per monitor of the user layer.
const std::vector<AdapterDesc>& Adapters();
void FillCaps(const AdapterDesc& adapter, UINT ordinal, D3DDEVTYPE type, D3DCAPS9* caps);
// CreateDevice failures asked for by tests or by ORVANEL_D3D_FAIL; S_OK when creation may proceed.
HRESULT CreationFailure(UINT width, UINT height, D3DFORMAT format);
const AdapterDesc* FindAdapter(UINT adapter);
void RefreshAdapters();
IDirect3D9* AsInterface(Direct3D9* d3d);
void AddRefD3D(Direct3D9* d3d);
void ReleaseD3D(Direct3D9* d3d);
// The full-screen mode each adapter shows now (Width 0 when it shows the desktop).
void SetAdapterMode(UINT adapter, const D3DDISPLAYMODE* mode);
bool AdapterMode(UINT adapter, D3DDISPLAYMODE* mode);

}  // namespace d3d9gl
