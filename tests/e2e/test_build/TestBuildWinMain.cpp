// The test build's entry: the program as shipped, except that it loads its scene from the file named by
// ORVANEL_TEST_SCENE (the built-in block while the variable is unset or empty), so the end-to-end tests can put
// any effect type on screen, and writes the timed shots ORVANEL_TEST_SHOTS asks for (TestShots.h). A file that
// cannot be read, or a shot list it cannot parse, ends the program at once with a message and status 1.
//
// This WinMain stands in for the program's own (src/app/WinMain.cpp): the executable defines it, so the linker
// takes nothing for it from the application's library.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "TestShots.h"

namespace {

bool ReadBlockFile(const char* path, std::vector<BYTE>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    std::vector<BYTE> block;
    const char* path = std::getenv("ORVANEL_TEST_SCENE");
    if (path != nullptr && path[0] != '\0' && !ReadBlockFile(path, &block)) {
        std::fprintf(stderr, "ORVANEL_TEST_SCENE: cannot read %s\n", path);
        return 1;
    }
    std::vector<TestShot> shots;
    std::string error;
    const char* shotList = std::getenv("ORVANEL_TEST_SHOTS");
    if (shotList != nullptr && shotList[0] != '\0' && !ParseTestShots(shotList, &shots, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const char* shotFolder = std::getenv("ORVANEL_TEST_SHOT_DIR");
    TestBuildApp app(std::move(shots), shotFolder != nullptr && shotFolder[0] != '\0' ? shotFolder : ".");
    if (path != nullptr && path[0] != '\0') {
        app.sceneBlock = block.data();
        app.sceneBlockSize = block.size();
    }
    if (FAILED(app.Start(instance))) {
        return 0;
    }
    return app.Execute();
}
