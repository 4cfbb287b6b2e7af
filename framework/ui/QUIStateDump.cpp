// The panel manager's part of the state dump: the current window and the open popups.
#include "engine/app/StateDump.h"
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
