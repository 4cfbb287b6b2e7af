// Resolution of resource paths to files under the asset folder.
#include "engine/res/AssetPaths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;

namespace {

#ifdef BALLSTREAM_ASSETS_FROM_EXE
/// The folder that the running executable is in, or nothing where the platform cannot say.
std::optional<fs::path> ExecutableDirectory() {
    char* base = SDL_GetBasePath();  // resolves symbolic links to the real file
    if (!base) return std::nullopt;
    fs::path dir(base);
    SDL_free(base);
    return dir;
}
#endif

std::string FindRoot() {
#ifdef BALLSTREAM_ASSETS_FROM_EXE
    // An installed (or moved) tree: <prefix>/bin/ballstream beside <prefix>/share/ballstream.
    if (auto dir = ExecutableDirectory()) {
        std::error_code ec;
        fs::path installed = (*dir / BALLSTREAM_ASSETS_FROM_EXE).lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#endif
    if (const char* env = std::getenv("BALLSTREAM_ASSETS"); env && *env) return std::string(env);
    // A development build runs from its build tree and reads the source tree's assets.
    return std::string(BALLSTREAM_ASSET_DIR);
}

std::string& RootRef() {
    static std::string root = FindRoot();
    return root;
}

}  // namespace

const std::string& AssetPaths::Root() {
    return RootRef();
}
void AssetPaths::SetRoot(std::string root) {
    RootRef() = std::move(root);
}

std::string AssetPaths::SearchOrder() {
    std::string order;
#ifdef BALLSTREAM_ASSETS_FROM_EXE
    order = "<folder of the executable>/" BALLSTREAM_ASSETS_FROM_EXE ", then ";
#endif
    return order + "$BALLSTREAM_ASSETS, then " BALLSTREAM_ASSET_DIR;
}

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
