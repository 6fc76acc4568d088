// Resources: surfaces, textures, vertex and index buffers, state blocks. CPU copies are the truth for
// lockable data (uploaded to GL lazily, when a draw uses them); render targets live in GL only.
#include "d3d9/Device.h"

#include <algorithm>
#include <cstring>

namespace d3d9gl {

namespace {

// Compares riid with each id in turn and hands out the one pointer self for whichever matches, so
// ids may list only interfaces that self can serve as, namely T and its bases. A match takes a
// public reference, which the caller must release; no match sets the output to null.
template <class T>
HRESULT QueryAs(T* self, REFIID riid, void** object, std::initializer_list<const IID*> ids) {
    if (!object) return E_POINTER;
    for (const IID* id : ids) {
        if (riid == *id) {
            *object = self;
            self->AddRef();
            return S_OK;
        }
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

}  // namespace

// GL storage of a colour render target in `format`; destination alpha reads 1 where the format has none.
GLenum RenderTargetInternalFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8: return GL_RGB8;
    case D3DFMT_R5G6B5: return GL_RGB565;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return GL_RGB5_A1;
    case D3DFMT_A4R4G4B4: return GL_RGBA4;
    default: return GL_RGBA8;
    }
}

namespace {

// The formats with stencil bits all get 8 stencil bits beside 24 of depth, even where the format
// asks for fewer, as D15S1 does with one. A format not listed gets 24-bit depth without stencil.
GLenum DepthInternalFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1: return GL_DEPTH24_STENCIL8;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32;
    default: return GL_DEPTH_COMPONENT24;
    }
}

