/*
 * Implements a Direct3D 9 device in memory that draws nothing. A recorded call becomes a
 * RecordedCall passed to Log, which either stores it in the state block being recorded or feeds it
 * to Track and appends it to the log. Track keeps the current states that getters, state block
 * capture and tests read back, and Failure is the gate for injected errors. Resources keep their
 * contents in byte vectors, count their own references and report birth and death to the device,
 * so the device must outlive them. Draw calls copy the vertices they name, so later buffer writes
 * do not alter the record.
 */
#include "support/RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace orv::test {

// Gives the texel size behind row pitches and lock offsets. A row of 100 D3DFMT_R5G6B5 texels
// takes 200 bytes before padding; the 32-bit colour formats and D3DFMT_D24S8 reach the default of
// 4.
UINT RecordingTexelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 4;
    }
}

namespace {

// Render states carry floats as raw bits in a DWORD, so the bytes are copied rather than the
// number converted: 1.0f gives 0x3F800000, where a cast would give 1.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// IUnknown and IDirect3DResource9 for every object the double makes.
template <class Interface>
class RecordingResource : public Interface {
public:
    // Each construction is reported once and paired with ObjectGone in the destructor, which keeps
    // the device's count of live objects balanced whichever way the object dies.
    RecordingResource(RecordingDevice* device, D3DRESOURCETYPE type) : device(device), type(type) {
        device->ObjectMade();
    }
    // Virtual because Release deletes through this base class; without it the byte vectors and
    // texture levels of the derived classes would not be destroyed.
    virtual ~RecordingResource() { device->ObjectGone(); }

    // The out pointer is cleared on refusal so that a caller cannot go on with a stale one.
    // RecordingTexture overrides this to answer for its own interfaces.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override {
        // The count is copied first because refs is gone once the object has deleted itself.
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device->AddRef();
        *ppDevice = device;
        return S_OK;
    }
    STDMETHOD(SetPrivateData)(REFGUID, CONST void*, DWORD, DWORD) override { return S_OK; }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return S_OK; }
    // Returns the previous priority, as Direct3D does; the value has no other effect here.
    STDMETHOD_(DWORD, SetPriority)(DWORD p) override {
        const DWORD old = priority;
        priority = p;
        return old;
    }
    STDMETHOD_(DWORD, GetPriority)() override { return priority; }
    STDMETHOD_(void, PreLoad)() override {}
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return type; }

protected:
    RecordingDevice* device;

private:
    D3DRESOURCETYPE type;
    // The creator owns the first reference, so a new object is handed out without a further
    // AddRef.
    ULONG refs = 1;
    DWORD priority = 0;
};

class RecordingTexture;

// A surface: its own memory, or a level of a texture (then it shares the texture's life).
class RecordingSurface final : public RecordingResource<IDirect3DSurface9> {
public:
    // The pitch is settled here from the device's rowPadding at this moment. A 640-pixel row of
    // four-byte texels takes 2560 bytes plus the padding, and the memory starts out zeroed.
    RecordingSurface(RecordingDevice* device, const D3DSURFACE_DESC& desc, RecordingTexture* container)
        : RecordingResource(device, D3DRTYPE_SURFACE), desc(desc), container(container) {
        pitch = desc.Width * RecordingTexelBytes(desc.Format) + device->rowPadding;
        bits.assign(size_t(pitch) * desc.Height, 0);
    }
    // These three are defined after RecordingTexture because they call into it and need its
    // complete type.
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) override;
    STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) override {
        if (!pDesc) return D3DERR_INVALIDCALL;
        *pDesc = desc;
        return S_OK;
    }
    // Consults the injected failure first, then allows one lock at a time. The returned pointer
    // leads straight into bits, so what the caller writes is what a later lock or copy sees.
    STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect, DWORD Flags) override {
        if (HRESULT hr = device->Failure("Surface::LockRect")) return hr;
        if (!pLockedRect || locked) return D3DERR_INVALIDCALL;
        size_t offset = 0;
        // The pointer starts at the rectangle's top left texel while the pitch stays that of the
        // whole surface. With a pitch of 2560 and four-byte texels, left 10 and top 3 give 3 *
        // 2560 + 40 = 7720. The rectangle is not checked against the surface, so it must lie
        // inside.
        if (pRect) offset = size_t(pRect->top) * pitch + size_t(pRect->left) * RecordingTexelBytes(desc.Format);
        pLockedRect->Pitch = INT(pitch);
        pLockedRect->pBits = bits.data() + offset;
        locked = true;
        return S_OK;
    }
    STDMETHOD(UnlockRect)() override {
        if (!locked) return D3DERR_INVALIDCALL;
        locked = false;
        return S_OK;
    }
    STDMETHOD(GetDC)(HDC* phdc) override {
        if (phdc) *phdc = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(ReleaseDC)(HDC) override { return D3DERR_INVALIDCALL; }

    D3DSURFACE_DESC desc;
    UINT pitch = 0;
    std::vector<BYTE> bits;
    bool locked = false;

private:
    // Null for a surface that stands alone. For a texture level it is a plain pointer without a
    // reference: a counted one would form a cycle and the texture would never be destroyed.
    RecordingTexture* container;
};

class RecordingTexture final : public RecordingResource<IDirect3DTexture9> {
public:
    RecordingTexture(RecordingDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool)
        : RecordingResource(device, D3DRTYPE_TEXTURE) {
        // Counts the levels of a full mip chain by halving both sides, each held at 1, until both
        // are 1. For 8 x 2 the sizes are 8 x 2, 4 x 1, 2 x 1 and 1 x 1, so full is 4. A request
        // for 0 levels takes them all, and a larger request is cut down to full.
        UINT full = 1;
        for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
        const UINT count = levels == 0 ? full : std::min(levels, full);
        for (UINT i = 0; i < count; ++i) {
            D3DSURFACE_DESC desc{};
            desc.Format = format;
            desc.Type = D3DRTYPE_SURFACE;
            desc.Usage = usage;
            desc.Pool = pool;
            // The shift reaches 0 on the shorter side before the longer one is done, so each side
            // is held at 1.
            desc.Width = std::max(1u, width >> i);
            desc.Height = std::max(1u, height >> i);
            // A level is a resource of its own and reports to the device too, so a texture of four
            // levels counts as five live objects.
            surfaces.push_back(new RecordingSurface(device, desc, this));
        }
    }
    ~RecordingTexture() override {
        // The levels are deleted directly and not released, since their Release forwards to this
        // texture, which is already being destroyed.
        for (RecordingSurface* s : surfaces) delete s;
    }
    // Also serves GetContainer on a level, which passes its request on to this method. A
    // successful answer adds a reference that the caller has to release.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
            riid == IID_IDirect3DTexture9) {
            AddRef();
            *object = static_cast<IDirect3DTexture9*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(DWORD, SetLOD)(DWORD) override { return 0; }
    STDMETHOD_(DWORD, GetLOD)() override { return 0; }
    STDMETHOD_(DWORD, GetLevelCount)() override { return DWORD(surfaces.size()); }
    STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return S_OK; }
    STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return D3DTEXF_LINEAR; }
    STDMETHOD_(void, GenerateMipSubLevels)() override {}
    STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) override {
        if (Level >= surfaces.size()) return D3DERR_INVALIDCALL;
        return surfaces[Level]->GetDesc(pDesc);
    }
    // The AddRef on the level lands on the texture, so a level the caller still holds keeps the
    // whole texture alive.
    STDMETHOD(GetSurfaceLevel)(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override {
        if (!ppSurfaceLevel || Level >= surfaces.size()) return D3DERR_INVALIDCALL;
        surfaces[Level]->AddRef();
        *ppSurfaceLevel = surfaces[Level];
        return S_OK;
    }
    // Passes through two failure points, Texture::LockRect here and then Surface::LockRect in the
    // level. A skip count set for Surface::LockRect is therefore used up by texture locks as well.
    // Levels are locked independently of each other.
    STDMETHOD(LockRect)(UINT Level, D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect, DWORD Flags) override {
        if (HRESULT hr = device->Failure("Texture::LockRect")) return hr;
        if (Level >= surfaces.size()) return D3DERR_INVALIDCALL;
        return surfaces[Level]->LockRect(pLockedRect, pRect, Flags);
    }
    STDMETHOD(UnlockRect)(UINT Level) override {
        if (Level >= surfaces.size()) return D3DERR_INVALIDCALL;
        return surfaces[Level]->UnlockRect();
    }
    STDMETHOD(AddDirtyRect)(CONST RECT*) override { return S_OK; }

    // Owned by the texture; the index is the mip level, with the largest first.
    std::vector<RecordingSurface*> surfaces;
};

