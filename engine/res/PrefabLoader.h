// PrefabLoader: builds a template object tree from the JSON prefab and scene format.
//
// An object is {"name", "tag", "layer" (a layer name such as "UI" or a number), "active",
// "rect": {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, rotation, scale} or
// "transform": {position, rotation, scale}, "components": [{"type": "Image", ...fields}],
// "children": [...]}. Components are made by type name through the TypeRegistry and read
// their fields in Configure; references are object paths from the file's root ("Bg/Title",
// "." for the root) or "prefab:Prefabs/..." for another template.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/BoundedText.h"

namespace engine {

class GameObject;

class PrefabLoader {
public:
    /// Limits of prefab and scene text (each object's children sit two levels deeper than
    /// it), and of the object tree however it was read.
    static constexpr TextLimits kLimits{128, size_t{1} << 20};
    static constexpr int kMaxObjectDepth = 60;

    /// Parses `text` (the contents of `file`, which only labels messages) and builds the
    /// tree as a template outside any scene. On any fault returns nullptr and, when `error`
    /// is given, stores "<file>: <place>: <what>" there (e.g.
    /// "Prefabs/A.json: children[2].components[0]: field \"sprite\": ...", or
    /// "Prefabs/A.json: line 7: nesting deeper than 128" for text beyond kLimits).
    static std::unique_ptr<GameObject> FromText(const std::string& text, const std::string& file,
                                                std::string* error = nullptr);
    /// The same for an already parsed document.
    static std::unique_ptr<GameObject> FromJson(const nlohmann::json& doc, const std::string& file,
                                                std::string* error = nullptr);
    /// The layer number of a layer name ("Default" 0, "UI" 5, "TopUI" 8...), or -1.
    static int LayerFromName(const std::string& name);
};

}  // namespace engine
