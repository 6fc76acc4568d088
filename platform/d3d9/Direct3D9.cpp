// IDirect3D9: one adapter per monitor of the user layer (or per adapter of a test's machine description),
// their modes, device types, formats and caps, and CreateDevice. Also the shared GL space and the test hooks.
#include "d3d9/D3D9TestHooks.h"
#include "d3d9/Device.h"
#include "internal/window_seam.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace d3d9gl {

// ---------------------------------------------------------------------------------------------------------
// Shared GL space

namespace share {
namespace {
// Number of Acquire calls not yet matched by a Release. The root window and context are made when
// it leaves zero and torn down when it returns there.
int g_users = 0;
SDL_Window* g_rootWindow = nullptr;
SDL_GLContext g_rootContext = nullptr;
// Record of what SDL has current, kept so that SetCurrent can skip redundant switches. It holds
// true as long as every switch goes through this namespace; a direct SDL_GL_MakeCurrent elsewhere
// would leave it stale.
SDL_Window* g_currentWindow = nullptr;
void* g_currentContext = nullptr;
}  // namespace

// Takes one use of the shared space; the first one creates the hidden root window and its context.
// The count rises even when creation fails, so later calls return false without a new attempt
// until Release has brought the count back to zero.
bool Acquire() {
    if (g_users++ > 0) return g_rootContext != nullptr;
    if (!plat::EnsureVideo()) return false;
    // SDL reads these attributes when the window and context are created, so they have to be set
    // first. The compatibility profile keeps older GL features available, and sharing is turned
    // off because the root has no context to share with.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    g_rootWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (g_rootWindow) g_rootContext = SDL_GL_CreateContext(g_rootWindow);
    if (g_rootContext) {
        // SDL makes a newly created context current, so the record is updated here without another
        // switch.
        g_currentWindow = g_rootWindow;
        g_currentContext = g_rootContext;
    }
    return g_rootContext != nullptr;
}

// Gives back one use and destroys the root on the last. The context is unbound and deleted before
// its window is destroyed, and all four pointers are cleared so that the next Acquire starts
// afresh.
void Release() {
    if (--g_users > 0) return;
    if (g_rootContext) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(g_rootContext);
    }
    if (g_rootWindow) SDL_DestroyWindow(g_rootWindow);
    g_rootContext = nullptr;
    g_rootWindow = nullptr;
    g_currentWindow = nullptr;
    g_currentContext = nullptr;
    // A Release without a matching Acquire would leave the count negative, and the next Acquire
    // would then not count correctly; zero restores the starting state.
    g_users = 0;
}

// Ensures that some context of the space is current, for GL work that touches shared objects and
// does not care which context it runs in. It keeps the one already bound, falls back to the root,
// and returns false when there is neither.
bool MakeAnyCurrent() {
    if (g_currentContext) return true;
    if (!g_rootContext) return false;
    SDL_GL_MakeCurrent(g_rootWindow, g_rootContext);
    g_currentWindow = g_rootWindow;
    g_currentContext = g_rootContext;
    return true;
}

namespace {
// Running total that NoteDeletion raises and nothing here resets. Comparing two readings of
// DeletionCount tells whether a deletion was noted in between.
uint64_t g_deletions = 0;
}  // namespace

uint64_t DeletionCount() { return g_deletions; }
void NoteDeletion() { ++g_deletions; }

void* RootContext() { return g_rootContext; }
SDL_Window* RootWindow() { return g_rootWindow; }
void* CurrentContext() { return g_currentContext; }

// Switches contexts, doing nothing when the wanted one is already recorded as current. The test
// looks at the context alone, so the same context with a different window does not cause a switch.
void SetCurrent(SDL_Window* window, void* context) {
    if (context == g_currentContext) return;
    if (g_currentContext) glFlush();  // other contexts see this one's writes
    // A null context means going back to the root, which keeps a context bound, for example when a
    // device gives up its own. The window argument is replaced too, since the pair must belong
    // together.
    if (!context) {
        window = g_rootWindow;
        context = g_rootContext;
    }
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    g_currentWindow = window;
    g_currentContext = context;
}

}  // namespace share

