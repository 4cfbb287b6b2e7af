// The panel manager: template loading, panel creation, windows and the popup stack.
#include "framework/ui/QUISingleton.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/QUIRoutineHost.h"

// Turns template prefabs into live panels and keeps the record of which window and popups are
// shown. Init starts a routine that files each template under the runtime class of its panel; an
// opening looks that class up, creates the panel on first request and hands the showing step to
// Apply. Apply runs these steps one after another, so a panel callback that opens or closes
// something only adds to the queue and does not change the stack in the middle of a step.
std::function<engine::Component*()> QUISingleton::routineHost = [] {
    return static_cast<engine::Component*>(QUIRoutineHost::Instance());
};

std::vector<std::pair<std::string, std::string>> QUISingleton::PanelPath::Fields() const {
    return {{"_pathInGameUICtr", _pathInGameUICtr}, {"_pathStartUI", _pathStartUI},
            {"_pathPauseUI", _pathPauseUI},         {"_pathRestarUI", _pathRestarUI},
            {"_pathSkinUI", _pathSkinUI},           {"_pathSettlementUI", _pathSettlementUI},
            {"_pathShopUI", _pathShopUI},           {"_pathUpgradeUI", _pathUpgradeUI},
            {"_pathQuitUI", _pathQuitUI},           {"_pathSignInUI", _pathSignInUI},
            {"_pathUsingUI", _pathUsingUI}};
}

void QUISingleton::Init() {
    _dicAllPanel.clear();
    _dicAllPanelTemplate.clear();
    _stackAllPopup.clear();
    _queued.clear();
    _canvas = FindRootCanvas();
    if (!_canvas) engine::Log::Error("请设置根画布");
    engine::Component* host = routineHost ? routineHost() : nullptr;
    if (!host) {
        engine::Log::Error("QUISingleton: no object to host the template loading");
        return;
    }
    host->StartRoutine("_LoadAllTemplate", _LoadAllTemplate());
}

engine::Routine QUISingleton::_LoadAllTemplate() {
    const auto fields = PanelPath().Fields();
    // The wait comes before the first load as well, so the eleven templates load one per frame,
    // starting with the frame after the routine begins.
    co_await engine::NextFrame{};
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& [field, path] = fields[i];
        // The flag turns in the step that files the last template, before it is filed.
        if (field == "_pathUsingUI") isLoadFinish = true;
        LoadTemplate(field, path);
        if (i + 1 < fields.size()) co_await engine::NextFrame{};
    }
}

void QUISingleton::LoadAllTemplate() {
    for (const auto& [field, path] : PanelPath().Fields()) LoadTemplate(field, path);
}

void QUISingleton::LoadTemplate(const std::string& field, const std::string& path) {
    engine::GameObject* tpl = engine::Resources::LoadPrefab(path);
    if (!tpl) {
        engine::Log::Error("面板模板加载失败:" + field + " " + path);
        return;
    }
    QUIPanel* panel = tpl->GetComponent<QUIPanel>();
    if (!panel) {
        engine::Log::Error("面板模板没有QUIPanel:" + path);
        return;
    }
    // typeid of the dereferenced pointer gives the most derived class, not QUIPanel, which is what
    // lets lookups by typeid(T) match. A second template with the same panel class replaces the
    // first.
    _dicAllPanelTemplate[std::type_index(typeid(*panel))] = tpl;
}

void QUISingleton::OpenPanel(const void* typeKey, ePanelType _Type) {
    if (_Type != ePanelType::Window && _Type != ePanelType::Popup) {
        LogInvalidType();
        return;
    }
    std::optional<std::type_index> type = engine::TypeRegistry::Instance().TypeOfKey(typeKey);
    if (!type) {
        engine::Log::Error("PanelPath里面找不到该类型");
        return;
    }
    QUIPanel* panel = GetOrCreate(*type);
    if (!panel) return;
    const bool window = _Type == ePanelType::Window;
    // The step may wait in the queue behind others, so it holds a Ref and checks it again when it
    // runs, in case the panel has been destroyed by then.
    Apply([this, window, ref = engine::Ref<QUIPanel>(panel)] {
        if (!ref) return;
        if (window)
            ShowWindow(ref.get());
        else
            ShowPopup(ref.get());
    });
}