// A level has no life of its own: its references are counted on the texture, and its own refs
// stays at 1. A surface without a container uses the ordinary count.
ULONG RecordingSurface::AddRef() { return container ? container->AddRef() : RecordingResource::AddRef(); }
ULONG RecordingSurface::Release() { return container ? container->Release() : RecordingResource::Release(); }
HRESULT RecordingSurface::GetContainer(REFIID riid, void** ppContainer) {
    if (!ppContainer) return D3DERR_INVALIDCALL;
    // The texture decides which interfaces it answers to and adds the reference; a surface that
    // stands alone has no container to give.
    if (container) return container->QueryInterface(riid, ppContainer);
    *ppContainer = nullptr;
    return E_NOINTERFACE;
}

// One body for vertex and index buffers, which differ in their interface, their description and
// the name that prefixes their entries in the log. Desc needs a Size field, which sets the length
// of the memory.
template <class Interface, class Desc>
class RecordingBuffer final : public RecordingResource<Interface> {
public:
    RecordingBuffer(RecordingDevice* device, const Desc& desc, D3DRESOURCETYPE type, const char* name)
        : RecordingResource<Interface>(device, type), desc(desc), name(name), bytes(desc.Size, 0) {}
    // Unlike most device methods it checks for failure and bad arguments before logging, so the
    // log holds successful locks only. An offset equal to the buffer size is accepted and gives a
    // pointer one past the last byte.
    STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override {
        const std::string method = name + "::Lock";
        // The this-> is required: the base class depends on the template parameter, so the
        // compiler does not look there for a bare name.
        if (HRESULT hr = this->device->Failure(method)) return hr;
        if (!ppbData || locked || OffsetToLock > bytes.size()) return D3DERR_INVALIDCALL;
        RecordedCall call;
        call.method = method;
        // The generic fields are reused here: value holds the lock flags, start the byte offset
        // and type the byte count asked for.
        call.value = Flags;
        call.start = OffsetToLock;
        call.type = SizeToLock;
        // Converted to the interface pointer before it becomes a void pointer, so it compares
        // equal to the pointer the caller holds for this buffer.
        call.object = static_cast<Interface*>(this);
        this->device->Log(std::move(call));
        *ppbData = bytes.data() + OffsetToLock;
        locked = true;
        return S_OK;
    }
    // An unlock without a lock is refused and leaves no entry, so the lock and unlock entries of
    // one buffer alternate in the log.
    STDMETHOD(Unlock)() override {
        if (!locked) return D3DERR_INVALIDCALL;
        RecordedCall call;
        call.method = name + "::Unlock";
        call.object = static_cast<Interface*>(this);
        this->device->Log(std::move(call));
        locked = false;
        return S_OK;
    }
    STDMETHOD(GetDesc)(Desc* pDesc) override {
        if (!pDesc) return D3DERR_INVALIDCALL;
        *pDesc = desc;
        return S_OK;
    }

    Desc desc;
    std::string name;
    // Keeps its size for the life of the buffer, so a locked pointer stays valid. StreamBytes
    // reads it for draw calls, even while the buffer is locked.
    std::vector<BYTE> bytes;
    bool locked = false;
};

using RecordingVertexBuffer = RecordingBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using RecordingIndexBuffer = RecordingBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// The IDirect3D9 behind GetDirect3D: enough for format checks and the adapter's display mode.
class RecordingDirect3D final : public IDirect3D9 {
public:
    // Keeps the device and reads its fields when asked, so a display mode, caps or refused formats
    // changed later show up in the next answer.
    explicit RecordingDirect3D(RecordingDevice* device) : device(device) {}
    STDMETHOD(QueryInterface)(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as its device.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    // Constant counts, so an unbalanced Release cannot destroy it; the device's destructor deletes
    // it.
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(RegisterSoftwareDevice)(void*) override { return S_OK; }
    STDMETHOD_(UINT, GetAdapterCount)() override { return 1; }
    STDMETHOD(GetAdapterIdentifier)(UINT, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
        if (!id) return D3DERR_INVALIDCALL;
        std::memset(id, 0, sizeof(*id));
        return S_OK;
    }
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT, D3DFORMAT) override { return 1; }
    // One mode exists, the device's display mode, so mode index 0 alone is valid, in agreement
    // with GetAdapterModeCount.
    STDMETHOD(EnumAdapterModes)(UINT, D3DFORMAT, UINT Mode, D3DDISPLAYMODE* pMode) override {
        if (!pMode || Mode != 0) return D3DERR_INVALIDCALL;
        *pMode = device->displayMode;
        return S_OK;
    }
    STDMETHOD(GetAdapterDisplayMode)(UINT, D3DDISPLAYMODE* pMode) override {
        if (!pMode) return D3DERR_INVALIDCALL;
        *pMode = device->displayMode;
        return S_OK;
    }
    STDMETHOD(CheckDeviceType)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return S_OK; }
    // Accepts any format not listed in the device's refusedFormats, whatever the usage or resource
    // type, which lets a test push the code onto its fallback formats.
    STDMETHOD(CheckDeviceFormat)(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT format) override {
        const auto& refused = device->refusedFormats;
        return std::find(refused.begin(), refused.end(), format) == refused.end() ? S_OK : D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(CheckDeviceMultiSampleType)(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type,
                                          DWORD* quality) override {
        // The quality count is written on refusal too. Only D3DMULTISAMPLE_NONE is accepted, so
        // code that looks for antialiasing finds none.
        if (quality) *quality = 1;
        return type == D3DMULTISAMPLE_NONE ? S_OK : D3DERR_NOTAVAILABLE;
    }
    STDMETHOD(CheckDepthStencilMatch)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return S_OK; }
    STDMETHOD(CheckDeviceFormatConversion)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override { return S_OK; }
    STDMETHOD(GetDeviceCaps)(UINT, D3DDEVTYPE, D3DCAPS9* pCaps) override { return device->GetDeviceCaps(pCaps); }
    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT) override { return nullptr; }
    STDMETHOD(CreateDevice)(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9** pp) override {
        if (pp) *pp = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

private:
    RecordingDevice* device;
};

// Turns a primitive count into the number of vertices a draw without indices reads. Two triangles
// need 6 vertices as a list but 4 as a strip or fan. An unknown type gives 0, so its draw records
// no vertex bytes.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// Adds a reference and returns the same pointer, so that taking a reference and storing it fit
// into one expression. Null passes through, which lets empty slots use the same path.
template <class T>
T* Hold(T* object) {
    if (object) object->AddRef();
    return object;
}