// ---------------------------------------------------------------------------------------------------------
// The machine

namespace {

std::vector<AdapterDesc> g_testMachine;
// Chooses between the two machines: while it is set, Adapters returns the test list and the
// monitors are not read.
bool g_hasTestMachine = false;
std::vector<AdapterDesc> g_realMachine;
// Result forced on every creation while it is a failure code; S_OK, or any other success code,
// switches it off.
HRESULT g_failAll = S_OK;
struct ModeFailure {
    UINT width, height;
    D3DFORMAT format;
    HRESULT result;
};
// Searched in order by CreationFailure, so the earliest matching entry decides.
std::vector<ModeFailure> g_modeFailures;
// Display mode set on each adapter, by ordinal. A width of 0 marks a slot with no mode set, and
// ordinals of 16 and above have no slot: setting one is ignored and reading one reports none.
std::vector<D3DDISPLAYMODE> g_adapterModes(16);

const std::vector<D3DFORMAT>& DefaultDepthFormats() {
    static const std::vector<D3DFORMAT> formats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
    return formats;
}

// Builds the mode list for an adapter that brings none: the standard sizes that fit the desktop,
// in both formats, with the desktop size itself always present. A 1366x768 desktop takes 640x480,
// 800x600, 1024x768 and 1280x720, then gets 1366x768 appended, so it has five modes per format and
// ten in all.
std::vector<D3DDISPLAYMODE> StandardModes(UINT width, UINT height, UINT refreshHz) {
    static const UINT kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
                                     {1280, 1024}, {1600, 1200}, {1920, 1080}, {1920, 1200}};
    std::vector<D3DDISPLAYMODE> modes;
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        bool haveDesktop = false;
        for (auto& s : kSizes) {
            if (s[0] > width || s[1] > height) continue;
            modes.push_back({s[0], s[1], refreshHz, format});
            haveDesktop |= s[0] == width && s[1] == height;
        }
        // Added only when no table entry equals the desktop; a 1920x1080 desktop is already in the
        // table and would otherwise be listed twice.
        if (!haveDesktop) modes.push_back({width, height, refreshHz, format});
    }
    return modes;
}

// A stable identifier per adapter, made from its ordinal and description.
GUID AdapterGuid(UINT ordinal, const std::string& description) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in by xor and then multiplied, so the order of the characters matters
    // too. The cast to uint8_t keeps characters above 127 from being sign-extended into the upper
    // bits.
    for (char c : description) h = (h ^ uint8_t(c)) * 1099511628211ull;
    GUID g;
    g.Data1 = 0x4f52564eu;  // "ORVN"
    g.Data2 = 0xd3d9;
    // The low 12 bits carry the ordinal, so two adapters with the same text still differ: ordinal
    // 2 gives 0x4002.
    g.Data3 = WORD(0x4000 | (ordinal & 0x0fff));
    for (int i = 0; i < 8; ++i) g.Data4[i] = uint8_t(h >> (8 * i));
    return g;
}

// Called by EnumDisplayMonitors once per monitor, with the target list passed through data. It
// fills in what Windows reports and leaves the rest to CompleteAdapter.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<std::vector<AdapterDesc>*>(data);
    MONITORINFOEXA info = {};
    // The size tells GetMonitorInfoA that this is the extended structure, with room for the device
    // name.
    info.cbSize = sizeof info;
    // Returning TRUE continues the enumeration, so a monitor that cannot be queried is left out
    // without losing those after it.
    if (!GetMonitorInfoA(monitor, reinterpret_cast<MONITORINFO*>(&info))) return TRUE;
    AdapterDesc a;
    a.monitor = monitor;
    a.rect = info.rcMonitor;
    a.deviceName = info.szDevice;
    DEVMODEA settings = {};
    settings.dmSize = sizeof(settings);
    if (EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &settings) && settings.dmDisplayFrequency > 1)
        a.desktop.RefreshRate = settings.dmDisplayFrequency;  // 0 and 1 stand for the hardware's default
    bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    // The primary monitor goes to the front and so becomes adapter 0, which Direct3D programs take
    // as the default; the others keep their enumeration order.
    if (primary)
        list->insert(list->begin(), a);
    else
        list->push_back(a);
    return TRUE;
}

