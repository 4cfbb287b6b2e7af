// Resolution of resource paths to files under the asset folder.
#include "engine/res/AssetPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;

static std::string& RootRef() {
    static std::string root = [] {
        if (const char* env = std::getenv("BALLSTREAM_ASSETS"); env && *env) return std::string(env);
        if (fs::exists("assets/Scenes")) return std::string("assets");
        return std::string(BALLSTREAM_ASSET_DIR);
    }();
    return root;
}

const std::string& AssetPaths::Root() { return RootRef(); }
void AssetPaths::SetRoot(std::string root) { RootRef() = std::move(root); }

std::optional<std::string> AssetPaths::Resolve(std::string_view resourcePath,
                                               std::initializer_list<const char*> extensions) {
    if (resourcePath.empty()) return std::nullopt;
    fs::path rel{std::string(resourcePath)};
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    for (const char* ext : extensions) {
        fs::path p = fs::path(Root()) / (std::string(resourcePath) + ext);
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return std::nullopt;
}

std::optional<std::string> AssetPaths::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine
