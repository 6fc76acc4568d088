// Device life: creation on the window's own GL context, loss while a full-screen window is in the background,
// Reset (refused while the application holds default-pool resources or state blocks), Present (paced to the
// display by PresentPacing where the driver cannot wait for it), the front buffer, resource creation, render
// targets and surface copies.
#include "d3d9/Device.h"
#include "d3d9/WindowImage.h"

#include "internal/window_seam.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace d3d9gl {

namespace {

// Compares size and format only. The refresh rate is left out, so a requested rate that no listed
// mode has does not by itself refuse a full-screen device.
bool ModeListed(const AdapterDesc& a, UINT w, UINT h, D3DFORMAT f) {
    return std::any_of(a.modes.begin(), a.modes.end(),
                       [&](const D3DDISPLAYMODE& m) { return m.Width == w && m.Height == h && m.Format == f; });
}

// Drops the alpha channel, because displays are compared in formats without one: A8R8G8B8 becomes
// X8R8G8B8 and A1R5G5B5 becomes X1R5G5B5. Anything else, R5G6B5 for instance, is its own display
// format.
D3DFORMAT DisplayFormatOf(D3DFORMAT backBuffer) {
    switch (backBuffer) {
    case D3DFMT_A8R8G8B8: return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5: return D3DFMT_X1R5G5B5;
    default: return backBuffer;
    }
}

// On an X8R8G8B8 desktop this accepts X8R8G8B8 and A8R8G8B8 back buffers and refuses R5G6B5: alpha
// may differ, the colour layout may not.
bool BackBufferFits(D3DFORMAT display, D3DFORMAT back) { return DisplayFormatOf(back) == display; }

}  // namespace

// Only stores the parameters and takes a reference on the Direct3D object; the GL side is built by
// Init. Since Init can stop part way, the destructor must cope with a device that has no context
// or no swap chain objects.
Device::Device(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior)
    : d3d_(d3d), adapter_(adapter), type_(type), focus_(focus), behavior_(behavior) {
    AddRefD3D(d3d_);
}

// The order matters. GL objects go while their context exists and is current, the swap chain
// objects follow because they need the context too, then the context itself, and the hold on the
// share group last, since its root window is what MakeCurrent falls back on when the device's
// window is gone.
Device::~Device() {
    if (recording_) {
        recording_->Release();
        recording_ = nullptr;
    }
    if (context_) {
        MakeCurrent();
        // Reset here by hand: left to member destruction, the program cache would go only after
        // the context had been deleted.
        programs_.reset();
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        glDeleteFramebuffers(2, scratchFramebuffer_);
        if (streamBuffer_) glDeleteBuffers(1, &streamBuffer_);
        if (streamIndexBuffer_) glDeleteBuffers(1, &streamIndexBuffer_);
        glDeleteSamplers(kMaxStages, samplers_);
    }
    DestroySwapChainObjects();
    if (context_) {
        // Nothing may stay current when the context is deleted, or the tracker would go on naming
        // a dead context and a later MakeCurrent could compare against it.
        share::SetCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (!pp_.Windowed) SetAdapterMode(adapter_, nullptr);
    if (shared_) share::Release();
    ReleaseD3D(d3d_);
}

// Runs when the application's last reference goes, and again from Reset to drop the bindings. A
// bound resource is held by the device while the resource holds the device, so without this step
// the two would keep each other alive and neither would be destroyed.
void Device::OnPublicZero() {
    if (recording_) {
        recording_->Release();
        recording_ = nullptr;
    }
    // Bindings hold their objects; dropping them lets those objects (and their hold on us) go.
    for (int i = 0; i < kMaxStages; ++i) ReferenceTexture(state_.textures[i], false), state_.textures[i] = nullptr;
    if (state_.stream.buffer) state_.stream.buffer->Unbind();
    state_.stream.buffer = nullptr;
    if (state_.indices) state_.indices->Unbind();
    state_.indices = nullptr;
    // The back buffer and the automatic depth buffer are set without Bind, so they must not get an
    // Unbind here. The device owns them and deletes them itself in DestroySwapChainObjects.
    if (renderTarget_ && renderTarget_ != backBuffer_) renderTarget_->Unbind();
    renderTarget_ = backBuffer_;
    if (depthStencil_ && depthStencil_ != autoDepth_) depthStencil_->Unbind();
    depthStencil_ = autoDepth_;
}

// Null is accepted, so callers can run it over the whole texture array without looking at which
// stages are in use.
void Device::ReferenceTexture(BaseTexture* t, bool add) {
    if (!t) return;
    if (add)
        t->Bind();
    else
        t->Unbind();
}

HRESULT Device::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        *object = static_cast<IDirect3DDevice9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Compares with the share tracker and not with SDL, so a context switch made behind the tracker's
// back goes unnoticed here. Code that lets SDL change the context has to correct the tracker
// first, as Init does after creating one.
void Device::MakeCurrent() {
    if (share::CurrentContext() == context_) return;
    // A context may outlive its window (a preview whose host went away): it then draws with the root window.
    SDL_Window* w = plat::SdlWindowOf(window_) == sdlWindow_ ? sdlWindow_ : share::RootWindow();
    share::SetCurrent(w, context_);
}

// Works on a copy: `in` is not changed and `out` is written only on success, with the defaults
// filled in. Init and Reset pass the completed values on to the application only once the whole
// operation has succeeded.
bool Device::ValidatePresentParameters(D3DPRESENT_PARAMETERS* in, D3DPRESENT_PARAMETERS* out) {
    const AdapterDesc* a = FindAdapter(adapter_);
    if (!a || !in) return false;
    D3DPRESENT_PARAMETERS p = *in;
    if (p.BackBufferCount > 3) return false;
    // Zero asks for the default of one. Counts up to 3 are accepted, but CreateSwapChainObjects
    // makes a single surface, and GetBackBuffer returns it for each index below the count.
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return false;
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) return false;
    HWND window = p.hDeviceWindow ? p.hDeviceWindow : focus_;
    if (!window) return false;
    if (p.Windowed) {
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = a->desktop.Format;
        if (!BackBufferFits(a->desktop.Format, p.BackBufferFormat)) return false;
        // A zero dimension is taken from the client area, each one on its own: width 0 and height
        // 600 in an 800 × 580 client area give 800 × 600. An empty client area, as of a minimized
        // window, gives 1, so the images always have some storage.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            RECT client = {};
            GetClientRect(window, &client);
            if (p.BackBufferWidth == 0) p.BackBufferWidth = UINT(std::max<LONG>(1, client.right - client.left));
            if (p.BackBufferHeight == 0) p.BackBufferHeight = UINT(std::max<LONG>(1, client.bottom - client.top));
        }
        p.FullScreen_RefreshRateInHz = 0;
    } else {
        // Full screen fills in no sizes: the back buffer must match a listed mode exactly. An
        // A8R8G8B8 back buffer of 1024 × 768 is looked up as 1024 × 768 in X8R8G8B8.
        if (!ModeListed(*a, p.BackBufferWidth, p.BackBufferHeight, DisplayFormatOf(p.BackBufferFormat))) return false;
    }
    // The depth format is looked at only when an automatic depth buffer is asked for; otherwise
    // the field may hold anything.
    if (p.EnableAutoDepthStencil &&
        std::find(a->depthFormats.begin(), a->depthFormats.end(), p.AutoDepthStencilFormat) == a->depthFormats.end())
        return false;
    if (p.PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT && p.PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
        p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
        return false;
    *out = p;
    return true;
}