// Fills the gaps in a description, for real and test adapters alike. The order matters: the
// standard modes need the size and refresh rate settled first, and the identifier hashes the final
// description and device name.
void CompleteAdapter(AdapterDesc& a, UINT ordinal) {
    // An empty or inverted rectangle gives a size of 1 instead of zero or a huge unsigned number.
    // The desktop size is always taken from the rectangle, whatever the description held.
    UINT w = UINT(std::max<LONG>(1, a.rect.right - a.rect.left));
    UINT h = UINT(std::max<LONG>(1, a.rect.bottom - a.rect.top));
    if (a.desktop.Format == D3DFMT_UNKNOWN) a.desktop.Format = D3DFMT_X8R8G8B8;
    a.desktop.Width = w;
    a.desktop.Height = h;
    if (a.desktop.RefreshRate == 0) a.desktop.RefreshRate = kDefaultRefreshHz;
    if (a.modes.empty()) a.modes = StandardModes(w, h, a.desktop.RefreshRate);
    if (a.depthFormats.empty()) a.depthFormats = DefaultDepthFormats();
    if (a.description.empty()) a.description = "Mesa OpenGL display adapter";
    if (a.deviceName.empty()) {
        char name[32];
        // Windows numbers its display names from 1, so ordinal 0 becomes DISPLAY1.
        snprintf(name, sizeof name, "\\\\.\\DISPLAY%u", ordinal + 1);
        a.deviceName = name;
    }
    a.identifier = AdapterGuid(ordinal, a.description + a.deviceName);
}

}  // namespace

namespace {
bool g_realMachineRead = false;

// The monitors are read when a Direct3D object is made (as Direct3D enumerates its adapters then), so the
// list, and pointers into it, stay put while it is used.
void ReadRealMachine() {
    // Emptying the list invalidates pointers handed out from the earlier one, so a result of Find
    // must not be kept across the creation of another Direct3D object.
    g_realMachine.clear();
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&g_realMachine));
    // The primary monitor is at the front, so this cut can only drop secondary ones. It comes
    // before completion, which gives each remaining adapter its final ordinal.
    if (g_realMachine.size() > 9) g_realMachine.resize(9);
    for (UINT i = 0; i < g_realMachine.size(); ++i) CompleteAdapter(g_realMachine[i], i);
    g_realMachineRead = true;
}
}  // namespace

// Current adapter list, indexed by ordinal. The monitors are read here only if nothing has read
// them yet; RefreshAdapters does the later re-reads.
const std::vector<AdapterDesc>& Adapters() {
    if (g_hasTestMachine) return g_testMachine;
    if (!g_realMachineRead) ReadRealMachine();
    return g_realMachine;
}

// Failure to simulate for a device of this size and format, or S_OK for none. The environment
// variable wins over FailAllDevices, which wins over the FailMode entries. An entry with
// D3DFMT_UNKNOWN matches every format at its size.
HRESULT CreationFailure(UINT width, UINT height, D3DFORMAT format) {
    const char* env = std::getenv("ORVANEL_D3D_FAIL");
    if (env && std::strcmp(env, "1") == 0) return D3DERR_NOTAVAILABLE;
    if (FAILED(g_failAll)) return g_failAll;
    for (const auto& f : g_modeFailures)
        if (f.width == width && f.height == height && (f.format == D3DFMT_UNKNOWN || f.format == format))
            return f.result;
    return S_OK;
}

// Records the mode an adapter was switched to; null clears the record, so GetAdapterDisplayMode
// reports the desktop again.
void SetAdapterMode(UINT adapter, const D3DDISPLAYMODE* mode) {
    if (adapter >= g_adapterModes.size()) return;
    g_adapterModes[adapter] = mode ? *mode : D3DDISPLAYMODE();
}

