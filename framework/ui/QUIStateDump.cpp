// The panel manager's part of the state dump: the current window, the open popups, and the
// texts that each of them shows (with the desktop host's purchase overlay and a notice, when
// one is up).
#include "engine/app/StateDump.h"
#include "engine/core/Runtime.h"
#include "engine/host/DesktopHost.h"
#include "engine/ui/Notices.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"

// Each registrar here pairs a key of the dump with a function that builds its value from the live
// singletons when called. The functions only read, and they share no state of their own. Each asks
// HasInstance before touching a singleton, so a dump taken before start-up still yields a value:
// null for the window and the language, an empty list for the popups.
static engine::detail::StateDumpRegistrar windowState("window", [] {
    if (!QUISingleton::HasInstance()) return nlohmann::json(nullptr);
    std::string name = QUISingleton::Instance()->WindowName();
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
});

// Bottom first, as PopupNames gives them, so the last entry is the popup on top.
static engine::detail::StateDumpRegistrar popupState("popups", [] {
    nlohmann::json list = nlohmann::json::array();
    if (QUISingleton::HasInstance())
        for (const std::string& name : QUISingleton::Instance()->PopupNames()) list.push_back(name);
    return list;
});

// Entries follow the drawing order: the window, the popups from the bottom up, then the engine's
// cards.
static engine::detail::StateDumpRegistrar screenTexts("screenTexts", [] {
    nlohmann::json list = nlohmann::json::array();
    auto add = [&list](engine::Component* panel, const char* type) {
        // With no current window the reference yields null, and the list simply starts with the
        // popups.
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
    // The engine's own cards over the panels: the purchase question and a notice.
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
        for (const auto& [name, type] :
             {std::pair<const char*, const char*>{engine::DesktopHost::kOverlayName, "overlay"},
              {engine::NoticeModule::kCardName, "notice"}})
            if (engine::GameObject* card = rt->scene().Find(name))
                if (card->activeInHierarchy())
                    list.push_back({{"panel", card->name},
                                    {"type", type},
                                    {"texts", QLanguageText::ShownTexts(card)}});
    return list;
});

// With a manager but no chosen language, "current" is null while "missing" is still reported.
static engine::detail::StateDumpRegistrar languageState("language", [] {
    if (!QLanguageSingleton::HasInstance()) return nlohmann::json(nullptr);
    QLanguageSingleton* lang = QLanguageSingleton::Instance();
    const QLanguageInfo* current = lang->Current();
    return nlohmann::json{{"current", current ? nlohmann::json(current->code) : nlohmann::json()},
                          {"missing", lang->MissingKeys()}};
});
