// orv_compose_test_scene: writes the scene blocks the end-to-end tests load into the test build and the fuzz
// target of the scene reader starts from (tests/support/ComposedScenes.h says what they hold).
//   orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE]   a box ahead of the camera, an effect beside it
//                                                                (type 29 unless given)
//   orv_compose_test_scene every-record FILE                     one of each record the reader knows
//   orv_compose_test_scene empty FILE                            no record: a screen that holds still
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/ComposedScenes.h"

int main(int argc, char** argv) {
    const std::string name = argc >= 3 ? argv[1] : "";
    sceneblock::SceneBlock block;
    if (name == "mesh-and-effect" && argc <= 4) {
        block = orv::test::MeshAndEffectBlock(argc == 4 ? static_cast<int32_t>(std::atoi(argv[3])) : 29);
    } else if (name == "every-record" && argc == 3) {
        block = orv::test::EveryRecordBlock();
    } else if (name == "empty" && argc == 3) {
        // The default block: no record.
    } else {
        std::fprintf(stderr, "usage: orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE] | every-record FILE | empty FILE\n");
        return 2;
    }
    const sceneblock::Bytes bytes = sceneblock::WriteSceneBlock(block);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good() ? 0 : 1;
}
