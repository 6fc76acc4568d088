// orv_tool_scene_block: writes the built-in scene block, and ships it only when it holds every fixed fact.
//   orv_tool_scene_block write BLOCKFILE          the block's bytes (BuiltinScene.cpp says what they hold)
//   orv_tool_scene_block check BLOCKFILE SOURCE   reads the bytes back and checks them; only a block that
//                                                 passes is written as SOURCE, initialised data for the
//                                                 program (a failing check removes a SOURCE left before)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "scene_block/BuiltinScene.h"
#include "scene_block/SceneBlockCheck.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return bool(out);
}

int Write(const std::string& path) {
    const sceneblock::Bytes block = sceneblock::WriteSceneBlock(sceneblock::BuildBuiltinScene());
    return WriteFile(path, std::string(block.begin(), block.end())) ? 0 : 1;
}

std::string Source(const std::string& block) {
    std::string s =
        "// The built-in scene block, written by tools/scene_block (orv_tool_scene_block). Not to be edited.\n"
        "#include \"scene/BuiltinSceneBlock.h\"\n\n"
        "static_assert(kBuiltinSceneBlockSize == " + std::to_string(block.size()) + ");\n\n"
        "const unsigned char kBuiltinSceneBlock[kBuiltinSceneBlockSize] = {\n";
    char hex[8];
    for (size_t i = 0; i < block.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(block[i]));
        s += (i % 16 == 0) ? "    " : " ";
        s += hex;
        if (i % 16 == 15 || i + 1 == block.size()) s += "\n";
    }
    return s + "};\n";
}

int Check(const std::string& blockPath, const std::string& sourcePath) {
    std::ifstream in(blockPath, std::ios::binary);
    const std::string block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read\n", blockPath.c_str());
        return 1;
    }
    const auto problems =
        sceneblock::CheckBuiltinBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    if (!problems.empty()) {
        std::remove(sourcePath.c_str());
        for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", blockPath.c_str(), p.c_str());
        std::fprintf(stderr, "%s: the built-in scene block breaks %zu fixed facts\n", blockPath.c_str(),
                     problems.size());
        return 1;
    }
    return WriteFile(sourcePath, Source(block)) ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: orv_tool_scene_block write BLOCKFILE | check BLOCKFILE SOURCE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    if (mode == "write" && argc == 3) return Write(argv[2]);
    if (mode == "check" && argc == 4) return Check(argv[2], argv[3]);
    return Usage();
}