// Gives up the reference a slot holds and clears the slot, so dropping it twice does no harm.
// Replacing a binding calls Hold on the new object before Drop on the old one: if both are the
// same object, the opposite order could destroy it in between.
template <class T>
void Drop(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// ---- state blocks ----

RecordedStateBlock::~RecordedStateBlock() {
    // Gives back one reference for each entry. An object kept several times appears several times,
    // so the counts match.
    for (IUnknown* object : kept) object->Release();
}

// Takes a reference to the resource named by a setter, so it is still there when the block is
// applied after the code that made it let go. Calls that name no resource, or a null one, add
// nothing.
void RecordedStateBlock::Keep(const RecordedCall& call) {
    IUnknown* object = nullptr;
    void* named = const_cast<void*>(call.object);
    if (!named) return;
    // The log stores a void pointer, which has to be cast back to the interface type it came from
    // before it can be treated as IUnknown. The method name is the only record of that type.
    if (call.Is("SetTexture")) object = static_cast<IDirect3DBaseTexture9*>(named);
    else if (call.Is("SetStreamSource")) object = static_cast<IDirect3DVertexBuffer9*>(named);
    else if (call.Is("SetIndices")) object = static_cast<IDirect3DIndexBuffer9*>(named);
    if (!object) return;
    object->AddRef();
    kept.push_back(object);
}

void RecordedStateBlock::Record(RecordedCall call) {
    // Has to come before the move, which leaves the call's contents unspecified.
    Keep(call);
    calls.push_back(std::move(call));
}

HRESULT RecordedStateBlock::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DStateBlock9) {
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
ULONG RecordedStateBlock::AddRef() { return ++refs; }
// The matching ObjectMade is in CreateStateBlock and BeginStateBlock, which count the block when
// they create it. The device is told before the delete, while the device member still exists.
ULONG RecordedStateBlock::Release() {
    const ULONG left = --refs;
    if (left == 0) {
        device->ObjectGone();
        delete this;
    }
    return left;
}
HRESULT RecordedStateBlock::GetDevice(IDirect3DDevice9** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = device;
    device->AddRef();
    return S_OK;
}
// Records the capture and then lets the device refresh the block's stored values. An injected
// failure returns before the log entry and leaves those values as they were. The entry reaches the
// log even while another block is being recorded, because its name does not begin with "Set".
HRESULT RecordedStateBlock::Capture() {
    if (HRESULT hr = device->Failure("StateBlock::Capture")) return hr;
    RecordedCall call;
    call.method = "StateBlock::Capture";
    call.object = this;
    device->Log(std::move(call));
    device->CaptureBlock(this);
    return S_OK;
}
// The log receives this single entry and not the setters the block replays. A test that needs the
// result reads the device's current state rather than looking for setter calls.
HRESULT RecordedStateBlock::Apply() {
    if (HRESULT hr = device->Failure("StateBlock::Apply")) return hr;
    RecordedCall call;
    call.method = "StateBlock::Apply";
    call.object = this;
    device->Log(std::move(call));
    device->ApplyBlock(*this);
    return S_OK;
}

namespace {
// The last matching call wins, as it would when the block is replayed. The result is wider than a
// DWORD so that -1 can mean not recorded: a stored 0xFFFFFFFF comes back as 4294967295 and stays
// distinct from it.
long long LastValue(const std::vector<RecordedCall>& calls, const char* method, DWORD index, DWORD type) {
    long long value = -1;
    for (const RecordedCall& c : calls)
        if (c.method == method && c.index == index && c.type == type) value = c.value;
    return value;
}
}  // namespace

long long RecordedStateBlock::RenderState(D3DRENDERSTATETYPE state) const {
    // SetRenderState fills in no index, so the lookup uses 0 and the state number alone decides.
    return LastValue(calls, "SetRenderState", 0, state);
}
long long RecordedStateBlock::TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
    return LastValue(calls, "SetTextureStageState", stage, type);
}
long long RecordedStateBlock::SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const {
    return LastValue(calls, "SetSamplerState", sampler, type);
}

// ---- the device ----

RecordingDevice::RecordingDevice() {
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PERSPECTIVE;
    caps.RasterCaps = D3DPRASTERCAPS_WFOG;
    // CreateTexture enforces these two limits against the current caps, so lowering them makes
    // larger textures fail.
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxTextureAspectRatio = 4096;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    displayMode = {640, 480, 60, D3DFMT_X8R8G8B8};
    viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    // Only stores the pointer to this device, so it can be made while the constructor is still
    // running.
    direct3D = new RecordingDirect3D(this);
    D3DSURFACE_DESC desc{};
    desc.Format = D3DFMT_X8R8G8B8;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = 640;
    desc.Height = 480;
    backBuffer = new RecordingSurface(this, desc, nullptr);
    // The description is reused: size and pool stay those of the back buffer, and just the format
    // and usage change.
    desc.Format = D3DFMT_D24S8;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    depthBuffer = new RecordingSurface(this, desc, nullptr);
    // The bindings take references of their own beside those in backBuffer and depthBuffer, so
    // binding another target does not destroy the device's buffers.
    renderTarget = Hold(backBuffer);
    depthStencil = Hold(depthBuffer);
    // The device's own buffers are not counted as objects the code under test made.
    liveObjects -= 2;
}

// Releases the textures, the vertex buffer and the index buffer the device holds, but not the
// render target or depth buffer. Until then a bound resource stays alive even after its creator
// has released it.
void RecordingDevice::DropBindings() {
    for (auto*& t : textures) Drop(t);
    Drop(stream0);
    Drop(indices);
}

RecordingDevice::~RecordingDevice() {
    // The bindings go first, then the device's own buffers. Their destructors call back into the
    // device, which works because its members are still alive during this body.
    DropBindings();
    Drop(renderTarget);
    Drop(depthStencil);
    // Undoes the subtraction made in the constructor, because the two buffers report to ObjectGone
    // when they are destroyed.
    liveObjects += 2;
    Drop(backBuffer);
    Drop(depthBuffer);
    // A block begun but not ended still belongs to the device, which releases it together with the
    // resources it kept.
    if (recording) recording->Release();
    delete static_cast<RecordingDirect3D*>(direct3D);
}

// Hands out the device without AddRef, since its references are not counted.
HRESULT RecordingDevice::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
// The counts are constants: neither call changes anything, and Release never destroys the device.
// Its owner must do that after the last resource is gone.
ULONG RecordingDevice::AddRef() { return 2; }
ULONG RecordingDevice::Release() { return 1; }

// Returns copies in call order, which stay valid while the log grows. Setters that went into a
// state block are not among them.
std::vector<RecordedCall> RecordingDevice::CallsOf(const char* method) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
        if (c.method == method) out.push_back(c);
    return out;
}

// Decides whether the named method fails now. A planned failure strikes once after its skip count
// runs out: with skip 2 the first two calls succeed, the third returns the error and removes the
// plan, and the fourth succeeds again. Each query uses up a step, so a method should ask once per
// call.
HRESULT RecordingDevice::Failure(const std::string& method) {
    auto it = failures.find(method);
    if (it == failures.end()) return S_OK;
    if (it->second.skip > 0) {
        --it->second.skip;
        return S_OK;
    }
    const HRESULT hr = it->second.hr;
    failures.erase(it);
    return hr;
}

// The single entrance for recorded calls. While a block is open, a call whose name begins with
// "Set" goes into the block and nowhere else, so neither the log nor the current state changes
// until the block is applied. Draws, clears and scene calls still reach the log. No reference is
// taken for the log, so its object pointers are for comparison and may outlive what they point to.
void RecordingDevice::Log(RecordedCall call) {
    // Render targets are not part of a state block; every other setter is recorded into the open block.
    const bool blockState = call.method.rfind("Set", 0) == 0 && call.method != "SetRenderTarget" &&
                            call.method != "SetDepthStencilSurface";
    if (recording && blockState) {
        recording->Record(std::move(call));
        return;
    }
    // Runs before the move, while the call still has its contents.
    Track(call);
    calls.push_back(std::move(call));
}

