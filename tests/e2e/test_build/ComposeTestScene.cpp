// orv_compose_test_scene: writes the scene blocks the end-to-end tests load into the test build.
//   orv_compose_test_scene NAME FILE
// NAME "mesh-and-effect": a red box 400 units ahead of the start camera, in cell 6, and an effect of the given
// type beside it (type 29 unless a third argument names another), no camera entity.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scene_block/SceneBlockWriter.h"

namespace {

sceneblock::SceneBlock MeshAndEffect(int32_t effectType) {
    using namespace sceneblock;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "mesh-and-effect") {
        std::fprintf(stderr, "usage: orv_compose_test_scene mesh-and-effect FILE [EFFECT TYPE]\n");
        return 2;
    }
    const int32_t type = argc > 3 ? static_cast<int32_t>(std::atoi(argv[3])) : 29;
    const sceneblock::Bytes block = sceneblock::WriteSceneBlock(MeshAndEffect(type));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    return out.good() ? 0 : 1;
}
