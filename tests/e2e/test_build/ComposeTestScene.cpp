// orv_compose_test_scene: writes the scene blocks the end-to-end tests load into the test build and the fuzz
// target of the scene reader starts from (tests/support/ComposedScenes.h says what they hold).
//   orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE]   a box ahead of the camera, an effect beside it
//                                                                (type 29 unless given)
//   orv_compose_test_scene every-record FILE                     one of each record the reader knows
//   orv_compose_test_scene empty FILE                            no record: a screen that holds still
//   orv_compose_test_scene plate-shell FILE                      beams and plates (type 40) ahead of the camera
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
    } else if (name == "empty" && argc == 3) {
        // The default block: no record.
    } else {
        std::fprintf(stderr, "usage: orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE] | every-record FILE | empty FILE | plate-shell FILE\n");
        return 2;
    }
    const sceneblock::Bytes bytes = sceneblock::WriteSceneBlock(block);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good() ? 0 : 1;
}