QUIPanel* QUISingleton::GetOrCreate(std::type_index type) {
    // An entry whose panel was destroyed counts as absent: a new panel is made below and takes
    // over the same key.
    if (auto it = _dicAllPanel.find(type); it != _dicAllPanel.end() && it->second)
        return it->second.get();
    auto tit = _dicAllPanelTemplate.find(type);
    if (tit == _dicAllPanelTemplate.end() || !tit->second) {
        engine::Log::Error("PanelPath里面找不到该类型");
        return nullptr;
    }
    engine::Transform* parent = CanvasTransform();
    engine::GameObject* go =
        engine::Runtime::Current().scene().Instantiate(tit->second.get(), parent);
    QUIPanel* panel = nullptr;
    if (go)
        for (const auto& c : go->components()) {
            const engine::Component& comp = *c;
            // Only the exact class matches; a component derived from the requested class is passed
            // over. The downcast holds because template keys are taken from QUIPanel objects.
            if (std::type_index(typeid(comp)) == type) {
                panel = static_cast<QUIPanel*>(c.get());
                break;
            }
        }
    if (!panel) {
        engine::Log::Error("PanelPath里面找不到该类型");
        return nullptr;
    }
    // Filed before Init runs, so an Init that asks for its own panel gets this one back and does
    // not create another.
    _dicAllPanel[type] = panel;
    panel->Init();
    return panel;
}

void QUISingleton::Apply(std::function<void()> op) {
    _queued.push_back(std::move(op));
    // A nested call stops here and leaves its step to the outer loop, which reads the queue size
    // again each round. If A's Enter opens B, B's step lands at index 1 and runs once A's step has
    // finished.
    if (_applying) return;
    _applying = true;
    // Panels that keep opening each other from their Enter would never end.
    constexpr size_t kMaxInARow = 64;
    size_t done = 0;
    for (; done < _queued.size() && done < kMaxInARow; ++done) {
        // Moved into a local first: the step may push to _queued, and a reallocation would
        // otherwise move the function while it is executing.
        std::function<void()> next = std::move(_queued[done]);
        next();
    }
    if (done < _queued.size())
        engine::Log::Error("QUISingleton: panels kept opening each other; " +
                           std::to_string(_queued.size() - done) + " openings dropped");
    _queued.clear();
    _applying = false;
}

void QUISingleton::ShowWindow(QUIPanel* panel) {
    while (!_stackAllPopup.empty()) {
        engine::Ref<QUIPanel> top = _stackAllPopup.back();
        // Removed before its Exit is called, so code in Exit that reads the popup names no longer
        // finds this panel.
        _stackAllPopup.pop_back();
        if (top) top->Exit();
    }
    // Exited even when it is the panel being shown: it is then entered afresh.
    if (_nowPopup) _nowPopup->Exit();
    panel->transform().SetAsLastSibling();
    panel->Enter();
    _nowPopup = panel;
}

void QUISingleton::ShowPopup(QUIPanel* panel) {
    auto found = std::find(_stackAllPopup.begin(), _stackAllPopup.end(), panel);
    if (found != _stackAllPopup.end()) {
        // With A, B, C on the stack and B requested, C is exited, B is taken off, and B is then
        // entered and pushed again, leaving A, B. The loop cannot empty the stack, since the
        // search has already found the panel in it.
        while (_stackAllPopup.back().get() != panel) {
            engine::Ref<QUIPanel> top = _stackAllPopup.back();
            _stackAllPopup.pop_back();
            if (top) top->Exit();
        }
        _stackAllPopup.pop_back();  // the found one itself leaves without an Exit
    }
    panel->transform().SetAsLastSibling();
    panel->Enter();
    _stackAllPopup.push_back(panel);
}

void QUISingleton::ClosePopupPanel(bool _IsUpdate) {
    Apply([this, _IsUpdate] { ClosePopup(_IsUpdate); });
}

void QUISingleton::ClosePopup(bool update) {
    if (_stackAllPopup.empty()) {
        engine::Log::Error("确定还有弹窗吗？");
        return;
    }
    engine::Ref<QUIPanel> top = _stackAllPopup.back();
    _stackAllPopup.pop_back();
    if (top) top->Exit();
    if (!update) return;
    if (_stackAllPopup.empty()) {
        // ShowPopup does not exit what it covers, so this Enter usually reaches a panel that is
        // still active and serves to refresh it.
        if (_nowPopup) _nowPopup->Enter();
    } else if (QUIPanel* below = _stackAllPopup.back().get()) {
        below->Enter();
    }
}

std::string QUISingleton::WindowName() const {
    return _nowPopup ? _nowPopup->TypeName() : std::string();
}

std::vector<std::string> QUISingleton::PopupNames() const {
    std::vector<std::string> out;
    for (const auto& p : _stackAllPopup)
        if (p) out.push_back(p->TypeName());
    return out;
}

void QUISingleton::LogInvalidType() {
    engine::Log::Info("请输入合法的参数");
}

engine::Canvas* QUISingleton::FindRootCanvas() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    for (engine::Canvas* c : rt->scene().FindObjectsOfType<engine::Canvas>())
        if (c->isRootCanvas()) return c;
    return nullptr;
}

engine::Transform* QUISingleton::CanvasTransform() const {
    return _canvas ? &_canvas->transform() : nullptr;
}
