// QLanguageText: keeps the Text widget on its object showing the current language's text of
// a key (with its arguments), or a price in the current language's form. It writes the text
// when its object becomes active and again whenever the language changes while it is active,
// so a screen that is open when the player switches language changes at once and a hidden
// one is right the next time it shows.
//
// Prefab fields: {"key": "menu.start", "args": ["3"]}. Code that sets a text a player reads
// binds it instead of writing it (QLanguageText::Bind), so the text follows the language.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class QLanguageText : public engine::Component {
    BS_COMPONENT(QLanguageText)
public:
    std::string key;                ///< the catalogue key
    std::vector<std::string> args;  ///< fill "{0}", "{1}"... of the text
    std::optional<float> price;     ///< when set, the text is this price (the key is unused)

    /// Shows the key's text (with `args`) on `text` now and whenever the language changes;
    /// adds the binding to the text's object when it has none. Returns the binding, or
    /// nullptr (nothing done) for a null text.
    static QLanguageText* Bind(engine::Text* text, const std::string& key,
                               std::vector<std::string> args = {});
    /// The same for a price ("¥6", "CN¥1.99").
    static QLanguageText* BindPrice(engine::Text* text, float price);
    /// The key a text is bound to, or "" when it is not bound.
    static std::string KeyOf(const engine::Text* text);

    /// Writes the text for the current language onto the object's Text.
    void Apply();
    /// Apply for every binding that is active now (after a change of language).
    static void ApplyAll();
    /// What a player reads under `root`: every active, enabled Text with a text, in tree
    /// order, as {"name": its object's name, "text": ..., "key": its key when bound}.
    static nlohmann::json ShownTexts(engine::GameObject* root);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Configure(const engine::ConfigFields& fields) override;
};
