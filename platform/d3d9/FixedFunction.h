// The fixed-function vertex and pixel pipeline as generated GLSL: a key describes one combination of vertex
// format, lighting, fog, texture stages and alpha test; each key gets one program, built on first use.
#pragma once
#include "d3d9/D3D9Internal.h"

#include <memory>

namespace d3d9gl {

constexpr int kFfpStages = 4;  // texture stages the generated pipeline evaluates

// Vertex attribute locations of the generated programs.
enum AttributeSlot : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrDiffuse = 2,
    kAttrSpecular = 3,
    kAttrTex0 = 4,  // 4 .. 4 + kFfpStages - 1
};

struct StageKey {
    uint8_t colorOp = D3DTOP_DISABLE, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = D3DTOP_DISABLE, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
    uint8_t resultTemp = 0;      // result goes to the temporary register
    uint8_t textured = 0;        // a texture is bound to the stage
    uint8_t texCoordSet = 0;     // index of the vertex's coordinate set (0xff: none in the format)
    uint8_t texCoordSize = 2;    // floats in that set
    uint8_t transformCount = 0;  // D3DTTFF_COUNTn, 0 when off
    uint8_t projected = 0;
    bool operator==(const StageKey& o) const;
};

struct PipelineKey {
    uint8_t rhw = 0, hasDiffuse = 0, hasSpecular = 0, hasNormal = 0;
    uint8_t lighting = 0;
    uint8_t diffuseSource = 0, ambientSource = 0, emissiveSource = 0, specularSource = 0;  // D3DMCS_*
    uint8_t fog = 0;      // 0 none, 1 vertex formula, 2 table (per pixel), 3 from specular alpha
    uint8_t fogMode = 0;  // D3DFOG_* of the formula
    uint8_t rangeFog = 0;
    uint8_t tableFogW = 0;  // table fog on eye depth (perspective) rather than z
    uint8_t specularAdd = 0;
    uint8_t alphaFunc = 0;  // 0 when alpha test is off, else D3DCMP_*
    uint8_t flatShade = 0;
    uint8_t stageCount = 0;  // active stages before the first disabled one
    StageKey stages[kFfpStages];
    bool operator==(const PipelineKey& o) const;
};

struct PipelineKeyHash {
    size_t operator()(const PipelineKey& k) const;
};

struct Program {
    GLuint program = 0;
    GLint uWorldView = -1, uProjection = -1, uViewportAdjust = -1, uRhwScale = -1, uRhwOffset = -1;
    GLint uMaterialDiffuse = -1, uMaterialAmbient = -1, uMaterialSpecular = -1, uMaterialEmissive = -1;
    GLint uGlobalAmbient = -1, uFogColor = -1, uFogParams = -1, uTextureFactor = -1, uAlphaRef = -1;
    GLint uTexMatrix[kFfpStages] = {-1, -1, -1, -1};
    GLint uSampler[kFfpStages] = {-1, -1, -1, -1};
    GLint uStageConstant[kFfpStages] = {-1, -1, -1, -1};
    uint64_t uniformSerial = 0;  // the device's uniform state this program last received
};

// Builds the key from the device state, the vertex format and which stages have a texture bound.
PipelineKey MakePipelineKey(const DeviceState& state, const FvfLayout& layout, const bool textureBound[kMaxStages]);
// GLSL sources for a key (exposed for tests of the generator).
std::string VertexShaderSource(const PipelineKey& key);
std::string FragmentShaderSource(const PipelineKey& key);

class ProgramCache {
public:
    ~ProgramCache();
    // The program for `key`, built when first asked for; null when GL refuses it.
    Program* Get(const PipelineKey& key);
    size_t size() const { return programs_.size(); }

private:
    std::unordered_map<PipelineKey, Program, PipelineKeyHash> programs_;
};

// The GL state last sent, so a draw changes only what differs.
struct GlShadow {
    bool valid = false;
    bool blend = false;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, blendEq = GL_FUNC_ADD;
    GLenum blendSrcA = GL_ONE, blendDstA = GL_ZERO, blendEqA = GL_FUNC_ADD;
    DWORD blendFactor = 0xffffffff;
    bool depthTest = false, depthWrite = true;
    GLenum depthFunc = GL_LESS;
    bool cull = false;
    GLenum cullFace = GL_BACK;
    GLenum polygonMode = GL_FILL;
    DWORD colorMask = 0xf;
    bool stencil = false;
    GLenum stencilFunc = GL_ALWAYS;
    GLint stencilRef = 0;
    GLuint stencilMask = 0xffffffff, stencilWriteMask = 0xffffffff;
    GLenum stencilFail = GL_KEEP, stencilZFail = GL_KEEP, stencilPass = GL_KEEP;
    bool scissor = false;
    RECT scissorRect = {};
    GLint viewport[4] = {};
    float depthRange[2] = {0.f, 1.f};
    float pointSize = 1.f;
    GLuint program = 0;
    GLuint textures[kFfpStages] = {};
    GLuint arrayBuffer = 0;
    GLuint elementBuffer = 0;
    uint32_t enabledAttributes = 0;
    // glClipControl's origin: GL_UPPER_LEFT while the window's framebuffer (rows bottom up) is bound for
    // drawing; 0 when not known, so the next binding sets it.
    GLenum clipOrigin = 0;
};

}  // namespace d3d9gl
