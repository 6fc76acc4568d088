// Scene blocks composed with the record writer, shared by the tests of the scene reader, the scene composer of
// the end-to-end tests and the reader's fuzz target (which seeds its corpus with them).
#pragma once
#include <d3dx9math.h>

#include <string>
#include <vector>

#include "scene_block/SceneBlockWriter.h"

namespace orv::test {

using namespace sceneblock;

// Route keys 1 s apart on a straight line along -z in cell 6.
inline std::vector<PathKeyRecord> StraightKeys(int count) {
    std::vector<PathKeyRecord> keys;
    for (int k = 0; k < count; ++k) {
        PathKeyRecord key;
        key.time = float(k);
        key.position = D3DXVECTOR3(0.0f, 0.0f, -100.0f - 50.0f * float(k));
        keys.push_back(key);
    }
    return keys;
}

// A looping u-scroll track of surface 0 in the slot, with four keys.
inline TrackRecord TrackWithKeys(int32_t slot, const std::string& name) {
    TrackRecord t;
    t.slot = slot;
    t.code = 0x21B;  // u scroll, looping, surface 0
    t.radius = 300.0f;
    t.clock = 0.25f;
    t.scale = 2.0f;
    t.name = name;
    for (int k = 0; k < 4; ++k) {
        t.keys.push_back({float(k), 0.5f * float(k), {1.0f, 0.5f}, {float(k), 1.0f}, {2.0f, float(k)}});
    }
    return t;
}

// A block with one of each record the reader knows: a camera with a short route, a mesh with two surfaces
// (one with own vertices), tracks and a motion path, a sound, and an effect linked to the mesh.
inline SceneBlock EveryRecordBlock() {
    SceneBlock b;
    b.header.flightSpeed = 42.0f;
    b.header.nearPlane = 2.0f;
    b.header.farPlane = 4000.0f;
    b.header.zoom = 7.0f;
    b.header.viewMode = 0;
    b.header.cameraPosition = D3DXVECTOR3(0.0f, 0.0f, -100.0f);
    b.header.cameraWorldPoint = D3DXVECTOR3(0.5f, 0.5f, 0.52f);

    EntityRecord camera = CameraEntity("cam", StraightKeys(5));
    camera.targetCell = 6;
    b.entities.push_back(camera);

    EntityRecord mesh = MeshEntity("box", CubeVertices(50.0f));
    mesh.PlaceAt(D3DXVECTOR3(0.0f, 0.0f, 300.0f));
    mesh.collidable = 1;
    mesh.surfaces[0].name = "texture\\\\013.png";
    SurfaceRecord own;
    own.name = "texture\\\\015.png";
    own.indexCount = 6;
    own.ownVertexFlag = 1;
    own.ownVertices = OwnCopies(std::vector<VertexRecord>(mesh.vertices.begin(), mesh.vertices.begin() + 6));
    own.material.Ambient = {1.0f, 0.0f, 0.0f, 1.0f};
    mesh.surfaces.push_back(own);
    mesh.tracks = std::vector<TrackRecord>{TrackWithKeys(2, "scroll"), TrackWithKeys(7, "other")};
    MotionPathRecord path;
    path.transform = TranslationMatrix(D3DXVECTOR3(10.0f, 20.0f, 30.0f));
    path.tag = 77;
    path.totalLength = -1.0f;  // replaced when the path is measured
    for (int p = 0; p < 4; ++p) {
        MotionPointRecord point;
        point.length = 123.0f;
        point.position = D3DXVECTOR3(100.0f * float(p), 0.0f, 0.0f);
        point.scale = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        path.points.push_back(point);
    }
    mesh.motionPath = path;
    b.entities.push_back(mesh);

    EntityRecord sound = MeshEntity("hum", CubeVertices(10.0f));
    sound.kind = EntityKind::Sound;
    sound.sound.waveName = "hum.wav";
    b.entities.push_back(sound);

    EntityRecord effect = EffectEntity(29, "fx", D3DXVECTOR3(0.0f, 0.0f, 500.0f));
    effect.effect.values[3] = 0.75f;
    effect.effect.radius = 88.0f;
    effect.effect.links = {"box"};
    b.entities.push_back(effect);
    return b;
}

// A red box 400 units ahead of the start camera in cell 6, and an effect of the type beside it; no camera
// entity, so the free camera stays where the header puts it.
inline SceneBlock MeshAndEffectBlock(int32_t effectType) {
    SceneBlock b;
    b.header.zoom = 11.55f;
    EntityRecord box = MeshEntity("box", CubeVertices(200.0f));
    box.PlaceAt(D3DXVECTOR3(0.0f, 0.0f, 400.0f));
    box.surfaces[0].material.Ambient = {1.0f, 0.1f, 0.1f, 1.0f};
    box.surfaces[0].material.Diffuse = {1.0f, 0.1f, 0.1f, 1.0f};
    box.surfaces[0].renderStates.cullMode = D3DCULL_NONE;
    b.entities.push_back(box);
    b.entities.push_back(EffectEntity(effectType, "effect", D3DXVECTOR3(300.0f, 0.0f, 400.0f)));
    return b;
}

}  // namespace orv::test