// Builds the context, the per-context objects and the swap chain in that order. A failure returns
// at once without undoing anything: what was made stays in the members, and the destructor takes
// it down. The requested failures are checked first, before any GL work.
HRESULT Device::Init(D3DPRESENT_PARAMETERS* pp) {
    D3DPRESENT_PARAMETERS p;
    if (!ValidatePresentParameters(pp, &p)) return D3DERR_INVALIDCALL;
    HRESULT fail = CreationFailure(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat);
    if (FAILED(fail)) return fail;
    window_ = p.hDeviceWindow ? p.hDeviceWindow : focus_;
    shared_ = true;
    if (!share::Acquire()) return D3DERR_NOTAVAILABLE;
    sdlWindow_ = plat::SdlWindowOf(window_);
    if (!sdlWindow_) return D3DERR_INVALIDCALL;
    // The new context joins the root context's share group.
    share::SetCurrent(share::RootWindow(), share::RootContext());
    // SDL shares with whichever context is current at creation, which is why the root context is
    // made current first. The attribute is process-wide, so it goes back to 0 right after, or
    // contexts created elsewhere would try to share as well.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    context_ = SDL_GL_CreateContext(sdlWindow_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context_) {
        share::SetCurrent(nullptr, nullptr);
        return D3DERR_NOTAVAILABLE;
    }
    share::SetCurrent(nullptr, nullptr);  // SDL made the new context current; tell the tracker
    MakeCurrent();
    SDL_GL_MakeCurrent(sdlWindow_, static_cast<SDL_GLContext>(context_));
    // Starts at 0 because GL before 3.0 does not know this query and leaves the variable alone;
    // such a context then fails the test below like any other old one.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) return D3DERR_NOTAVAILABLE;
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
    glGenFramebuffers(1, &framebuffer_);
    glGenFramebuffers(2, scratchFramebuffer_);
    glGenBuffers(1, &streamBuffer_);
    glGenBuffers(1, &streamIndexBuffer_);
    glGenSamplers(kMaxStages, samplers_);
    programs_ = std::make_unique<ProgramCache>();
    // The steps from here depend on each other. ChooseSwapInterval and CreateSwapChainObjects read
    // `pp_`, the swap interval applies to the context that is current, and ResetState asks whether
    // an automatic depth buffer exists, so it comes after the swap chain.
    pp_ = p;
    ChooseSwapInterval();
    HRESULT hr = CreateSwapChainObjects();
    if (FAILED(hr)) return hr;
    ResetState();
    StartNewPass();
    *pp = p;
    return D3D_OK;
}