// Returns false and leaves the output untouched when no mode is recorded, which lets the caller
// supply its own fallback.
bool AdapterMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter >= g_adapterModes.size() || g_adapterModes[adapter].Width == 0) return false;
    *mode = g_adapterModes[adapter];
    return true;
}

// Describes what this layer can do. These values have to agree with the checks below and with the
// generated shaders: a capability claimed here may be used by a program without any further
// question.
void FillCaps(const AdapterDesc& adapter, UINT ordinal, D3DDEVTYPE type, D3DCAPS9* c) {
    if (adapter.hasCapsOverride) {
        *c = adapter.capsOverride;
        // The override replaces everything except the type and ordinal, which must describe the
        // adapter being asked about and not the one the caps were taken from.
        c->DeviceType = type;
        c->AdapterOrdinal = ordinal;
        return;
    }
    *c = D3DCAPS9();
    c->DeviceType = type;
    c->AdapterOrdinal = ordinal;
    c->Caps2 = D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
    c->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
    c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                 D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                 D3DDEVCAPS_PUREDEVICE;
    c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP |
                           D3DPMISCCAPS_BLENDOP;
    c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                    D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                    D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST;
    // One bit for each of the eight comparison functions, from never to always.
    const DWORD cmp = 0xff;
    c->ZCmpCaps = cmp;
    c->AlphaCmpCaps = cmp;
    const DWORD blend = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR |
                        D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                        D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR |
                        D3DPBLENDCAPS_SRCALPHASAT | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA |
                        D3DPBLENDCAPS_BLENDFACTOR;
    c->SrcBlendCaps = blend;
    c->DestBlendCaps = blend;
    c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                   D3DPSHADECAPS_FOGGOURAUD;
    c->TextureCaps =
        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_MIPMAP;
    const DWORD filter = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                         D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c->TextureFilterCaps = filter;
    c->StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                            D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
    c->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
    c->MaxTextureWidth = 8192;
    c->MaxTextureHeight = 8192;
    c->MaxTextureRepeat = 8192;
    c->MaxTextureAspectRatio = 8192;
    c->MaxAnisotropy = 1;
    c->MaxVertexW = 1e10f;
    c->GuardBandLeft = -32768.f;
    c->GuardBandTop = -32768.f;
    c->GuardBandRight = 32768.f;
    c->GuardBandBottom = 32768.f;
    c->StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                     D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
    // The low word is the number of texture coordinate sets a vertex may carry, here 8; the flag
    // above it adds point size.
    c->FVFCaps = 8 | D3DFVFCAPS_PSIZE;
    // Bit n-1 stands for texture operation n, so 26 set bits cover D3DTOP_DISABLE to D3DTOP_LERP,
    // the range ValidOp accepts. The three operations removed have no case of their own in OpExpr.
    c->TextureOpCaps =
        0x03ffffff & ~(D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE | D3DTEXOPCAPS_PREMODULATE);
    c->MaxTextureBlendStages = 4;
    c->MaxSimultaneousTextures = 4;
    c->VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_LOCALVIEWER;
    // The generated vertex shader lights with emissive and ambient terms alone, so no light can be
    // active.
    c->MaxActiveLights = 0;
    c->MaxUserClipPlanes = 0;
    c->MaxVertexBlendMatrices = 1;
    c->MaxPointSize = 64.f;
    c->MaxPrimitiveCount = 0xfffff;
    // Matches CheckDeviceFormat, which accepts 16-bit indices only.
    c->MaxVertexIndex = 0xffff;
    c->MaxStreams = 1;
    c->MaxStreamStride = 255;
    // Version 0.0 tells programs that there are no programmable shaders, so they stay on the
    // fixed-function path.
    c->VertexShaderVersion = D3DVS_VERSION(0, 0);
    c->PixelShaderVersion = D3DPS_VERSION(0, 0);
    c->MasterAdapterOrdinal = ordinal;
    c->AdapterOrdinalInGroup = 0;
    c->NumberOfAdaptersInGroup = 1;
    c->NumSimultaneousRTs = 1;
}

