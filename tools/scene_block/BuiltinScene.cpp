// The built-in scene: the header, the camera "cam1" with its route, and the three effects of the show,
// in that order. The header values, the effects' types, radii, surface names and parameter values, the
// camera's cube, the key count and the first and last keys are the scene's fixed content; the rest is
// chosen here, and this is why:
//
// - The shell and the picture plates stand together at the centre of cell 6, the cell the camera starts
//   in, on the line the given first keys fly: the viewer flies straight in, and the beams and plates fill
//   the space in which the shell opens around the viewer. The shell's cones centre on the viewer wherever
//   its entity stands, so the shared centre costs the shell nothing.
// - The glyph columns' entity stands 600 units ahead of the first camera, on its line of sight: an effect
//   is updated only while its sphere is in view, and this one moves itself to the viewer at its first
//   update, so it has to be seen once.
// - The shell's cone is lit with no lights, so its colour is its material's ambient: a violet, apart from
//   the green-cyan glyphs, the orange beams and the grey-tinted pictures. Its two coronas (seen while it is
//   closed) take a warm gold and a pale violet. The other effects draw unlit, from vertex colours, so their
//   materials stay white.
// - Render states start from the application defaults; every effect surface blends additively (source
//   alpha, one) with the depth test off, the cone culls counter-clockwise faces and the coronas clockwise
//   ones, and the glyphs, the beam sprites and the plates are not culled.
// - The effects are marked blended, so they draw after any opaque entity, and each effect record's name is
//   its entity's name. The own-vertices surfaces copy the six corners of their entity's proxy quad, the
//   quad each effect builds for itself when it is created, which is also what the entities carry.
// - The camera path starts where the header puts the camera; its look-at target is the shell.
// - The route (CameraRoute.cpp): in along the given line, six petal loops that pass close by the shell's
//   centre while it is open (12 s to 86 s), a wide circuit in the cell below, up and round the edge that
//   cells 6, 2, 3 and 7 share, back through cell 6 and out into cell 2 for the given last key.
#include "scene_block/BuiltinScene.h"

#include <cmath>

#include "scene_block/CameraRoute.h"