// The sign and order tests come first, so right and bottom are known to be positive when they are
// cast to UINT. An empty rectangle fails: left 5 and right 5 is refused, as is any rectangle with
// its edges swapped.
bool RectInside(const RECT& r, UINT w, UINT h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= w &&
           UINT(r.bottom) <= h;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

Resource::Resource(Device* device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage, bool holdDevice)
    : device_(device), holdDevice_(holdDevice), type_(type), pool_(pool), usage_(usage) {
    // Surfaces owned by the device or by a texture pass holdDevice as false. A back buffer that
    // held the device which owns it would keep that device alive for good.
    if (holdDevice_) device_->AddInternal();
    device_->Track(this);
}

Resource::~Resource() {
    // Untrack still uses device_, so it must come before the hold on the device is given up.
    device_->Untrack(this);
    if (holdDevice_) device_->ReleaseInternal();
}

HRESULT Resource::GetDeviceImpl(IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = device_;
    // The pointer handed out carries its own public reference, which the caller must release.
    device_->AddRef();
    return D3D_OK;
}

// Replaces any data already stored under guid; FreePrivate's not-found result is ignored because a
// first store is normal. The bytes are copied, so the caller may free its buffer afterwards. Null
// data is accepted only with size 0, which stores an empty entry.
HRESULT Resource::SetPrivate(REFGUID guid, const void* data, DWORD size, DWORD flags) {
    if (!data && size) return D3DERR_INVALIDCALL;
    FreePrivate(guid);
    Private p;
    p.guid = guid;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    p.data.assign(bytes, bytes + size);
    private_.push_back(std::move(p));
    return D3D_OK;
}

// With null data this is a size query: it writes the stored size and succeeds. A buffer that is
// too small gets the needed size and no bytes: for 16 stored bytes and *size 8, *size becomes 16
// and the result is D3DERR_MOREDATA.
HRESULT Resource::GetPrivate(REFGUID guid, void* data, DWORD* size) {
    if (!size) return D3DERR_INVALIDCALL;
    for (const auto& p : private_) {
        if (p.guid != guid) continue;
        if (!data || *size < p.data.size()) {
            *size = DWORD(p.data.size());
            return data ? D3DERR_MOREDATA : D3D_OK;
        }
        std::memcpy(data, p.data.data(), p.data.size());
        *size = DWORD(p.data.size());
        return D3D_OK;
    }
    return D3DERR_NOTFOUND;
}

HRESULT Resource::FreePrivate(REFGUID guid) {
    auto it = std::find_if(private_.begin(), private_.end(), [&](const Private& p) { return p.guid == guid; });
    if (it == private_.end()) return D3DERR_NOTFOUND;
    private_.erase(it);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Surface

Surface::Surface(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                 Texture* container, UINT level)
    : ResourceOf(device, D3DRTYPE_SURFACE, pool, usage,
               !(kind == Kind::BackBuffer || kind == Kind::AutoDepth || container)),
      kind_(kind),
      width_(width),
      height_(height),
      format_(format),
      container_(container),
      level_(level) {
    // Surfaces the device owns start with no public references. Release counts them down to 0 at
    // most and never deletes them.
    if (IsImplicit()) refs_ = 0;
    // Lockable CPU images: plain surfaces and the levels of textures that are not render targets.
    bool cpu = kind == Kind::OffscreenPlain || (kind == Kind::TextureLevel && !(usage & D3DUSAGE_RENDERTARGET));
    // The image starts zeroed, with rows packed one after another: 64 x 64 pixels at 4 bytes each
    // take 16384 bytes. For the other kinds cpu_ stays empty, which is how LockRect recognises a
    // surface that cannot be locked.
    if (cpu) cpu_.assign(size_t(width) * height * DescribeFormat(format).bytesPerPixel, 0);
    if (container_) device_->Untrack(this);  // the texture stands for its levels
}

// Deletes only GL objects the surface allocated for itself. AllocateGpu gives a texture level
// none, since its pixels belong to the container's GL texture.
Surface::~Surface() {
    if (texture_ || renderbuffer_) {
        device_->MakeCurrent();
        if (texture_) glDeleteTextures(1, &texture_);
        if (renderbuffer_) glDeleteRenderbuffers(1, &renderbuffer_);
        share::NoteDeletion();
    }
}

// Depth surfaces become renderbuffers, while render targets and back buffers become textures.
// Plain surfaces and texture levels need no GL object here, so for them the call just succeeds.
bool Surface::AllocateGpu() {
    device_->MakeCurrent();
    if (kind_ == Kind::DepthStencil || kind_ == Kind::AutoDepth) {
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, DepthInternalFormat(format_), GLsizei(width_), GLsizei(height_));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return glGetError() == GL_NO_ERROR;
    }
    if (kind_ == Kind::RenderTarget || kind_ == Kind::BackBuffer) {
        glGenTextures(1, &texture_);
        BindTextureForUpload(texture_);
        // The default minification filter uses mipmaps, and GL would treat a texture with only
        // level 0 as incomplete. Limiting the range to level 0 makes it complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(RenderTargetInternalFormat(format_)), GLsizei(width_), GLsizei(height_), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        BindTextureForUpload(0);
        return glGetError() == GL_NO_ERROR;
    }
    return true;
}

// All levels of a texture return the same GL name, so a caller that attaches or copies one must
// also use its level number.
GLuint Surface::glTexture() const { return container_ ? container_->glTexture() : texture_; }

bool Surface::IsRenderTargetLevel() const { return container_ && container_->IsRenderTarget(); }

ULONG Surface::PublicRefs() const { return container_ ? container_->publicRefs() : refs_; }
// Takes a hold that the application's reference count does not show. A level passes it to its
// texture, which owns the level; a surface owned by the device needs none. Unbind must make the
// same choices, or the counts would drift apart.
void Surface::Bind() {
    if (container_)
        container_->AddInternal();
    else if (!IsImplicit())
        AddInternal();
}
void Surface::Unbind() {
    if (container_)
        container_->ReleaseInternal();
    else if (!IsImplicit())
        ReleaseInternal();
}

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
    return QueryAs(static_cast<IDirect3DSurface9*>(this), riid, object,
                   {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DSurface9});
}

// A level has no count of its own: a reference to it is a reference to the texture. Holding one
// level thus keeps the whole texture alive, and with it the level, which ~Texture deletes.
ULONG Surface::AddRef() {
    if (container_) return container_->AddRef();
    return AddRefImpl();
}

