// Drawing: Clear, BeginScene/EndScene and the draw calls. Device state becomes GL state only here, at a draw,
// and only what changed since the previous draw is sent.
#include "d3d9/Device.h"

#include <algorithm>
#include <cstring>

namespace d3d9gl {

namespace {

// Float render states arrive as raw bits in a DWORD. Copying the bytes reads them back without
// breaking the aliasing rules that a pointer cast would: 0x3f800000 gives 1.0.
float AsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

// D3DCOLOR packs alpha in the top byte, then red, green and blue. 0xff804000 gives about 0.502,
// 0.251, 0 and an alpha of 1.
void ColorToVec(D3DCOLOR c, float out[4]) {
    out[0] = float((c >> 16) & 255) / 255.f;
    out[1] = float((c >> 8) & 255) / 255.f;
    out[2] = float(c & 255) / 255.f;
    out[3] = float(c >> 24) / 255.f;
}

// Any value without a case becomes GL_ONE. The two BOTH factors have no case here, because
// ResolveBlend handles them as source factors before calling this.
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

// D3DBLENDOP_ADD has no case of its own; it shares the default with unknown values.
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

// D3DCMP_ALWAYS and unknown values both take the default, so a bad state lets every fragment pass.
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

// The SAT operations stop at the ends of the range and the plain ones wrap round, which is the
// reverse of GL's naming, where the plain name saturates. KEEP and unknown values share the
// default.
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

// D3DTADDRESS_WRAP and unknown values share the default.
GLenum AddressMode(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// The default stands for triangle fans. The draw calls reject types outside POINTLIST to
// TRIANGLEFAN before they get here.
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
// Scenes, clears, draws

HRESULT Device::BeginScene() {
    // Scenes do not nest. This flag is what the draw calls test first; Clear does not look at it,
    // so it works outside a scene too.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Checks every argument before touching GL, so a rejected call clears nothing. It then opens the
// write masks the clear needs and runs one scissored glClear per rectangle, using the viewport
// when there are none.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
    // Asking for depth or stencil without a depth surface fails the whole call, even if the target
    // was to be cleared as well.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if (flags & D3DCLEAR_STENCIL) {
        D3DFORMAT f = depthStencil_->format();
        // A stencil clear is accepted only for the formats that carry stencil bits.
        if (f != D3DFMT_D24S8 && f != D3DFMT_D24X4S4 && f != D3DFMT_D15S1) return D3DERR_INVALIDCALL;
    }
    if (count && !rects) return D3DERR_INVALIDCALL;
    // A lost device reports success and does nothing, but only after the arguments have passed, so
    // a bad call still fails.
    if (coop_ == Coop::Lost) return D3D_OK;
    const D3DVIEWPORT9& vp = state_.viewport;
    D3DRECT whole = {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    // The argument is true only if this clear covers the entire back buffer: no rectangles, and a
    // viewport that starts at the origin and is at least as large as the buffer. PrepareDraw
    // passes false.
    if ((flags & D3DCLEAR_TARGET) && renderTarget_ == backBuffer_)
        KeepFrontImage(count == 0 && vp.X == 0 && vp.Y == 0 && vp.Width >= backBuffer_->width() &&
                       vp.Height >= backBuffer_->height());
    // Must come before BindTargets, since it can forget the recorded attachments and mark the
    // targets dirty.
    SyncDeletions();
    BindTargets();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ColorToVec(color, c);
        // A target without alpha keeps an alpha of one, which destination-alpha blending reads.
        if (renderTarget_ && !DescribeFormat(renderTarget_->format()).hasAlpha) c[3] = 1.f;
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the write masks, so a mask left by an earlier draw would hold back some
        // channels. The shadow copy is updated with it, so that ApplyGlState notices the
        // difference and restores the application's mask. Depth and stencil below follow the same
        // pattern.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.colorMask = 0xf;
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        // Limits z to 0..1. With this argument order a NaN ends up as 0, because the comparison in
        // std::max is false and its first argument wins.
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
    // glClear ignores the viewport but obeys the scissor box, so the scissor is what confines each
    // clear.
    glEnable(GL_SCISSOR_TEST);
    gl_.scissor = true;
    // The loop below changes the GL box without recording it. A rectangle of -1s stands for an
    // unknown box, so the next draw with scissoring on sends its own again.
    gl_.scissorRect = {-1, -1, -1, -1};
    // With no rectangles the loop runs once, on the whole viewport.
    DWORD n = count ? count : 1;
    for (DWORD i = 0; i < n; ++i) {
        D3DRECT r = count ? rects[i] : whole;
        // Clears stay inside the viewport.
        r.x1 = std::max(r.x1, whole.x1);
        r.y1 = std::max(r.y1, whole.y1);
        r.x2 = std::min(r.x2, whole.x2);
        r.y2 = std::min(r.y2, whole.y2);
        // A rectangle that is empty, inverted or outside the viewport is skipped. Passing it on
        // would give glScissor a negative size, which GL rejects, and the clear would then use the
        // previous box.
        if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
        glScissor(r.x1, TargetRowsUp(r.y1, r.y2 - r.y1), r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    // Makes the next draw compare these groups with the shadow copy: raster for the colour mask
    // and scissor, depth and stencil for their write masks. Without this the values set for the
    // clear would stay in force.
    dirty_ |= kDirtyRaster | kDirtyDepth | kDirtyStencil;
    return D3D_OK;
}

// Sends render state to GL in two filters: a dirty bit opens a group, then each value is compared
// with its shadow in gl_. While gl_.valid is false the shadow says nothing about the context, so
// every group is opened and its values are sent even if they match. Anything that changes GL state
// elsewhere must update the shadow too.
void Device::ApplyGlState() {
    const DWORD* rs = state_.renderStates;
    const bool force = !gl_.valid;
    // Records the new value and reports whether it differed. Callers write it to the left of "||
    // force"; the other way round, a forced pass would skip the call and leave the shadow stale.
    auto changed = [this](auto& shadow, auto value) {
        if (shadow == value) return false;
        shadow = value;
        ++glStateChanges_;
        return true;
    };
    if (force || (dirty_ & kDirtyBlend)) {
        bool on = rs[D3DRS_ALPHABLENDENABLE] != 0;
        if (changed(gl_.blend, on) || force) on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        // Factors, equations and the constant colour have no effect while blending is off, so they
        // are left alone, and the shadow goes on describing what was last sent.
        if (on) {
            GLenum s, d, sa, da;
            ResolveBlend(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &s, &d);
            // Alpha uses the colour equation and factors unless separate alpha blending is on.
            GLenum eq = BlendEquation(rs[D3DRS_BLENDOP]), eqa = eq;
            sa = s;
            da = d;
            if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
                ResolveBlend(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &sa, &da);
                eqa = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
            }
            // Each result goes into its own bool because chaining the calls with || would stop at
            // the first change and leave the later shadows unrecorded.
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
        // Without a depth surface the test stays off whatever ZENABLE says. Any value but
        // D3DZB_FALSE counts as on.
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
            // CULL_CCW removes faces that are counter-clockwise on screen. These are clockwise in
            // GL's coordinates here, hence back faces under GL's default winding.
            GLenum face = cull == D3DCULL_CCW ? GL_BACK : GL_FRONT;
            if (changed(gl_.cullFace, face) || force) glCullFace(face);
        }
        DWORD fill = rs[D3DRS_FILLMODE];
        GLenum mode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
        if (changed(gl_.polygonMode, mode) || force) glPolygonMode(GL_FRONT_AND_BACK, mode);
        DWORD mask = rs[D3DRS_COLORWRITEENABLE] & 0xf;
        // Alpha writes are masked off for a target without alpha, so that the alpha of one set by
        // Clear survives. A full mask of 0xf becomes 0x7.
        if (renderTarget_ && !DescribeFormat(renderTarget_->format()).hasAlpha)
            mask &= ~DWORD(D3DCOLORWRITEENABLE_ALPHA);
        if (changed(gl_.colorMask, mask) || force)
            glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        bool scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
        if (changed(gl_.scissor, scissor) || force) scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        // The box is compared and sent only while scissoring is on. After a Clear the shadow holds
        // -1s, so the comparison fails and the box is sent again.
        if (scissor) {
            const RECT& r = state_.scissor;
            if (std::memcmp(&gl_.scissorRect, &r, sizeof r) != 0 || force) {
                gl_.scissorRect = r;
                ++glStateChanges_;
                // An inverted rectangle becomes an empty one, since glScissor raises an error for
                // negative sizes.
                glScissor(r.left, TargetRowsUp(r.top, r.bottom - r.top), std::max<LONG>(0, r.right - r.left),
                          std::max<LONG>(0, r.bottom - r.top));
            }
        }
        float ps = std::max(1.f, AsFloat(rs[D3DRS_POINTSIZE]));
        // Sizes under 1 were raised to 1 above; sizes over 64 fall back to 1 rather than to 64. So
        // 0.5 gives 1, 64 stays 64 and 100 gives 1.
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
            // As with the blend factors, all three shadows must be updated before the results are
            // combined.
            bool a = changed(gl_.stencilFunc, func), b = changed(gl_.stencilRef, ref),
                 c = changed(gl_.stencilMask, mask);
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
        // Checked on every draw without a dirty bit, because the result also depends on the render
        // target and on layout_, which the draw calls replace without setting a bit.
        const D3DVIEWPORT9& vp = state_.viewport;
        GLint v[4] = {GLint(vp.X), GLint(TargetRowsUp(LONG(vp.Y), LONG(vp.Height))), GLint(vp.Width),
                      GLint(vp.Height)};
        if (std::memcmp(gl_.viewport, v, sizeof v) != 0 || force) {
            std::memcpy(gl_.viewport, v, sizeof v);
            ++glStateChanges_;
            glViewport(v[0], v[1], v[2], v[3]);
        }
        // Pre-transformed z is the depth itself.
        float range[2] = {layout_.rhw ? 0.f : vp.MinZ, layout_.rhw ? 1.f : vp.MaxZ};
        // The range depends on the vertex layout as well as the viewport, so switching between
        // transformed and pre-transformed vertices can resend it although the viewport is the
        // same.
        if (std::memcmp(gl_.depthRange, range, sizeof range) != 0 || force) {
            std::memcpy(gl_.depthRange, range, sizeof range);
            ++glStateChanges_;
            glDepthRange(range[0], range[1]);
        }
    }
    gl_.valid = true;
}

// GL hands out freed names again. If texture 7 is deleted and a new texture also gets 7, the
// shadow would claim it is already bound and the bind would be skipped. Comparing a count keeps
// the usual case, with nothing deleted, cheap.
void Device::SyncDeletions() {
    if (deletionsSeen_ == share::DeletionCount()) return;
    // A deleted object's name may now name another one: bind and attach everything afresh.
    deletionsSeen_ = share::DeletionCount();
    // Zero is never the name of a real texture or buffer, so the next comparison fails and a bind
    // follows.
    for (GLuint& t : gl_.textures) t = 0;
    gl_.arrayBuffer = gl_.elementBuffer = 0;
    boundFbColor_ = boundFbDepth_ = 0;
    targetsDirty_ = true;
}

// Brings targets, program, fixed state, uniforms and textures up to date, in that order. Returns
// false if there is no program for the current state; the dirty bits are then kept, so the next
// draw tries again.
bool Device::PrepareDraw(const FvfLayout& layout) {
    if (renderTarget_ == backBuffer_) KeepFrontImage(false);
    SyncDeletions();
    if (targetsDirty_)
        BindTargets();
    else
        MakeCurrent();
    bool bound[kMaxStages];
    for (int i = 0; i < kMaxStages; ++i) bound[i] = state_.textures[i] != nullptr;
    if (dirty_ & (kDirtyProgram | kDirtyTextures)) {
        // The pipeline key depends on which stages have a texture, not on which texture it is.
        // Swapping one texture for another therefore keeps the program, while binding or unbinding
        // a stage looks it up again.
        if ((dirty_ & kDirtyProgram) || std::memcmp(bound, boundMask_, sizeof bound) != 0) {
            std::memcpy(boundMask_, bound, sizeof bound);
            key_ = MakePipelineKey(state_, layout, bound);
            program_ = programs_->Get(key_);
            // Marks the program's uniforms as out of date, so the serial comparison below sends
            // them again.
            if (program_) program_->uniformSerial = 0;
        }
    }
    if (!program_) return false;
    ApplyGlState();
    // One increment makes the uniforms of every program stale at once. Each program records the
    // serial of its last upload and catches up when it is next used.
    if (dirty_ & (kDirtyTransform | kDirtyUniforms | kDirtyViewport)) ++uniformSerial_;
    // Must precede the uniform calls, which write to whichever program is current.
    if (gl_.program != program_->program) {
        gl_.program = program_->program;
        ++glStateChanges_;
        glUseProgram(program_->program);
    }
    if (program_->uniformSerial != uniformSerial_) {
        program_->uniformSerial = uniformSerial_;
        const Program& p = *program_;
        const DWORD* rs = state_.renderStates;
        // Direct3D multiplies row vectors, so the first transform stands on the left. The matrices
        // go up untransposed: GL reads the rows as columns, which is the transpose that column
        // vectors need.
        D3DMATRIX wv = MultiplyMatrices(state_.transforms[0], state_.transforms[1]);
        glUniformMatrix4fv(p.uWorldView, 1, GL_FALSE, &wv._11);
        glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, &state_.transforms[2]._11);
        const D3DVIEWPORT9& vp = state_.viewport;
        // A viewport of zero size counts as one pixel, to avoid dividing by zero.
        float vw = float(std::max<DWORD>(1, vp.Width)), vh = float(std::max<DWORD>(1, vp.Height));
        // Clip space is 2 units wide, so 1 / vw is half a pixel and 2 / vw, in the next line, a
        // whole one.
        glUniform4f(p.uViewportAdjust, 1.f / vw, 1.f / vh, 0.f, 0.f);
        glUniform4f(p.uRhwScale, 2.f / vw, 2.f / vh, 0.f, 0.f);
        // Used as x * scale + offset, this maps pixel positions to clip space with Direct3D 9's
        // half-pixel shift. For X = 0 and Width = 640, x = -0.5 gives -1 and x = 639.5 gives 1. Y
        // is treated alike, with no flip, because rows are stored top first.
        glUniform4f(p.uRhwOffset, (0.5f - float(vp.X)) * 2.f / vw - 1.f, (0.5f - float(vp.Y)) * 2.f / vh - 1.f, 0.f,
                    0.f);
        const D3DMATERIAL9& m = state_.material;
        // Passes the address of the first component; the four floats of a D3DCOLORVALUE lie next
        // to each other.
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
        // The last value is the reciprocal of the fog span: start 10 and end 60 give 0.02. Equal
        // ends give 0 instead of a division by zero.
        glUniform4f(p.uFogParams, start, end, AsFloat(rs[D3DRS_FOGDENSITY]), span != 0.f ? 1.f / span : 0.f);
        ColorToVec(rs[D3DRS_TEXTUREFACTOR], c);
        glUniform4fv(p.uTextureFactor, 1, c);
        // Only the low byte counts, and it is sent on the 0..255 scale, not as a fraction.
        glUniform1f(p.uAlphaRef, float(rs[D3DRS_ALPHAREF] & 0xff));
        for (int i = 0; i < kFfpStages; ++i) {
            // A location below 0 means the program has no such uniform. Texture matrices follow
            // the first three transforms, so stage 0 uses index 3.
            if (p.uTexMatrix[i] >= 0) glUniformMatrix4fv(p.uTexMatrix[i], 1, GL_FALSE, &state_.transforms[3 + i]._11);
            if (p.uStageConstant[i] >= 0) {
                ColorToVec(state_.stageStates[i][D3DTSS_CONSTANT], c);
                glUniform4fv(p.uStageConstant[i], 1, c);
            }
        }
    }
    // Textures and their sampler states.
    for (int i = 0; i < key_.stageCount; ++i) {
        // The pointer below is not tested for null. This relies on the key marking a stage as
        // textured only if a texture is bound, which is why a change in the bound mask has to
        // rebuild the key.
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
        // Filtering and addressing live in one sampler object per stage, so they hold whichever
        // texture is bound there. The flag of an untextured stage stays set until a draw uses that
        // stage.
        if (samplersDirty_[i]) {
            samplersDirty_[i] = false;
            const DWORD* ss = state_.samplerStates[i];
            GLuint s = samplers_[i];
            DWORD minf = ss[D3DSAMP_MINFILTER], magf = ss[D3DSAMP_MAGFILTER], mip = ss[D3DSAMP_MIPFILTER];
            // Anisotropic filtering is treated as linear, here and for magnification.
            bool minLinear = minf == D3DTEXF_LINEAR || minf == D3DTEXF_ANISOTROPIC;
            GLenum gmin;
            if (mip == D3DTEXF_POINT)
                gmin = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else if (mip == D3DTEXF_LINEAR)
                gmin = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            else
                gmin = minLinear ? GL_LINEAR : GL_NEAREST;  // no mip filter: the top level only
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(gmin));
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                                magf == D3DTEXF_LINEAR || magf == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(AddressMode(ss[D3DSAMP_ADDRESSU])));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(AddressMode(ss[D3DSAMP_ADDRESSV])));
            float border[4];
            ColorToVec(ss[D3DSAMP_BORDERCOLOR], border);
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
            // The bias is a float stored as bits, whereas MAXMIPLEVEL below is a plain integer and
            // is converted by value.
            glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
            // MAXMIPLEVEL is the index of the largest level allowed, which makes it GL's minimum
            // LOD: a value of 2 keeps levels 0 and 1 from being used.
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, float(ss[D3DSAMP_MAXMIPLEVEL]));
            glBindSampler(GLuint(i), s);
            ++glStateChanges_;
        }
    }
    // Cleared only once everything has been sent.
    dirty_ = 0;
    return true;
}