// Updates the current state from one setter call, whether it comes from Log or from a state block
// being applied. Other method names are ignored. Stage and sampler states are keyed by index and
// type together, so the same state on two stages stays separate.
void RecordingDevice::Track(const RecordedCall& c) {
    if (c.method == "SetRenderState") {
        renderStates[c.type] = c.value;
    } else if (c.method == "SetTextureStageState") {
        stageStates[{c.index, c.type}] = c.value;
    } else if (c.method == "SetSamplerState") {
        samplerStates[{c.index, c.type}] = c.value;
    } else if (c.method == "SetTransform") {
        transforms[c.type] = c.matrix;
    } else if (c.method == "SetFVF") {
        fvf = c.value;
    } else if (c.method == "SetTexture" && c.index < 8) {
        auto* texture = static_cast<IDirect3DBaseTexture9*>(const_cast<void*>(c.object));
        // Taken before the old texture is dropped, so binding the same texture again cannot
        // destroy it. A null texture empties the stage.
        Hold(texture);
        Drop(textures[c.index]);
        textures[c.index] = texture;
    }
}

// Replays the calls in recorded order through Track, so a later value for the same state wins. It
// goes round Log, and so works the same while another block is being recorded.
void RecordingDevice::ApplyBlock(const RecordedStateBlock& block) {
    for (const RecordedCall& c : block.calls) Track(c);
}

// Refreshes the values in the block without adding or removing calls: the block keeps covering the
// states it was recorded with. A render state recorded as 5 that is now 2 becomes 2, and a state
// the device was never given gets its default. Recorded calls of other kinds keep their values.
void RecordingDevice::CaptureBlock(RecordedStateBlock* block) const {
    for (RecordedCall& c : block->calls) {
        if (c.method == "SetRenderState") c.value = CurrentRenderState(D3DRENDERSTATETYPE(c.type));
        else if (c.method == "SetTextureStageState")
            c.value = CurrentTextureStageState(c.index, D3DTEXTURESTAGESTATETYPE(c.type));
        else if (c.method == "SetSamplerState") c.value = CurrentSamplerState(c.index, D3DSAMPLERSTATETYPE(c.type));
        else if (c.method == "SetTexture") {
            // The new pointer must be stored before Keep, which takes its reference from the call.
            // References from earlier captures remain until the block is destroyed.
            c.object = CurrentTexture(c.index);
            block->Keep(c);
        }
    }
}

// A value that was set wins. Otherwise the answer is a default, so code that saves and restores
// states reads sensible values from an untouched device. The states not listed read as 0.
DWORD RecordingDevice::CurrentRenderState(D3DRENDERSTATETYPE state) const {
    auto it = renderStates.find(state);
    if (it != renderStates.end()) return it->second;
    switch (state) {
    case D3DRS_ZENABLE: return D3DZB_TRUE;
    case D3DRS_FILLMODE: return D3DFILL_SOLID;
    case D3DRS_SHADEMODE: return D3DSHADE_GOURAUD;
    case D3DRS_ZWRITEENABLE: return TRUE;
    case D3DRS_LASTPIXEL: return TRUE;
    case D3DRS_SRCBLEND: return D3DBLEND_ONE;
    case D3DRS_DESTBLEND: return D3DBLEND_ZERO;
    case D3DRS_CULLMODE: return D3DCULL_CCW;
    case D3DRS_ZFUNC: return D3DCMP_LESSEQUAL;
    case D3DRS_ALPHAFUNC: return D3DCMP_ALWAYS;
    // Float states, given as the bits of 1.0f and not as the integer 1.
    case D3DRS_FOGEND: return FloatBits(1.0f);
    case D3DRS_FOGDENSITY: return FloatBits(1.0f);
    case D3DRS_CLIPPING: return TRUE;
    case D3DRS_LIGHTING: return TRUE;
    case D3DRS_COLORVERTEX: return TRUE;
    case D3DRS_LOCALVIEWER: return TRUE;
    case D3DRS_DIFFUSEMATERIALSOURCE: return D3DMCS_COLOR1;
    case D3DRS_SPECULARMATERIALSOURCE: return D3DMCS_COLOR2;
    case D3DRS_COLORWRITEENABLE: return 0x0F;
    case D3DRS_BLENDOP: return D3DBLENDOP_ADD;
    // These four share a value with all bits set: full masks, and opaque white for the texture
    // factor.
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_MULTISAMPLEMASK:
    case D3DRS_TEXTUREFACTOR: return 0xFFFFFFFF;
    default: return 0;
    }
}

// The defaults depend on the stage: stage 0 modulates colour and takes alpha from its first
// argument, and later stages are disabled. The coordinate index defaults to the stage's own
// number, so stage 1 reads coordinate set 1.
DWORD RecordingDevice::CurrentTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
    auto it = stageStates.find({stage, type});
    if (it != stageStates.end()) return it->second;
    switch (type) {
    case D3DTSS_COLOROP: return stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    case D3DTSS_ALPHAOP: return stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    case D3DTSS_COLORARG1:
    case D3DTSS_ALPHAARG1: return D3DTA_TEXTURE;
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG2: return D3DTA_CURRENT;
    case D3DTSS_TEXCOORDINDEX: return stage;
    default: return 0;
    }
}

// Untouched samplers wrap and use point filtering. The mip filter falls through to 0, which is
// D3DTEXF_NONE.
DWORD RecordingDevice::CurrentSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const {
    auto it = samplerStates.find({sampler, type});
    if (it != samplerStates.end()) return it->second;
    switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW: return D3DTADDRESS_WRAP;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER: return D3DTEXF_POINT;
    case D3DSAMP_MAXANISOTROPY: return 1;
    default: return 0;
    }
}

// Copies a run of vertices out of the buffer on stream 0. With no buffer or a stride of 0 the
// result is empty. The bound buffer must be one this device made, since the cast is unchecked.
std::vector<BYTE> RecordingDevice::StreamBytes(UINT firstVertex, UINT vertexCount) const {
    std::vector<BYTE> out;
    auto* buffer = static_cast<RecordingVertexBuffer*>(stream0);
    if (!buffer || stream0Stride == 0) return out;
    // With offset 16, stride 20, first vertex 2 and 3 vertices, begin is 56 and the end would be
    // 116. In a buffer of 100 bytes the end is cut to 100 and 44 bytes are copied, so the last
    // vertex can be partial. A start beyond the buffer copies nothing.
    const size_t begin = size_t(stream0Offset) + size_t(firstVertex) * stream0Stride;
    const size_t end = std::min(buffer->bytes.size(), begin + size_t(vertexCount) * stream0Stride);
    if (begin < end) out.assign(buffer->bytes.begin() + begin, buffer->bytes.begin() + end);
    return out;
}

// Succeeds unless a failure is planned, which is how a test plays a lost device. Not logged, so
// polling it does not fill the log.
HRESULT RecordingDevice::TestCooperativeLevel() { return Failure("TestCooperativeLevel"); }

HRESULT RecordingDevice::GetDirect3D(IDirect3D9** ppD3D9) {
    if (!ppD3D9) return D3DERR_INVALIDCALL;
    *ppD3D9 = Hold(direct3D);
    return S_OK;
}

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = caps;
    return S_OK;
}

HRESULT RecordingDevice::GetDisplayMode(UINT, D3DDISPLAYMODE* pMode) {
    if (!pMode) return D3DERR_INVALIDCALL;
    *pMode = displayMode;
    return S_OK;
}

// Apart from the device type the structure is zero, so the focus window is null and no behaviour
// flags are set.
HRESULT RecordingDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
    if (!p) return D3DERR_INVALIDCALL;
    std::memset(p, 0, sizeof(*p));
    p->DeviceType = D3DDEVTYPE_HAL;
    return S_OK;
}

