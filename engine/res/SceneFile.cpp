// Loading a scene file into the running scene.
#include "engine/res/SceneFile.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/res/Resources.h"

namespace engine {

bool SceneFile::Load(Scene& scene, std::string_view path, std::string* error) {
    std::unique_ptr<GameObject> tree = Resources::LoadSceneTree(path, error);
    if (!tree) return false;
    // Taken in inactive, so that objects wake only once they stand at the root.
    tree->SetActive(false);
    GameObject* holder = scene.Adopt(std::move(tree));
    std::vector<Transform*> children = holder->transform().children();
    for (Transform* child : children) child->SetParent(nullptr, false);
    scene.DestroyImmediate(holder);
    return true;
}

}  // namespace engine
