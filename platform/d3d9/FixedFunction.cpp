// Generated GLSL for Direct3D's fixed-function pipeline: transform (or pre-transformed vertices in Direct3D's
// pixel convention), lighting without lights, vertex and table fog, the texture-stage cascade, specular add,
// alpha test and fog blend.
#include "d3d9/FixedFunction.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace d3d9gl {

// Keys are compared as raw bytes, padding included. A field added to either key must therefore
// leave no bytes with stray values, or equal states would compare as different and be compiled
// again.
bool StageKey::operator==(const StageKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
bool PipelineKey::operator==(const PipelineKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }

// Hashes the same bytes that operator== compares, so equal keys always give equal hashes.
size_t PipelineKeyHash::operator()(const PipelineKey& k) const {
    static_assert(std::is_trivially_copyable<PipelineKey>::value, "key is hashed as bytes");
    const auto* p = reinterpret_cast<const unsigned char*>(&k);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return size_t(h);
}

namespace {

bool ValidOp(DWORD op) { return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP; }

// Decides where one material colour comes from in a lit draw. With D3DRS_COLORVERTEX off it is the
// material; otherwise the chosen vertex colour counts only if the vertices have it. COLOR2 without
// a specular colour, for instance, gives the material.
uint8_t MaterialSource(const DWORD* rs, D3DRENDERSTATETYPE which, bool hasDiffuse, bool hasSpecular) {
    if (!rs[D3DRS_COLORVERTEX]) return D3DMCS_MATERIAL;
    DWORD s = rs[which];
    if (s == D3DMCS_COLOR1 && hasDiffuse) return D3DMCS_COLOR1;
    if (s == D3DMCS_COLOR2 && hasSpecular) return D3DMCS_COLOR2;
    return D3DMCS_MATERIAL;  // a missing vertex colour falls back to the material
}

// Tells whether the stage can read its texture at all. The mask strips modifiers, so a
// complemented texture argument counts too, and the two blend operations read the texture's alpha
// without naming it as an argument. Arguments the operation ignores are also counted, which at
// worst keeps an unneeded sampler.
bool UsesTexture(const StageKey& s) {
    auto tex = [](uint8_t a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    bool colour = tex(s.colorArg1) || tex(s.colorArg2) || tex(s.colorArg0) || s.colorOp == D3DTOP_BLENDTEXTUREALPHA ||
                  s.colorOp == D3DTOP_BLENDTEXTUREALPHAPM;
    bool alpha = s.alphaOp != D3DTOP_DISABLE &&
                 (tex(s.alphaArg1) || tex(s.alphaArg2) || tex(s.alphaArg0) || s.alphaOp == D3DTOP_BLENDTEXTUREALPHA ||
                  s.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM);
    return colour || alpha;
}

}  // namespace

// Reduces device state and vertex layout to what shapes the shader text. Settings that have no
// effect are left at the key's initial values, so that states with the same result share one
// program. Anything the two source generators come to depend on must be added here, or draws would
// pick up a program made for other state.
PipelineKey MakePipelineKey(const DeviceState& state, const FvfLayout& layout, const bool textureBound[kMaxStages]) {
    PipelineKey k;
    const DWORD* rs = state.renderStates;
    k.rhw = layout.rhw;
    k.hasDiffuse = layout.diffuseOffset >= 0;
    k.hasSpecular = layout.specularOffset >= 0;
    k.hasNormal = layout.normalOffset >= 0;
    // Pre-transformed vertices arrive with their final colours, so lighting does not apply to
    // them.
    k.lighting = !layout.rhw && rs[D3DRS_LIGHTING];
    if (k.lighting) {
        k.diffuseSource = MaterialSource(rs, D3DRS_DIFFUSEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
        k.ambientSource = MaterialSource(rs, D3DRS_AMBIENTMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
        k.emissiveSource = MaterialSource(rs, D3DRS_EMISSIVEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
        k.specularSource = MaterialSource(rs, D3DRS_SPECULARMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    }
    // Fog kinds in order of precedence: 2 is table fog, worked out per pixel; 1 is vertex fog,
    // worked out per vertex; 3 takes the factor from the vertex. With none of them the field keeps
    // its initial value and the shader blends no fog.
    if (rs[D3DRS_FOGENABLE]) {
        DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
        if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) {
            k.fog = 2;
            k.fogMode = uint8_t(table);
            // Eye-depth fog when the projection is a perspective one, as with W-fog capable hardware.
            k.tableFogW = state.transforms[2]._34 != 0.f;
        } else if (!layout.rhw && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) {
            k.fog = 1;
            k.fogMode = uint8_t(vertex);
            // Range fog measures the true distance from the eye instead of the depth along its
            // axis. It matters for vertex fog only.
            k.rangeFog = rs[D3DRS_RANGEFOGENABLE] ? 1 : 0;
        } else if (k.hasSpecular) {
            k.fog = 3;  // the application's own fog factor, in the specular alpha
        }
    }
    k.specularAdd = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    if (rs[D3DRS_ALPHATESTENABLE]) {
        DWORD f = rs[D3DRS_ALPHAFUNC];
        // An always-passing test is the same as no test, so D3DCMP_ALWAYS leaves the field alone
        // and shares the program without a test.
        if (f >= D3DCMP_NEVER && f < D3DCMP_ALWAYS) k.alphaFunc = uint8_t(f);
    }
    k.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    int n = 0;
    for (; n < kFfpStages; ++n) {
        const DWORD* ts = state.stageStates[n];
        DWORD op = ts[D3DTSS_COLOROP];
        // The cascade ends at the first disabled or invalid colour operation. Stages after it stay
        // out of the key even if they are set up, since they cannot affect the result.
        if (!ValidOp(op) || op == D3DTOP_DISABLE) break;
        StageKey& s = k.stages[n];
        s.colorOp = uint8_t(op);
        s.colorArg0 = uint8_t(ts[D3DTSS_COLORARG0]);
        s.colorArg1 = uint8_t(ts[D3DTSS_COLORARG1]);
        s.colorArg2 = uint8_t(ts[D3DTSS_COLORARG2]);
        DWORD aop = ts[D3DTSS_ALPHAOP];
        // An invalid alpha operation is treated as disabled, which passes the incoming alpha
        // through; unlike the colour operation, it does not end the cascade.
        s.alphaOp = uint8_t(ValidOp(aop) ? aop : DWORD(D3DTOP_DISABLE));
        s.alphaArg0 = uint8_t(ts[D3DTSS_ALPHAARG0]);
        s.alphaArg1 = uint8_t(ts[D3DTSS_ALPHAARG1]);
        s.alphaArg2 = uint8_t(ts[D3DTSS_ALPHAARG2]);
        s.resultTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        s.textured = textureBound[n] ? 1 : 0;
        if (s.textured && UsesTexture(s)) {
            // The low word holds the number of the coordinate set, which need not equal the stage
            // number.
            DWORD set = ts[D3DTSS_TEXCOORDINDEX] & 0xffff;
            if (int(set) < layout.texCount) {
                s.texCoordSet = uint8_t(set);
                s.texCoordSize = uint8_t(layout.texSize[set]);
            } else {
                // Marks a set that the vertices do not carry; the vertex shader then writes fixed
                // coordinates for this stage.
                s.texCoordSet = 0xff;
            }
            DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
            // The low byte is the number of transformed coordinates, and the projection flag sits
            // above it: 0x103 means three coordinates, divided by the third. Pre-transformed
            // vertices skip texture transforms.
            DWORD count = flags & 0xff;
            if (!layout.rhw && count >= 1 && count <= 4) {
                s.transformCount = uint8_t(count);
                s.projected = (flags & D3DTTFF_PROJECTED) ? 1 : 0;
            }
        } else {
            // A texture that is bound but not read is dropped from the key, so binding or
            // unbinding it does not call for another program.
            s.textured = 0;
        }
    }
    k.stageCount = uint8_t(n);
    return k;
}

namespace {

void Append(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// printf-style append. One call adds at most 511 characters and cuts off the rest, so long shader
// text has to be added in pieces. The attribute on the declaration lets the compiler check the
// arguments against the format.
void Append(std::string& s, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s += buf;
}

// Turns a MaterialSource result into GLSL: a vertex attribute, or the given material uniform.
const char* SourceExpr(uint8_t source, const char* material) {
    switch (source) {
    case D3DMCS_COLOR1: return "aDiffuse";
    case D3DMCS_COLOR2: return "aSpecular";
    default: return material;
    }
}

// GLSL for the fog factor at distance d, where 1 leaves the colour as it is and 0 is all fog. In
// uFogParams, y is the end, z the density and w one over (end - start). With start 20 and end 100,
// w is 0.0125, and a distance of 60 gives (100 - 60) * 0.0125 = 0.5. The result is not clamped;
// the callers do that.
std::string FogFormula(uint8_t mode, const char* d) {
    char buf[256];
    switch (mode) {
    case D3DFOG_LINEAR: snprintf(buf, sizeof buf, "(uFogParams.y - (%s)) * uFogParams.w", d); break;
    case D3DFOG_EXP: snprintf(buf, sizeof buf, "exp(-(%s) * uFogParams.z)", d); break;
    default: snprintf(buf, sizeof buf, "exp(-((%s) * uFogParams.z) * ((%s) * uFogParams.z))", d, d); break;
    }
    return buf;
}

}  // namespace

// Writes the vertex shader for a key. Its outputs must match the inputs that FragmentShaderSource
// declares, in name, type, number and flat qualifier, or the program will not link properly. GLSL
// 1.30 is the first version with in, out and flat.
std::string VertexShaderSource(const PipelineKey& k) {
    std::string s = "#version 130\n";
    s += "in vec4 aPosition;\nin vec3 aNormal;\nin vec4 aDiffuse;\nin vec4 aSpecular;\n";
    // Every attribute is declared whatever the key, as a stage may read any of the coordinate
    // sets; the GLSL compiler drops the unused ones.
    for (int i = 0; i < kFfpStages; ++i) Append(s, "in vec4 aTex%d;\n", i);
    s += "uniform mat4 uWorldView;\nuniform mat4 uProjection;\nuniform vec4 uViewportAdjust;\n";
    s += "uniform vec4 uRhwScale;\nuniform vec4 uRhwOffset;\n";
    s += "uniform vec4 uMaterialDiffuse;\nuniform vec4 uMaterialAmbient;\nuniform vec4 uMaterialSpecular;\n";
    s += "uniform vec4 uMaterialEmissive;\nuniform vec4 uGlobalAmbient;\nuniform vec4 uFogParams;\n";
    for (int i = 0; i < k.stageCount; ++i)
        if (k.stages[i].transformCount) Append(s, "uniform mat4 uTexMatrix%d;\n", i);
    // Flat shading takes the colours from one vertex of the primitive; fog and depth are still
    // interpolated.
    const char* flat = k.flatShade ? "flat " : "";
    Append(s, "%sout vec4 vDiffuse;\n%sout vec4 vSpecular;\nout float vFog;\nout float vDepth;\n", flat, flat);
    for (int i = 0; i < k.stageCount; ++i) Append(s, "out vec4 vTex%d;\n", i);
    s += "void main() {\n";
    if (k.rhw) {
        // Screen-space vertices: pixel centres on integers, y down, z the depth itself, 1/rhw as w.
        s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n";
        s += "  vec2 ndc = aPosition.xy * uRhwScale.xy + uRhwOffset.xy;\n";
        // Multiplying by w cancels GL's later division, so the position stays where the program
        // put it while textures are still interpolated with perspective. A stored 1/w of 0.5 gives
        // w = 2, and ndc * 2 / 2 is ndc again. A depth of 0.25 becomes -0.5 in GL's -1..1 range.
        s += "  gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n";
        s += "  vec4 eye = vec4(0.0, 0.0, w, 1.0);\n";
        s += "  vDepth = ";
        s += k.tableFogW ? "w;\n" : "aPosition.z;\n";
    } else {
        s += "  vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n";
        s += "  vec4 clip = uProjection * eye;\n";
        // Direct3D's viewport puts pixel centres on integer coordinates and y down; z runs 0..1.
        s += "  gl_Position = vec4(clip.x + clip.w * uViewportAdjust.x, -clip.y + clip.w * uViewportAdjust.y,\n";
        // Maps Direct3D's depth range of 0..w to GL's -w..w: with w = 1, a z of 0.25 becomes -0.5,
        // which the default depth range turns back into 0.25.
        s += "                     2.0 * clip.z - clip.w, clip.w);\n";
        s += "  vDepth = ";
        // Table fog uses either w or the depth after division; the test avoids dividing by zero
        // for a vertex in the eye plane.
        s += k.tableFogW ? "clip.w;\n" : "clip.w != 0.0 ? clip.z / clip.w : clip.z;\n";
    }
    if (k.lighting) {
        // No lights: colour = emissive + ambient × global ambient, alpha from the diffuse source.
        Append(s, "  vec4 md = %s;\n", SourceExpr(k.diffuseSource, "uMaterialDiffuse"));
        Append(s, "  vec4 ma = %s;\n", SourceExpr(k.ambientSource, "uMaterialAmbient"));
        Append(s, "  vec4 me = %s;\n", SourceExpr(k.emissiveSource, "uMaterialEmissive"));
        s += "  vDiffuse = clamp(vec4(me.rgb + ma.rgb * uGlobalAmbient.rgb, md.a), 0.0, 1.0);\n";
        // Without lights there are no highlights, so the specular colour is zero even if the
        // vertex has one.
        s += "  vSpecular = vec4(0.0);\n";
    } else {
        // Without lighting, a missing diffuse colour is opaque white and a missing specular colour
        // is zero, so neither changes a texture it is modulated with or added to.
        s += k.hasDiffuse ? "  vDiffuse = aDiffuse;\n" : "  vDiffuse = vec4(1.0);\n";
        s += k.hasSpecular ? "  vSpecular = aSpecular;\n" : "  vSpecular = vec4(0.0);\n";
    }
    if (k.fog == 1) {
        const char* d = k.rangeFog ? "length(eye.xyz)" : "eye.z";
        Append(s, "  vFog = clamp(%s, 0.0, 1.0);\n", FogFormula(k.fogMode, d).c_str());
    } else if (k.fog == 3) {
        // Read from the attribute and not from vSpecular, which lighting has set to zero.
        s += "  vFog = aSpecular.a;\n";
    } else {
        // Either there is no fog, or it is table fog, which the fragment shader works out from
        // vDepth.
        s += "  vFog = 1.0;\n";
    }
    for (int i = 0; i < k.stageCount; ++i) {
        const StageKey& st = k.stages[i];
        if (!st.textured || st.texCoordSet == 0xff) {
            // The output is declared for every active stage and so gets a defined value even when
            // nothing samples with it.
            Append(s, "  vTex%d = vec4(0.0, 0.0, 0.0, 1.0);\n", i);
            continue;
        }
        int set = st.texCoordSet;
        if (!st.transformCount) {
            // The coordinates come from the chosen set but go to the stage's own output: stage 1
            // using set 0 yields vTex1 from aTex0.
            Append(s, "  vTex%d = vec4(aTex%d.xy, 0.0, 1.0);\n", i, set);
            continue;
        }
        // Missing coordinates read as 1 in the first free place, 0 after it, so a 2D set is (u, v, 1, 0).
        static const char* kPad[5] = {"", "vec4(aTex%d.x, 1.0, 0.0, 0.0)", "vec4(aTex%d.xy, 1.0, 0.0)",
                                      "vec4(aTex%d.xyz, 1.0)", "aTex%d"};
        char in[64];
        // The array index is the number of coordinates in the set; a size outside 1..4 is treated
        // as two.
        snprintf(in, sizeof in, kPad[st.texCoordSize < 1 || st.texCoordSize > 4 ? 2 : st.texCoordSize], set);
        Append(s, "  vTex%d = uTexMatrix%d * %s;\n", i, i, in);
    }
    s += "}\n";
    return s;
}

namespace {

// GLSL for one stage argument, as a vec4 from which the caller picks colour or alpha. Stage 0 has
// no previous result, so "current" means the diffuse colour there.
std::string ArgExpr(uint8_t arg, int stage, bool specularGiven) {
    std::string e;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: e = "diffuse"; break;
    case D3DTA_CURRENT: e = stage == 0 ? "diffuse" : "cur"; break;
    case D3DTA_TEXTURE: e = "tex" + std::to_string(stage); break;
    case D3DTA_TFACTOR: e = "uTextureFactor"; break;
    // Without a specular colour in the vertex the argument reads 0xFFFFFFFF, as documented (the specular
    // sum after the stages adds nothing then).
    case D3DTA_SPECULAR: e = specularGiven ? "specular" : "vec4(1.0)"; break;
    case D3DTA_TEMP: e = "temp"; break;
    case D3DTA_CONSTANT: e = "uStageConstant" + std::to_string(stage); break;
    default: e = "diffuse"; break;
    }
    // The complement comes before the alpha replication. A stage 1 texture argument with both
    // modifiers becomes (vec4(1.0) - tex1).aaaa, which is one minus the texture's alpha in all
    // channels.
    if (arg & D3DTA_COMPLEMENT) e = "(vec4(1.0) - " + e + ")";
    if (arg & D3DTA_ALPHAREPLICATE) e = e + ".aaaa";
    return e;
}

// One operation on x1, x2, x0 of type vec3 (colour) or float (alpha).
std::string OpExpr(uint8_t op, bool colour, int stage, const char* x0, const char* x1, const char* x2,
                   const char* a1alpha) {
    // The operands are plain names with a swizzle, so the formulas need no brackets around them.
    // Results may leave 0..1; the stage clamps them at its end.
    char buf[512];
    std::string cur = stage == 0 ? "diffuse" : "cur";
    std::string tex = "tex" + std::to_string(stage);
    switch (op) {
    case D3DTOP_SELECTARG2: snprintf(buf, sizeof buf, "%s", x2); break;
    case D3DTOP_MODULATE: snprintf(buf, sizeof buf, "%s * %s", x1, x2); break;
    case D3DTOP_MODULATE2X: snprintf(buf, sizeof buf, "%s * %s * 2.0", x1, x2); break;
    case D3DTOP_MODULATE4X: snprintf(buf, sizeof buf, "%s * %s * 4.0", x1, x2); break;
    case D3DTOP_ADD: snprintf(buf, sizeof buf, "%s + %s", x1, x2); break;
    case D3DTOP_ADDSIGNED: snprintf(buf, sizeof buf, "%s + %s - 0.5", x1, x2); break;
    case D3DTOP_ADDSIGNED2X: snprintf(buf, sizeof buf, "(%s + %s - 0.5) * 2.0", x1, x2); break;
    case D3DTOP_SUBTRACT: snprintf(buf, sizeof buf, "%s - %s", x1, x2); break;
    // Adds without exceeding 1 for inputs in range: 0.5 and 0.5 give 0.75.
    case D3DTOP_ADDSMOOTH: snprintf(buf, sizeof buf, "%s + %s - %s * %s", x1, x2, x1, x2); break;
    // GLSL's mix returns its second argument at weight 1, so x2 comes first: an alpha of 1 must
    // select argument 1. The other blends and LERP follow the same order.
    case D3DTOP_BLENDDIFFUSEALPHA: snprintf(buf, sizeof buf, "mix(%s, %s, diffuse.a)", x2, x1); break;
    case D3DTOP_BLENDTEXTUREALPHA: snprintf(buf, sizeof buf, "mix(%s, %s, %s.a)", x2, x1, tex.c_str()); break;
    case D3DTOP_BLENDFACTORALPHA: snprintf(buf, sizeof buf, "mix(%s, %s, uTextureFactor.a)", x2, x1); break;
    // For textures whose colour is already multiplied by alpha: argument 1 is added whole and only
    // argument 2 is scaled down.
    case D3DTOP_BLENDTEXTUREALPHAPM: snprintf(buf, sizeof buf, "%s + %s * (1.0 - %s.a)", x1, x2, tex.c_str()); break;
    case D3DTOP_BLENDCURRENTALPHA: snprintf(buf, sizeof buf, "mix(%s, %s, %s.a)", x2, x1, cur.c_str()); break;
    // This operation and the next three mix colour with the alpha of argument 1, which is why that
    // alpha is passed separately. They are meant for colour; in the alpha channel they reduce to a
    // plain product.
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        if (colour)
            snprintf(buf, sizeof buf, "%s + %s * %s", x1, a1alpha, x2);
        else
            snprintf(buf, sizeof buf, "%s * %s", x1, x2);
        break;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        if (colour)
            snprintf(buf, sizeof buf, "%s * %s + %s", x1, x2, a1alpha);
        else
            snprintf(buf, sizeof buf, "%s * %s", x1, x2);
        break;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        if (colour)
            snprintf(buf, sizeof buf, "(1.0 - %s) * %s + %s", a1alpha, x2, x1);
        else
            snprintf(buf, sizeof buf, "%s * %s", x1, x2);
        break;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        if (colour)
            snprintf(buf, sizeof buf, "(1.0 - %s) * %s + %s", x1, x2, a1alpha);
        else
            snprintf(buf, sizeof buf, "%s * %s", x1, x2);
        break;
    case D3DTOP_MULTIPLYADD: snprintf(buf, sizeof buf, "%s + %s * %s", x0, x1, x2); break;
    case D3DTOP_LERP: snprintf(buf, sizeof buf, "mix(%s, %s, %s)", x2, x1, x0); break;
    // DOTPRODUCT3 also ends here; FragmentShaderSource overwrites its colour afterwards.
    default: snprintf(buf, sizeof buf, "%s", x1); break;  // SELECTARG1 and what the layer does not model
    }
    return buf;
}

}  // namespace

// Writes the fragment shader for a key: each stage in turn updates cur or temp, then come the
// specular sum, the alpha test and fog, in that order. Fog changes only the colour, so it has no
// influence on the alpha test.
std::string FragmentShaderSource(const PipelineKey& k) {
    std::string s = "#version 130\n";
    const char* flat = k.flatShade ? "flat " : "";
    Append(s, "%sin vec4 vDiffuse;\n%sin vec4 vSpecular;\nin float vFog;\nin float vDepth;\n", flat, flat);
    for (int i = 0; i < k.stageCount; ++i) {
        Append(s, "in vec4 vTex%d;\n", i);
        if (k.stages[i].textured) Append(s, "uniform sampler2D uSampler%d;\n", i);
        Append(s, "uniform vec4 uStageConstant%d;\n", i);
    }
    s += "uniform vec4 uTextureFactor;\nuniform vec4 uFogColor;\nuniform vec4 uFogParams;\nuniform float uAlphaRef;\n";
    s += "void main() {\n  vec4 diffuse = vDiffuse;\n  vec4 specular = vSpecular;\n";
    // The running result starts as the diffuse colour, which is therefore the output when no stage
    // is active.
    s += "  vec4 cur = diffuse;\n  vec4 temp = vec4(0.0);\n";
    // Lighting always produces a specular colour, even if a zero one, so the argument reads that
    // and not the white used for a missing vertex colour.
    const bool specularGiven = k.hasSpecular || k.lighting;
    for (int i = 0; i < k.stageCount; ++i) {
        const StageKey& st = k.stages[i];
        if (st.textured) {
            if (st.transformCount && st.projected) {
                // The divisor is the last transformed coordinate. With a count of 3 that is index
                // 2, so the lookup uses xy / z.
                int q = st.transformCount - 1;
                Append(s, "  vec4 tex%d = texture(uSampler%d, vTex%d.xy / vTex%d[%d]);\n", i, i, i, i, q);
            } else {
                Append(s, "  vec4 tex%d = texture(uSampler%d, vTex%d.xy);\n", i, i, i);
            }
        } else {
            // A stage without a texture samples opaque white, so untextured surfaces keep their own colour.
            Append(s, "  vec4 tex%d = vec4(1.0);\n", i);
        }
        // Each stage has its own block, so the same local names can be used again. Colour and
        // alpha are both computed before cur is written; the alpha part thus still sees the
        // previous stage's result.
        Append(s, "  {\n    vec4 c0 = %s;\n    vec4 c1 = %s;\n    vec4 c2 = %s;\n",
               ArgExpr(st.colorArg0, i, specularGiven).c_str(), ArgExpr(st.colorArg1, i, specularGiven).c_str(),
               ArgExpr(st.colorArg2, i, specularGiven).c_str());
        std::string rc = OpExpr(st.colorOp, true, i, "c0.rgb", "c1.rgb", "c2.rgb", "c1.a");
        Append(s, "    vec3 rc = %s;\n", rc.c_str());
        if (st.colorOp == D3DTOP_DOTPRODUCT3) {
            // The arguments hold signed vectors shifted into 0..1, hence the 0.5 taken off each.
            // Two arguments of (1.0, 0.5, 0.5) give 4 * 0.25 = 1, the value for parallel unit
            // vectors.
            s += "    float dp = clamp(4.0 * dot(c1.rgb - 0.5, c2.rgb - 0.5), 0.0, 1.0);\n    rc = vec3(dp);\n";
        }
        if (st.colorOp == D3DTOP_DOTPRODUCT3) {
            s += "    float ra = dp;\n";  // the dot product goes to alpha as well
        } else if (st.alphaOp == D3DTOP_DISABLE) {
            // With alpha disabled, the alpha of the previous stage goes through, or the diffuse
            // alpha at stage 0.
            Append(s, "    float ra = %s.a;\n", i == 0 ? "diffuse" : "cur");
        } else {
            Append(s, "    vec4 a0 = %s;\n    vec4 a1 = %s;\n    vec4 a2 = %s;\n",
                   ArgExpr(st.alphaArg0, i, specularGiven).c_str(), ArgExpr(st.alphaArg1, i, specularGiven).c_str(),
                   ArgExpr(st.alphaArg2, i, specularGiven).c_str());
            std::string ra = OpExpr(st.alphaOp, false, i, "a0.a", "a1.a", "a2.a", "a1.a");
            Append(s, "    float ra = %s;\n", ra.c_str());
        }
        // The clamp after every stage is part of the result: 0.8 doubled by MODULATE2X goes on as
        // 1.0, not as 1.6. A stage that writes temp leaves cur as it was for the next one.
        Append(s, "    %s = clamp(vec4(rc, ra), 0.0, 1.0);\n  }\n", st.resultTemp ? "temp" : "cur");
    }
    if (k.specularAdd) s += "  cur.rgb = clamp(cur.rgb + specular.rgb, 0.0, 1.0);\n";
    if (k.alphaFunc) {
        // Indexed by the D3DCMP value, which starts at 1. The key holds 0 when there is no test,
        // so the first entry is not used.
        static const char* kCmp[9] = {"",
                                      "false",
                                      "a < uAlphaRef",
                                      "a == uAlphaRef",
                                      "a <= uAlphaRef",
                                      "a > uAlphaRef",
                                      "a != uAlphaRef",
                                      "a >= uAlphaRef",
                                      "true"};
        // The test compares the 8-bit alpha with the 8-bit reference.
        Append(s, "  float a = floor(clamp(cur.a, 0.0, 1.0) * 255.0 + 0.5);\n  if (!(%s)) discard;\n",
               kCmp[k.alphaFunc]);
    }
    // A factor of 1 keeps the pixel's colour and 0 replaces it with the fog colour; alpha is not
    // touched.
    if (k.fog == 2) {
        Append(s, "  float f = clamp(%s, 0.0, 1.0);\n", FogFormula(k.fogMode, "vDepth").c_str());
        s += "  cur.rgb = mix(uFogColor.rgb, cur.rgb, f);\n";
    } else if (k.fog == 1 || k.fog == 3) {
        s += "  cur.rgb = mix(uFogColor.rgb, cur.rgb, clamp(vFog, 0.0, 1.0));\n";
    }
    s += "  gl_FragColor = cur;\n}\n";
    return s;
}

namespace {

// Returns the shader, or 0 after printing the log and source to stderr and deleting the failed
// object.
GLuint Compile(GLenum type, const std::string& source) {
    GLuint sh = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(sh, sizeof log - 1, nullptr, log);
        fprintf(stderr, "d3d9: shader compile failed: %s\n%s\n", log, src);
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

// Needs a current GL context in which these programs exist.
ProgramCache::~ProgramCache() {
    for (auto& entry : programs_)
        if (entry.second.program) glDeleteProgram(entry.second.program);
}

// Returns the program for a key, building it on first use, or null if it cannot be built. Failures
// are stored as well, with program 0, so a bad key is compiled and reported once and not on every
// draw. A GL context must be current.
Program* ProgramCache::Get(const PipelineKey& key) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.program ? &it->second : nullptr;
    Program p;
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexShaderSource(key));
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShaderSource(key));
    if (vs && fs) {
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        // Attribute locations take effect at link time, so they have to be bound before
        // glLinkProgram. Fixed slots let the same vertex setup serve every program.
        glBindAttribLocation(prog, kAttrPosition, "aPosition");
        glBindAttribLocation(prog, kAttrNormal, "aNormal");
        glBindAttribLocation(prog, kAttrDiffuse, "aDiffuse");
        glBindAttribLocation(prog, kAttrSpecular, "aSpecular");
        for (int i = 0; i < kFfpStages; ++i) {
            std::string name = "aTex" + std::to_string(i);
            glBindAttribLocation(prog, kAttrTex0 + GLuint(i), name.c_str());
        }
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(prog, sizeof log - 1, nullptr, log);
            fprintf(stderr, "d3d9: program link failed: %s\n", log);
            glDeleteProgram(prog);
        } else {
            p.program = prog;
            // A uniform that this program does not use has location -1, which GL ignores when a
            // value is set.
            p.uWorldView = glGetUniformLocation(prog, "uWorldView");
            p.uProjection = glGetUniformLocation(prog, "uProjection");
            p.uViewportAdjust = glGetUniformLocation(prog, "uViewportAdjust");
            p.uRhwScale = glGetUniformLocation(prog, "uRhwScale");
            p.uRhwOffset = glGetUniformLocation(prog, "uRhwOffset");
            p.uMaterialDiffuse = glGetUniformLocation(prog, "uMaterialDiffuse");
            p.uMaterialAmbient = glGetUniformLocation(prog, "uMaterialAmbient");
            p.uMaterialSpecular = glGetUniformLocation(prog, "uMaterialSpecular");
            p.uMaterialEmissive = glGetUniformLocation(prog, "uMaterialEmissive");
            p.uGlobalAmbient = glGetUniformLocation(prog, "uGlobalAmbient");
            p.uFogColor = glGetUniformLocation(prog, "uFogColor");
            p.uFogParams = glGetUniformLocation(prog, "uFogParams");
            p.uTextureFactor = glGetUniformLocation(prog, "uTextureFactor");
            p.uAlphaRef = glGetUniformLocation(prog, "uAlphaRef");
            // glUniform1i acts on the program in use, so the new one must be bound before its
            // samplers are set. It stays bound on return, replacing whatever program the caller
            // had in use.
            glUseProgram(prog);
            for (int i = 0; i < kFfpStages; ++i) {
                std::string n = std::to_string(i);
                p.uTexMatrix[i] = glGetUniformLocation(prog, ("uTexMatrix" + n).c_str());
                p.uSampler[i] = glGetUniformLocation(prog, ("uSampler" + n).c_str());
                p.uStageConstant[i] = glGetUniformLocation(prog, ("uStageConstant" + n).c_str());
                // Sampler i reads texture unit i. The assignment is stored in the program, so
                // doing it once is enough.
                if (p.uSampler[i] >= 0) glUniform1i(p.uSampler[i], i);
            }
        }
    }
    // A shader attached to a program is only marked for deletion and goes away with it. This also
    // frees the one that compiled when the other failed.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    auto inserted = programs_.emplace(key, p);
    return inserted.first->second.program ? &inserted.first->second : nullptr;
}

}  // namespace d3d9gl