ULONG Surface::Release() {
    if (container_) return container_->Release();
    // An extra Release at 0 returns 0 rather than wrapping the count round.
    if (IsImplicit()) return refs_ ? --refs_ : 0;  // owned by the device
    return ReleaseImpl();
}

// Both branches go through QueryInterface, so a successful call adds a reference to the texture or
// device that the caller must release.
HRESULT Surface::GetContainer(REFIID riid, void** out) {
    if (!out) return D3DERR_INVALIDCALL;
    if (container_) return container_->QueryInterface(riid, out);
    return device_->QueryInterface(riid, out);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = format_;
    d->Type = D3DRTYPE_SURFACE;
    d->Usage = usage_;
    d->Pool = pool_;
    d->MultiSampleType = D3DMULTISAMPLE_NONE;
    d->MultiSampleQuality = 0;
    d->Width = width_;
    d->Height = height_;
    return D3D_OK;
}

// Clears the output before any other check, so a failed lock leaves a null pointer and zero pitch.
// Only one lock may be open at a time, whatever rectangle it covers.
HRESULT Surface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    if (!out) return D3DERR_INVALIDCALL;
    out->pBits = nullptr;
    out->Pitch = 0;
    if (locked_) return D3DERR_INVALIDCALL;
    lockedGpu_ = false;
    if (lockable_ && (kind_ == Kind::RenderTarget || kind_ == Kind::BackBuffer)) {
        // A lockable render target: the lock sees a copy of the GPU image, written back on unlock.
        std::vector<BYTE> rgba;
        // The whole image is read even for a small rectangle, because UnlockRect writes the whole
        // image back; pixels outside the rectangle must therefore hold their current values.
        device_->ReadSurfaceRgba(this, rgba);
        cpu_.resize(size_t(width_) * height_ * DescribeFormat(format_).bytesPerPixel);
        ConvertFromRgba(format_, rgba.data(), width_, height_, cpu_.data(), pitch());
        lockedGpu_ = true;
    } else if (cpu_.empty()) {
        return D3DERR_INVALIDCALL;  // other render targets and depth buffers are not lockable
    }
    RECT r = rect ? *rect : RECT{0, 0, LONG(width_), LONG(height_)};
    if (!RectInside(r, width_, height_)) return D3DERR_INVALIDCALL;
    const UINT bpp = DescribeFormat(format_).bytesPerPixel;
    out->Pitch = pitch();
    // The pointer addresses the rectangle's top left pixel, but the pitch remains that of the full
    // image. With a pitch of 256 and 4 bytes per pixel, left 10 and top 2 give offset 2 * 256 + 10
    // * 4 = 552.
    out->pBits = cpu_.data() + size_t(r.top) * pitch() + size_t(r.left) * bpp;
    locked_ = true;
    lockRect_ = r;
    lockFlags_ = flags;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (lockedGpu_) {
        lockedGpu_ = false;
        // A read-only lock skips the conversion and the write to the GPU.
        if (!(lockFlags_ & D3DLOCK_READONLY)) {
            std::vector<BYTE> rgba(size_t(width_) * height_ * 4);
            ConvertToRgba(format_, cpu_.data(), pitch(), width_, height_, rgba.data());
            device_->WriteSurfaceRgba(this, rgba.data());
        }
        // Swapping with an empty vector frees the memory, which clear() need not do. The copy is
        // of no further use, as the next lock reads the GPU image afresh.
        std::vector<BYTE>().swap(cpu_);
        return D3D_OK;
    }
    // Nothing is uploaded here: the level is only marked, and FlushUploads sends it later. A plain
    // surface has no container and so nothing to mark.
    if (container_ && !(lockFlags_ & D3DLOCK_READONLY)) container_->MarkDirty(level_);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Texture

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BaseTexture(device, D3DRTYPE_TEXTURE, pool, usage), format_(format) {
    UINT maxLevels = 1;
    // Counts halvings until both sides are 1, each side stopping at 1 by itself. A 256 x 64
    // texture takes eight halvings and so has at most nine levels.
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++maxLevels;
    // Zero asks for the full chain, and a count beyond it is cut to it.
    if (levels == 0 || levels > maxLevels) levels = maxLevels;
    for (UINT i = 0; i < levels; ++i) {
        // The shorter side can shift down to 0 before the longer one is done, so it is kept at 1:
        // level 7 of 256 x 64 is 2 x 1.
        UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        levels_.push_back(new Surface(device, Surface::Kind::TextureLevel, w, h, format, pool, usage, this, i));
    }
    dirty_.assign(levels, false);
}

