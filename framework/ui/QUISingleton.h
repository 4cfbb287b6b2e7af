// QUISingleton: owns every panel. Loads one template per panel class at start-up (one per
// frame), creates a panel from its template under the root canvas on first use, and then
// only shows and hides it: one current window, and a stack of popups above it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "framework/Singleton.h"
#include "framework/ui/QUIPanel.h"
#include "framework/ui/ePanelType.h"

namespace engine {
class Canvas;
}

class QUISingleton : public Singleton<QUISingleton> {
    friend class Singleton<QUISingleton>;

public:
    /// The resource path of every panel's template, one field per panel. The declaration
    /// order is the loading order; `_pathUsingUI` is the last.
    class PanelPath {
    public:
        std::string _pathInGameUICtr = "Prefabs/UI/InGameUICtr";
        std::string _pathStartUI = "Prefabs/UI/StartUICtr";
        std::string _pathPauseUI = "Prefabs/UI/PauseUICtr";
        std::string _pathRestarUI = "Prefabs/UI/RestarUICtr";
        std::string _pathSkinUI = "Prefabs/UI/SkinUICtr";
        std::string _pathSettlementUI = "Prefabs/UI/SettlementUICtr";
        std::string _pathShopUI = "Prefabs/UI/ShopUICtr";
        std::string _pathUpgradeUI = "Prefabs/UI/UpgradeUICtr";
        std::string _pathQuitUI = "Prefabs/UI/QuitUICtr";
        std::string _pathSignInUI = "Prefabs/UI/SignInUICtr";
        std::string _pathUsingUI = "Prefabs/UI/UsingUICtr";

        /// (field name, value) of every field, in declaration order.
        std::vector<std::pair<std::string, std::string>> Fields() const;
    };

    /// The component whose scene object hosts the loading routine (the manager has none of
    /// its own). The game controller takes this over once it exists; until then a stand-in
    /// object "QUIRoutineHost" is made on demand.
    static std::function<engine::Component*()> routineHost;

    std::map<std::type_index, engine::Ref<QUIPanel>> _dicAllPanel;
    std::map<std::type_index, engine::Ref<engine::GameObject>> _dicAllPanelTemplate;
    bool isLoadFinish = false;
    /// The current window (despite its name it never holds a popup).
    engine::Ref<QUIPanel> _nowPopup;
    /// Open popups, bottom first; the back is the top.
    std::vector<engine::Ref<QUIPanel>> _stackAllPopup;
    engine::Ref<engine::Canvas> _canvas;

private:
    bool _applying = false;                      ///< an opening or closing is under way
    std::vector<std::function<void()>> _queued;  ///< asked for meanwhile, in order

public:
    /// Empties the maps and the stack, finds the root canvas ("请设置根画布" if there is
    /// none) and starts the template-loading routine "_LoadAllTemplate" on the host.
    void Init();
    /// Loads every template at once (the routine's steps without the frames or the flag).
    void LoadAllTemplate();

    /// Window: as ShowWindowPanel; Popup: as ShowPopupPanel; None: "请输入合法的参数" (info).
    /// T need only be declared, so that a screen opens another without including it; it must
    /// be a registered component type (BS_REGISTER_COMPONENT), as every panel with a template is.
    template <class T>
    void OpenPanel(ePanelType _Type) {
        OpenPanel(engine::TypeKeyOf<T>(), _Type);
    }
    /// OpenPanel for the panel class of a TypeKeyOf key ("PanelPath里面找不到该类型" when no
    /// registered panel class has it).
    void OpenPanel(const void* typeKey, ePanelType _Type);
    /// Closes every popup (top first) and the current window (even when it is T's panel),
    /// then enters T's panel as the current window, drawn above its siblings. nullptr (and
    /// nothing changes) when T has no template.
    ///
    /// Called from a panel's Enter, Exit or Init while another opening or closing is under
    /// way, an opening or closing runs right after that one (the panel is still made and
    /// returned at once): the records then always say what is shown.
    template <class T>
    T* ShowWindowPanel() {
        T* panel = TryGetUI<T>();
        if (panel)
            Apply([this, ref = engine::Ref<QUIPanel>(panel)] {
                if (ref) ShowWindow(ref.get());
            });
        return panel;
    }
    /// Brings T's panel to the top of the popup stack and enters it. A T already on the
    /// stack is taken off first, the popups above it exited top first. nullptr when T has
    /// no template.
    template <class T>
    T* ShowPopupPanel() {
        T* panel = TryGetUI<T>();
        if (panel)
            Apply([this, ref = engine::Ref<QUIPanel>(panel)] {
                if (ref) ShowPopup(ref.get());
            });
        return panel;
    }
    /// Exits the top popup; with `_IsUpdate` re-enters what becomes visible (the popup now
    /// on top, or the window). "确定还有弹窗吗？" when no popup is open.
    /// From a panel's callback during another opening or closing, it runs after that one.
    void ClosePopupPanel(bool _IsUpdate = true);
    /// T's panel, created from its template and initialised on first request; nullptr after
    /// "PanelPath里面找不到该类型" when T has no template.
    template <class T>
    T* TryGetUI() {
        return dynamic_cast<T*>(GetOrCreate(typeid(T)));
    }

    /// The class names of the current window (empty when none) and the popups, bottom first.
    std::string WindowName() const;
    std::vector<std::string> PopupNames() const;

    /// The loading routine (hosted on routineHost()).
    engine::Routine _LoadAllTemplate();

private:
    QUISingleton() = default;
    QUIPanel* GetOrCreate(std::type_index type);
    /// Runs `op` (an opening or closing) now, or after the one under way.
    void Apply(std::function<void()> op);
    void ShowWindow(QUIPanel* panel);
    void ShowPopup(QUIPanel* panel);
    void ClosePopup(bool update);
    /// Loads one template and files it under its panel's class.
    void LoadTemplate(const std::string& field, const std::string& path);
    static void LogInvalidType();
    static engine::Canvas* FindRootCanvas();
    /// Where panels are attached: the canvas's object, or the scene root without one.
    engine::Transform* CanvasTransform() const;
};
