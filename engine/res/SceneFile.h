// SceneFile: loads a scene file (the prefab format) into the running scene. The file's
// root is only a holder: each of its children becomes a root object of the scene.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Scene;

class SceneFile {
public:
    /// Loads "Scenes/Main" (assets/Scenes/Main.json) into `scene`: the children of the
    /// file's root become root objects, in file order, and receive Awake/OnEnable in that
    /// order. Returns false (logging the file and the place, or storing it in `error`)
    /// when the file is missing or malformed; the scene is then unchanged.
    static bool Load(Scene& scene, std::string_view path, std::string* error = nullptr);
};

}  // namespace engine