// Logged before the failure is looked up, so a failed attempt can be counted. The parameters are
// not read, and the bindings and tracked states are left alone.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS*) {
    RecordedCall call;
    call.method = "Reset";
    Log(std::move(call));
    return Failure("Reset");
}

HRESULT RecordingDevice::Present(CONST RECT*, CONST RECT*, HWND, CONST struct _RGNDATA*) {
    RecordedCall call;
    call.method = "Present";
    Log(std::move(call));
    return Failure("Present");
}

// The caller gets a reference to release. There is a single back buffer, so only index 0 is valid.
HRESULT RecordingDevice::GetBackBuffer(UINT, UINT iBackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** pp) {
    if (!pp || iBackBuffer != 0) return D3DERR_INVALIDCALL;
    *pp = Hold(backBuffer);
    return S_OK;
}

// Logs the request, then tests for a planned failure and for the size limits, so refused requests
// appear in the log as well. On each failure path past the null check the caller's pointer is
// null.
HRESULT RecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                       D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE*) {
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    RecordedCall call;
    call.method = "CreateTexture";
    // RecordedCall has generic fields whose meaning depends on the method: here index is the
    // width, start the height, value the requested level count and type the format. A reader of
    // the log has to know the mapping for each method.
    call.index = Width;
    call.start = Height;
    call.value = Levels;
    call.type = Format;
    Log(std::move(call));
    if (HRESULT hr = Failure("CreateTexture")) return hr;
    if (Width == 0 || Height == 0 || Width > caps.MaxTextureWidth || Height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    *ppTexture = new RecordingTexture(this, Width, Height, Levels, Usage, Format, Pool);
    return S_OK;
}

// Not logged; the buffer shows up in the log through its locks and the calls that use it. Zero
// length is refused.
HRESULT RecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                            IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (HRESULT hr = Failure("CreateVertexBuffer")) return hr;
    if (Length == 0) return D3DERR_INVALIDCALL;
    // The initialisers follow the structure's field order: format, type, usage, pool, size, FVF.
    D3DVERTEXBUFFER_DESC desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage, Pool, Length, FVF};
    *ppVertexBuffer = new RecordingVertexBuffer(this, desc, D3DRTYPE_VERTEXBUFFER, "VertexBuffer");
    return S_OK;
}

// Works as CreateVertexBuffer does. The index format is kept in the description for GetDesc and
// does not affect the memory, whose length is given in bytes.
HRESULT RecordingDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                           IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (HRESULT hr = Failure("CreateIndexBuffer")) return hr;
    if (Length == 0) return D3DERR_INVALIDCALL;
    D3DINDEXBUFFER_DESC desc{Format, D3DRTYPE_INDEXBUFFER, Usage, Pool, Length};
    *ppIndexBuffer = new RecordingIndexBuffer(this, desc, D3DRTYPE_INDEXBUFFER, "IndexBuffer");
    return S_OK;
}

namespace {
// Makes a surface without a container, so it counts its own references and the caller owns the
// first one.
IDirect3DSurface9* NewSurface(RecordingDevice* device, UINT w, UINT h, D3DFORMAT f, DWORD usage, D3DPOOL pool) {
    D3DSURFACE_DESC desc{};
    desc.Format = f;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Width = w;
    desc.Height = h;
    return new RecordingSurface(device, desc, nullptr);
}
}  // namespace

// Multisampling and lockability are ignored: the surface has one sample for each pixel and can be
// locked in any case.
HRESULT RecordingDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE, DWORD,
                                            BOOL, IDirect3DSurface9** ppSurface, HANDLE*) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (HRESULT hr = Failure("CreateRenderTarget")) return hr;
    if (Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
    *ppSurface = NewSurface(this, Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    return S_OK;
}

HRESULT RecordingDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE,
                                                   DWORD, BOOL, IDirect3DSurface9** ppSurface, HANDLE*) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (HRESULT hr = Failure("CreateDepthStencilSurface")) return hr;
    if (Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
    *ppSurface = NewSurface(this, Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    return S_OK;
}

// Keeps the requested pool and sets no usage, so GetDesc tells such a surface apart from a render
// target.
HRESULT RecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                     IDirect3DSurface9** ppSurface, HANDLE*) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (HRESULT hr = Failure("CreateOffscreenPlainSurface")) return hr;
    if (Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
    *ppSurface = NewSurface(this, Width, Height, Format, 0, Pool);
    return S_OK;
}

// Logged even while a state block is being recorded, because Log keeps targets out of blocks. A
// planned failure, an index other than 0 or a null surface leaves the old target and viewport in
// place.
HRESULT RecordingDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
    RecordedCall call;
    call.method = "SetRenderTarget";
    call.index = RenderTargetIndex;
    call.object = pRenderTarget;
    Log(std::move(call));
    if (HRESULT hr = Failure("SetRenderTarget")) return hr;
    if (RenderTargetIndex != 0 || !pRenderTarget) return D3DERR_INVALIDCALL;
    // If the target is a texture level, this reference is counted on the texture and keeps all of
    // it alive.
    Hold(pRenderTarget);
    Drop(renderTarget);
    renderTarget = pRenderTarget;
    // As in Direct3D 9, a new target resets the viewport to its whole area and the depth range to
    // 0 to 1, so a caller that wants its own viewport must set it afterwards.
    D3DSURFACE_DESC desc;
    pRenderTarget->GetDesc(&desc);
    viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    return S_OK;
}

// The caller owns the returned reference. Index 0 is the only target, so a higher index reports
// that nothing is bound there.
HRESULT RecordingDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
    if (!ppRenderTarget) return D3DERR_INVALIDCALL;
    *ppRenderTarget = nullptr;
    if (RenderTargetIndex != 0) return D3DERR_NOTFOUND;
    *ppRenderTarget = Hold(renderTarget);
    return S_OK;
}

// Null is allowed and unbinds the depth buffer. Unlike a new render target, this leaves the
// viewport alone.
HRESULT RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
    RecordedCall call;
    call.method = "SetDepthStencilSurface";
    call.object = pNewZStencil;
    Log(std::move(call));
    if (HRESULT hr = Failure("SetDepthStencilSurface")) return hr;
    Hold(pNewZStencil);
    Drop(depthStencil);
    depthStencil = pNewZStencil;
    return S_OK;
}

// With nothing bound, Hold passes the null on to the caller and the result is D3DERR_NOTFOUND, so
// there is no reference to release.
HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = Hold(depthStencil);
    return depthStencil ? S_OK : D3DERR_NOTFOUND;
}

// Scenes do not nest: a second begin is refused, though it is already in the log. A planned
// failure leaves inScene false, so the caller owes no EndScene.
HRESULT RecordingDevice::BeginScene() {
    RecordedCall call;
    call.method = "BeginScene";
    Log(std::move(call));
    if (HRESULT hr = Failure("BeginScene")) return hr;
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return S_OK;
}

// Mirrors BeginScene. After a planned failure the scene still counts as open, and a further
// EndScene can close it.
HRESULT RecordingDevice::EndScene() {
    RecordedCall call;
    call.method = "EndScene";
    Log(std::move(call));
    if (HRESULT hr = Failure("EndScene")) return hr;
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return S_OK;
}

// Logs the rectangle count, flags and colour, but not the rectangles or the depth and stencil
// values. The bytes of the bound surfaces are not changed.
HRESULT RecordingDevice::Clear(DWORD Count, CONST D3DRECT*, DWORD Flags, D3DCOLOR Color, float, DWORD) {
    RecordedCall call;
    call.method = "Clear";
    call.index = Count;
    call.type = Flags;
    call.value = Color;
    Log(std::move(call));
    return Failure("Clear");
}

// The matrix is copied into the call, so the caller may reuse its own. Track files it by transform
// type, which is where GetTransform finds it.
HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    RecordedCall call;
    call.method = "SetTransform";
    call.type = State;
    call.matrix = *pMatrix;
    Log(std::move(call));
    return Failure("SetTransform");
}