// ---------------------------------------------------------------------------------------------------------
// IDirect3D9

class Direct3D9 final : public IDirect3D9, public RefCounted {
public:
    // Answers for the two interfaces the object implements. The cast picks the interface base,
    // since the class has a second base whose address may differ, and the caller receives a
    // reference of its own.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDirect3D9) {
            *object = static_cast<IDirect3D9*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(RegisterSoftwareDevice)(void*) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD_(UINT, GetAdapterCount)() override { return UINT(Adapters().size()); }

    STDMETHOD(GetAdapterIdentifier)(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override {
        const AdapterDesc* a = Find(adapter);
        if (!a || !id) return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER9();
        snprintf(id->Driver, sizeof id->Driver, "%s", "orvanel-d3d9gl");
        snprintf(id->Description, sizeof id->Description, "%s", a->description.c_str());
        snprintf(id->DeviceName, sizeof id->DeviceName, "%s", a->deviceName.c_str());
        // Reported as zero when the caller asked to leave the version out.
        id->DriverVersion.QuadPart = (flags & D3DENUM_NO_DRIVERVERSION) ? 0 : 0x0009000000000001LL;
        id->VendorId = 0x1af4;
        id->DeviceId = 0x0d39;
        id->DeviceIdentifier = a->identifier;
        id->WHQLLevel = (flags & D3DENUM_WHQL_LEVEL) ? 1 : 0;
        return D3D_OK;
    }

    // Counts the modes whose format matches exactly. EnumAdapterModes filters the same way, so its
    // valid indices run from 0 to this count minus 1.
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT adapter, D3DFORMAT format) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return 0;
        return UINT(std::count_if(a->modes.begin(), a->modes.end(),
                                  [&](const D3DDISPLAYMODE& m) { return m.Format == format; }));
    }

    STDMETHOD(EnumAdapterModes)(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override {
        const AdapterDesc* a = Find(adapter);
        if (!a || !mode) return D3DERR_INVALIDCALL;
        for (const auto& m : a->modes) {
            if (m.Format != format) continue;
            // The index counts down over matching modes only. With index 1, the first match lowers
            // it to 0 and the second is returned; running out of matches is an invalid call.
            if (index-- == 0) {
                *mode = m;
                return D3D_OK;
            }
        }
        return D3DERR_INVALIDCALL;
    }

    STDMETHOD(GetAdapterDisplayMode)(UINT adapter, D3DDISPLAYMODE* mode) override {
        const AdapterDesc* a = Find(adapter);
        if (!a || !mode) return D3DERR_INVALIDCALL;
        // A mode recorded by SetAdapterMode takes precedence over the desktop.
        if (!AdapterMode(adapter, mode)) *mode = a->desktop;
        return D3D_OK;
    }

    STDMETHOD(CheckDeviceType)
    (UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
        // In a window the display format must be that of the desktop, as the mode is not changed;
        // full screen needs at least one listed mode in the format.
        if (windowed ? displayFormat != a->desktop.Format : !HasModeFormat(*a, displayFormat))
            return D3DERR_NOTAVAILABLE;
        // An unknown back buffer format means "use the desktop's", which makes sense only in a
        // window.
        if (backBufferFormat == D3DFMT_UNKNOWN) return windowed ? D3D_OK : D3DERR_INVALIDCALL;
        return BackBufferMatches(displayFormat, backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    STDMETHOD(CheckDeviceFormat)
    (UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE rtype,
     D3DFORMAT format) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
        // Depth formats are looked up in the adapter's own list and must be handled first, as the
        // general checks below know nothing of that list.
        if (usage & D3DUSAGE_DEPTHSTENCIL) {
            bool ok = (rtype == D3DRTYPE_SURFACE || rtype == D3DRTYPE_TEXTURE) &&
                      std::find(a->depthFormats.begin(), a->depthFormats.end(), format) != a->depthFormats.end();
            return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        switch (rtype) {
        case D3DRTYPE_SURFACE:
        case D3DRTYPE_TEXTURE:
            // A render target must pass both tests, the one for targets and the one for textures.
            if ((usage & D3DUSAGE_RENDERTARGET) && !IsRenderTargetFormat(format)) return D3DERR_NOTAVAILABLE;
            return IsTextureFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        case D3DRTYPE_VERTEXBUFFER: return format == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
        case D3DRTYPE_INDEXBUFFER: return format == D3DFMT_INDEX16 ? D3D_OK : D3DERR_NOTAVAILABLE;
        default: return D3DERR_NOTAVAILABLE;
        }
    }

    STDMETHOD(CheckDeviceMultiSampleType)
    (UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE ms, DWORD* quality) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        // The quality count is written before the verdict, so it is filled in on a refusal too:
        // one level without multisampling, none for any other type.
        if (quality) *quality = ms == D3DMULTISAMPLE_NONE ? 1 : 0;
        return ms == D3DMULTISAMPLE_NONE && TypeAvailable(*a, type) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    STDMETHOD(CheckDepthStencilMatch)
    (UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        if (!TypeAvailable(*a, type) || !IsRenderTargetFormat(renderTargetFormat)) return D3DERR_NOTAVAILABLE;
        bool ok = std::find(a->depthFormats.begin(), a->depthFormats.end(), depthFormat) != a->depthFormats.end();
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    STDMETHOD(CheckDeviceFormatConversion)(UINT adapter, D3DDEVTYPE type, D3DFORMAT src, D3DFORMAT dst) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return D3DERR_INVALIDCALL;
        return TypeAvailable(*a, type) && IsRenderTargetFormat(src) && IsRenderTargetFormat(dst) ? D3D_OK
                                                                                                 : D3DERR_NOTAVAILABLE;
    }

    STDMETHOD(GetDeviceCaps)(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        const AdapterDesc* a = Find(adapter);
        if (!a || !caps) return D3DERR_INVALIDCALL;
        if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
        FillCaps(*a, adapter, type, caps);
        return D3D_OK;
    }

    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT adapter) override {
        const AdapterDesc* a = Find(adapter);
        if (!a) return nullptr;
        if (a->monitor) return a->monitor;
        // An adapter without a monitor handle is located by the centre of its rectangle:
        // 1920..3840 by 0..1080 gives (2880, 540). The result is null if no real monitor covers
        // that point.
        POINT centre = {(a->rect.left + a->rect.right) / 2, (a->rect.top + a->rect.bottom) / 2};
        return MonitorFromPoint(centre, MONITOR_DEFAULTTONULL);
    }

    STDMETHOD(CreateDevice)
    (UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* pp,
     IDirect3DDevice9** out) override {
        // The output is cleared before the remaining checks, so a failed call leaves null there
        // and not an old pointer.
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        const AdapterDesc* a = Find(adapter);
        if (!a || !pp) return D3DERR_INVALIDCALL;
        if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
        const DWORD vp = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                     D3DCREATE_MIXED_VERTEXPROCESSING);
        // Exactly one of the three vertex processing flags must be set. None, or a combination
        // such as software with hardware, equals none of the single values and is refused.
        if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            vp != D3DCREATE_MIXED_VERTEXPROCESSING)
            return D3DERR_INVALIDCALL;
        auto* device = new Device(this, adapter, type, focus, behavior);
        HRESULT hr = device->Init(pp);
        if (FAILED(hr)) {
            // Init can fail partway, so the device is given up through its reference count like
            // any other.
            device->Release();
            return hr;
        }
        *out = device;
        return D3D_OK;
    }

    // Bounds-checked lookup that every method starts from; null means that the ordinal is out of
    // range. The pointer is valid only as long as the list stays as it is.
    static const AdapterDesc* Find(UINT adapter) {
        const auto& list = Adapters();
        return adapter < list.size() ? &list[adapter] : nullptr;
    }

