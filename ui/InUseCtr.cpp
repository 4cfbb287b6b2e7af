// InUseCtr: the card of a copy that finds its data folder in use.
#include "ui/InUseCtr.h"

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "framework/data/QLanguageSingleton.h"

// Loads the language tables on Awake, ties the card's button to quitting on Start, and polls the
// Escape key on Update as a second way out.
BS_REGISTER_COMPONENT(InUseCtr);

void InUseCtr::Awake() {
    const engine::App* app = engine::App::Current();
    QLanguageSingleton::Instance()->Init(app ? app->settings().language : std::string());
}

void InUseCtr::Start() {
    engine::GameObject* go = engine::Runtime::Current().scene().Find(kQuitButton);
    engine::Button* quit = go ? go->GetComponent<engine::Button>() : nullptr;
    // Without the button the copy can still be closed: a warning is logged and Escape in Update
    // remains the way to quit.
    if (!quit) {
        engine::Log::Warning(std::string("InUseCtr: no ") + kQuitButton);
        return;
    }
    quit->onClick.AddListener([] { engine::Runtime::Current().Quit(); });
}

void InUseCtr::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) engine::Runtime::Current().Quit();
}