// A transform that was never set reads as the identity: everything is zeroed, then the diagonal is
// set to 1.
HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    auto it = transforms.find(State);
    if (it != transforms.end()) {
        *pMatrix = it->second;
    } else {
        std::memset(pMatrix, 0, sizeof(*pMatrix));
        pMatrix->_11 = pMatrix->_22 = pMatrix->_33 = pMatrix->_44 = 1.0f;
    }
    return S_OK;
}

HRESULT RecordingDevice::SetViewport(CONST D3DVIEWPORT9* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    RecordedCall call;
    call.method = "SetViewport";
    // In the log index is X, start is Y, type is the width and value the height. The depth range
    // is not logged.
    call.index = pViewport->X;
    call.start = pViewport->Y;
    call.type = pViewport->Width;
    call.value = pViewport->Height;
    Log(std::move(call));
    if (HRESULT hr = Failure("SetViewport")) return hr;
    // Track does not handle viewports, so the current one is stored here. The test for an open
    // block keeps a recorded setter from taking effect at once, as Log does for the states it
    // tracks.
    if (!recording) viewport = *pViewport;
    return S_OK;
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = viewport;
    return S_OK;
}

// The log shows only that a material was set; its contents are read back with GetMaterial. As with
// the viewport, an open block keeps the current material unchanged.
HRESULT RecordingDevice::SetMaterial(CONST D3DMATERIAL9* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    RecordedCall call;
    call.method = "SetMaterial";
    Log(std::move(call));
    if (!recording) material = *pMaterial;
    return Failure("SetMaterial");
}

HRESULT RecordingDevice::GetMaterial(D3DMATERIAL9* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = material;
    return S_OK;
}

// Log does the work, through the open block or through Track. A planned failure changes the
// returned code alone, because the call has been logged by then. The stage, sampler, transform,
// texture and FVF setters follow the same order.
HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    RecordedCall call;
    call.method = "SetRenderState";
    call.type = State;
    call.value = Value;
    Log(std::move(call));
    return Failure("SetRenderState");
}

// Sees values set outside a block or applied from one, and the default otherwise. A value that is
// only recorded in an open block is not visible here.
HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!pValue) return D3DERR_INVALIDCALL;
    *pValue = CurrentRenderState(State);
    return S_OK;
}

// The requested block type is not looked at. The block is counted as a live object here, and its
// final Release takes it off again.
HRESULT RecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9** ppSB) {
    if (!ppSB) return D3DERR_INVALIDCALL;
    *ppSB = nullptr;
    if (HRESULT hr = Failure("CreateStateBlock")) return hr;
    ObjectMade();
    *ppSB = new RecordedStateBlock(this);
    return S_OK;
}

// From here until EndStateBlock, Log diverts setters into the new block. A second begin is refused
// and leaves the open block recording.
HRESULT RecordingDevice::BeginStateBlock() {
    RecordedCall call;
    call.method = "BeginStateBlock";
    Log(std::move(call));
    if (HRESULT hr = Failure("BeginStateBlock")) return hr;
    if (recording) return D3DERR_INVALIDCALL;
    ObjectMade();
    recording = new RecordedStateBlock(this);
    return S_OK;
}

// Ends the recording and passes the device's own reference on to the caller, so no AddRef is
// needed. A null ppSB returns before anything changes, and the block stays open.
HRESULT RecordingDevice::EndStateBlock(IDirect3DStateBlock9** ppSB) {
    if (!ppSB) return D3DERR_INVALIDCALL;
    *ppSB = nullptr;
    RecordedStateBlock* block = recording;
    recording = nullptr;
    RecordedCall call;
    call.method = "EndStateBlock";
    call.object = block;
    Log(std::move(call));
    if (!block) return D3DERR_INVALIDCALL;
    // Recording has ended even when the failure is planned. The block is released here because the
    // caller never receives it.
    if (HRESULT hr = Failure("EndStateBlock")) {
        block->Release();
        return hr;
    }
    *ppSB = block;
    return S_OK;
}

// The limit of 8 stages matches the one in Track. An empty stage succeeds and gives null;
// otherwise the caller owns a reference.
HRESULT RecordingDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
    if (!ppTexture || Stage >= 8) return D3DERR_INVALIDCALL;
    *ppTexture = Hold(textures[Stage]);
    return S_OK;
}

// The binding is made by Track, or put off by an open block, which then holds its own reference to
// the texture.
HRESULT RecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
    RecordedCall call;
    call.method = "SetTexture";
    call.index = Stage;
    call.object = pTexture;
    Log(std::move(call));
    return Failure("SetTexture");
}

HRESULT RecordingDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (!pValue) return D3DERR_INVALIDCALL;
    *pValue = CurrentTextureStageState(Stage, Type);
    return S_OK;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    RecordedCall call;
    call.method = "SetTextureStageState";
    call.index = Stage;
    call.type = Type;
    call.value = Value;
    Log(std::move(call));
    return Failure("SetTextureStageState");
}

HRESULT RecordingDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
    if (!pValue) return D3DERR_INVALIDCALL;
    *pValue = CurrentSamplerState(Sampler, Type);
    return S_OK;
}

// Keyed like the stage states: index is the sampler and type the state, so SamplerState on a block
// and the device's getter look it up in the same way.
HRESULT RecordingDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
    RecordedCall call;
    call.method = "SetSamplerState";
    call.index = Sampler;
    call.type = Type;
    call.value = Value;
    Log(std::move(call));
    return Failure("SetSamplerState");
}

// Records the primitive type, first vertex, primitive count and the buffer in use, along with a
// copy of the vertices.
HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
    RecordedCall call;
    call.method = "DrawPrimitive";
    call.type = PrimitiveType;
    call.start = StartVertex;
    call.value = PrimitiveCount;
    call.object = stream0;
    // Copied now because dynamic buffers are often overwritten between draws; the log would
    // otherwise show just the last contents. With a stride of 20, two triangles as a list give 6 *
    // 20 = 120 bytes.
    call.vertices = StreamBytes(StartVertex, VertexCount(PrimitiveType, PrimitiveCount));
    Log(std::move(call));
    return Failure("DrawPrimitive");
}

// Records the draw with the vertex range the caller declares. The index buffer is not read, so the
// copied vertices are that whole range in buffer order and not the order in which they are drawn.
HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                              UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                              UINT primCount) {
    RecordedCall call;
    call.method = "DrawIndexedPrimitive";
    call.type = PrimitiveType;
    call.start = startIndex;
    // Stored as its unsigned bit pattern: a base of -1 reads as 0xFFFFFFFF, and a cast back to INT
    // recovers it.
    call.index = DWORD(BaseVertexIndex);
    call.value = primCount;
    call.object = stream0;
    // The first vertex is the base plus the minimum index: base 100, minimum 4 and 8 vertices at a
    // stride of 20 and offset 0 copy 160 bytes from byte 2080. A negative base copies nothing,
    // because its conversion to unsigned would give a huge index.
    if (BaseVertexIndex >= 0) call.vertices = StreamBytes(UINT(BaseVertexIndex) + MinVertexIndex, NumVertices);
    Log(std::move(call));
    return Failure("DrawIndexedPrimitive");
}

// The vertices come from the caller's memory, so the stride goes into index and no buffer is
// named. Null data is refused without a log entry.
HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                         CONST void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    if (!pVertexStreamZeroData) return D3DERR_INVALIDCALL;
    RecordedCall call;
    call.method = "DrawPrimitiveUP";
    call.type = PrimitiveType;
    call.value = PrimitiveCount;
    call.index = VertexStreamZeroStride;
    const auto* bytes = static_cast<const BYTE*>(pVertexStreamZeroData);
    // Nothing limits this copy, so the caller's memory must hold every vertex the primitive count
    // implies: a strip of 2 triangles at a stride of 20 reads 4 * 20 = 80 bytes.
    call.vertices.assign(bytes, bytes + size_t(VertexCount(PrimitiveType, PrimitiveCount)) * VertexStreamZeroStride);
    Log(std::move(call));
    // As in Direct3D, a user-pointer draw leaves stream 0 unset.
    Drop(stream0);
    return Failure("DrawPrimitiveUP");
}