private:
    static bool TypeAvailable(const AdapterDesc& a, D3DDEVTYPE type) {
        // Any type other than HAL and REF, such as a software device, is unavailable on every
        // adapter.
        return (type == D3DDEVTYPE_HAL && a.hal) || (type == D3DDEVTYPE_REF && a.ref);
    }
    static bool HasModeFormat(const AdapterDesc& a, D3DFORMAT format) {
        return std::any_of(a.modes.begin(), a.modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == format; });
    }
    static bool BackBufferMatches(D3DFORMAT display, D3DFORMAT back) {
        switch (display) {
        // The back buffer may add alpha where the display format has unused bits. No colour
        // conversion is offered, and 5-6-5 has no spare bits for alpha.
        case D3DFMT_X8R8G8B8: return back == D3DFMT_X8R8G8B8 || back == D3DFMT_A8R8G8B8;
        case D3DFMT_R5G6B5: return back == D3DFMT_R5G6B5;
        case D3DFMT_X1R5G5B5: return back == D3DFMT_X1R5G5B5 || back == D3DFMT_A1R5G5B5;
        default: return false;
        }
    }
};

const AdapterDesc* FindAdapter(UINT adapter) { return Direct3D9::Find(adapter); }

void RefreshAdapters() {
    if (!g_hasTestMachine) ReadRealMachine();
}

