// QLanguageText: texts that follow the language.
#include "framework/data/QLanguageText.h"

#include <algorithm>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageSingleton.h"

// Ties Text widgets to a key or a price, and rewrites them when the language changes. Bind and
// BindPrice fill a component on the widget's object, and OnEnable and OnDisable add it to and
// remove it from a shared list of active bindings. Selecting a language calls ApplyAll through
// QLanguageSingleton::afterSelect, which runs Apply on that list. Apply asks the singleton for the
// finished string, so no translated text is stored here.
BS_REGISTER_COMPONENT(QLanguageText);

namespace {

/// The bindings whose objects are active: the ones a change of language rewrites at once.
std::vector<QLanguageText*>& Active() {
    // A function-local static is built on first use, so it does not depend on the initialization
    // order of other globals. The pointers are not owned, which is why OnDisable and OnDestroy
    // must remove them.
    static std::vector<QLanguageText*> active;
    return active;
}

// Does nothing when `t` is absent, so OnDisable followed by OnDestroy is harmless.
void Forget(QLanguageText* t) {
    auto& a = Active();
    a.erase(std::remove(a.begin(), a.end(), t), a.end());
}

}  // namespace

QLanguageText* QLanguageText::Bind(engine::Text* text, const std::string& key,
                                   std::vector<std::string> args) {
    if (!text) return nullptr;
    engine::GameObject* go = text->gameObject();
    auto* binding = go->GetComponent<QLanguageText>();
    if (!binding) binding = go->AddComponent<QLanguageText>();
    binding->key = key;
    binding->args = std::move(args);
    // Apply prefers a price over a key, so one left from an earlier BindPrice would hide the new
    // key.
    binding->price.reset();
    binding->Apply();
    return binding;
}

QLanguageText* QLanguageText::BindPrice(engine::Text* text, float price) {
    if (!text) return nullptr;
    engine::GameObject* go = text->gameObject();
    auto* binding = go->GetComponent<QLanguageText>();
    if (!binding) binding = go->AddComponent<QLanguageText>();
    // Without this, KeyOf and ShownTexts would still report the old key for a text that now shows
    // a price.
    binding->key.clear();
    binding->args.clear();
    binding->price = price;
    binding->Apply();
    return binding;
}

std::string QLanguageText::KeyOf(const engine::Text* text) {
    if (!text) return {};
    const auto* binding = text->gameObject()->GetComponent<QLanguageText>();
    return binding ? binding->key : std::string();
}

void QLanguageText::Apply() {
    auto* text = gameObject() ? gameObject()->GetComponent<engine::Text>() : nullptr;
    if (!text) {
        engine::Log::Warning("QLanguageText: " + (gameObject() ? gameObject()->name : "?") +
                             " has no Text to show \"" + key + "\"");
        return;
    }
    // `price` is tested for presence, so a price of 0 is still shown. With neither price nor key,
    // the Text keeps what it has.
    QLanguageSingleton* lang = QLanguageSingleton::Instance();
    if (price)
        text->SetText(lang->FormatPrice(*price));
    else if (!key.empty())
        text->SetText(args.empty() ? lang->GetText(key) : lang->Format(key, args));
}

namespace {
/// Every change of language re-applies the active bindings.
[[maybe_unused]] const bool kFollowsTheLanguage =
    (QLanguageSingleton::afterSelect = &QLanguageText::ApplyAll, true);
}  // namespace

void QLanguageText::ApplyAll() {
    // A copy: applying never activates anything, but keep the walk safe all the same.
    const std::vector<QLanguageText*> active = Active();
    for (QLanguageText* t : active) t->Apply();
}

namespace {
// Depth first, parent before children. An inactive object ends the walk of its whole subtree,
// while a disabled or empty Text drops only its own entry.
void CollectShown(engine::GameObject* go, nlohmann::json& out) {
    if (!go->activeInHierarchy()) return;
    if (const auto* text = go->GetComponent<engine::Text>())
        if (text->enabled() && !text->text().empty()) {
            nlohmann::json t = {{"name", go->name}, {"text", text->text()}};
            if (const auto* binding = go->GetComponent<QLanguageText>())
                if (!binding->key.empty()) t["key"] = binding->key;
            out.push_back(std::move(t));
        }
    for (engine::Transform* c : go->transform().children()) CollectShown(c->gameObject(), out);
}
}  // namespace

nlohmann::json QLanguageText::ShownTexts(engine::GameObject* root) {
    nlohmann::json out = nlohmann::json::array();
    if (root) CollectShown(root, out);
    return out;
}

void QLanguageText::OnEnable() {
    Active().push_back(this);
    // Catches up with any language change that happened while this binding was off the list.
    Apply();
}

void QLanguageText::OnDisable() {
    Forget(this);
}

void QLanguageText::OnDestroy() {
    Forget(this);
}

void QLanguageText::Configure(const engine::ConfigFields& fields) {
    engine::Component::Configure(fields);
    fields.Get("key", key);
    fields.Get("args", args);
    // An explicit empty key is an error, but leaving the field out is accepted.
    if (fields.Has("key") && key.empty()) fields.Fail("key", "must not be empty");
}
