// SceneBlockCheck: reads a scene block back on its own, byte by byte, and lists every fixed fact of the
// built-in scene that it breaks. The build ships the block only when the list is empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sceneblock {

// One line per broken fact; empty when the block is the built-in scene as it must be.
std::vector<std::string> CheckBuiltinBlock(const uint8_t* data, size_t size);

}  // namespace sceneblock
