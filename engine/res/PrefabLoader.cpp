// Building template trees from prefab and scene JSON, with errors that name the file and place.
//
// The tree is assembled in a private scratch scene with an inactive root, so that no
// component receives a callback while it is built, and then copied out as a template: the
// copy step also turns references between objects of the file into references into the copy.
#include "engine/res/PrefabLoader.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/res/Resources.h"
#include "engine/ui/Layers.h"

namespace engine {
namespace {

using json = nlohmann::json;

/// A fault at a place of the file; the message is completed with the file name at the top.
struct LoadFault : std::runtime_error {
    LoadFault(const std::string& place, const std::string& what)
        : std::runtime_error(place.empty() ? what : place + ": " + what) {}
};

std::string Join(const std::string& place, const std::string& part) {
    return place.empty() ? part : place + "." + part;
}

struct PendingComponent {
    Component* component;
    const json* fields;
    std::string place;
};

class Builder {
public:
    explicit Builder(std::string file) : file_(std::move(file)) {}

    std::unique_ptr<GameObject> Build(const json& doc) {
        if (!doc.is_object()) throw LoadFault("", "the file must hold one object");
        GameObject* root = scratch_.CreateObject("root");
        // Inactive while building: nothing is awoken, nothing registers itself anywhere.
        root->SetActive(false);
        root_ = root;
        bool rootActive = Fill(*root, doc, "", 1);
        for (auto& p : pending_) ConfigureOne(p);
        std::unique_ptr<GameObject> tree = root->CloneTree(nullptr);
        tree->name = root->name;
        tree->SetActive(rootActive);
        return tree;
    }

private:
    /// Fills `go` from `node`, which lies `depth` objects deep; returns the node's "active"
    /// value (applied by the caller for the root, here for every other object).
    bool Fill(GameObject& go, const json& node, const std::string& place, int depth) {
        if (depth > PrefabLoader::kMaxObjectDepth)
            throw LoadFault(place, "objects nested deeper than " +
                                       std::to_string(PrefabLoader::kMaxObjectDepth));
        static const std::set<std::string> kKeys = {
            "name", "tag", "layer", "active", "rect", "transform", "components", "children", "//"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!kKeys.count(it.key())) throw LoadFault(Join(place, it.key()), "unknown key");

        go.name = Read<std::string>(node, "name", place, "GameObject");
        go.tag = Read<std::string>(node, "tag", place, "Untagged");
        if (node.contains("layer")) go.layer = ReadLayer(node.at("layer"), Join(place, "layer"));
        bool active = Read<bool>(node, "active", place, true);

        if (node.contains("rect") && node.contains("transform"))
            throw LoadFault(place, "an object has either \"rect\" or \"transform\", not both");
        if (node.contains("rect")) ReadRect(go, node.at("rect"), Join(place, "rect"));
        if (node.contains("transform"))
            ReadTransform(go, node.at("transform"), Join(place, "transform"));

        if (node.contains("components")) {
            const json& list = node.at("components");
            if (!list.is_array()) throw LoadFault(Join(place, "components"), "expected a list");
            for (size_t i = 0; i < list.size(); ++i)
                AddComponent(go, list[i], Join(place, "components[" + std::to_string(i) + "]"));
        }
        if (node.contains("children")) {
            const json& list = node.at("children");
            if (!list.is_array()) throw LoadFault(Join(place, "children"), "expected a list");
            for (size_t i = 0; i < list.size(); ++i) {
                std::string childPlace = Join(place, "children[" + std::to_string(i) + "]");
                if (!list[i].is_object()) throw LoadFault(childPlace, "expected an object");
                GameObject* child = scratch_.CreateObject("GameObject", &go.transform());
                bool childActive = Fill(*child, list[i], childPlace, depth + 1);
                if (!childActive) child->SetActive(false);
            }
        }
        return active;
    }

    template <class T>
    T Read(const json& node, const char* key, const std::string& place, T fallback) {
        if (!node.contains(key)) return fallback;
        try {
            return node.at(key).get<T>();
        } catch (const json::exception& e) {
            throw LoadFault(Join(place, key), e.what());
        }
    }

    static int ReadLayer(const json& v, const std::string& place) {
        if (v.is_number_integer()) {
            int n = v.get<int>();
            if (n < 0 || n > 31) throw LoadFault(place, "a layer is 0 to 31");
            return n;
        }
        if (v.is_string()) {
            int n = PrefabLoader::LayerFromName(v.get<std::string>());
            if (n < 0) throw LoadFault(place, "unknown layer \"" + v.get<std::string>() + "\"");
            return n;
        }
        throw LoadFault(place, "expected a layer name or number");
    }

    /// "rotation" as degrees about z, or [x, y, z] of which only z counts.
    static float ReadRotation(const json& v, const std::string& place) {
        if (v.is_number()) return v.get<float>();
        if (v.is_array() && v.size() == 3 && v[2].is_number()) return v[2].get<float>();
        throw LoadFault(place, "expected degrees or [x, y, z]");
    }