// These three serve code that knows Direct3D9 only as a forward declaration, since the class body
// is in this source file.
IDirect3D9* AsInterface(Direct3D9* d3d) { return d3d; }
void AddRefD3D(Direct3D9* d3d) { d3d->AddRef(); }
void ReleaseD3D(Direct3D9* d3d) { d3d->Release(); }

}  // namespace d3d9gl

extern "C" IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) {
    // The version must match exactly; a program built against another header gets null, as from
    // the real runtime.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    d3d9gl::RefreshAdapters();
    return new d3d9gl::Direct3D9();
}

// ---------------------------------------------------------------------------------------------------------
// Test hooks

namespace d3d9test {

// Replaces the adapters with a test's description; an empty list returns to the real monitors.
// Fields left blank are completed as for a monitor, so a test states only what it cares about.
// Pointers into the previous test list become invalid.
void DescribeMachine(const std::vector<AdapterSpec>& adapters) {
    using namespace d3d9gl;
    g_testMachine.clear();
    g_hasTestMachine = !adapters.empty();
    for (UINT i = 0; i < adapters.size(); ++i) {
        const AdapterSpec& s = adapters[i];
        AdapterDesc a;
        a.rect = s.rect;
        a.description = s.description;
        a.desktop.Format = s.desktopFormat;
        a.desktop.RefreshRate = s.refreshRate;
        a.modes = s.modes;
        a.hal = s.hal;
        a.ref = s.ref;
        a.depthFormats = s.depthFormats;
        a.hasCapsOverride = s.overrideCaps;
        a.capsOverride = s.caps;
        CompleteAdapter(a, i);
        g_testMachine.push_back(a);
    }
}

void SetDeviceLost(IDirect3DDevice9* device, bool lost) {
    // The cast assumes a device created by this layer; a wrapper around one would not do.
    if (device) static_cast<d3d9gl::Device*>(device)->SetTestLost(lost);
}

void FailAllDevices(HRESULT result) { d3d9gl::g_failAll = result; }

// Entries add up, and a second one for the same mode does not replace the first.
// ClearCreateFailures removes them all, together with the general failure, but has no effect on
// the environment variable.
void FailMode(UINT width, UINT height, D3DFORMAT format, HRESULT result) {
    d3d9gl::g_modeFailures.push_back({width, height, format, result});
}

void ClearCreateFailures() {
    d3d9gl::g_failAll = S_OK;
    d3d9gl::g_modeFailures.clear();
}

unsigned long long GlStateChanges(IDirect3DDevice9* device) {
    return device ? static_cast<d3d9gl::Device*>(device)->glStateChanges() : 0;
}

}  // namespace d3d9test