// The base argument is a byte offset into the buffer, carried as a pointer. glVertexAttribPointer
// captures the buffer bound at the time of the call, so the bind has to come first.
void Device::SetupVertexArrays(const FvfLayout& l, const BYTE* base, GLuint buffer) {
    if (gl_.arrayBuffer != buffer) {
        gl_.arrayBuffer = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    // The stream's stride wins over the one implied by the vertex format, so vertices may carry
    // extra bytes that are skipped. The user-pointer draws set the stream stride briefly for this
    // line.
    const GLsizei stride = GLsizei(state_.stream.stride ? state_.stream.stride : l.stride);
    uint32_t wanted = 1u << kAttrPosition;
    // Pre-transformed vertices have a fourth component, the reciprocal w.
    glVertexAttribPointer(kAttrPosition, l.positionSize == 4 || l.rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                          base + l.positionOffset);
    // A negative offset means the vertex format lacks that element; its array is then turned off
    // below.
    if (l.normalOffset >= 0) {
        wanted |= 1u << kAttrNormal;
        glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, base + l.normalOffset);
    }
    // D3DCOLOR is B, G, R, A in memory.
    if (l.diffuseOffset >= 0) {
        wanted |= 1u << kAttrDiffuse;
        // GL_BGRA swaps the channels while fetching. GL accepts it only with normalisation on,
        // which also maps 0..255 to 0..1.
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
    // Only arrays whose state differs are touched. With 0b0111 enabled and 0b0101 wanted, the
    // difference is 0b0010, so attribute 1 is disabled and the others stay as they are.
    uint32_t diff = wanted ^ gl_.enabledAttributes;
    for (GLuint a = 0; diff; ++a, diff >>= 1) {
        if (!(diff & 1)) continue;
        if (wanted & (1u << a))
            glEnableVertexAttribArray(a);
        else
            glDisableVertexAttribArray(a);
    }
    gl_.enabledAttributes = wanted;
}

// Shared end of all four draw calls, which have checked their ranges by now. An indexType of 0
// selects a plain draw, which uses firstVertex; an indexed draw uses baseVertex and takes indices
// as a byte offset into the index buffer.
HRESULT Device::DrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount, const FvfLayout& layout, const BYTE* base,
                           GLuint vertexBuffer, const void* indices, GLenum indexType, GLuint indexBuffer,
                           GLint baseVertex, UINT firstVertex) {
    // Comes before the buffers are set up because it may reset the recorded buffer bindings; the
    // comparisons that follow then bind them again.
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
    // The decoded layout is kept until the vertex format changes, so repeated draws skip the
    // decoding.
    if (layoutFvf_ != state_.fvf) layout_ = DecodeFvf(state_.fvf), layoutFvf_ = state_.fvf;
    VertexBuffer* vb = state_.stream.buffer;
    if (!layout_.valid || !vb) return D3DERR_INVALIDCALL;
    // An empty draw succeeds, but only if the state is valid.
    if (primitiveCount == 0) return D3D_OK;
    UINT stride = state_.stream.stride ? state_.stream.stride : layout_.stride;
    // Byte position just past the last vertex, worked out in 64 bits so that a large start cannot
    // wrap round and pass the test. Start 4 and two listed triangles with a stride of 24 need (4 +
    // 6) * 24 = 240 bytes after the offset.
    uint64_t end = uint64_t(state_.stream.offset) + (uint64_t(start) + VertexCountOf(type, primitiveCount)) * stride;
    // A stride shorter than the layout would make the attributes at the end of a vertex run into
    // the next one, and past the buffer on the last.
    if (end > vb->store().size() || stride < layout_.stride) return D3DERR_INVALIDCALL;
    if (coop_ == Coop::Lost) return D3D_OK;
    // The context must be current before Flush, which makes GL calls.
    MakeCurrent();
    GLuint name = vb->store().Flush(GL_ARRAY_BUFFER);
    // Recorded without a bind here, so this relies on Flush leaving the buffer bound to that
    // target.
    gl_.arrayBuffer = name;
    // The stream offset travels as the array base, and start separately as the first vertex, so
    // neither is counted twice.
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
    // Signed, because baseVertex may be negative. A base of -10 with a minIndex of 10 starts at
    // vertex 0 and is valid; the last test below rejects a range that starts before the buffer.
    int64_t vertexEnd =
        int64_t(state_.stream.offset) + (int64_t(baseVertex) + int64_t(minIndex) + int64_t(numVertices)) * stride;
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
    // The start index becomes a byte offset: index 6 is byte 12 with 16-bit indices and byte 24
    // with 32-bit ones.
    return DrawCommon(type, primitiveCount, layout_, reinterpret_cast<const BYTE*>(uintptr_t(state_.stream.offset)),
                      vname, reinterpret_cast<const void*>(uintptr_t(uint64_t(startIndex) * isize)),
                      isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, iname, baseVertex, 0);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) {
    if (!inScene_ || !data || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (layoutFvf_ != state_.fvf) layout_ = DecodeFvf(state_.fvf), layoutFvf_ = state_.fvf;
    // The stride is taken as given. Zero does not fall back to the layout's stride, as it does for
    // a bound stream.
    if (!layout_.valid || stride < layout_.stride) return D3DERR_INVALIDCALL;
    // The user-pointer draws leave stream 0 unset, as Direct3D does.
    SetStreamSource(0, nullptr, 0, 0);
    // Comes after the stream is unset, so an empty draw or a lost device has that effect too.
    if (primitiveCount == 0 || coop_ == Coop::Lost) return D3D_OK;
    MakeCurrent();
    size_t bytes = size_t(VertexCountOf(type, primitiveCount)) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // glBufferData copies the vertices, so the caller's memory is not needed after the call
    // returns.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
    gl_.arrayBuffer = streamBuffer_;
    // SetupVertexArrays takes its stride from the stream, which has just been unset. The value is
    // lent for this one draw and put back to 0 whether or not the draw succeeds.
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
    // The indexed form unsets the index buffer as well as stream 0.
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
            // Copied byte by byte because the caller's index data need not be aligned.
            std::memcpy(&w, ip + i * 2, 2);
            v = w;
        } else {
            std::memcpy(&v, ip + i * 4, 4);
        }
        // Each index must lie in the declared range: minIndex 4 with 8 vertices allows 4 to 11.
        if (v < minIndex || v >= minIndex + numVertices) return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // Indices count from the start of data, not from minIndex, so the upload includes the unused
    // vertices in front. With minIndex 4 and 8 vertices, 12 are copied.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(minIndex + numVertices) * stride), data, GL_STREAM_DRAW);
    gl_.arrayBuffer = streamBuffer_;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * isize), indexData, GL_STREAM_DRAW);
    gl_.elementBuffer = streamIndexBuffer_;
    state_.stream.stride = stride;
    // Both buffers were filled from their first byte, so the vertex base, the index offset and the
    // base vertex are all zero.
    HRESULT hr = DrawCommon(type, primitiveCount, layout_, nullptr, streamBuffer_, nullptr,
                            isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, streamIndexBuffer_, 0, 0);
    state_.stream.stride = 0;
    return hr;
}

}  // namespace d3d9gl
