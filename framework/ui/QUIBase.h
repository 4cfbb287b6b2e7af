// QUIBase: the base of every panel's controller, with the lookups panels use on themselves:
// a child object by name anywhere below the panel, a widget on it, a button binding, and
// loading of templates and sprites by resource path.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Button;
struct SpriteImage;
}  // namespace engine

class QUIBase : public engine::Component {
public:
    /// The object named `_Name` at or below this panel (inactive ones included), or nullptr
    /// after the error "找不到名字为:" + `_Name` + "的Transform".
    engine::GameObject* GetGo(const std::string& _Name);
    /// The widget of kind T on the object that GetGo(_Name) finds; nullptr if the object is
    /// missing or has no such widget.
    template <class T>
    T* GetGo(const std::string& _Name) {
        engine::GameObject* go = GetGo(_Name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    /// Adds `_Action` to the button's click listeners, after the tap sound; earlier listeners
    /// stay.
    void AddEventOnBtn(engine::Button* _Btn, std::function<void()> _Action);
    /// The template at `_Path`, or nullptr: silently when nothing is there, after the error
    /// "加载错误:" + the message when the file is malformed.
    engine::GameObject* LoadUITemplate(const std::string& _Path);
    /// The sprite at `_Path`, or nullptr; errors as for LoadUITemplate.
    const engine::SpriteImage* LoadTexture(const std::string& _Path);

protected:
    QUIBase() = default;
    QUIBase(const QUIBase& o) : engine::Component(o) {}

private:
    friend class QUIBaseTestAccess;
    /// Depth-first, inactive objects included: `_T` itself, then a direct child (the first
    /// of that name), then each child's subtree in child order.
    static engine::GameObject* FindChildRecursive(engine::GameObject* _T, const std::string& _Name);
};
