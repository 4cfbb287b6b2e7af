// The notice card: built from UI widgets when its turn comes, slid in from the top, faded
// out at the end of its time, destroyed when it goes.
#include "engine/ui/Notices.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace engine {
namespace {

using namespace ui_build;

constexpr float kRestY = -180.0f;  ///< the card's top edge, just below the top bar
constexpr float kStartY = 300.0f;  ///< where it slides in from, above the screen
constexpr double kSlideSeconds = 0.3;
constexpr double kFadeSeconds = 0.4;

Text* Label(Scene& scene, const char* name, Transform* card, float y, float height,
            const std::string& text, int size, const char* color, bool bold) {
    Text* t = AddText(RectObject(scene, name, card, {0.5f, 1}, {0.5f, 1}, {80, y}, {740, height}),
                      text, size, color, bold);
    t->alignment = TextAlign::Left;
    return t;
}

}  // namespace

NoticeModule& NoticeModule::Of(Runtime& rt) {
    if (NoticeModule* m = rt.GetModule<NoticeModule>()) return *m;
    return rt.AddModule<NoticeModule>();
}

bool NoticeModule::Raise(const std::string& id, NoticeText text) {
    if (!ids_.insert(id).second) return false;
    Log::Info("notice \"" + id + "\": " + text.latin);
    raised_.push_back({id, std::move(text)});
    return true;
}

void NoticeModule::Dismiss() {
    dismissed_ = true;
}

nlohmann::json NoticeModule::State() const {
    nlohmann::json out = nlohmann::json::array();
    for (const Entry& e : raised_)
        out.push_back({{"id", e.id},
                       {"title", e.text.title},
                       {"latin", e.text.latin},
                       {"body", e.text.body},
                       {"state", e.state}});
    return out;
}

void NoticeModule::Show(Runtime& rt, Entry& entry) {
    Scene& scene = rt.scene();
    GameObject* root = scene.CreateObject(kCardName);
    root->layer = LayerNames::kTopUI;
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->UpdateLayout();

    // What slides: the card and its shadow. The whole card is the button that takes it
    // away; presses beside it reach the game.
    GameObject* slide = RectObject(scene, "Slide", &root->transform(), {0.5f, 1}, {0.5f, 1},
                                   {0, kStartY}, {980, 290});
    slide->transform().rect()->pivot = {0.5f, 1};
    slide->AddComponent<CanvasGroup>();
    AddImage(Stretch(scene, "Shadow", &slide->transform(), {0, -16}, {4, 4}), "#FFFFFF",
             "UI/popup_shadow", 40);
    GameObject* card = Stretch(scene, kCloseButton, &slide->transform());
    AddImage(card, "#3A4585", "UI/round40", 40, true);
    card->AddComponent<Button>()->onClick.AddListener([this] { Dismiss(); });
    Transform* c = &card->transform();
    AddImage(Stretch(scene, "Inner", c, {}, {-8, -8}), "#1E2550", "UI/round40", 40);

    // The mark: a gold disc with "!", the colour of the game's stars.
    GameObject* mark = RectObject(scene, "imgMark", c, {0, 0.5f}, {0, 0.5f}, {110, 0}, {124, 124});
    AddImage(mark, "#FFC83D", "UI/circle");
    AddText(Stretch(scene, "txtMark", &mark->transform(), {0, 2}), "!", 84, "#141A33", true);

    const NoticeText words = wordsSource_ ? wordsSource_(entry.text) : entry.text;
    Label(scene, "txtTitle", c, -62, 60, words.title, 44, "#FFFFFF", true);
    if (words.latin.empty()) {
        // One language: the body follows the headline, where its second line was.
        Label(scene, "txtBody", c, -170, 140, words.body, 30, "#FFFFFF", false)->alignment =
            TextAlign::TopLeft;
    } else {
        Label(scene, "txtLatin", c, -114, 44, words.latin, 30, "#AEB6D9", false);
        Label(scene, "txtBody", c, -200, 110, words.body, 30, "#FFFFFF", false);
    }
    AddText(RectObject(scene, "txtClose", c, {1, 1}, {1, 1}, {-44, -40}, {48, 48}), "×", 40,
            "#AEB6D9", false);

    card_ = root;
    slider_ = slide;
    shownAt_ = rt.time().unscaledTime;
    dismissed_ = false;
    entry.state = "showing";
}

void NoticeModule::LateFrame(Runtime& rt) {
    const double now = rt.time().unscaledTime;
    if (GameObject* root = card_.get()) {
        const double age = now - shownAt_;
        if (dismissed_ || age >= kShowSeconds) {
            rt.scene().Destroy(root);
            card_.reset();
            slider_.reset();
            raised_[next_ - 1].state = "done";
        } else if (GameObject* card = slider_.get()) {
            // Eased in from above; faded out over the last moments of its time.
            const double t = std::min(1.0, age / kSlideSeconds);
            const double eased = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
            card->transform().rect()->anchoredPosition.y =
                static_cast<float>(kStartY + (kRestY - kStartY) * eased);
            if (auto* group = card->GetComponent<CanvasGroup>())
                group->alpha =
                    static_cast<float>(std::clamp((kShowSeconds - age) / kFadeSeconds, 0.0, 1.0));
        }
    }
    if (!card_ && next_ < raised_.size()) Show(rt, raised_[next_++]);
}

}  // namespace engine
