// BuiltinScene: the content of the built-in scene block, the same records on every run.
#pragma once
#include "scene_block/SceneBlockWriter.h"

namespace sceneblock {

SceneBlock BuildBuiltinScene();

}  // namespace sceneblock