// Needs both vertex and index data, but records the vertices only; the indices and their format do
// not reach the log.
HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                                UINT NumVertices, UINT PrimitiveCount, CONST void* pIndexData,
                                                D3DFORMAT, CONST void* pVertexStreamZeroData,
                                                UINT VertexStreamZeroStride) {
    if (!pIndexData || !pVertexStreamZeroData) return D3DERR_INVALIDCALL;
    RecordedCall call;
    call.method = "DrawIndexedPrimitiveUP";
    call.type = PrimitiveType;
    call.value = PrimitiveCount;
    call.index = VertexStreamZeroStride;
    // The data pointer stands for vertex 0, so the copy begins at the lowest vertex used. With a
    // minimum index of 2 and a stride of 20 it starts 40 bytes in.
    const auto* bytes = static_cast<const BYTE*>(pVertexStreamZeroData) + size_t(MinVertexIndex) * VertexStreamZeroStride;
    call.vertices.assign(bytes, bytes + size_t(NumVertices) * VertexStreamZeroStride);
    Log(std::move(call));
    // Direct3D 9 leaves both stream 0 and the index buffer unset after this call, so code that
    // draws from buffers next has to bind them again.
    Drop(stream0);
    Drop(indices);
    return Failure("DrawIndexedPrimitiveUP");
}

HRESULT RecordingDevice::SetFVF(DWORD FVF) {
    RecordedCall call;
    call.method = "SetFVF";
    call.value = FVF;
    Log(std::move(call));
    return Failure("SetFVF");
}

HRESULT RecordingDevice::GetFVF(DWORD* pFVF) {
    if (!pFVF) return D3DERR_INVALIDCALL;
    *pFVF = fvf;
    return S_OK;
}

// Logs each stream but keeps state for stream 0 alone, the one StreamBytes reads. In the log start
// is the byte offset and value the stride.
HRESULT RecordingDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                         UINT Stride) {
    RecordedCall call;
    call.method = "SetStreamSource";
    call.index = StreamNumber;
    call.object = pStreamData;
    call.start = OffsetInBytes;
    call.value = Stride;
    Log(std::move(call));
    if (HRESULT hr = Failure("SetStreamSource")) return hr;
    // Stored here because Track does not handle streams. An open block or a planned failure leaves
    // the earlier buffer, offset and stride bound together.
    if (StreamNumber == 0 && !recording) {
        Hold(pStreamData);
        Drop(stream0);
        stream0 = pStreamData;
        stream0Offset = OffsetInBytes;
        stream0Stride = Stride;
    }
    return S_OK;
}

// All three out pointers are required. Streams other than 0 read as empty with S_OK. The caller
// releases the buffer if there is one.
HRESULT RecordingDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                         UINT* pOffsetInBytes, UINT* pStride) {
    if (!ppStreamData || !pOffsetInBytes || !pStride) return D3DERR_INVALIDCALL;
    const bool zero = StreamNumber == 0;
    *ppStreamData = zero ? Hold(stream0) : nullptr;
    *pOffsetInBytes = zero ? stream0Offset : 0;
    *pStride = zero ? stream0Stride : 0;
    return S_OK;
}

// Keeps a reference to the buffer so that it outlives its creator's release while bound. An open
// state block records the call instead, and holds the buffer through Keep.
HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
    RecordedCall call;
    call.method = "SetIndices";
    call.object = pIndexData;
    Log(std::move(call));
    if (HRESULT hr = Failure("SetIndices")) return hr;
    if (!recording) {
        Hold(pIndexData);
        Drop(indices);
        indices = pIndexData;
    }
    return S_OK;
}

HRESULT RecordingDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
    if (!ppIndexData) return D3DERR_INVALIDCALL;
    *ppIndexData = Hold(indices);
    return S_OK;
}

namespace {
// Copies the bytes of one surface of the double into another of the same size and format.
HRESULT CopySurface(IDirect3DSurface9* from, IDirect3DSurface9* to) {
    // The casts are unchecked, so both surfaces must come from this double; a null survives the
    // cast and is refused below.
    auto* a = static_cast<RecordingSurface*>(from);
    auto* b = static_cast<RecordingSurface*>(to);
    if (!a || !b || a->desc.Width != b->desc.Width || a->desc.Height != b->desc.Height ||
        a->desc.Format != b->desc.Format)
        return D3DERR_INVALIDCALL;
    // Copies the whole block of memory, row padding included, so both surfaces have to share one
    // pitch.
    b->bits = a->bits;
    return S_OK;
}
}  // namespace

// Copies between textures level by level and logs the destination alone. The whole texture is
// copied, whether or not parts were marked dirty.
HRESULT RecordingDevice::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                       IDirect3DBaseTexture9* pDestinationTexture) {
    RecordedCall call;
    call.method = "UpdateTexture";
    call.object = pDestinationTexture;
    Log(std::move(call));
    if (HRESULT hr = Failure("UpdateTexture")) return hr;
    // The casts assume textures made by CreateTexture, the only kind this device hands out.
    auto* from = static_cast<RecordingTexture*>(static_cast<IDirect3DTexture9*>(pSourceTexture));
    auto* to = static_cast<RecordingTexture*>(static_cast<IDirect3DTexture9*>(pDestinationTexture));
    if (!from || !to || from->surfaces.size() != to->surfaces.size()) return D3DERR_INVALIDCALL;
    // Stops at the first level whose size or format differs; the levels before it have been copied
    // by then.
    for (size_t i = 0; i < from->surfaces.size(); ++i) {
        if (HRESULT hr = CopySurface(from->surfaces[i], to->surfaces[i])) return hr;
    }
    return S_OK;
}

// Draws and clears do not touch surface memory, so the bytes copied here are those written through
// LockRect or an earlier copy. The call is not logged.
HRESULT RecordingDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
    if (HRESULT hr = Failure("GetRenderTargetData")) return hr;
    return CopySurface(pRenderTarget, pDestSurface);
}

// ---- everything else: accepted and not recorded ----

UINT RecordingDevice::GetAvailableTextureMem() {
    return 0;
}

HRESULT RecordingDevice::EvictManagedResources() {
    return S_OK;
}

HRESULT RecordingDevice::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) {
    return S_OK;
}

void RecordingDevice::SetCursorPosition(int X, int Y, DWORD Flags) {}

BOOL RecordingDevice::ShowCursor(BOOL bShow) {
    return FALSE;
}

// Clears the out pointer and refuses, so the caller holds no object it would have to release. The
// other factories below that give no object answer in the same way.
HRESULT RecordingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) {
    if (pSwapChain) *pSwapChain = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDevice::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) {
    if (pSwapChain) *pSwapChain = nullptr;
    return D3DERR_NOTAVAILABLE;
}

// Agrees with GetSwapChain, which has none to give.
UINT RecordingDevice::GetNumberOfSwapChains() {
    return 0;
}

HRESULT RecordingDevice::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) {
    return S_OK;
}

HRESULT RecordingDevice::SetDialogBoxMode(BOOL bEnableDialogs) {
    return S_OK;
}

void RecordingDevice::SetGammaRamp(UINT iSwapChain, DWORD Flags, CONST D3DGAMMARAMP* pRamp) {}

void RecordingDevice::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) {}