    void ReadRect(GameObject& go, const json& r, const std::string& place) {
        if (!r.is_object()) throw LoadFault(place, "expected an object");
        RectData& rect = go.transform().MakeRect();
        Vector2 scale{1, 1};
        float rotation = 0;
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string& k = it.key();
            std::string at = Join(place, k);
            try {
                if (k == "anchorMin")
                    rect.anchorMin = it->get<Vector2>();
                else if (k == "anchorMax")
                    rect.anchorMax = it->get<Vector2>();
                else if (k == "pivot")
                    rect.pivot = it->get<Vector2>();
                else if (k == "anchoredPosition")
                    rect.anchoredPosition = it->get<Vector2>();
                else if (k == "sizeDelta")
                    rect.sizeDelta = it->get<Vector2>();
                else if (k == "scale")
                    scale = it->get<Vector2>();
                else if (k == "rotation")
                    rotation = ReadRotation(*it, at);
                else
                    throw LoadFault(at, "unknown key");
            } catch (const json::exception& e) {
                throw LoadFault(at, e.what());
            }
        }
        go.transform().SetLocalScale(scale);
        go.transform().SetLocalRotation(rotation);
    }

    void ReadTransform(GameObject& go, const json& t, const std::string& place) {
        if (!t.is_object()) throw LoadFault(place, "expected an object");
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& k = it.key();
            std::string at = Join(place, k);
            try {
                // A third value (z) of position or scale is ignored: transforms are 2D.
                if (k == "position")
                    go.transform().SetLocalPosition(it->get<Vector2>());
                else if (k == "scale")
                    go.transform().SetLocalScale(it->get<Vector2>());
                else if (k == "rotation")
                    go.transform().SetLocalRotation(ReadRotation(*it, at));
                else
                    throw LoadFault(at, "unknown key");
            } catch (const json::exception& e) {
                throw LoadFault(at, e.what());
            }
        }
    }

    void AddComponent(GameObject& go, const json& c, const std::string& place) {
        if (!c.is_object()) throw LoadFault(place, "expected an object");
        if (!c.contains("type") || !c.at("type").is_string())
            throw LoadFault(place, "a component needs a \"type\" text");
        const std::string type = c.at("type").get<std::string>();
        std::unique_ptr<Component> comp = TypeRegistry::Instance().Create(type);
        if (!comp) throw LoadFault(Join(place, "type"), "unknown component type \"" + type + "\"");
        bool enabled = Read<bool>(c, "enabled", place, true);
        Component* raw = go.AddComponent(std::move(comp));
        if (!enabled) raw->SetEnabled(false);
        // Configured once the whole tree exists, so that references can find any object.
        pending_.push_back({raw, &c, place});
    }

    void ConfigureOne(const PendingComponent& p) {
        // The loader's own keys ("type" names the class, "enabled") are not the component's
        // fields: a component may well have a field of the same name.
        json own = *p.fields;
        own.erase("type");
        own.erase("enabled");
        ConfigFields fields(own, file_ + ": " + p.place,
                            [this](const std::string& ref) { return Resolve(ref); });
        try {
            p.component->Configure(fields);
        } catch (const ConfigError& e) {
            // ConfigError already names the file; strip it so the top level adds it once.
            std::string m = e.what();
            if (m.rfind(file_ + ": ", 0) == 0) m = m.substr(file_.size() + 2);
            throw LoadFault("", m);
        } catch (const json::exception& e) {
            throw LoadFault(p.place, e.what());
        }
        std::vector<std::string> unused = fields.UnusedKeys();
        if (!unused.empty())
            throw LoadFault(Join(p.place, unused.front()),
                            std::string("unknown field of ") + p.component->TypeName());
    }

    GameObject* Resolve(const std::string& ref) {
        static const std::string kPrefab = "prefab:";
        if (ref.rfind(kPrefab, 0) == 0) return Resources::LoadPrefab(ref.substr(kPrefab.size()));
        if (ref == "." || ref.empty()) return root_;
        return root_->FindChild(ref);
    }

    std::string file_;
    Scene scratch_;
    GameObject* root_ = nullptr;
    std::vector<PendingComponent> pending_;
};

/// "line L, column C" of a byte offset, for syntax errors.
std::string LineColumn(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

std::unique_ptr<GameObject> PrefabLoader::FromText(const std::string& text, const std::string& file,
                                                   std::string* error) {
    size_t line = 0;
    if (std::string limit = CheckJsonText(text, kLimits, line); !limit.empty()) {
        if (error) *error = file + ": line " + std::to_string(line) + ": " + limit;
        return nullptr;
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        if (error)
            *error = file + ": " + LineColumn(text, e.byte) + ": malformed JSON: " + e.what();
        return nullptr;
    } catch (const json::exception& e) {
        // Well-formed but unreadable, such as a number beyond a double's range.
        if (error) *error = file + ": malformed JSON: " + e.what();
        return nullptr;
    }
    return FromJson(doc, file, error);
}

std::unique_ptr<GameObject> PrefabLoader::FromJson(const json& doc, const std::string& file,
                                                   std::string* error) {
    try {
        Builder b(file);
        return b.Build(doc);
    } catch (const LoadFault& e) {
        if (error) *error = file + ": " + e.what();
    } catch (const std::exception& e) {
        // A component's Configure may throw something of its own; never let it escape.
        if (error) *error = file + ": " + e.what();
    }
    return nullptr;
}

int PrefabLoader::LayerFromName(const std::string& name) {
    return LayerNames::NameToLayer(name);
}

}  // namespace engine
