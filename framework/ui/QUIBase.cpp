// Child lookups, button binding and resource loading for panels.
#include "framework/ui/QUIBase.h"

#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "engine/res/Resources.h"
#include "engine/ui/Button.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"

// Gives panels name lookups, tap bindings and resource loading. Lookups start at the panel's own
// object and go down. A failed lookup or load ends in nullptr, so callers must check the result
// before using it.
engine::GameObject* QUIBase::GetGo(const std::string& _Name) {
    engine::GameObject* go = FindChildRecursive(gameObject(), _Name);
    if (!go) engine::Log::Error("找不到名字为:" + _Name + "的Transform");
    return go;
}

void QUIBase::AddEventOnBtn(engine::Button* _Btn, std::function<void()> _Action) {
    if (!_Btn) {
        engine::Log::Error("AddEventOnBtn: no button");
        return;
    }
    // Every button of the game's screens answers a tap with the tap sound.
    _Btn->onClick.AddListener([action = std::move(_Action)] {
        QAudioSingleton::PlayEvent(AudioName::Tap);
        // An empty action is allowed: the tap then only plays its sound.
        if (action) action();
    });
}

engine::GameObject* QUIBase::LoadUITemplate(const std::string& _Path) {
    std::string error;
    engine::GameObject* tpl = engine::Resources::LoadPrefab(_Path, &error);
    if (!tpl && !error.empty()) engine::Log::Error("加载错误:" + error);
    return tpl;
}

const engine::SpriteImage* QUIBase::LoadTexture(const std::string& _Path) {
    // A failure thrown by Sprites::Get ends here, so it costs the panel one sprite and not the
    // rest of its set-up.
    try {
        return engine::Sprites::Get(_Path);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("加载错误:") + e.what());
        return nullptr;
    }
}

engine::GameObject* QUIBase::FindChildRecursive(engine::GameObject* _T, const std::string& _Name) {
    if (!_T) return nullptr;
    if (_T->name == _Name) return _T;
    const auto& children = _T->transform().children();
    // Direct children are all checked before a subtree is entered: with children A and Icon, where
    // A also holds an Icon, the direct one wins. Merging the two loops would return the one inside
    // A.
    for (engine::Transform* c : children)
        if (c->gameObject()->name == _Name) return c->gameObject();
    for (engine::Transform* c : children)
        if (engine::GameObject* found = FindChildRecursive(c->gameObject(), _Name)) return found;
    return nullptr;
}