HRESULT RecordingDevice::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) {
    if (ppVolumeTexture) *ppVolumeTexture = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) {
    if (ppCubeTexture) *ppCubeTexture = nullptr;
    return D3DERR_NOTAVAILABLE;
}

// Accepts the copy without moving pixels, unlike UpdateTexture, so a test cannot judge the result
// from the destination's bytes.
HRESULT RecordingDevice::UpdateSurface(IDirect3DSurface9* pSourceSurface, CONST RECT* pSourceRect, IDirect3DSurface9* pDestinationSurface, CONST POINT* pDestPoint) {
    return S_OK;
}


// Leaves the destination untouched. OverlayCaptureDevice overrides this for tests that need pixels
// from the front buffer.
HRESULT RecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
    return S_OK;
}

// No pixels are moved or scaled and nothing is logged; the call exists so that code which resolves
// or blits can run on.
HRESULT RecordingDevice::StretchRect(IDirect3DSurface9* pSourceSurface, CONST RECT* pSourceRect, IDirect3DSurface9* pDestSurface, CONST RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) {
    return S_OK;
}

HRESULT RecordingDevice::ColorFill(IDirect3DSurface9* pSurface, CONST RECT* pRect, D3DCOLOR color) {
    return S_OK;
}

// The tracked matrix is not multiplied: GetTransform goes on returning what SetTransform last
// stored.
HRESULT RecordingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) {
    return S_OK;
}

// Lights are accepted and forgotten, so they appear neither in the log nor in a state block.
HRESULT RecordingDevice::SetLight(DWORD Index, CONST D3DLIGHT9* pLight) {
    return S_OK;
}

HRESULT RecordingDevice::GetLight(DWORD Index, D3DLIGHT9* pLight) {
    return S_OK;
}

HRESULT RecordingDevice::LightEnable(DWORD Index, BOOL Enable) {
    return S_OK;
}

HRESULT RecordingDevice::GetLightEnable(DWORD Index, BOOL* pEnable) {
    return S_OK;
}

HRESULT RecordingDevice::SetClipPlane(DWORD Index, CONST float* pPlane) {
    return S_OK;
}

HRESULT RecordingDevice::GetClipPlane(DWORD Index, float* pPlane) {
    return S_OK;
}

HRESULT RecordingDevice::SetClipStatus(CONST D3DCLIPSTATUS9* pClipStatus) {
    return S_OK;
}

HRESULT RecordingDevice::GetClipStatus(D3DCLIPSTATUS9* pClipStatus) {
    return S_OK;
}

HRESULT RecordingDevice::ValidateDevice(DWORD* pNumPasses) {
    return S_OK;
}

HRESULT RecordingDevice::SetPaletteEntries(UINT PaletteNumber, CONST struct tagPALETTEENTRY* pEntries) {
    return S_OK;
}

HRESULT RecordingDevice::GetPaletteEntries(UINT PaletteNumber, struct tagPALETTEENTRY* pEntries) {
    return S_OK;
}

HRESULT RecordingDevice::SetCurrentTexturePalette(UINT PaletteNumber) {
    return S_OK;
}

HRESULT RecordingDevice::GetCurrentTexturePalette(UINT* PaletteNumber) {
    return S_OK;
}

// Does not pass through Log, so a scissor rectangle is missing from the log and from an open state
// block, although the name begins with "Set".
HRESULT RecordingDevice::SetScissorRect(CONST RECT* pRect) {
    return S_OK;
}

HRESULT RecordingDevice::GetScissorRect(RECT* pRect) {
    return S_OK;
}

HRESULT RecordingDevice::SetSoftwareVertexProcessing(BOOL bSoftware) {
    return S_OK;
}

BOOL RecordingDevice::GetSoftwareVertexProcessing() {
    return FALSE;
}

HRESULT RecordingDevice::SetNPatchMode(float nSegments) {
    return S_OK;
}

float RecordingDevice::GetNPatchMode() {
    return 0;
}

HRESULT RecordingDevice::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) {
    return S_OK;
}

// Without declarations, the code under test has to describe its vertices with SetFVF, which is
// tracked.
HRESULT RecordingDevice::CreateVertexDeclaration(CONST D3DVERTEXELEMENT9* pVertexElements, IDirect3DVertexDeclaration9** ppDecl) {
    if (ppDecl) *ppDecl = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
    return S_OK;
}

HRESULT RecordingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
    if (ppDecl) *ppDecl = nullptr;
    return D3DERR_NOTAVAILABLE;
}

// Shader creation is refused for vertices here and for pixels below, which leaves callers the
// fixed-function pipeline, the one whose states this device tracks.
HRESULT RecordingDevice::CreateVertexShader(CONST DWORD* pFunction, IDirect3DVertexShader9** ppShader) {
    if (ppShader) *ppShader = nullptr;
    return D3DERR_NOTAVAILABLE;
}

// Accepts the null that fixed-function code passes to switch shaders off. The device makes no
// shader objects, so it has none to keep.
HRESULT RecordingDevice::SetVertexShader(IDirect3DVertexShader9* pShader) {
    return S_OK;
}

HRESULT RecordingDevice::GetVertexShader(IDirect3DVertexShader9** ppShader) {
    if (ppShader) *ppShader = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDevice::SetVertexShaderConstantF(UINT StartRegister, CONST float* pConstantData, UINT Vector4fCount) {
    return S_OK;
}

HRESULT RecordingDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) {
    return S_OK;
}

HRESULT RecordingDevice::SetVertexShaderConstantI(UINT StartRegister, CONST int* pConstantData, UINT Vector4iCount) {
    return S_OK;
}

HRESULT RecordingDevice::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) {
    return S_OK;
}

HRESULT RecordingDevice::SetVertexShaderConstantB(UINT StartRegister, CONST BOOL* pConstantData, UINT BoolCount) {
    return S_OK;
}

HRESULT RecordingDevice::GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) {
    return S_OK;
}

HRESULT RecordingDevice::SetStreamSourceFreq(UINT StreamNumber, UINT Setting) {
    return S_OK;
}

HRESULT RecordingDevice::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) {
    return S_OK;
}

// Refused like vertex shaders, so colour is combined through the texture stage states and can be
// checked there.
HRESULT RecordingDevice::CreatePixelShader(CONST DWORD* pFunction, IDirect3DPixelShader9** ppShader) {
    if (ppShader) *ppShader = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDevice::SetPixelShader(IDirect3DPixelShader9* pShader) {
    return S_OK;
}

HRESULT RecordingDevice::GetPixelShader(IDirect3DPixelShader9** ppShader) {
    if (ppShader) *ppShader = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDevice::SetPixelShaderConstantF(UINT StartRegister, CONST float* pConstantData, UINT Vector4fCount) {
    return S_OK;
}

HRESULT RecordingDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) {
    return S_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantI(UINT StartRegister, CONST int* pConstantData, UINT Vector4iCount) {
    return S_OK;
}

HRESULT RecordingDevice::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) {
    return S_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantB(UINT StartRegister, CONST BOOL* pConstantData, UINT BoolCount) {
    return S_OK;
}

HRESULT RecordingDevice::GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) {
    return S_OK;
}

HRESULT RecordingDevice::DrawRectPatch(UINT Handle, CONST float* pNumSegs, CONST D3DRECTPATCH_INFO* pRectPatchInfo) {
    return S_OK;
}

HRESULT RecordingDevice::DrawTriPatch(UINT Handle, CONST float* pNumSegs, CONST D3DTRIPATCH_INFO* pTriPatchInfo) {
    return S_OK;
}

HRESULT RecordingDevice::DeletePatch(UINT Handle) {
    return S_OK;
}

// Refuses every query type, so the caller has to manage without occlusion results or a fence to
// wait on.
HRESULT RecordingDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) {
    if (ppQuery) *ppQuery = nullptr;
    return D3DERR_NOTAVAILABLE;
}
}  // namespace orv::test
