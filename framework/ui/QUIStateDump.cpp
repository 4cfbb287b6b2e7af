// The panel manager's part of the state dump: the current window, the open popups, and the
// texts that each of them shows (with the desktop host's purchase overlay, when it is up).
#include "engine/app/StateDump.h"
#include "engine/core/Runtime.h"
#include "engine/host/DesktopHost.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"

static engine::detail::StateDumpRegistrar windowState("window", [] {
    if (!QUISingleton::HasInstance()) return nlohmann::json(nullptr);
    std::string name = QUISingleton::Instance()->WindowName();
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
});

static engine::detail::StateDumpRegistrar popupState("popups", [] {
    nlohmann::json list = nlohmann::json::array();
    if (QUISingleton::HasInstance())
        for (const std::string& name : QUISingleton::Instance()->PopupNames()) list.push_back(name);
    return list;
});

static engine::detail::StateDumpRegistrar screenTexts("screenTexts", [] {
    nlohmann::json list = nlohmann::json::array();
    auto add = [&list](engine::Component* panel, const char* type) {
        if (!panel) return;
        list.push_back({{"panel", panel->TypeName()},
                        {"type", type},
                        {"texts", QLanguageText::ShownTexts(panel->gameObject())}});
    };
    if (QUISingleton::HasInstance()) {
        QUISingleton* ui = QUISingleton::Instance();
        add(ui->_nowPopup.get(), "window");
        for (const auto& p : ui->_stackAllPopup) add(p.get(), "popup");
    }
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
        if (engine::GameObject* overlay = rt->scene().Find(engine::DesktopHost::kOverlayName))
            if (overlay->activeInHierarchy())
                list.push_back({{"panel", overlay->name},
                                {"type", "overlay"},
                                {"texts", QLanguageText::ShownTexts(overlay)}});
    return list;
});

static engine::detail::StateDumpRegistrar languageState("language", [] {
    if (!QLanguageSingleton::HasInstance()) return nlohmann::json(nullptr);
    QLanguageSingleton* lang = QLanguageSingleton::Instance();
    const QLanguageInfo* current = lang->Current();
    return nlohmann::json{{"current", current ? nlohmann::json(current->code) : nlohmann::json()},
                          {"missing", lang->MissingKeys()}};
});
