// Where resources loaded by path live: "Prefabs/UI/StartUICtr" names a file under the asset
// folder with one of the extensions its kind allows.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AssetPaths {
public:
    /// The asset folder, chosen once: the installed share/ballstream found from the
    /// executable's own folder (so an installed or moved tree works wherever it is run
    /// from), else $BALLSTREAM_ASSETS, else the source tree's assets/ of a development build.
    static const std::string& Root();
    static void SetRoot(std::string root);
    /// Where Root looks, in order, for messages that say no asset was found.
    static std::string SearchOrder();
    /// The file behind a resource path without extension, trying each extension in turn
    /// ("" means the path as given); nothing when no file exists. Paths that climb out of
    /// the asset folder ("..") or are absolute are refused.
    static std::optional<std::string> Resolve(std::string_view resourcePath,
                                              std::initializer_list<const char*> extensions);
    /// Reads a whole file as bytes; nothing if it cannot be read.
    static std::optional<std::string> ReadFile(const std::string& path);
};

}  // namespace engine