namespace sceneblock {

namespace {

constexpr int32_t kShellType = 29;
constexpr int32_t kGlyphType = 41;
constexpr int32_t kPicturesType = 42;
constexpr float kGlyphDistance = 600.0f;

const D3DXVECTOR3 kShellCentre(0.0f, 0.0f, 0.0f);

D3DXMATRIX StartOrientation() {
    const D3DXVECTOR3 forward(0.09404f, 0.0f, -0.99557f);
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    D3DXMATRIX m = IdentityMatrix();
    // right = up x forward, with up (0, 1, 0)
    m._11 = forward.z / length;
    m._13 = -forward.x / length;
    m._31 = forward.x / length;
    m._33 = forward.z / length;
    return m;
}

D3DMATERIAL9 LitMaterial(float r, float g, float b, float alpha) {
    D3DMATERIAL9 m{};
    m.Diffuse = {r, g, b, alpha};
    m.Ambient = {r, g, b, 1.0f};
    return m;
}

// Adds colour over the scene: source alpha, one; no depth test.
SurfaceRecord AdditiveSurface(const char* name, int32_t slot, D3DCULL cull, int32_t indexCount = 6) {
    SurfaceRecord s;
    s.name = name;
    s.textureNumber = slot;
    s.indexCount = indexCount;
    s.renderStates.alphaBlendEnable = TRUE;
    s.renderStates.srcBlend = D3DBLEND_SRCALPHA;
    s.renderStates.destBlend = D3DBLEND_ONE;
    s.renderStates.zEnable = D3DZB_FALSE;
    s.renderStates.cullMode = cull;
    return s;
}

void WithOwnVertices(SurfaceRecord& s, const EntityRecord& entity) {
    s.ownVertexFlag = 1;
    s.ownVertices = OwnCopies(entity.vertices);
}

void SetValues(EffectRecord& effect, const std::array<float, 24>& values) {
    effect.values[0] = 0.0f;
    for (size_t i = 0; i < values.size(); ++i) effect.values[i + 1] = values[i];
}

EntityRecord Effect(int32_t type, const char* name, const D3DXVECTOR3& position, float radius) {
    EntityRecord e = EffectEntity(type, name, position);
    e.sphereRadius = radius;
    e.effect.radius = radius;
    e.blended = 1;
    e.surfaces.clear();
    return e;
}

EntityRecord Camera(const HeaderRecord& header) {
    EntityRecord cam = CameraEntity("cam1", BuildCameraRoute());
    const D3DXVECTOR3 eye = -header.cameraPosition;
    cam.placement = header.cameraOrientation;
    cam.placement._41 = eye.x;
    cam.placement._42 = eye.y;
    cam.placement._43 = eye.z;
    cam.world = cam.placement;
    cam.sphereRadius = 50.0f * std::sqrt(3.0f);  // the cube's half diagonal
    cam.targetCell = 6;
    cam.targetOffset = kShellCentre;
    CameraPathRecord& path = cam.cameraPath;
    path.speed = 1.0f;
    path.startPosition = header.cameraPosition;
    path.startWorldPoint = header.cameraWorldPoint;
    path.startCell = 6;
    path.startMatrix = header.cameraOrientation;
    path.mode = 0;
    return cam;
}

EntityRecord Glyphs() {
    const D3DXVECTOR3 position = StartEye() + StartView() * kGlyphDistance;
    EntityRecord e = Effect(kGlyphType, "hText shell", position, 144.2319f);
    SetValues(e.effect, {0.3626428f, 0.5109901f, 0.3131895f, 0.2884638f, 0.774729f, 0.08515655f, 0.0f, 0.5f,
                         0.7747337f, 0.0f, 0.3049469f, 0.1483528f, 0.5219785f, 0.5549446f, 0.1840662f, 0.5054941f,
                         0.7774709f, 0.2060526f, 0.7362699f, 0.7005486f, 0.0f, 0.0f, 0.0f, 0.0f});
    e.surfaces.push_back(AdditiveSurface("texture\\\\013.png", 19, D3DCULL_NONE));
    return e;
}

EntityRecord Pictures() {
    EntityRecord e = Effect(kPicturesType, "pictures shell", kShellCentre, 321.43063f);
    SetValues(e.effect, {0.7335201f, 0.1648352f, 0.1730758f, 0.3214306f, 0.2225285f, 0.1895599f, 0.4697845f,
                         0.03021504f, 0.9478061f, 0.2142858f, 0.8076938f, 0.7747269f, 0.07417575f, 0.9725294f,
                         0.6428587f, 0.6868129f, 1.0f, 0.6840668f, 0.6428573f, 0.3956048f, 0.3873636f, 0.5604423f,
                         0.0f, 0.4368134f});
    e.surfaces.push_back(AdditiveSurface("texture\\\\000.png", 0, D3DCULL_NONE));
    SurfaceRecord plates = AdditiveSurface("texture\\\\015.png", 21, D3DCULL_NONE);
    WithOwnVertices(plates, e);
    e.surfaces.push_back(plates);
    return e;
}

EntityRecord Shell() {
    EntityRecord e = Effect(kShellType, "shell", kShellCentre, 354.39581f);
    e.vertices = ProxyQuadVertices(10.0f);  // the corona quad the shell builds
    SetValues(e.effect, {0.3543958f, 0.2554954f, 0.2142862f, 0.304946f, 0.2472531f, 0.2060447f, 0.1813188f,
                         0.3214306f, 0.2967046f, 0.6016468f, 0.4532979f, 0.3543959f, 0.4780234f, 0.379121f, 0.0f,
                         0.0f, 0.0412078f, 0.03296596f, 0.2719788f, 0.123626f, 0.2060446f, 0.0824176f, 0.0f, 0.0f});
    SurfaceRecord cone = AdditiveSurface("texture\\\\005.png", 5, D3DCULL_CCW);
    cone.material = LitMaterial(0.55f, 0.30f, 1.0f, 0.85f);
    e.surfaces.push_back(cone);
    const D3DMATERIAL9 coronas[2] = {LitMaterial(1.0f, 0.78f, 0.45f, 1.0f), LitMaterial(0.65f, 0.55f, 1.0f, 1.0f)};
    for (const D3DMATERIAL9& material : coronas) {
        SurfaceRecord corona = AdditiveSurface("texture\\\\004.png", 4, D3DCULL_CW);
        corona.material = material;
        WithOwnVertices(corona, e);
        e.surfaces.push_back(corona);
    }
    return e;
}

}  // namespace

SceneBlock BuildBuiltinScene() {
    SceneBlock block;
    HeaderRecord& h = block.header;
    h.flightSpeed = 68.913376f;
    h.nearPlane = 3.0f;
    h.farPlane = 5000.0f;
    h.cameraOrientation = StartOrientation();
    h.viewMode = 0;
    h.zoom = 11.55f;
    h.cameraWorldPoint = D3DXVECTOR3(0.49080732f, 0.50237125f, 0.7101767f);
    h.cameraPosition = D3DXVECTOR3(45.963448f, -11.856258f, -1050.8837f);
    // The stored views all hold the start view.
    for (StoredViewRecord& view : h.storedViews) {
        view.matrix = h.cameraOrientation;
        view.position = h.cameraPosition;
        view.value0 = h.zoom;
        view.value1 = 0.0f;
    }

    block.entities.push_back(Camera(h));
    block.entities.push_back(Glyphs());
    block.entities.push_back(Pictures());
    block.entities.push_back(Shell());
    return block;
}

}  // namespace sceneblock
