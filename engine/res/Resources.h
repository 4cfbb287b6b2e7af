// Resources: loading by path without extension from the asset folder: texts, prefab
// templates (cached for the process) and scene trees. Sprites are the render module's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class Resources {
public:
    /// The text behind `path` ("color", "DateFile/...") as a .txt, .json or extension-less
    /// file; nothing when no such file exists or it cannot be read.
    static std::optional<std::string> LoadText(std::string_view path);

    /// The template behind `path` ("Prefabs/UI/StartUICtr" -> assets/Prefabs/UI/StartUICtr.json),
    /// loaded once and kept for the process. It lies outside the scene and gets no callbacks;
    /// copy it with Instantiate. Returns nullptr without a message when nothing is at the
    /// path. When the file is malformed returns nullptr with a message naming the file and
    /// the place: stored in `error` when given, logged as an error otherwise.
    static GameObject* LoadPrefab(std::string_view path, std::string* error = nullptr);

    /// A fresh tree from a scene file ("Scenes/Main"), not cached; nullptr when the file is
    /// missing or malformed, with the message in `error` or logged as for LoadPrefab.
    static std::unique_ptr<GameObject> LoadSceneTree(std::string_view path,
                                                     std::string* error = nullptr);

    /// Forgets every cached template (tests that switch the asset folder).
    static void UnloadAll();
};

}  // namespace engine