Texture::~Texture() {
    // Levels are deleted outright, since their Release forwards to this texture and could never
    // delete them.
    for (Surface* s : levels_) delete s;
    if (texture_) {
        device_->MakeCurrent();
        glDeleteTextures(1, &texture_);
        share::NoteDeletion();
    }
}

bool Texture::Init() {
    device_->MakeCurrent();
    glGenTextures(1, &texture_);
    BindTextureForUpload(texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The chain may stop before 1 x 1, and GL would call such a texture incomplete unless told
    // which level is the last.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels_.size()) - 1);
    // Textures that are not render targets use RGBA8 whatever their D3D format, because
    // FlushUploads converts their pixels to RGBA bytes first.
    GLenum internal = IsRenderTarget() ? RenderTargetInternalFormat(format_) : GL_RGBA8;
    for (UINT i = 0; i < levels_.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internal), GLsizei(levels_[i]->width()),
                     GLsizei(levels_[i]->height()), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    BindTextureForUpload(0);
    if (glGetError() != GL_NO_ERROR) return false;
    // Allocating with null pixels leaves the storage undefined, so the CPU images have to be sent
    // once. Render targets have no CPU image to send.
    if (!IsRenderTarget()) {
        for (UINT i = 0; i < levels_.size(); ++i) dirty_[i] = true;  // uploads the zeroed CPU images
        anyDirty_ = true;
    }
    return true;
}

// Needs a current GL context, as it does not make one current itself. anyDirty_ guards the whole
// pass, so code that sets a flag in dirty_ must set anyDirty_ too or the level is never sent. When
// something was sent, the texture is left bound, whereas Init unbinds it.
void Texture::FlushUploads() {
    if (!anyDirty_) return;
    anyDirty_ = false;
    static thread_local std::vector<BYTE> rgba;  // reused: textures the effects rewrite upload every frame
    BindTextureForUpload(texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (UINT i = 0; i < levels_.size(); ++i) {
        if (!dirty_[i]) continue;
        dirty_[i] = false;
        Surface* s = levels_[i];
        rgba.resize(size_t(s->width()) * s->height() * 4);
        ConvertToRgba(format_, s->cpu().data(), s->pitch(), s->width(), s->height(), rgba.data());
        glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(s->width()), GLsizei(s->height()), GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

HRESULT Texture::QueryInterface(REFIID riid, void** object) {
    return QueryAs(static_cast<IDirect3DTexture9*>(this), riid, object,
                   {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9});
}

// Only managed textures take a new value, clamped to the last level: with 5 levels, 9 becomes 4.
// The previous value is returned in either case.
DWORD Texture::SetLOD(DWORD lod) {
    DWORD old = lod_;
    if (pool_ == D3DPOOL_MANAGED) lod_ = std::min<DWORD>(lod, DWORD(levels_.size()) - 1);
    return old;
}

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE type) {
    if (type == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
    autoGenFilter_ = type;
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    *out = levels_[level];
    // The reference goes to the texture, because the surface's Release will be forwarded there.
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(out, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
}

// The rectangle is ignored: uploads work on whole levels, so all of level 0 is sent again.
HRESULT Texture::AddDirtyRect(const RECT*) {
    MarkDirty(0);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Buffers

bool BufferStore::Init(UINT size, bool dynamic) {
    // Makes no GL call, so no context is needed; the GL buffer is created by the first Flush. A
    // size of zero is refused.
    if (size == 0) return false;
    size_ = size;
    dynamic_ = dynamic;
    cpu_.assign(size, 0);
    dirtyBegin_ = 0;
    dirtyEnd_ = size;
    orphan_ = true;
    return true;
}

HRESULT BufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    // Subtracting avoids the wrap that offset + size could suffer: 16 + 0xFFFFFFF8 gives 8 in 32
    // bits and would pass. The first test keeps the subtraction itself from going below zero. A
    // size of 0 means everything from offset to the end.
    if (offset > size_ || (size && size > size_ - offset)) return D3DERR_INVALIDCALL;
    if (size == 0) size = size_ - offset;
    // Locks are counted, so several may be open at once, unlike those of a surface.
    ++locks_;
    if (!(flags & D3DLOCK_READONLY)) {
        // IndexBuffer::IndicesWithin compares this number to learn whether its cached largest
        // index still holds.
        ++version_;
        // The CPU copy is kept through DISCARD (contents may be left as they were; managed buffers read back).
        if ((flags & D3DLOCK_DISCARD) && dynamic_) orphan_ = true;
        // Equal ends mean nothing is pending, and the range must then be replaced, not merged:
        // merging a lock of bytes 100 to 200 with the empty range at 0 would give 0 to 200.
        // Otherwise one range spans all locks, so 0 to 64 and 256 to 320 become 0 to 320.
        if (dirtyBegin_ == dirtyEnd_) {
            dirtyBegin_ = offset;
            dirtyEnd_ = offset + size;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, offset);
            dirtyEnd_ = std::max(dirtyEnd_, offset + size);
        }
    }
    *data = cpu_.data() + offset;
    return D3D_OK;
}

HRESULT BufferStore::Unlock() {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

// Brings the GL buffer up to date and leaves it bound to target, so a context must be current. The
// first call sends the entire CPU copy; later calls send just the pending range, into a fresh
// store after a discard or else in place.
GLuint BufferStore::Flush(GLenum target) {
    if (!buffer_) glGenBuffers(1, &buffer_);
    glBindBuffer(target, buffer_);
    if (!allocated_) {
        glBufferData(target, GLsizeiptr(size_), cpu_.data(), GL_DYNAMIC_DRAW);
        allocated_ = true;
        orphan_ = false;
    } else if (orphan_) {
        // A fresh store for a discard, so GL need not wait for draws that still read the old contents. What
        // lies outside the ranges locked since then is undefined after a discard: only those ranges go up.
        glBufferData(target, GLsizeiptr(size_), nullptr, GL_DYNAMIC_DRAW);
        orphan_ = false;
        if (dirtyEnd_ > dirtyBegin_)
            glBufferSubData(target, GLintptr(dirtyBegin_), GLsizeiptr(dirtyEnd_ - dirtyBegin_),
                            cpu_.data() + dirtyBegin_);
    } else if (dirtyEnd_ > dirtyBegin_) {
        glBufferSubData(target, GLintptr(dirtyBegin_), GLsizeiptr(dirtyEnd_ - dirtyBegin_), cpu_.data() + dirtyBegin_);
    }
    // Both ends at 0 mark the range as empty, so a Flush with no writing lock in between sends
    // nothing.
    dirtyBegin_ = dirtyEnd_ = 0;
    return buffer_;
}

void BufferStore::Release() {
    if (buffer_ && share::MakeAnyCurrent()) {
        glDeleteBuffers(1, &buffer_);
        share::NoteDeletion();
    }
    // Zeroing the name keeps a second call from deleting it again.
    buffer_ = 0;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ResourceOf(device, D3DRTYPE_VERTEXBUFFER, pool, usage), length_(length), fvf_(fvf) {}

VertexBuffer::~VertexBuffer() {
    device_->MakeCurrent();
    store_.Release();
}

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** object) {
    return QueryAs(static_cast<IDirect3DVertexBuffer9*>(this), riid, object,
                   {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DVertexBuffer9});
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return store_.Lock(offset, size, data, flags);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = D3DFMT_VERTEXDATA;
    d->Type = D3DRTYPE_VERTEXBUFFER;
    d->Usage = usage_;
    d->Pool = pool_;
    d->Size = length_;
    d->FVF = fvf_;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ResourceOf(device, D3DRTYPE_INDEXBUFFER, pool, usage), length_(length), format_(format) {}

IndexBuffer::~IndexBuffer() {
    device_->MakeCurrent();
    store_.Release();
}

HRESULT IndexBuffer::QueryInterface(REFIID riid, void** object) {
    return QueryAs(static_cast<IDirect3DIndexBuffer9*>(this), riid, object,
                   {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DIndexBuffer9});
}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return store_.Lock(offset, size, data, flags);
}

// Tells whether the indices from start, count of them, each with base added, fall in 0 to vertices
// - 1. A cached maximum over the whole buffer answers most easily; only when that is not enough
// are the requested indices read one by one. The sums are 64-bit, so large 32-bit indices and
// negative bases do not wrap.
bool IndexBuffer::IndicesWithin(UINT start, UINT count, int64_t base, int64_t vertices) {
    const bool wide = format_ == D3DFMT_INDEX32;
    auto index = [&](size_t i) {
        if (wide) {
            UINT v;
            std::memcpy(&v, store_.data() + i * 4, 4);
            return v;
        }
        WORD w;
        std::memcpy(&w, store_.data() + i * 2, 2);
        return UINT(w);
    };
    const size_t total = store_.size() / (wide ? 4 : 2);
    // The scan over all indices runs again only after a lock that could write has changed the
    // version.
    if (maxVersion_ != store_.version()) {
        maxIndex_ = 0;
        for (size_t i = 0; i < total; ++i) maxIndex_ = std::max(maxIndex_, index(i));
        maxVersion_ = store_.version();
    }
    // With base 10, largest index 99 and 110 vertices, the highest vertex is 109 and every index
    // fits. A failure here proves nothing, since the largest index may lie outside the requested
    // range. A negative base needs the loop as well, because then small indices can fall below 0.
    if (base >= 0 && base + int64_t(maxIndex_) < vertices) return true;
    // Widening start first keeps start + count from wrapping. Indices past the end of the buffer
    // are not read and do not affect the result.
    for (size_t i = start; i < size_t(start) + count && i < total; ++i) {
        int64_t v = base + int64_t(index(i));
        if (v < 0 || v >= vertices) return false;
    }
    return true;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = format_;
    d->Type = D3DRTYPE_INDEXBUFFER;
    d->Usage = usage_;
    d->Pool = pool_;
    d->Size = length_;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------
// State block

StateBlock::StateBlock(Device* device) : device_(device) {
    device_->AddInternal();
    device_->TrackStateBlock(this, true);
}

StateBlock::~StateBlock() {
    // The held objects go first and the hold on the device last, since the calls in between still
    // use device_.
    HoldObjects(false);
    device_->TrackStateBlock(this, false);
    device_->ReleaseInternal();
}

// Binds or unbinds exactly the objects the mask covers. Mask and state must be the same when the
// holds are dropped as when they were taken; otherwise Unbind would reach objects that were never
// bound. Empty slots are skipped.
void StateBlock::HoldObjects(bool hold) {
    auto apply = [hold](Resource* r) {
        if (!r) return;
        if (hold)
            r->Bind();
        else
            r->Unbind();
    };
    for (int i = 0; i < kMaxStages; ++i)
        if (mask.textures[size_t(i)]) apply(state.textures[i]);
    if (mask.stream) apply(state.stream.buffer);
    if (mask.indices) apply(state.indices);
}

HRESULT StateBlock::QueryInterface(REFIID riid, void** object) {
    return QueryAs(static_cast<IDirect3DStateBlock9*>(this), riid, object, {&IID_IUnknown, &IID_IDirect3DStateBlock9});
}

HRESULT StateBlock::GetDevice(IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = device_;
    device_->AddRef();
    return D3D_OK;
}

// Capture and Apply share one transfer routine and differ only in the flag, which gives the
// direction: false fills the block from the device, true sets the device from the block.
HRESULT StateBlock::Capture() {
    device_->TransferStateBlock(*this, false);
    return D3D_OK;
}

HRESULT StateBlock::Apply() {
    device_->TransferStateBlock(*this, true);
    return D3D_OK;
}

}  // namespace d3d9gl
