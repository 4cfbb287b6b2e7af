// Resource loading by path: texts, cached prefab templates and scene trees.
#include "engine/res/Resources.h"

#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/res/AssetPaths.h"
#include "engine/res/PrefabLoader.h"

namespace engine {
namespace {

// Keys are paths as the caller wrote them, without extension. `std::less<>` lets a string_view be
// looked up without building a string. The map owns the templates, and since it holds them by
// pointer, a raw pointer given out survives later insertions.
std::map<std::string, std::unique_ptr<GameObject>, std::less<>>& Cache() {
    static std::map<std::string, std::unique_ptr<GameObject>, std::less<>> cache;
    return cache;
}

/// Paths being loaded right now: a prefab that refers to itself must not recurse forever.
std::set<std::string>& Loading() {
    static std::set<std::string> loading;
    return loading;
}

// A path that resolves to no file gives nullptr with no message and leaves `error` untouched; a
// file that cannot be read or built gives nullptr with one.
std::unique_ptr<GameObject> LoadTree(std::string_view path, const char* what, std::string* error) {
    std::optional<std::string> file = AssetPaths::Resolve(path, {".json"});
    if (!file) return nullptr;
    std::string label = std::string(path) + ".json";
    std::optional<std::string> text = AssetPaths::ReadFile(*file);
    std::string message;
    std::unique_ptr<GameObject> tree;
    if (!text)
        message = label + ": cannot be read";
    else
        tree = PrefabLoader::FromText(*text, label, &message);
    if (!tree) {
        // A caller that asks for the message reports it in its own words.
        if (error)
            *error = message;
        else
            Log::Error(std::string(what) + " not loaded: " + message);
    }
    return tree;
}

}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::optional<std::string> file = AssetPaths::Resolve(path, {".txt", ".json", ""});
    if (!file) return std::nullopt;
    return AssetPaths::ReadFile(*file);
}

GameObject* Resources::LoadPrefab(std::string_view path, std::string* error) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    std::string key(path);
    // Catches longer circles too: while A loads B and B asks for A, A is still in the set and not
    // yet in the cache.
    if (Loading().count(key)) {
        std::string message = key + ".json: the prefab refers to itself";
        if (error)
            *error = message;
        else
            Log::Error("prefab not loaded: " + message);
        return nullptr;
    }
    Loading().insert(key);
    std::unique_ptr<GameObject> tree = LoadTree(path, "prefab", error);
    // Taken out before the result is looked at, so a failed load can be tried again; failures are
    // not cached.
    Loading().erase(key);
    if (!tree) return nullptr;
    GameObject* raw = tree.get();
    cache.emplace(std::move(key), std::move(tree));
    return raw;
}

std::unique_ptr<GameObject> Resources::LoadSceneTree(std::string_view path, std::string* error) {
    // Checked here first because LoadTree stays silent about a missing file, while a missing scene
    // must be reported.
    if (!AssetPaths::Resolve(path, {".json"})) {
        std::string message = std::string(path) + ".json: no such scene file under " +
                              AssetPaths::Root() + " (the asset folder is looked for at " +
                              AssetPaths::SearchOrder() + ")";
        if (error)
            *error = message;
        else
            Log::Error("scene not loaded: " + message);
        return nullptr;
    }
    return LoadTree(path, "scene", error);
}

void Resources::UnloadAll() {
    // Destroys the templates, so every pointer LoadPrefab returned before this call dangles.
    Cache().clear();
}

}  // namespace engine
