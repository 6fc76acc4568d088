// The built-in scene block: the scene the saver ships, carried in the program's initialised data. The
// Linux build writes it with tools/scene_block (which refuses a block that breaks any of its fixed facts)
// into a generated source that both builds compile.
#pragma once
#include <cstddef>

constexpr size_t kBuiltinSceneBlockSize = 72607;

extern const unsigned char kBuiltinSceneBlock[kBuiltinSceneBlockSize];