// Leaves `refreshHz` at 0 when no wait is wanted or the driver does the waiting, and sets it only
// when the driver refuses an interval of 1. On a 75 Hz desktop it then becomes 75; a monitor that
// reports 0 gets 60. The default interval is treated like D3DPRESENT_INTERVAL_ONE.
void Device::ChooseSwapInterval() {
    pass_.refreshHz = 0;
    if (pp_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    // At most one image per refresh: the driver's wait where it has one, else the layer's.
    if (SDL_GL_SetSwapInterval(1) == 0) return;
    const AdapterDesc* a = FindAdapter(adapter_);
    pass_.refreshHz = a && a->desktop.RefreshRate != 0 ? a->desktop.RefreshRate : kDefaultRefreshHz;
}

// Expects that no swap chain objects exist and that no outside render target or depth surface is
// bound, because it overwrites those pointers without an Unbind. After a failure the surfaces made
// so far stay in the members for DestroySwapChainObjects.
HRESULT Device::CreateSwapChainObjects() {
    backBuffer_ = new Surface(this, Surface::Kind::BackBuffer, pp_.BackBufferWidth, pp_.BackBufferHeight,
                              pp_.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, nullptr, 0);
    backBuffer_->SetLockable((pp_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    if (!backBuffer_->AllocateGpu()) return D3DERR_OUTOFVIDEOMEMORY;
    if (pp_.EnableAutoDepthStencil) {
        autoDepth_ = new Surface(this, Surface::Kind::AutoDepth, pp_.BackBufferWidth, pp_.BackBufferHeight,
                                 pp_.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, nullptr, 0);
        if (!autoDepth_->AllocateGpu()) return D3DERR_OUTOFVIDEOMEMORY;
    }
    MakeCurrent();
    glGenTextures(1, &frontTexture_);
    BindTextureForUpload(frontTexture_);
    // The texture has a single level. Without this limit GL would expect a full mipmap chain under
    // its default filter and treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Same storage as the back buffer, so a discarding present can exchange the two.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(RenderTargetInternalFormat(pp_.BackBufferFormat)),
                 GLsizei(pp_.BackBufferWidth), GLsizei(pp_.BackBufferHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    BindTextureForUpload(0);
    gl_.textures[0] = 0;
    frontWidth_ = pp_.BackBufferWidth;
    frontHeight_ = pp_.BackBufferHeight;
    // Until the first Present there is no front image, and GetFrontBufferData answers with plain
    // black.
    front_ = FrontPlace::None;
    renderTarget_ = backBuffer_;
    depthStencil_ = autoDepth_;
    targetsDirty_ = true;
    if (!pp_.Windowed) {
        const AdapterDesc* a = FindAdapter(adapter_);
        if (a) {
            // Full screen covers the monitor; a mode other than the desktop's is shown scaled to it.
            SetWindowPos(window_, HWND_TOPMOST, a->rect.left, a->rect.top, a->rect.right - a->rect.left,
                         a->rect.bottom - a->rect.top, SWP_NOACTIVATE);
        }
        // The monitor keeps its own mode, so the mode recorded for the adapter carries the
        // desktop's rate and not the one requested. GetDisplayMode reports this record.
        const UINT refreshHz = a ? a->desktop.RefreshRate : kDefaultRefreshHz;
        D3DDISPLAYMODE mode = {pp_.BackBufferWidth, pp_.BackBufferHeight, refreshHz,
                               DisplayFormatOf(pp_.BackBufferFormat)};
        SetAdapterMode(adapter_, &mode);
    }
    // Has to come after SetWindowPos, because it measures the window against the back buffer.
    ChooseWindowTarget();
    return D3D_OK;
}

// Decides whether the back buffer can be drawn straight into the window, which spares Present a
// copy. Texture is final until the next Reset; TextureForNow means only the window's size stands
// in the way, and Present may switch later. A copying swap needs the image after the swap, and a
// lockable back buffer has to be readable, so both stay in the texture.
void Device::ChooseWindowTarget() {
    back_ = BackBufferPlace::Texture;
    if (pp_.SwapEffect == D3DSWAPEFFECT_COPY || pp_.BackBufferFormat != D3DFMT_X8R8G8B8 ||
        pp_.MultiSampleType != D3DMULTISAMPLE_NONE || (pp_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ||
        std::getenv("ORVANEL_D3D9_NO_WINDOW_TARGET"))
        return;
    MakeCurrent();
    // Drawing into the window needs glClipControl to turn the image over. It is core from GL 4.5
    // on, so 4.6 passes by version while 4.3 needs the extension. The pointer is looked up once
    // and kept; without it the back buffer stays a texture.
    if (!clipControl_) {
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (major > 4 || (major == 4 && minor >= 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control"))
            clipControl_ = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
        if (!clipControl_) return;
    }
    if (pp_.EnableAutoDepthStencil) {
        // The window's own depth buffer stands in for the automatic one, where it is at least as good.
        int depth = 0;
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        // Only D16 can be replaced by the window's depth buffer. A D24S8 automatic buffer keeps
        // the texture path even if the window has 24 bits of depth. With no automatic depth buffer
        // this test is skipped.
        if (pp_.AutoDepthStencilFormat != D3DFMT_D16 || depth < 16) return;
    }
    // Only while the window is the back buffer's size; a discarding present looks again (the window may
    // take its size only after the device is made).
    back_ = WindowFits() ? BackBufferPlace::Window : BackBufferPlace::TextureForNow;
    targetsDirty_ = true;
}

// Measures in drawable pixels, which can differ from window units on a scaled display. The match
// must be exact, since nothing scales an image drawn directly into the window.
bool Device::WindowFits() const {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdlWindow_, &dw, &dh);
    return UINT(dw) == pp_.BackBufferWidth && UINT(dh) == pp_.BackBufferHeight;
}

// Moves the back buffer's image from the window to its texture, and does nothing if it is already
// there. It must run before the back buffer is read, copied or written through its texture, which
// is stale while drawing goes to the window. It uses the second scratch framebuffer, so callers
// attach their own image there only afterwards.
void Device::LeaveWindowTarget() {
    if (back_ != BackBufferPlace::Window) return;
    MakeCurrent();
    const GLint w = GLint(pp_.BackBufferWidth), h = GLint(pp_.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->glTexture(), 0);
    // glBlitFramebuffer obeys the scissor test, so a scissor left over from drawing would cut the
    // copy. The shadow in `gl_` is changed together with GL to keep the two in agreement.
    glDisable(GL_SCISSOR_TEST);
    gl_.scissor = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.colorMask = 0xf;
    // The window's rows run bottom up, the texture's top row first. (The depth buffer's contents stay behind.)
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    back_ = BackBufferPlace::TextureForNow;
    targetsDirty_ = true;
    boundFbColor_ = boundFbDepth_ = 0;
}

// Copes with a half-built swap chain, because zero names and null pointers are passed over. The
// implicit surfaces are deleted whatever their reference count, which is why Reset first refuses
// while the application still holds one.
void Device::DestroySwapChainObjects() {
    if (frontTexture_ && context_) {
        MakeCurrent();
        glDeleteTextures(1, &frontTexture_);
        // GL may hand the freed name to a new texture. Noting the deletion tells the other devices
        // to forget what they believe is bound under it.
        share::NoteDeletion();
    }
    frontTexture_ = 0;
    front_ = FrontPlace::None;
    back_ = BackBufferPlace::Texture;
    delete backBuffer_;
    delete autoDepth_;
    backBuffer_ = nullptr;
    autoDepth_ = nullptr;
}

// Drops the references held by the old state before the defaults replace it. Needs the new swap
// chain for its final result, as the default state depends on the back buffer's size and on
// whether there is an automatic depth buffer.
void Device::ResetState() {
    for (int i = 0; i < kMaxStages; ++i) ReferenceTexture(state_.textures[i], false);
    if (state_.stream.buffer) state_.stream.buffer->Unbind();
    if (state_.indices) state_.indices->Unbind();
    SetDefaultState(state_, pp_.BackBufferWidth, pp_.BackBufferHeight, autoDepth_ != nullptr);
    // A fresh shadow together with full dirty masks makes the next draw send its state again,
    // instead of comparing with values GL may no longer hold.
    gl_ = GlShadow();
    dirty_ = ~0u;
    for (bool& d : samplersDirty_) d = true;
    targetsDirty_ = true;
}

// Moves the state from Ok to Lost and from Lost to NotReset, but never back to Ok; only a
// successful Reset does that. A full-screen window that goes to the background and returns
// therefore ends in NotReset, and becomes Lost again if it leaves once more. A windowed device is
// lost only through the test flag.
void Device::UpdateCoop() {
    bool lostNow = testLost_ || (!pp_.Windowed && !plat::WindowHasForeground(window_));
    if (lostNow)
        coop_ = Coop::Lost;
    else if (coop_ == Coop::Lost)
        coop_ = Coop::NotReset;
}

// Updates at once so that a loss switched on and off between two calls by the application is still
// recorded and ends in NotReset.
void Device::SetTestLost(bool lost) {
    testLost_ = lost;
    UpdateCoop();
}

HRESULT Device::TestCooperativeLevel() {
    UpdateCoop();
    switch (coop_) {
    case Coop::Ok: return D3D_OK;
    case Coop::Lost: return D3DERR_DEVICELOST;
    default: return D3DERR_DEVICENOTRESET;
    }
}

// Checks everything that can refuse before touching the device, so a refused Reset leaves its
// surfaces and bindings as they were. After that the old swap chain is torn down and a new one
// built on the same context, which is why managed and system-memory resources survive.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
    UpdateCoop();
    if (coop_ == Coop::Lost) return D3DERR_DEVICELOST;
    bool blocked = !stateBlocks_.empty() || (backBuffer_ && backBuffer_->HeldOutside()) ||
                   (autoDepth_ && autoDepth_->HeldOutside());
    // Only the application's references count here. A default-pool texture that is merely bound
    // does not block, since its binding is dropped below. The two implicit surfaces were already
    // judged by HeldOutside.
    for (Resource* r : resources_) blocked |= r != backBuffer_ && r != autoDepth_ && r->BlocksReset();
    D3DPRESENT_PARAMETERS p;
    if (blocked || !ValidatePresentParameters(pp, &p)) {
        coop_ = Coop::NotReset;  // a failed reset leaves the device waiting for a good one
        return D3DERR_INVALIDCALL;
    }
    if (recording_) {
        recording_->Release();
        recording_ = nullptr;
    }
    OnPublicZero();  // drops the bindings
    ResetState();
    DestroySwapChainObjects();
    window_ = p.hDeviceWindow ? p.hDeviceWindow : focus_;
    SDL_Window* sdl = plat::SdlWindowOf(window_);
    if (sdl && sdl != sdlWindow_) {
        // The context moves with the device window.
        share::SetCurrent(nullptr, nullptr);
        sdlWindow_ = sdl;
    }
    // Still reads the old parameters: a device that was full screen gives up its recorded mode
    // before `pp_` changes, and CreateSwapChainObjects records a new one if the device stays full
    // screen.
    if (!pp_.Windowed) SetAdapterMode(adapter_, nullptr);
    pp_ = p;
    MakeCurrent();
    ChooseSwapInterval();
    HRESULT hr = CreateSwapChainObjects();
    if (FAILED(hr)) {
        coop_ = Coop::NotReset;
        return hr;
    }
    // Needed a second time, because the viewport and the depth defaults must follow the new back
    // buffer and not the one that was just destroyed.
    ResetState();
    inScene_ = false;
    coop_ = Coop::Ok;
    *pp = p;
    return D3D_OK;
}

// Copies the back buffer's texture into the front texture. Both have the same size and store the
// top row first, so there is no scaling or flip.
void Device::CopyToFront() {
    MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->glTexture(), 0);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_[0]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frontTexture_, 0);
    glDisable(GL_SCISSOR_TEST);
    gl_.scissor = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.colorMask = 0xf;
    GLint w = GLint(pp_.BackBufferWidth), h = GLint(pp_.BackBufferHeight);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    targetsDirty_ = true;
    // The device's own framebuffer was borrowed as the source and lost its depth attachment. Zero
    // matches no live GL name, so BindTargets will attach both images again.
    boundFbColor_ = boundFbDepth_ = 0;
}

// After a copying present the front image exists only in the back buffer's texture, and it is
// saved lazily, just before the first write. Call this before changing the back buffer. If the
// whole image will be overwritten the two textures are exchanged; for a partial write, such as a
// 10 × 10 fill, the rest must survive, so the image is copied. Later writes before the next
// present cost nothing.
void Device::KeepFrontImage(bool overwritesWhole) {
    if (front_ != FrontPlace::BackTexture) return;
    front_ = FrontPlace::FrontTexture;
    if (overwritesWhole) {
        MakeCurrent();
        frontTexture_ = backBuffer_->ExchangeTexture(frontTexture_);
        boundFbColor_ = 0;
        targetsDirty_ = true;
    } else {
        CopyToFront();
    }
}

// Shows the whole back buffer in the whole window; the rectangles, the window override and the
// dirty region are ignored. A back buffer that lives in the window is simply swapped, one in a
// texture is first blitted to the window. Any state but Ok is reported as a lost device, including
// one that only waits for Reset.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const struct _RGNDATA*) {
    UpdateCoop();
    if (coop_ != Coop::Ok) return D3DERR_DEVICELOST;
    if (plat::SdlWindowOf(window_) != sdlWindow_) return D3DERR_INVALIDCALL;  // the window is gone
    BeginPresent(pass_);  // the first present of a pass steps the test clock, or waits for the refresh due
    const bool fits = WindowFits();
    if (back_ == BackBufferPlace::Window) {
        if (fits) {
            MakeCurrent();
            SDL_GL_SwapWindow(sdlWindow_);
            // The shown image now exists only in the window, so GetFrontBufferData has to read it
            // back from there.
            front_ = FrontPlace::Window;
            targetsDirty_ = true;
            return D3D_OK;
        }
        LeaveWindowTarget();  // the window is another size now: the image is scaled from the texture
    }
    MakeCurrent();
    GLuint image = 0;
    if (pp_.SwapEffect == D3DSWAPEFFECT_COPY) {
        // The back buffer keeps its image, which is also the front image until the back buffer is written.
        front_ = FrontPlace::BackTexture;
        image = backBuffer_->glTexture();
    } else {
        // Discard and flip leave the back buffer undefined: the presented image becomes the front buffer.
        front_ = FrontPlace::FrontTexture;
        frontTexture_ = backBuffer_->ExchangeTexture(frontTexture_);
        // The back buffer now owns another GL texture, so the attachment remembered for drawing is
        // out of date.
        boundFbColor_ = 0;
        image = frontTexture_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffer_[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);
    glDisable(GL_SCISSOR_TEST);
    gl_.scissor = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.colorMask = 0xf;
    // The back buffer is stored top row first; the window's framebuffer has its first row at the bottom.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdlWindow_, &dw, &dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint w = GLint(pp_.BackBufferWidth), h = GLint(pp_.BackBufferHeight);
    // The destination runs from `dh` to 0, which turns the image over. A 640 × 480 back buffer in
    // a 1280 × 960 window is doubled with linear filtering, and its row 0 lands at the top edge.
    // At equal size GL_NEAREST copies the pixels unchanged.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, fits ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(sdlWindow_);
    targetsDirty_ = true;
    // The back buffer is undefined after a discarding present, so it may move into the window for free.
    if (back_ == BackBufferPlace::TextureForNow && fits) back_ = BackBufferPlace::Window;
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (swapChain != 0 || index >= pp_.BackBufferCount || !backBuffer_) return D3DERR_INVALIDCALL;
    // The application's reference makes HeldOutside true, so Reset is refused until it is
    // released.
    backBuffer_->AddRef();
    *out = backBuffer_;
    return D3D_OK;
}

HRESULT Device::GetRasterStatus(UINT, D3DRASTER_STATUS* status) {
    if (!status) return D3DERR_INVALIDCALL;
    status->InVBlank = FALSE;
    status->ScanLine = 0;
    return D3DERR_INVALIDCALL;  // the caps do not offer D3DCAPS_READ_SCANLINE
}

// Reports a linear ramp. Multiplying by 257 spreads a byte over the full 16-bit range: 0 stays 0,
// 128 becomes 32896 and 255 becomes 65535.
void Device::GetGammaRamp(UINT, D3DGAMMARAMP* ramp) {
    if (!ramp) return;
    for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = WORD(i * 257);
}

HRESULT Device::GetDirect3D(IDirect3D9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = AsInterface(d3d_);
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    const AdapterDesc* a = FindAdapter(adapter_);
    if (!caps || !a) return D3DERR_INVALIDCALL;
    FillCaps(*a, adapter_, type_, caps);
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    if (!mode || swapChain != 0) return D3DERR_INVALIDCALL;
    const AdapterDesc* a = FindAdapter(adapter_);
    if (!a) return D3DERR_INVALIDCALL;
    // A full-screen mode recorded for the adapter wins; the desktop's mode is the answer only when
    // none is.
    if (!AdapterMode(adapter_, mode)) *mode = a->desktop;
    return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
    if (!p) return D3DERR_INVALIDCALL;
    p->AdapterOrdinal = adapter_;
    p->DeviceType = type_;
    p->hFocusWindow = focus_;
    p->BehaviorFlags = behavior_;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Resource creation

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || width == 0 || height == 0 || width > 8192 || height > 8192) return D3DERR_INVALIDCALL;
    if (!IsTextureFormat(format)) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_RENDERTARGET) {
        // Render targets live in the default pool only, as in Direct3D, and need a format that GL
        // can draw into here.
        if (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(format)) return D3DERR_INVALIDCALL;
    }
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // A new object starts with one public reference, which is handed to the application as it is,
    // with no AddRef. If Init fails, Release drops that one reference and so destroys the object.
    // The other creation methods follow the same pattern.
    auto* t = new Texture(this, width, height, levels, usage, format, pool);
    if (!t->Init()) {
        t->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = t;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The pools are ordered, so this test refuses D3DPOOL_SCRATCH, which textures accept but
    // vertex and index buffers do not.
    if (shared || length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    // An FVF of 0 means the buffer declares no vertex format, which is allowed; any other value
    // must decode to a valid layout.
    if (fvf && !DecodeFvf(fvf).valid) return D3DERR_INVALIDCALL;
    auto* b = new VertexBuffer(this, length, usage, fvf, pool);
    if (!b->Init()) {
        b->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = b;
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                                  HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    auto* b = new IndexBuffer(this, length, usage, format, pool);
    if (!b->Init()) {
        b->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = b;
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD,
                                   BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || width == 0 || height == 0 || ms != D3DMULTISAMPLE_NONE || !IsRenderTargetFormat(format))
        return D3DERR_INVALIDCALL;
    auto* s = new Surface(this, Surface::Kind::RenderTarget, width, height, format, D3DPOOL_DEFAULT,
                          D3DUSAGE_RENDERTARGET, nullptr, 0);
    s->SetLockable(lockable != FALSE);
    if (!s->AllocateGpu()) {
        s->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = s;
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD,
                                          BOOL, IDirect3DSurface9** out, HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || width == 0 || height == 0 || ms != D3DMULTISAMPLE_NONE || !IsDepthFormat(format))
        return D3DERR_INVALIDCALL;
    auto* s = new Surface(this, Surface::Kind::DepthStencil, width, height, format, D3DPOOL_DEFAULT,
                          D3DUSAGE_DEPTHSTENCIL, nullptr, 0);
    if (!s->AllocateGpu()) {
        s->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = s;
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || width == 0 || height == 0 || width > 16384 || height > 16384 || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // Formats the layer cannot store have 0 bytes per pixel and are refused here. The surface made
    // below gets no AllocateGpu call: it is a CPU image, usable with GetRenderTargetData or
    // UpdateSurface but refused by StretchRect.
    if (DescribeFormat(format).bytesPerPixel == 0 || IsDepthFormat(format)) return D3DERR_INVALIDCALL;
    *out = new Surface(this, Surface::Kind::OffscreenPlain, width, height, format, pool, 0, nullptr, 0);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Render targets

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    if (index != 0) return D3DERR_INVALIDCALL;
    auto* s = static_cast<Surface*>(surface);
    if (!s || !s->IsGpuColor()) return D3DERR_INVALIDCALL;
    if (s == renderTarget_) return D3D_OK;
    // The new target is bound before the old one is let go. Both can be levels of one texture,
    // whose references they share, and releasing first could destroy the texture that the new
    // target belongs to. The back buffer is never counted.
    if (s != backBuffer_) s->Bind();
    if (renderTarget_ && renderTarget_ != backBuffer_) renderTarget_->Unbind();
    renderTarget_ = s;
    targetsDirty_ = true;
    // Setting a render target resets the viewport (and scissor) to the whole target.
    state_.viewport = {0, 0, s->width(), s->height(), 0.f, 1.f};
    state_.scissor = {0, 0, LONG(s->width()), LONG(s->height())};
    dirty_ = ~0u;
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (index != 0 || !renderTarget_) return D3DERR_NOTFOUND;
    renderTarget_->AddRef();
    *out = renderTarget_;
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    auto* s = static_cast<Surface*>(surface);
    // Null passes and switches depth off. Any surface that is not a depth surface is refused
    // before the binding changes.
    if (s && s->kind() != Surface::Kind::DepthStencil && s->kind() != Surface::Kind::AutoDepth)
        return D3DERR_INVALIDCALL;
    if (s == depthStencil_) return D3D_OK;
    if (s && s != autoDepth_) s->Bind();
    if (depthStencil_ && depthStencil_ != autoDepth_) depthStencil_->Unbind();
    depthStencil_ = s;
    targetsDirty_ = true;
    dirty_ = ~0u;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!depthStencil_) return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    *out = depthStencil_;
    return D3D_OK;
}

// Brings GL's framebuffer in line with the current render target and depth surface, attaching only
// what has changed. The methods that borrow a framebuffer set `targetsDirty_` to signal that this
// is needed again before drawing.
void Device::BindTargets() {
    MakeCurrent();
    bool toWindow = back_ == BackBufferPlace::Window && renderTarget_ == backBuffer_;
    // The window's framebuffer takes no other attachments, so a depth surface from the application
    // cannot be used with it. The image moves to the texture and drawing goes on there. No depth
    // surface at all is fine in the window.
    if (toWindow && depthStencil_ && depthStencil_ != autoDepth_) {
        LeaveWindowTarget();
        toWindow = false;
    }
    const GLenum origin = toWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT;
    if (origin != gl_.clipOrigin && clipControl_) {
        // The window's rows run bottom up: GL turns y over (and with it the winding and the rule for pixels on
        // an edge), so the image lands as in a texture; viewport and scissor rows are counted from the bottom.
        clipControl_(origin, GL_NEGATIVE_ONE_TO_ONE);
        // Reached only when drawing moves between the window and a texture. What was computed for
        // the other row order, such as the viewport and scissor, no longer holds and must be sent
        // again.
        gl_.clipOrigin = origin;
        gl_.valid = false;
        dirty_ = ~0u;
        ++uniformSerial_;
    }
    if (toWindow) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targetsDirty_ = false;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLuint colour = renderTarget_ ? renderTarget_->glTexture() : 0;
    GLuint level = renderTarget_ ? renderTarget_->level() : 0;
    GLuint depth = depthStencil_ ? depthStencil_->glRenderbuffer() : 0;
    // The level is compared too, because the levels of a mipmapped render target share one GL
    // name.
    if (colour != boundFbColor_ || level != boundFbColorLevel_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, GLint(level));
        boundFbColor_ = colour;
        boundFbColorLevel_ = level;
    }
    if (depth != boundFbDepth_) {
        bool stencil =
            depthStencil_ && (depthStencil_->format() == D3DFMT_D24S8 || depthStencil_->format() == D3DFMT_D24X4S4 ||
                              depthStencil_->format() == D3DFMT_D15S1);
        // Clears depth and stencil together first. Going from D24S8 to D16 only sets the depth
        // attachment, and without this the old buffer would stay attached as stencil next to the
        // new depth.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depth);
        boundFbDepth_ = depth;
    }
    targetsDirty_ = false;
}

// Attaches a colour surface to the second scratch framebuffer and leaves that bound for reading
// and drawing. The back buffer has to leave the window first, both because its texture would be
// stale and because that move uses the same framebuffer.
GLuint Device::ScratchFramebuffer(Surface* colour) {
    if (colour == backBuffer_) LeaveWindowTarget();
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer_[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->glTexture(),
                           GLint(colour->level()));
    targetsDirty_ = true;
    return scratchFramebuffer_[1];
}

void Device::ReadTargetRgba(Surface* s, std::vector<BYTE>& rgba) {
    ScratchFramebuffer(s);
    rgba.resize(size_t(s->width()) * s->height() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(s->width()), GLsizei(s->height()), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL may hold any alpha value for a format such as X8R8G8B8. Bytes 3, 7, 11 and so on are set
    // to 255 so that such pixels read as opaque.
    if (!DescribeFormat(s->format()).hasAlpha)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// Replaces the whole surface level; `rgba` must hold width × height × 4 bytes, top row first and
// without padding between rows. The upload changes texture state outside the shadow, so the shadow
// is marked invalid and its texture names are forgotten.
void Device::WriteSurfaceRgba(Surface* s, const BYTE* rgba) {
    if (s == backBuffer_) LeaveWindowTarget();
    if (s == backBuffer_) KeepFrontImage(false);
    MakeCurrent();
    BindTextureForUpload(s->glTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(s->level()), 0, 0, GLsizei(s->width()), GLsizei(s->height()), GL_RGBA,
                    GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.valid = false;
    for (GLuint& t : gl_.textures) t = 0;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* source, IDirect3DSurface9* dest) {
    auto* src = static_cast<Surface*>(source);
    auto* dst = static_cast<Surface*>(dest);
    if (!src || !dst || !src->IsGpuColor() || dst->cpu().empty()) return D3DERR_INVALIDCALL;
    if (src->width() != dst->width() || src->height() != dst->height() || src->format() != dst->format())
        return D3DERR_INVALIDCALL;
    std::vector<BYTE> rgba;
    ReadTargetRgba(src, rgba);
    ConvertFromRgba(dst->format(), rgba.data(), dst->width(), dst->height(), dst->cpu().data(), dst->pitch());
    // The CPU image of a texture level has changed; marking it dirty gets it uploaded before the
    // texture is used again.
    if (dst->container()) dst->container()->MarkDirty(dst->level());
    return D3D_OK;
}

// Rebuilds what the display shows of this device in a destination of the display's size: black
// with alpha 255 all over, then the front image at the window's place. Other windows do not
// appear. The image comes from the window or from a texture, depending on where the last present
// left it.
HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest) {
    auto* dst = static_cast<Surface*>(dest);
    if (swapChain != 0 || !dst || dst->cpu().empty() || dst->format() != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE mode;
    GetDisplayMode(0, &mode);
    if (dst->width() != mode.Width || dst->height() != mode.Height) return D3DERR_INVALIDCALL;
    UpdateCoop();
    if (coop_ != Coop::Ok) return D3DERR_DEVICELOST;
    std::fill(dst->cpu().begin(), dst->cpu().end(), 0);
    for (size_t i = 3; i < dst->cpu().size(); i += 4) dst->cpu()[i] = 0xff;
    if (front_ == FrontPlace::None) return D3D_OK;
    // The image's place on the screen: the whole display in full screen, the client area when windowed.
    LONG ox = 0, oy = 0, cw = LONG(mode.Width), ch = LONG(mode.Height);
    if (pp_.Windowed) {
        const AdapterDesc* a = FindAdapter(adapter_);
        RECT client = {};
        GetClientRect(window_, &client);
        POINT origin = {0, 0};
        ClientToScreen(window_, &origin);
        // Screen coordinates become coordinates on this adapter. A client area starting at x =
        // 1100 on a monitor whose left edge is 1024 begins in column 76. A result can be negative
        // when the window hangs over the edge.
        ox = origin.x - (a ? a->rect.left : 0);
        oy = origin.y - (a ? a->rect.top : 0);
        cw = client.right - client.left;
        ch = client.bottom - client.top;
    }
    if (cw <= 0 || ch <= 0) return D3D_OK;
    MakeCurrent();
    std::vector<BYTE> rgba;
    if (front_ == FrontPlace::Window) {
        // Lets the pending GL work finish before the window is read by other means.
        glFinish();
        ReadWindowImage(sdlWindow_, int(frontWidth_), int(frontHeight_), rgba);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer_[0]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               front_ == FrontPlace::BackTexture ? backBuffer_->glTexture() : frontTexture_, 0);
        rgba.resize(size_t(frontWidth_) * frontHeight_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(frontWidth_), GLsizei(frontHeight_), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        targetsDirty_ = true;
        boundFbColor_ = boundFbDepth_ = 0;
    }
    // Scales by picking the nearest earlier pixel: with a 600-row image in a 300-row client area,
    // row 100 reads source row 200. Rows and columns outside the display are skipped, so with `oy`
    // at -20 the first 20 rows are dropped. The products are taken in 64 bits to rule out
    // overflow.
    for (LONG y = 0; y < ch; ++y) {
        LONG sy = oy + y;
        if (sy < 0 || sy >= LONG(mode.Height)) continue;
        size_t srcRow = size_t(uint64_t(y) * frontHeight_ / uint64_t(ch));
        BYTE* row = dst->cpu().data() + size_t(sy) * dst->pitch();
        for (LONG x = 0; x < cw; ++x) {
            LONG sx = ox + x;
            if (sx < 0 || sx >= LONG(mode.Width)) continue;
            size_t srcCol = size_t(uint64_t(x) * frontWidth_ / uint64_t(cw));
            const BYTE* p = rgba.data() + (srcRow * frontWidth_ + srcCol) * 4;
            D3DCOLOR c = 0xff000000u | (DWORD(p[0]) << 16) | (DWORD(p[1]) << 8) | p[2];
            std::memcpy(row + size_t(sx) * 4, &c, 4);
        }
    }
    return D3D_OK;
}

// Fills by clearing through a scissor. The rectangle needs no flip, since the texture stores its
// top row first. The caller must have checked that it is not empty and lies inside the surface.
void Device::FillSurfaceRgba(Surface* s, const RECT& r, D3DCOLOR color) {
    // Comes before ScratchFramebuffer, because saving the front image binds other framebuffers and
    // would undo the binding the clear relies on.
    if (s == backBuffer_) KeepFrontImage(false);
    ScratchFramebuffer(s);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Formats without alpha get 1, so their pixels stay opaque whatever the colour says. For
    // A8R8G8B8, 0x80FF0000 gives alpha 128/255, about 0.5, and full red.
    const float alpha = DescribeFormat(s->format()).hasAlpha ? float(color >> 24) / 255.f : 1.f;
    glClearColor(float((color >> 16) & 255) / 255.f, float((color >> 8) & 255) / 255.f, float(color & 255) / 255.f,
                 alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    gl_.valid = false;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
    auto* s = static_cast<Surface*>(surface);
    if (!s || s->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, LONG(s->width()), LONG(s->height())};
    if (r.left < 0 || r.top < 0 || r.right > LONG(s->width()) || r.bottom > LONG(s->height()) || r.left >= r.right ||
        r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    // A surface with GPU colour storage is cleared by GL. Any other is written pixel by pixel in
    // its own format, which needs a CPU image, and a texture level is then marked for upload.
    if (s->IsGpuColor()) {
        FillSurfaceRgba(s, r, color);
        return D3D_OK;
    }
    if (s->cpu().empty()) return D3DERR_INVALIDCALL;
    const UINT bpp = DescribeFormat(s->format()).bytesPerPixel;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            WritePixel(s->format(), s->cpu().data() + y * s->pitch() + x * bpp, color);
    if (s->container()) s->container()->MarkDirty(s->level());
    return D3D_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* srcRect, IDirect3DSurface9* dest,
                            const RECT* dstRect, D3DTEXTUREFILTERTYPE filter) {
    auto* src = static_cast<Surface*>(source);
    auto* dst = static_cast<Surface*>(dest);
    if (!src || !dst || src == dst || !src->IsGpuColor() || !dst->IsGpuColor()) return D3DERR_INVALIDCALL;
    RECT s = srcRect ? *srcRect : RECT{0, 0, LONG(src->width()), LONG(src->height())};
    RECT d = dstRect ? *dstRect : RECT{0, 0, LONG(dst->width()), LONG(dst->height())};
    if (s.left < 0 || s.top < 0 || s.right > LONG(src->width()) || s.bottom > LONG(src->height()) || d.left < 0 ||
        d.top < 0 || d.right > LONG(dst->width()) || d.bottom > LONG(dst->height()) || s.left >= s.right ||
        s.top >= s.bottom || d.left >= d.right || d.top >= d.bottom)
        return D3DERR_INVALIDCALL;
    // Must precede the attachments below: LeaveWindowTarget uses the second scratch framebuffer
    // and the front copy uses the first, so either would replace an image attached earlier.
    if (src == backBuffer_ || dst == backBuffer_) LeaveWindowTarget();
    if (dst == backBuffer_) KeepFrontImage(false);
    MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffer_[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->glTexture(),
                           GLint(src->level()));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst->glTexture(),
                           GLint(dst->level()));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.valid = false;
    // Source and destination both store the top row first, so the rectangles are used unflipped,
    // and different sizes scale. Any filter other than D3DTEXF_LINEAR becomes nearest.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    targetsDirty_ = true;
    boundFbColor_ = boundFbDepth_ = 0;
    return D3D_OK;
}

// Copies a rectangle without scaling or format change. A destination with a CPU image is written
// there and uploaded later; a GPU-only one gets the pixels as RGBA straight away. A null rectangle
// means the whole source, a null point the top left corner.
HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* srcRect, IDirect3DSurface9* dest,
                              const POINT* dstPoint) {
    auto* src = static_cast<Surface*>(source);
    auto* dst = static_cast<Surface*>(dest);
    if (!src || !dst || src->cpu().empty() || src->format() != dst->format()) return D3DERR_INVALIDCALL;
    RECT s = srcRect ? *srcRect : RECT{0, 0, LONG(src->width()), LONG(src->height())};
    POINT p = dstPoint ? *dstPoint : POINT{0, 0};
    LONG w = s.right - s.left, h = s.bottom - s.top;
    if (s.left < 0 || s.top < 0 || w <= 0 || h <= 0 || s.right > LONG(src->width()) || s.bottom > LONG(src->height()) ||
        p.x < 0 || p.y < 0 || p.x + w > LONG(dst->width()) || p.y + h > LONG(dst->height()))
        return D3DERR_INVALIDCALL;
    const UINT bpp = DescribeFormat(src->format()).bytesPerPixel;
    if (!dst->cpu().empty()) {
        // Goes row by row because the two pitches follow the widths of their surfaces, which may
        // differ.
        for (LONG y = 0; y < h; ++y)
            std::memcpy(dst->cpu().data() + (p.y + y) * dst->pitch() + p.x * bpp,
                        src->cpu().data() + (s.top + y) * src->pitch() + s.left * bpp, size_t(w) * bpp);
        if (dst->container()) dst->container()->MarkDirty(dst->level());
        return D3D_OK;
    }
    if (!dst->IsGpuColor()) return D3DERR_INVALIDCALL;
    if (dst == backBuffer_) {
        LeaveWindowTarget();
        KeepFrontImage(false);
    }
    std::vector<BYTE> rgba(size_t(w) * h * 4);
    // Starts at the rectangle's first pixel but keeps the full source pitch. In a 256-wide R5G6B5
    // surface, left 10 and top 4 give 4 × 512 + 10 × 2 = 2068 bytes. The result is packed without
    // gaps, as the upload expects.
    ConvertToRgba(src->format(), src->cpu().data() + s.top * src->pitch() + s.left * bpp, src->pitch(), UINT(w),
                  UINT(h), rgba.data());
    MakeCurrent();
    BindTextureForUpload(dst->glTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(dst->level()), p.x, p.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.valid = false;
    return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
    // Goes down the class chain one step at a time so that the pointer is adjusted correctly under
    // multiple inheritance. It assumes a 2D texture made by this layer, the only texture kind it
    // has.
    auto* src = static_cast<Texture*>(static_cast<BaseTexture*>(static_cast<IDirect3DTexture9*>(source)));
    auto* dst = static_cast<Texture*>(static_cast<BaseTexture*>(static_cast<IDirect3DTexture9*>(dest)));
    if (!src || !dst || src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    // The source may have more levels than the destination, but not fewer. Levels are paired by
    // index from 0, so the extra ones at the small end are left out.
    if (src->GetLevelCount() < dst->GetLevelCount()) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < dst->GetLevelCount(); ++i) {
        // Stops at the first level that fails; the levels before it have already been updated.
        HRESULT hr = UpdateSurface(src->level(i), nullptr, dst->level(i), nullptr);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

}  // namespace d3d9gl
