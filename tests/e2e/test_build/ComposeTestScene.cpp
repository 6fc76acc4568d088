// orv_compose_test_scene: writes the scene blocks the end-to-end tests load into the test build and the fuzz
// target of the scene reader starts from (tests/support/ComposedScenes.h says what they hold).
//   orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE]   a box ahead of the camera, an effect beside it
//                                                                (type 29 unless given)
//   orv_compose_test_scene every-record FILE                     one of each record the reader knows
//   orv_compose_test_scene empty FILE                            no record: a screen that holds still
//   orv_compose_test_scene plate-shell FILE                      beams and plates (type 40) ahead of the camera
//   orv_compose_test_scene hue-loop FILE                         the box, its hue looping once round in 6 s
//   orv_compose_test_scene constellation FILE                    "orion" ahead of a camera flying in cell 6,
//                                                                a green box on the route of its target cell
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scene_block/BuiltinScene.h"
#include "support/ComposedScenes.h"

namespace {

// The built-in scene's picture plates made a "plate shell" of its own 500 units ahead of the start camera:
// the same beam and plate values and surfaces, with larger sprites and brighter colours to show from outside,
// and without the link to the shell, so it runs open.
sceneblock::SceneBlock PlateShellBlock() {
    sceneblock::SceneBlock b;
    b.header.zoom = 11.55f;
    for (const sceneblock::EntityRecord& e : sceneblock::BuildBuiltinScene().entities) {
        if (e.kind == EntityKind::Effect && e.effect.typeId == 42) {
            sceneblock::EntityRecord plates = e;
            plates.name = "plate shell";
            plates.effect.typeId = 40;
            plates.effect.links.clear();
            plates.effect.values[6] = 1.0f;   // sprite size
            plates.effect.values[16] = 0.6f;  // sprite colour 1 brightness
            plates.effect.values[19] = 0.6f;  // sprite colour 2 brightness
            plates.effect.values[22] = 0.6f;  // plate brightness
            plates.PlaceAt(D3DXVECTOR3(0.0f, 0.0f, 500.0f));
            b.entities.push_back(plates);
        }
    }
    return b;
}

// The red box of mesh-and-effect alone, with a looping controller of its surface's hue: keys 2 s apart from
// hue 0 to 1, their tangents along the chords, so the hue runs round once in 6 s at an even pace.
sceneblock::SceneBlock HueLoopBlock() {
    sceneblock::SceneBlock b = orv::test::MeshAndEffectBlock(29);
    b.entities.pop_back();
    sceneblock::TrackRecord hue;
    hue.slot = 0;
    hue.code = 25 | (1 << 8);  // surface 0's hue, looping
    hue.radius = 1000.0f;
    hue.name = "hue loop";
    for (int k = 0; k < 4; ++k) {
        hue.keys.push_back({2.0f * float(k), float(k) / 3.0f, {2.0f, 1.0f / 3.0f}, {}, {}});
    }
    b.entities[0].tracks = std::vector<sceneblock::TrackRecord>{hue};
    return b;
}

// Route keys 1 s apart along +z (the eye 50 units further each second), looking along +z, in the cell.
std::vector<sceneblock::PathKeyRecord> RouteKeys(int count, int32_t cell) {
    std::vector<sceneblock::PathKeyRecord> keys = orv::test::StraightKeys(count);
    for (sceneblock::PathKeyRecord& key : keys) {
        key.cell = cell;
    }
    return keys;
}

// A camera flying its route in cell 6 with the constellation "orion" straight ahead of the viewer (camera
// relative, so it stays there), nothing else in cell 6; and a second camera whose route lies in cell 63, the
// target cell of "orion", with a green box ahead of it, which the viewer sees only after the warp.
sceneblock::SceneBlock ConstellationBlock() {
    using namespace sceneblock;
    SceneBlock b;
    b.header.zoom = 11.55f;
    b.entities.push_back(CameraEntity("home", RouteKeys(60, 6)));
    EntityRecord orion = MeshEntity("ORION", CubeVertices(120.0f));
    orion.placementKind = EntityPlacement::CameraRelative;
    orion.PlaceAt(D3DXVECTOR3(0.0f, 0.0f, 600.0f));
    orion.sphereRadius = 104.0f;
    orion.blended = 1;
    orion.surfaces[0].renderStates.cullMode = D3DCULL_NONE;
    orion.surfaces[0].renderStates.alphaBlendEnable = TRUE;
    orion.surfaces[0].renderStates.srcBlend = D3DBLEND_SRCALPHA;
    orion.surfaces[0].renderStates.destBlend = D3DBLEND_ONE;
    b.entities.push_back(orion);
    b.entities.push_back(CameraEntity("far", RouteKeys(60, 63), 63));
    EntityRecord box = MeshEntity("far box", CubeVertices(300.0f), 63);
    box.PlaceAt(D3DXVECTOR3(0.0f, 0.0f, 1200.0f));
    box.surfaces[0].material.Ambient = {0.1f, 1.0f, 0.1f, 1.0f};
    box.surfaces[0].material.Diffuse = {0.1f, 1.0f, 0.1f, 1.0f};
    box.surfaces[0].renderStates.cullMode = D3DCULL_NONE;
    b.entities.push_back(box);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = argc >= 3 ? argv[1] : "";
    sceneblock::SceneBlock block;
    if (name == "mesh-and-effect" && argc <= 4) {
        block = orv::test::MeshAndEffectBlock(argc == 4 ? static_cast<int32_t>(std::atoi(argv[3])) : 29);
    } else if (name == "every-record" && argc == 3) {
        block = orv::test::EveryRecordBlock();
    } else if (name == "plate-shell" && argc == 3) {
        block = PlateShellBlock();
    } else if (name == "hue-loop" && argc == 3) {
        block = HueLoopBlock();
    } else if (name == "constellation" && argc == 3) {
        block = ConstellationBlock();
    } else if (name == "empty" && argc == 3) {
        // The default block: no record.
    } else {
        std::fprintf(stderr, "usage: orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE] | every-record FILE | empty FILE | plate-shell FILE | hue-loop FILE | constellation FILE\n");
        return 2;
    }
    const sceneblock::Bytes bytes = sceneblock::WriteSceneBlock(block);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good() ? 0 : 1;
}
